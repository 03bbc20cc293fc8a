#include "provider/session/change_queues.h"

#include "platform/win/timeapi.h"
#include "provider/core/known_paths_seam.h"
#include "provider/core/process_state.h"

PathSet ChangedPathQueue;
PathSet KnownPaths;
PathMap RenamedMap;
PathSet RemovedSet;
PathSet IgnoreSet;
std::map<CStr, DWORD> ReadOnlyRestoreMap;

bool TakeNextChangedPath(CStr& path, LONG& remaining) {
    CLockHolder hold(ProviderLock);
    if (ChangedPathQueue.empty())
        return false;
    auto first = ChangedPathQueue.begin();
    path = *first;
    ChangedPathQueue.erase(first);
    remaining = static_cast<LONG>(ChangedPathQueue.size());
    return true;
}

void QueueReadOnlyRestore(const CStr& path) {
    CLockHolder hold(ProviderLock);
    ReadOnlyRestoreMap[path] = win::timeGetTime();
}

void ClearChangeQueues() {
    CLockHolder hold(ProviderLock);
    ChangedPathQueue.clear();
    KnownPaths.clear();
    RenamedMap.clear();
    RemovedSet.clear();
    IgnoreSet.clear();
    ReadOnlyRestoreMap.clear();
}

namespace {

// SccRename: the watcher follows the file under its new name. Called with ProviderLock held.
void MoveKnownPath(const CStr& oldPath, const CStr& newPath) {
    KnownPaths.erase(oldPath);
    KnownPaths.insert(newPath);
}

const bool registered =
    (RegisterSharedTableReset(&ClearChangeQueues), SetKnownPathRename(&MoveKnownPath), true);

} // namespace
