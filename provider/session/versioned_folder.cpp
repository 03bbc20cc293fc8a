#include "provider/session/versioned_folder.h"

#include "provider/core/filepath.h"
#include "provider/session/vexor_calls.h"

bool IsVersionedFolder(IVexorClient* client, const CStr& folder) {
    CFilePath path(folder);
    if (folder.IsEmpty() || !path.Exists() || !path.IsFolder())
        return false;
    IVexorClientPtr own;
    if (client == nullptr) {
        own = CreateVexorClient();
        client = own.GetInterfacePtr();
    }
    if (client == nullptr)
        return false;
    IVexorClient3Ptr third;
    if (FAILED(client->QueryInterface(IVexorClient3::ComInterfaceId, reinterpret_cast<void**>(&third))) ||
        !third)
        return false;
    BSTR url = nullptr;
    // A path with no repository URL is no versioned item; an added folder has one already.
    HRESULT hr = third->UrlFromPath(ToBstr(path.GetPath().c_str()), &url);
    com::_bstr_t held(url, false);
    return SUCCEEDED(hr) && url != nullptr;
}
