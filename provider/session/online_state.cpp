// Whether the project's server answers, kept per project record while calls follow each other,
// and the session's small client queries behind it.
#include "provider/core/orbel_cvs.h"

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/session/known_modules.h"
#include "provider/session/project_record.h"
#include "provider/session/url_text.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

#include <set>

namespace {

// The record of url when its on-line fields may be used: it has a cache and an open call.
CProjectRecord* OpenCallRecord(const CStr& url) {
    CProjectRecord* record = FindProjectRecord(url);
    if (record == nullptr || !record->Cache || record->ActiveCalls == 0)
        return nullptr;
    return record;
}

// Whether a failed check is the server's word that the item is not there, rather than no word at
// all (a server that cannot be reached, refused credentials).
bool IsNotInRepository(HRESULT hr) {
    switch (VexorSvnErrorFromHresult(hr)) {
    case 160013: // SVN_ERR_FS_NOT_FOUND
    case 160016: // SVN_ERR_FS_NOT_DIRECTORY
    case 175007: // SVN_ERR_RA_DAV_PATH_NOT_FOUND
        return true;
    default:
        return false;
    }
}

} // namespace

bool COrbelCvs::IsOnline(bool force, CStr url) {
    if (url.IsEmpty())
        url = GetProjectUrl();
    bool online = true;
    bool checked = false;
    {
        CLockHolder hold(ProviderLock);
        if (CProjectRecord* record = OpenCallRecord(url)) {
            online = record->Online;
            checked = record->OnlineChecked;
        }
    }
    if (!checked || force || TestMode != 0) {
        bool reachable = IsUrlReachable(url.c_str());
        CLockHolder hold(ProviderLock);
        if (CProjectRecord* record = OpenCallRecord(url)) {
            record->Online = reachable;
            record->OnlineChecked = true;
        }
        return reachable;
    }
    if (!online)
        SetLastErrorText(Tr("Invalid or offline SVNURL"));
    return online;
}

bool COrbelCvs::IsUrlReachable(const char* url) {
    try {
        IVexorClientPtr client(Client);
        // A missing client counts as a failure of the check itself.
        try {
            if (!client)
                com::_com_issue_error(E_POINTER);
            CheckVexor(client->CheckUrl(ToBstr(url), ToBstr("HEAD")));
            return true;
        } catch (const com::_com_error& error) {
            SetLastErrorText(VexorErrorDescription(error));
            return false;
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::IsUrlDirectory(const char* url) {
    try {
        IVexorClient2Ptr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        LONG kind = 0;
        if (FAILED(client->CheckPath(ToBstr(url), ToBstr("HEAD"), &kind)))
            return false;
        return kind == 2;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::IsControlled(const char* path) {
    const CStr target(path);
    const CStr url = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(url);
        if (cache != nullptr && cache->TestPathFlags(target, kPathControlled))
            return true;
    }
    bool controlled = HasAdminEntries(path);
    CLockHolder hold(ProviderLock);
    // Only "controlled" is trusted later: a folder may become a working copy meanwhile.
    if (CSessionCache* cache = FindOpenCallCache(url)) {
        if (controlled)
            cache->SetPathFlags(target, kPathControlled, kPathNotControlled);
        else
            cache->SetPathFlags(target, kPathNotControlled, kPathControlled);
    }
    return controlled;
}

bool COrbelCvs::HasAdminEntries(const char* path) {
    CFilePath target(path);
    if (!target.Exists()) {
        SetLastErrorText(CStr(Tr("Invalid local path : ")) + CStr(path));
        return false;
    }
    return IsVersionedFolder(Client, target.GetPath());
}

bool COrbelCvs::CheckModuleOnServer(const char* url, CStr* resolved, bool* answered) {
    // Only an answer of the server clears this: a listing, or its word that the item is not there.
    if (answered != nullptr)
        *answered = false;
    CStr full(url);
    if (Output)
        Output->WriteStatus((CStr(Tr("Checking connection to SVNURL :")) + full).c_str());
    CStr trimmed = full;
    if (!trimmed.IsEmpty() && trimmed.back() == '/')
        trimmed.pop_back();
    int slash = trimmed.ReverseFind('/');
    // Listed names are plain: the URL's last part is compared decoded.
    CStr module = DecodedUrl(slash >= 0 ? trimmed.Mid(slash + 1) : trimmed);
    CStr folderUrl = slash >= 0 ? trimmed.Left(slash) : CStr();
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        HRESULT first = client->CheckUrl(ToBstr(folderUrl.c_str()), ToBstr("HEAD"));
        if (FAILED(first)) {
            CStr firstText;
            try {
                com::check(first);
            } catch (const com::_com_error& error) {
                firstText = VexorErrorDescription(error);
            }
            if (resolved != nullptr)
                *resolved = full;
            try {
                CheckVexor(client->CheckUrl(ToBstr(full.c_str()), ToBstr("HEAD")));
                if (answered != nullptr)
                    *answered = true;
                return true;
            } catch (const com::_com_error& error) {
                CStr secondText = VexorErrorDescription(error);
                SetLastErrorText(secondText.IsEmpty() ? firstText : secondText);
                if (answered != nullptr)
                    *answered = IsNotInRepository(first) || IsNotInRepository(error.Error());
                return false;
            }
        }
        IVexorStringList* rawList = nullptr;
        CheckVexor(
            client->List(ToBstr(folderUrl.c_str()), ToBstr("HEAD"), ToBstr("HEAD"), VARIANT_FALSE, &rawList));
        IVexorStringListPtr list(rawList, false);
        LONG count = 0;
        CheckVexor(list->Count(&count));
        ModuleNameSet names;
        for (LONG i = 1; i <= count; ++i) {
            BSTR item = nullptr;
            CheckVexor(list->Item(i, &item));
            com::_bstr_t held(item, false);
            CStr name = FromBstr(item);
            if (!name.IsEmpty() && name.back() == '/')
                name.pop_back();
            names.insert(name);
        }
        {
            CLockHolder hold(ProviderLock);
            KnownModuleCache[folderUrl] = names;
        }
        if (answered != nullptr)
            *answered = true;
        // The module of that exact name, else the one spelt so in another letter case.
        auto found = FindLetterCase(names, module);
        if (found == names.end()) {
            SetLastErrorText(Tr("Module is not known on server."));
            return false;
        }
        if (resolved != nullptr)
            *resolved = folderUrl + "/" + UrlPathOfName(*found);
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}
