// The process-wide queues between the folder watchers, the status queries and the monitor worker.
// Every one is read and written under ProviderLock only; paths are in "/" form and compared
// without regard to case, except in ReadOnlyRestoreMap.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ordering.h"

#include <map>
#include <set>

using PathSet = std::set<CStr, NoCaseLess>;
using PathMap = std::map<CStr, CStr, NoCaseLess>;

// Known files whose change the watcher saw, waiting for SccGetEvents.
extern PathSet ChangedPathQueue;
// Files whose status the environment was given, and their working-copy folders: the watcher
// reports changes of these only.
extern PathSet KnownPaths;
// Known files renamed or moved outside the environment: old path -> new path.
extern PathMap RenamedMap;
// Known files deleted outside the environment.
extern PathSet RemovedSet;
// Paths the rename chooser is moving itself; the watcher passes over them.
extern PathSet IgnoreSet;
// Files to make writable again once their time stamp (timeGetTime) is a second old. Byte-exact keys.
extern std::map<CStr, DWORD> ReadOnlyRestoreMap;

// Takes the first path out of ChangedPathQueue; false when it is empty. remaining becomes the
// number of paths left. Taking the path out is what lets a caller that hands paths out one by one
// come to an end, whatever the path's status turns out to be.
bool TakeNextChangedPath(CStr& path, LONG& remaining);

// Enters a file for the monitor worker's read-only restore, stamped now (an entry gets the new time).
void QueueReadOnlyRestore(const CStr& path);

// Empties all six; registered with the shared tables, so it runs when the last session goes and on
// TestClearGlobSettings. Takes ProviderLock itself.
void ClearChangeQueues();
