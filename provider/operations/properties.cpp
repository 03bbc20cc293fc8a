// Versioned properties of paths and URLs, revision properties, and the module mark: each a single
// call of the session's client, whose failure becomes LastErrorText and false.
#include "provider/core/orbel_cvs.h"
#include "provider/operations/file_work.h"
#include "provider/core/process_state.h"
#include "provider/session/vexor_calls.h"

namespace {

// Wraps the client's property calls so that each runs inside WithClient, where CheckVexor turns a
// failed HRESULT into an exception and the method returns false. Results reach the caller's
// variable only after the checks have passed. Values travel as counted strings where embedded zero
// bytes must survive, and as plain C strings elsewhere. CommitProperty is the one with several
// stages: it builds on GetProperties to remember the old state, changes the working copy, commits,
// and undoes the change if the commit fails.
constexpr const char* kModuleProperty = "halvyn:module";

// VARIANT_TRUE is -1, not 1, so a bool is mapped explicitly rather than cast.
VARIANT_BOOL ComBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Property values may hold any bytes, NUL included.
CStr TakeValue(BSTR raw) {
    // Attaches without copying: held owns raw from here and frees it on return, after the text has
    // been copied out.
    com::_bstr_t held(raw, false);
    return CStr(com::StringFromBstr(raw));
}

// Goes through std::string so the length travels along: "a\0b" stays three bytes, where a const
// char* would end after "a".
com::_bstr_t ValueBstr(const CStr& value) {
    return com::_bstr_t(static_cast<const std::string&>(value));
}

} // namespace

bool COrbelCvs::GetProperty(const char* path, const char* name, const char* revision, const char* pegRevision,
                            bool recurse, CStr& value) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        BSTR raw = nullptr;
        CheckVexor(client->PropGet(ToBstr(path), ToBstr(name), ToBstr(revision), ToBstr(pegRevision),
                                   ComBool(recurse), &raw));
        value = TakeValue(raw);
    });
}

bool COrbelCvs::SetProperty(const char* path, const char* name, const char* value, bool recurse) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        CheckVexor(
            client->PropSet(ToBstr(path), ToBstr(name), ToBstr(value), ComBool(recurse), VARIANT_FALSE));
    });
}

bool COrbelCvs::DeleteProperty(const char* path, const char* name, bool recurse) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        CheckVexor(client->PropDel(ToBstr(path), ToBstr(name), ComBool(recurse)));
    });
}

// Merges into the map rather than replacing it: {a=1, b=2} with b=3 read gives {a=1, b=3}.
bool COrbelCvs::GetProperties(const char* path, PropertyMap& properties) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        IVexorPropList* rawList = nullptr;
        CheckVexor(client->PropList(ToBstr(path), ToBstr(""), ToBstr(""), VARIANT_FALSE, &rawList));
        // Takes over the reference the call returned, without adding one, so it is released
        // exactly once.
        IVexorPropListPtr list(rawList, false);
        LONG sets = 0;
        CheckVexor(list->Count(&sets));
        // No set means no properties: the call succeeds and the map stays untouched.
        if (sets == 0)
            return;
        // The first set is the path's own.
        IVexorPropSet* rawSet = nullptr;
        CheckVexor(list->Item(1, &rawSet));
        IVexorPropSetPtr set(rawSet, false);
        LONG count = 0;
        CheckVexor(set->Count(&count));
        // Read whole before any entry changes, so a failure leaves the map as it was.
        PropertyMap read;
        for (LONG i = 0; i < count; ++i) {
            BSTR rawName = nullptr;
            BSTR rawValue = nullptr;
            HRESULT hr = i == 0 ? set->First(&rawName, &rawValue) : set->Next(&rawName, &rawValue);
            // Both strings are taken over before hr is checked, so they are freed even when the
            // call failed.
            CStr name = TakeText(rawName);
            CStr value = TakeValue(rawValue);
            CheckVexor(hr);
            read[name] = value;
        }
        for (auto& [name, value] : read)
            properties[name] = value;
    });
}

// A null value deletes the property; an empty one sets it to empty text.
bool COrbelCvs::CommitProperty(const char* path, const char* name, const CStr* value, const char* message) {
    PropertyMap before;
    if (!GetProperties(path, before))
        return false;
    const bool set = WithClient(Client, [&](IVexorClientPtr& client) {
        if (value != nullptr)
            CheckVexor(
                client->PropSet(ToBstr(path), ToBstr(name), ValueBstr(*value), VARIANT_FALSE, VARIANT_FALSE));
        else
            CheckVexor(client->PropDel(ToBstr(path), ToBstr(name), VARIANT_FALSE));
    });
    if (!set)
        return false;
    const bool committed = WithClient(Client, [&](IVexorClientPtr& client) {
        // A client lacking this interface counts as a failed commit, so the local change is undone
        // below.
        IVexorPropCommitPtr commit(client);
        if (!commit)
            com::_com_issue_error(E_NOINTERFACE);
        LONG revision = -1;
        CheckVexor(commit->CommitProperty(ToBstr(path), ToBstr(name), ToBstr(message), &revision));
    });
    if (committed)
        return true;
    // Put the working copy's property back, keeping the commit's failure as the reason.
    const CStr reason = GetLastErrorText();
    // The result is ignored, and a failure here may replace the error text, hence the copy taken
    // before.
    WithClient(Client, [&](IVexorClientPtr& client) {
        auto old = before.find(name);
        // Not found means the property is new, so restoring is deleting it.
        if (old != before.end())
            CheckVexor(client->PropSet(ToBstr(path), ToBstr(name), ValueBstr(old->second), VARIANT_FALSE,
                                       VARIANT_TRUE));
        else
            CheckVexor(client->PropDel(ToBstr(path), ToBstr(name), VARIANT_FALSE));
    });
    SetLastErrorText(reason);
    return false;
}

bool COrbelCvs::SetRevisionProperty(const char* url, const char* name, const char* value,
                                    const char* revision, bool force) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        CheckVexor(
            client->RevPropSet(ToBstr(url), ToBstr(name), ToBstr(value), ToBstr(revision), ComBool(force)));
    });
}

bool COrbelCvs::GetRevisionProperty(const char* url, const char* name, const char* revision, CStr& value) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        BSTR raw = nullptr;
        CheckVexor(client->RevPropGet(ToBstr(url), ToBstr(name), ToBstr(revision), &raw));
        value = TakeText(raw);
    });
}

// The revision also serves as the peg, so the URL is looked up as it stood at that revision.
bool COrbelCvs::GetModuleProperty(const char* url, const char* revision, CStr& value) {
    return GetProperty(url, kModuleProperty, revision, revision, false, value);
}
