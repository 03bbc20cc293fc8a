// A new, empty local repository of type "fsfs" in the folder a file:// URL (or a local path) names.
#include "components/components.h"
#include "components/dallow/dallow.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/url_text.h"
#include "provider/session/vexor_calls.h"

#include <cstdio>

namespace {

CStr DallowErrorText(const com::_com_error& error) {
    char code[16];
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(error.Error()));
    CStr description = VexorErrorDescription(error);
    if (description.IsEmpty())
        description = error.ErrorMessage();
    return CStr("COM.Dallow.Error, HRESULT=0x") + code + "\r\n" + description;
}

// The local folder a file URL names: its path with the escapes decoded; "file://localhost/" names
// this machine as "file:///" does. Empty when the URL names another host or cannot be a path.
CStr LocalFolderOf(const CStr& url) {
    CStr rest = url.Mid(7); // after "file://"
    if (rest.compare(0, 10, "localhost/") == 0)
        rest = rest.Mid(9);
    if (rest.IsEmpty() || rest[0] != '/')
        return CStr();
    CStr folder = DecodedUrl(rest);
    // A zero byte would end the path early, so the folder made would not be the one named.
    if (folder.find('\0') != CStr::npos)
        return CStr();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

bool COrbelCvs::CreateRepository(const char* url) {
    const CStr normal = NormalizeUrl(url != nullptr ? url : "");
    if (Output)
        Output->WriteStatus(Tr("Creating new Repository"));
    if (normal.compare(0, 7, "file://") != 0) {
        SetLastErrorText(Tr("Repositories can be created  only using \"file:\" protocol."));
        return false;
    }
    const CStr folder = LocalFolderOf(normal);
    const CFilePath place(folder);
    if (folder.IsEmpty() || !place.CreateFolder() || !place.IsFolder()) {
        SetLastErrorText(CStr(Tr("Cannot create directory:")) + " " +
                         (folder.IsEmpty() ? normal.Mid(7) : folder));
        return false;
    }
    const CFilePath format(folder + "/format");
    if (format.Exists() && !format.IsFolder()) {
        SetLastErrorText(Tr("Local repository already exists"));
        return false;
    }
    try {
        components::Registered();
        IDallowAdminPtr admin;
        if (FAILED(admin.CreateInstance(CLSID_DallowAdmin)) || !admin)
            com::_com_issue_error(E_POINTER);
        CheckVexor(admin->CreateRepository(ToBstr(folder.c_str()), ToBstr("fsfs")));
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(DallowErrorText(error));
        return false;
    }
}
