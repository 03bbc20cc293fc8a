// Whether a folder exists in the repository (IKwScc::DirQueryInfo), and the module check behind it
// (IKwScc::ResolveModuleUrl), answered from KnownModuleCache where it can be.
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/url_name.h"
#include "provider/session/known_modules.h"
#include "provider/session/url_text.h"

bool COrbelCvs::DirQueryInfo(const char* path, LONG* status) {
    if (status != nullptr)
        *status = -1;
    CFilePath level(path);
    CStr relative;
    // The folder itself is never tested: the walk starts at its parent, and the URL is the nearest
    // controlled ancestor's followed by the names below it.
    for (;;) {
        if (level.GetName().IsEmpty())
            return false;
        relative = "/" + level.GetName() + relative;
        level.SetPath(level.GetFolder().c_str());
        if (level.GetName().IsEmpty())
            return false;
        if (!IsControlled(level.GetPath().c_str()))
            continue;
        CStr url;
        GetUrlOfPath(level.GetPath().c_str(), url);
        bool answered = false;
        const bool exists = FindModuleUrl((url + relative).c_str(), nullptr, &answered);
        // A server that cannot be reached says nothing about the folder: the status stays -1.
        if (status != nullptr && answered)
            *status = exists ? 1 : 0;
        return true;
    }
}

bool COrbelCvs::ResolveModuleUrl(const char* url, CStr* resolved) {
    return FindModuleUrl(url, resolved, nullptr);
}

bool COrbelCvs::FindModuleUrl(const char* url, CStr* resolved, bool* answered) {
    if (answered != nullptr)
        *answered = true;
    const CStr normal = NormalizeUrl(url);
    const int slash = normal.ReverseFind('/');
    const CStr root = slash >= 0 ? normal.Left(slash) : normal;
    // The cache holds names as the server lists them: the URL's last part is looked up decoded,
    // and the name found is escaped again to join the URL.
    const CStr module = DecodedUrl(slash >= 0 ? normal.Mid(slash + 1) : normal);
    {
        CLockHolder hold(ProviderLock);
        auto entry = KnownModuleCache.find(root);
        if (entry != KnownModuleCache.end()) {
            auto name = FindLetterCase(entry->second, module);
            if (name != entry->second.end()) {
                if (resolved != nullptr)
                    *resolved = entry->first + "/" + UrlPathOfName(*name);
                return true;
            }
        }
    }
    return CheckModuleOnServer(normal.c_str(), resolved, answered);
}
