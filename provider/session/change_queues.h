// The process-wide queues between the folder watchers, the status queries and the monitor worker.
// Every one is read and written under ProviderLock only; paths are in "/" form and compared
// byte for byte, as the file system compares them.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ordering.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

using PathSet = std::set<CStr, PathLess>;
using PathMap = std::map<CStr, CStr, PathLess>;

// A PathSet that counts the times a path left it, so that a position found in it can be used
// again as long as nothing has left since. Status queries ask it for every file they answer.
class KnownPathSet {
public:
    using const_iterator = PathSet::const_iterator;

    KnownPathSet() = default;
    // Positions taken from the set must never outlive it or meet another set's.
    KnownPathSet(const KnownPathSet&) = delete;
    KnownPathSet& operator=(const KnownPathSet&) = delete;

    std::pair<const_iterator, bool> insert(const CStr& path) { return paths_.insert(path); }
    size_t erase(const CStr& path);
    // Erases path and every path below it (in "/" form).
    void EraseTree(const CStr& path);
    void clear();
    size_t count(const CStr& path) const { return paths_.count(path); }
    const_iterator begin() const { return paths_.begin(); }
    const_iterator end() const { return paths_.end(); }

    // Changes whenever a path leaves the set: a position taken while it had one value is valid while
    // it still has it.
    uint64_t Removals() const { return removals_; }
    // Adds path, trying first the positions at and just after `near` (which must be valid, see
    // Removals; end() for none): files asked about in order sit next to each other.
    const_iterator InsertNear(const CStr& path, const_iterator near);

private:
    PathSet paths_;
    uint64_t removals_ = 0;
};

// Known files whose change the watcher saw, waiting for SccGetEvents.
extern PathSet ChangedPathQueue;
// Files whose status the environment was given, and their working-copy folders: the watcher
// reports changes of these only.
extern KnownPathSet KnownPaths;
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
// SccRename: the watcher follows the file under its new name (the core's known-path rename).
// Called with ProviderLock held.
void MoveKnownPath(const CStr& oldPath, const CStr& newPath);
// Whether the watcher follows path: a known one, or the new name of a queued rename, which the
// question carries out under that name. Called with ProviderLock held.
bool IsFollowed(const CStr& path);
// The watcher's news of a rename or move, from -> to. The queued rename whose new name was `from`
// takes `to` as its new name instead, and one back to its old name leaves nothing queued. Called
// with ProviderLock held.
void QueueRename(const CStr& from, const CStr& to);
// The watcher's news of a followed path gone: the queued rename whose new name it was becomes the
// removal of its old name; a known path is queued as it stands. Called with ProviderLock held.
void QueueRemoval(const CStr& path);
// A removal a question listed, answered: it and every removal below it (a removed folder stands for
// its contents) leave RemovedSet, while KnownPaths keeps them. Called with ProviderLock held.
void ForgetListedRemoval(const CStr& path);
// A file or folder the provider removed in the repository itself: it and everything below it leave
// KnownPaths and RemovedSet, so the watcher's late news of it asks nothing. Takes ProviderLock.
void ForgetRemovedTree(const CStr& path);
