#include "provider/session/versioned_folder.h"

#include "provider/core/filepath.h"
#include "provider/session/vexor_calls.h"

namespace {

// A path with no repository URL is no versioned item; an added folder has one already.
bool HasRepositoryUrl(IVexorClient* client, const CStr& path) {
    IVexorClient3Ptr third;
    if (FAILED(client->QueryInterface(IVexorClient3::ComInterfaceId, reinterpret_cast<void**>(&third))) ||
        !third)
        return false;
    BSTR url = nullptr;
    HRESULT hr = third->UrlFromPath(ToBstr(path.c_str()), &url);
    com::_bstr_t held(url, false);
    return SUCCEEDED(hr) && url != nullptr;
}

} // namespace

bool IsVersionedFolder(IVexorClient* client, const CStr& folder) {
    CFilePath path(folder);
    if (folder.IsEmpty() || !path.Exists())
        return false;
    const bool onDisk = path.IsFolder();
    if (!onDisk && !path.IsLinkToFolder())
        return false;
    IVexorClientPtr own;
    if (client == nullptr) {
        own = CreateVexorClient();
        client = own.GetInterfacePtr();
    }
    if (client == nullptr)
        return false;
    if (onDisk)
        return HasRepositoryUrl(client, path.GetPath());
    // Inside a working copy a link is an item of it (a versioned one has a URL too): only a link
    // that no working copy holds stands for the folder libsvn follows it to.
    return !IsVersionedFolder(client, path.GetFolder()) && HasRepositoryUrl(client, path.GetPath());
}
