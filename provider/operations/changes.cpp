// IKwScc::QueryChanges and IKwScc::GetFileStatus: the change code and the out-of-date mark of one
// file, from the status its folder has in the project's session cache.
#include "provider/operations/changes.h"

#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/project_record.h"

#include "scc/scc.h"

#include <cassert>

namespace {

constexpr size_t kStateColumn = 0;
constexpr size_t kOutOfDateColumn = 7;
constexpr size_t kRemoteColumn = 8;

char Column(const CStr& text, size_t column) {
    return column < text.size() ? text[column] : ' ';
}

// The file's 9-column text in the session cache of url's open call; false when the cache, the
// folder or the file is not there. The caller holds ProviderLock. The only reader of the cache's
// map here: it gives way to a lookup of the cache's own once the cache has one.
bool FindCachedStatusText(const CStr& url, const CFilePath& file, CStr& text) {
    assert(ProviderLock.HeldByThisThread());
    CSessionCache* cache = FindOpenCallCache(url);
    if (cache == nullptr)
        return false;
    auto folder = cache->StatusTexts.find(NormalPath(file.GetFolder()));
    if (folder == cache->StatusTexts.end())
        return false;
    auto found = folder->second.find(file.GetName());
    if (found == folder->second.end())
        return false;
    text = found->second.Text;
    return true;
}

} // namespace

DWORD ChangeCodeOfStatusText(const CStr& statusText, bool onDisk) {
    const char state = Column(statusText, kStateColumn);
    const bool outOfDate = Column(statusText, kOutOfDateColumn) == '*';
    const char remote = Column(statusText, kRemoteColumn);
    if (onDisk) {
        if (state == '?' || state == 'A')
            return SCC_CHANGE_LOCAL_ADDED;
        if (state == 'D')
            return SCC_CHANGE_LOCAL_DELETED;
        if (!outOfDate)
            return SCC_CHANGE_UNKNOWN;
        if (remote == 'D')
            return SCC_CHANGE_DATABASE_DELETED;
        if (remote == 'A')
            return SCC_CHANGE_DATABASE_ADDED;
        if (remote == 'M' || remote == 'R')
            return SCC_CHANGE_DIFFERENT;
        return SCC_CHANGE_UNKNOWN;
    }
    if (outOfDate) {
        if (remote == 'D')
            return SCC_CHANGE_DATABASE_DELETED;
        if (remote == 'A' || remote == 'M' || remote == 'R')
            return SCC_CHANGE_DATABASE_ADDED;
        return SCC_CHANGE_UNKNOWN;
    }
    if (state != '?')
        return SCC_CHANGE_LOCAL_DELETED;
    return SCC_CHANGE_UNKNOWN;
}

bool COrbelCvs::QueryChanges(const char* path, DWORD* change) {
    const CFilePath file(path);
    FetchStatus(file.GetFolder().c_str(), true, false);
    const bool onDisk = file.Exists();
    DWORD code = SCC_CHANGE_UNKNOWN;
    {
        CLockHolder hold(ProviderLock);
        CStr text;
        if (FindCachedStatusText(GetProjectUrl(), file, text))
            code = ChangeCodeOfStatusText(text, onDisk);
    }
    if (code == SCC_CHANGE_UNKNOWN && !onDisk)
        code = SCC_CHANGE_NONEXISTENT;
    if (change != nullptr)
        *change = code;
    return true;
}

bool COrbelCvs::GetFileStatus(const char* path, bool fromServer, CStr& statusText) {
    if (!IsOnline(false, CStr()))
        return false;
    const CFilePath file(path);
    FetchStatus(file.GetFolder().c_str(), fromServer || !file.Exists(), false);
    {
        CLockHolder hold(ProviderLock);
        CStr text;
        if (FindCachedStatusText(GetProjectUrl(), file, text))
            statusText = text;
    }
    return Column(statusText, kOutOfDateColumn) == '*';
}
