// A place in Subversion named three ways: a working-copy path, its repository URL, and a
// repository root with a module below it; and the client's version text.
#include "provider/session/info_record.h"
#include "provider/session/normalize_url.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/url_text.h"
#include "provider/session/vexor_calls.h"

bool COrbelCvs::GetUrlOfPath(const char* path, CStr& url) {
    if (path == nullptr || *path == '\0') {
        SetLastErrorText(Tr("Can't get SVN URL for empty path"));
        return false;
    }
    if (!UrlOfWorkingCopyPath(path, url))
        return false;
    // The client's URL names repository folders: their letters stay as the client gave them, never
    // taken from files on this disk that happen to share the path.
    CStr normal = NormalizeRepositoryUrl(ReadableUrl(url).c_str(), false);
    normal.Replace('\\', '/');
    url = normal;
    return true;
}

bool COrbelCvs::GetUrlAndRoot(const char* pathOrUrl, CStr& url, CStr& root) {
    // A repository URL is asked at its newest revision, a working-copy path as it is there.
    const char* revision = IsUrl(CStr(pathOrUrl)) ? "HEAD" : "";
    InfoRecord record;
    if (!GetInfo(pathOrUrl, "", revision, false, &record))
        return false;
    url = record.Url;
    root = record.RepositoryRoot;
    return true;
}

bool COrbelCvs::GetRepositoryRoot(const char* url, CStr& root) {
    try {
        IVexorClient2Ptr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        BSTR raw = nullptr;
        const HRESULT hr = client->QueryText(ToBstr(url), &raw);
        com::_bstr_t held(raw, false);
        CheckVexor(hr);
        root = FromBstr(raw);
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::FindModuleRoot(const CStr& url, const CStr& revision, CStr& moduleRootUrl, CStr& module) {
    CStr root;
    if (!GetRepositoryRoot(url.c_str(), root))
        return false;
    // The folders between the root and the URL, deepest first; the root itself is never asked.
    const int prefix = RootPrefixLength(url, root);
    CStr rest = prefix < 0 ? CStr() : url.Mid(prefix);
    while (!rest.IsEmpty()) {
        const CStr candidate = root + rest;
        CStr value;
        if (!GetModuleProperty(candidate.c_str(), revision.c_str(), value)) {
            moduleRootUrl.Empty();
            module.Empty();
            return false;
        }
        if (!value.IsEmpty()) {
            moduleRootUrl = candidate;
            module = value;
            return true;
        }
        const int slash = rest.ReverseFind('/');
        if (slash < 0)
            break;
        rest = rest.Left(slash);
    }
    moduleRootUrl.Empty();
    module.Empty();
    return true;
}

bool COrbelCvs::RebaseUrl(const CStr& base, const CStr& newBase, const CStr& url, CStr& result) {
    const size_t n = base.size();
    if (url.size() < n || url.compare(0, n, base) != 0)
        return false;
    if (url.size() > n && url[n] != '/')
        return false;
    result = newBase + url.substr(n);
    return true;
}

bool COrbelCvs::GetClientVersion(CStr& version) {
    if (Output)
        Output->WriteStatus(Tr("Get version for svn"));
    // Without a version the caller shows its own text, so a failure answers true as well; its
    // reason is kept for whoever asks.
    try {
        if (Client == nullptr)
            com::_com_issue_error(E_POINTER);
        com::_variant_t first;
        com::_variant_t second;
        BSTR raw = nullptr;
        const HRESULT hr = Client->GetVersion(first, second, &raw);
        com::_bstr_t held(raw, false);
        CheckVexor(hr);
        version = FromBstr(raw);
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
    }
    return true;
}
