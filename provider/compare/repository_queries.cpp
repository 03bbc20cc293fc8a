// IKwScc::ListDirectory, IKwScc::GetInfo and IKwScc::NormalizeUrl: what the repository client says
// about a URL or path, and the URL form the provider keeps addresses in.
#include "provider/session/info_record.h"
#include "provider/session/normalize_url.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/vexor_calls.h"

namespace {

// The smart pointer holds its own reference while the caller works with the client. A missing
// client is raised as a COM error, so it ends in the callers' catch blocks like a failed call.
IVexorClientPtr HeldClient(IVexorClient* client) {
    IVexorClientPtr held(client);
    if (!held)
        com::_com_issue_error(E_POINTER);
    return held;
}

// The getter is passed as a member pointer, so one helper reads every text field and checks its
// HRESULT. The wrapper owns the BSTR and frees it even when the check throws.
CStr TextOf(IVexorInfoEntry* entry, HRESULT (IVexorInfoEntry::*getter)(BSTR*)) {
    com::_bstr_t text;
    CheckVexor((entry->*getter)(text.GetAddress()));
    return CStr(text.str());
}

int32_t NumberOf(IVexorInfoEntry* entry, HRESULT (IVexorInfoEntry::*getter)(LONG*)) {
    LONG value = 0;
    CheckVexor((entry->*getter)(&value));
    return value;
}

int64_t ValueOf(IVexorInfoEntry* entry, HRESULT (IVexorInfoEntry::*getter)(LONGLONG*)) {
    LONGLONG value = 0;
    CheckVexor((entry->*getter)(&value));
    return value;
}

// Each field is written as soon as it is read, so a failing getter leaves the ones before it.
void CopyEntry(IVexorInfoEntry* entry, InfoRecord& record) {
    record.Text46 = TextOf(entry, &IVexorInfoEntry::WorkingCopyRoot);
    record.Url = TextOf(entry, &IVexorInfoEntry::Url);
    record.RepositoryRoot = TextOf(entry, &IVexorInfoEntry::RepositoryRoot);
    record.Text12 = TextOf(entry, &IVexorInfoEntry::RepositoryUuid);
    record.Text14 = TextOf(entry, &IVexorInfoEntry::Path);
    record.Text16 = TextOf(entry, &IVexorInfoEntry::LastChangedAuthor);
    record.Text18 = TextOf(entry, &IVexorInfoEntry::LastChangedDate);
    record.Text20 = TextOf(entry, &IVexorInfoEntry::Schedule);
    record.Text22 = TextOf(entry, &IVexorInfoEntry::CopyFromUrl);
    record.Text24 = TextOf(entry, &IVexorInfoEntry::Checksum);
    record.Text26 = TextOf(entry, &IVexorInfoEntry::Changelist);
    record.Revision = NumberOf(entry, &IVexorInfoEntry::Revision);
    // Revision is the entry's own revision, while Version takes the one in which it last changed;
    // the two often differ.
    record.Version = NumberOf(entry, &IVexorInfoEntry::LastChangedRevision);
    record.Number32 = NumberOf(entry, &IVexorInfoEntry::CopyFromRevision);
    VARIANT_BOOL hasWcInfo = VARIANT_FALSE;
    CheckVexor(entry->HasWcInfo(&hasWcInfo));
    // VARIANT_TRUE is -1 and not 1, so the test is made against VARIANT_FALSE.
    record.Flag34 = hasWcInfo != VARIANT_FALSE;
    record.Value36 = ValueOf(entry, &IVexorInfoEntry::Size);
    record.Value38 = ValueOf(entry, &IVexorInfoEntry::LastChangedTime);
    record.Value40 = ValueOf(entry, &IVexorInfoEntry::TextTime);
    IVexorLockInfoPtr lock;
    CheckVexor(entry->Lock(&lock));
    // An entry without a lock yields a null pointer, and LockText is written only when there is a
    // lock.
    if (lock) {
        com::_bstr_t text;
        CheckVexor(lock->Text(text.GetAddress()));
        record.LockText = CStr(text.str());
    }
}

} // namespace

// Lists the URL at HEAD and appends to entries without clearing it. If an item fails midway, the
// ones already read stay in the list although the result is false.
bool COrbelCvs::ListDirectory(const char* url, CStrList& entries, bool recursive) {
    try {
        IVexorClientPtr client = HeldClient(Client);
        IVexorStringListPtr listing;
        CheckVexor(client->List(ToBstr(url), ToBstr("HEAD"), ToBstr("HEAD"),
                                recursive ? VARIANT_TRUE : VARIANT_FALSE, &listing));
        LONG count = 0;
        CheckVexor(listing->Count(&count));
        // The list counts from 1: with a count of 3, items 1, 2 and 3 are read, and a count of 0
        // adds nothing.
        for (LONG i = 1; i <= count; ++i) {
            com::_bstr_t item;
            CheckVexor(listing->Item(i, item.GetAddress()));
            entries.push_back(CStr(item.str()));
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}

// Returns whether the query succeeded, not whether it found anything: an empty answer gives true
// and leaves the record untouched. With a null record the entries are still fetched and checked
// but not copied, so a caller can use it as a plain test.
bool COrbelCvs::GetInfo(const char* path, const char* revision, const char* pegRevision, bool recurse,
                        InfoRecord* record) {
    const CStr target(path);
    if (Output)
        Output->WriteStatus((CStr(Tr("Get extended info for : ")) + target).c_str());
    try {
        IVexorClientPtr client = HeldClient(Client);
        IVexorStringListPtr targets;
        CheckVexor(targets.CreateInstance(CLSID_VexorStringList));
        // The client is given forward slashes, so C:\wc\a.c is asked for as C:/wc/a.c. The status
        // line above keeps the path as the caller wrote it.
        CStr slashed(target);
        slashed.Replace('\\', '/');
        CheckVexor(targets->Add(ToBstr(slashed.c_str())));
        IVexorInfoListPtr answer;
        CheckVexor(client->Info(targets, ToBstr(revision), ToBstr(pegRevision),
                                recurse ? VARIANT_TRUE : VARIANT_FALSE, &answer));
        LONG count = 0;
        CheckVexor(answer->Count(&count));
        // A recursive query overwrites the record with each entry in turn: the last one stays.
        for (LONG i = 1; i <= count; ++i) {
            IVexorInfoEntryPtr entry;
            CheckVexor(answer->Item(i, &entry));
            // A call can succeed and still hand back no object; raising the error here keeps
            // CopyEntry from calling through a null pointer.
            if (!entry)
                com::_com_issue_error(E_POINTER);
            if (record != nullptr)
                CopyEntry(entry, *record);
        }
    } catch (const com::_com_error& error) {
        // COM errors stop here: callers see only false and find the reason in the last-error text.
        // Fields copied before the failure remain in the record.
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}

// Needs no client, so it works without a connection to the repository client and leaves the
// last-error text to the function it calls.
CStr COrbelCvs::NormalizeUrl(const char* address) {
    return NormalizeRepositoryUrl(address);
}
