/*
 * Turns raw Vexor calls into functions that return smart pointers and plain strings. CreateVexor
 * reports failure by its return code, while the others throw through Checked, so callers need a
 * handler for com::_com_error. A status object from FolderStatus or TreeStatus is then read by
 * PathsOf, TextOf, PathTexts or OwnText, which look up each text by its reported path.
 */
#include "cleanup/vexor_calls.h"

#include "components/components.h"

namespace brask {

namespace {

// The object and interface id go along so that the error can carry the failing object's own
// description.
HRESULT Checked(HRESULT hr, IUnknown* object, REFIID iid) {
    return com::check(hr, object, iid);
}

} // namespace

HRESULT CreateVexor(IVexorClientPtr& client) {
    // Cleared first, so each early return leaves the caller with no client rather than an old one.
    client = nullptr;
    // Keeps the components' library in the program, which names none of its functions otherwise.
    if (!components::Registered())
        return REGDB_E_CLASSNOTREG;
    com::_com_ptr_t<IUnknown> object;
    HRESULT hr = com::CoCreateInstance(CLSID_VexorClient, nullptr, CLSCTX_ALL, com::uuidof<IUnknown>(),
                                       reinterpret_cast<void**>(&object.GetInterfacePtr()));
    if (FAILED(hr))
        return hr;
    hr = com::OleRun(object);
    if (FAILED(hr))
        return hr;
    IVexorClient* raw = nullptr;
    hr = object->QueryInterface(com::uuidof<IVexorClient>(), reinterpret_cast<void**>(&raw));
    if (FAILED(hr))
        return hr;
    // QueryInterface has already counted this reference; Attach takes it over without adding
    // another, which would leak the object.
    client.Attach(raw);
    return S_OK;
}

IVexorClient4Ptr QueryClient4(IVexorClient* client) {
    IVexorClient4* raw = nullptr;
    HRESULT hr = client->QueryInterface(com::uuidof<IVexorClient4>(), reinterpret_cast<void**>(&raw));
    // Tested before Checked, which would throw for this expected answer too.
    if (hr == E_NOINTERFACE)
        return nullptr;
    Checked(hr, client, com::uuidof<IVexorClient>());
    IVexorClient4Ptr result;
    result.Attach(raw);
    return result;
}

void SetAdminName(IVexorClient* client, const std::string& name) {
    com::_variant_t value(name);
    Checked(client->SetOption(VEXOR_OPTION_ADMIN_DIR, value), client, com::uuidof<IVexorClient>());
}

IVexorStatusPtr FolderStatus(IVexorClient* client, const std::string& folder, bool withIgnored) {
    IVexorStatusPtr status;
    com::_bstr_t path(folder), revision("");
    Checked(client->Status(path, VARIANT_FALSE, revision, VARIANT_TRUE, VARIANT_FALSE,
                           withIgnored ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_TRUE,
                           &status.GetInterfacePtr()),
            client, com::uuidof<IVexorClient>());
    return status;
}

// Ignored items have to be reported: the walk takes an unnamed child as unchanged, so it would
// enter an ignored folder instead of keeping it.
IVexorStatusPtr TreeStatus(IVexorClient* client, const std::string& folder) {
    IVexorStatusPtr status;
    com::_bstr_t path(folder), revision("");
    Checked(client->Status(path, VARIANT_TRUE, revision, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE,
                           VARIANT_TRUE, &status.GetInterfacePtr()),
            client, com::uuidof<IVexorClient>());
    return status;
}

std::vector<std::string> PathsOf(IVexorStatus* status) {
    IVexorStringListPtr list;
    Checked(status->Paths(&list.GetInterfacePtr()), status, com::uuidof<IVexorStatus>());
    LONG count = 0;
    Checked(list->Count(&count), list, com::uuidof<IVexorStringList>());
    std::vector<std::string> paths;
    // A negative count cast to size_t would ask for a huge reserve; it reserves nothing, and the
    // loop does not run.
    paths.reserve(static_cast<size_t>(count > 0 ? count : 0));
    // Items are numbered from 1: a count of 3 reads items 1, 2 and 3.
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t item;
        Checked(list->Item(i, item.GetAddress()), list, com::uuidof<IVexorStringList>());
        paths.emplace_back(static_cast<const char*>(item));
    }
    return paths;
}

std::string TextOf(IVexorStatus* status, const std::string& path) {
    IVexorStatusTextMapPtr texts;
    Checked(status->Texts(&texts.GetInterfacePtr()), status, com::uuidof<IVexorStatus>());
    com::_bstr_t text;
    Checked(texts->Item(com::_bstr_t(path), text.GetAddress()), texts, com::uuidof<IVexorStatusTextMap>());
    return static_cast<const char*>(text);
}

// Fetches the text map once for the whole list, where calling TextOf for each path would fetch it
// every time.
std::vector<std::pair<std::string, std::string>> PathTexts(IVexorStatus* status) {
    std::vector<std::string> paths = PathsOf(status);
    std::vector<std::pair<std::string, std::string>> result;
    if (paths.empty())
        return result;
    IVexorStatusTextMapPtr texts;
    Checked(status->Texts(&texts.GetInterfacePtr()), status, com::uuidof<IVexorStatus>());
    result.reserve(paths.size());
    for (std::string& path : paths) {
        com::_bstr_t text;
        Checked(texts->Item(com::_bstr_t(path), text.GetAddress()), texts,
                com::uuidof<IVexorStatusTextMap>());
        // The path is moved only after its lookup, which still needs it.
        result.emplace_back(std::move(path), static_cast<const char*>(text));
    }
    return result;
}

// Checks for an empty list before taking its front. The walk reads an empty text as no working
// copy of its own.
std::string OwnText(IVexorStatus* status) {
    std::vector<std::string> paths = PathsOf(status);
    return paths.empty() ? std::string() : TextOf(status, paths.front());
}

} // namespace brask
