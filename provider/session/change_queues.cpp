/*
 * Passes file changes between threads through six shared tables, and keeps each file's news down
 * to one entry. A rename or removal is first matched against the new names already queued in
 * RenamedMap, so a chain of moves stays under the oldest name. KnownPaths decides whether a
 * removal matters, and its removal count tells holders of positions when to search again. Some
 * functions take ProviderLock themselves; those that assert it must be called with it held.
 */
#include "provider/session/change_queues.h"

#include "platform/win/timeapi.h"
#include "provider/core/process_state.h"

#include <algorithm>
#include <cassert>
#include <iterator>

PathSet ChangedPathQueue;
KnownPathSet KnownPaths;
PathMap RenamedMap;
PathSet RemovedSet;
PathSet IgnoreSet;
std::map<CStr, DWORD> ReadOnlyRestoreMap;

size_t KnownPathSet::erase(const CStr& path) {
    const size_t removed = paths_.erase(path);
    // An erase that found nothing leaves the count alone, so positions held elsewhere stay usable.
    if (removed != 0)
        ++removals_;
    return removed;
}

namespace {

// Erases path and what lies below it from a set of paths.
template <class Set> bool EraseTreeOf(Set& paths, const CStr& path) {
    bool erased = paths.erase(path) != 0;
    // The closing slash keeps a neighbour out: erasing /a/b takes /a/b/c but not /a/bc. The scan
    // stops at the first entry without this prefix.
    const CStr inside = path + "/";
    for (auto it = paths.lower_bound(inside); it != paths.end();) {
        if (it->compare(0, inside.size(), inside) != 0)
            break;
        it = paths.erase(it);
        erased = true;
    }
    return erased;
}

// The queued rename whose new name is path; end() when none.
PathMap::iterator QueuedRenameTo(const CStr& path) {
    // The map is ordered by old name, so finding a new name means walking all of it.
    return std::find_if(RenamedMap.begin(), RenamedMap.end(),
                        [&](const PathMap::value_type& entry) { return entry.second == path; });
}

} // namespace

void KnownPathSet::EraseTree(const CStr& path) {
    if (EraseTreeOf(paths_, path))
        ++removals_;
}

void KnownPathSet::clear() {
    paths_.clear();
    ++removals_;
}

KnownPathSet::const_iterator KnownPathSet::InsertNear(const CStr& path, const_iterator near) {
    const PathLess less;
    const auto same = [&](const_iterator at) { return at != paths_.end() && *at == path; };
    if (near != paths_.end()) {
        // The file after the last one asked about, the last one again, or the first file of the
        // next folder (after that folder's own entry).
        const const_iterator next = std::next(near);
        // With /p/b.c, /q, /q/x.c in the set and `near` on /p/b.c, a question about /q/x.c is
        // answered two places on, without a search.
        if (same(next))
            return next;
        if (same(near))
            return near;
        if (next != paths_.end() && same(std::next(next)))
            return std::next(next);
        // A new path right after `near` goes in without a search.
        if (less(*near, path))
            return paths_.insert(next, path);
    }
    return paths_.insert(path).first;
}

bool TakeNextChangedPath(CStr& path, LONG& remaining) {
    CLockHolder hold(ProviderLock);
    if (ChangedPathQueue.empty())
        return false;
    auto first = ChangedPathQueue.begin();
    // Copied before the erase, which destroys the element.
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

void MoveKnownPath(const CStr& oldPath, const CStr& newPath) {
    assert(ProviderLock.HeldByThisThread());
    KnownPaths.erase(oldPath);
    KnownPaths.insert(newPath);
}

bool IsFollowed(const CStr& path) {
    assert(ProviderLock.HeldByThisThread());
    return KnownPaths.count(path) != 0 || QueuedRenameTo(path) != RenamedMap.end();
}

void QueueRename(const CStr& from, const CStr& to) {
    assert(ProviderLock.HeldByThisThread());
    // With a -> b queued, news of b -> c makes it a -> c, and then c -> a removes the entry.
    const auto queued = QueuedRenameTo(from);
    if (queued == RenamedMap.end())
        RenamedMap[from] = to;
    else if (queued->first == to)
        RenamedMap.erase(queued);
    else
        queued->second = to;
}

void QueueRemoval(const CStr& path) {
    assert(ProviderLock.HeldByThisThread());
    const auto queued = QueuedRenameTo(path);
    if (queued != RenamedMap.end()) {
        // With a -> b queued, the loss of b is listed as the removal of a. The old name is read
        // before the erase ends the entry.
        RemovedSet.insert(queued->first);
        RenamedMap.erase(queued);
    } else if (KnownPaths.count(path) != 0) {
        RemovedSet.insert(path);
    }
}

void ForgetListedRemoval(const CStr& path) {
    assert(ProviderLock.HeldByThisThread());
    EraseTreeOf(RemovedSet, path);
}

void ForgetRemovedTree(const CStr& path) {
    CLockHolder hold(ProviderLock);
    KnownPaths.EraseTree(path);
    EraseTreeOf(RemovedSet, path);
}
