// The write lock of a working copy held across several steps: taken on an item's parent folder and
// on everything below the item before anything goes to the repository, so that once the repository
// holds the item's deletion, the working copy can take it too without waiting for anyone.
#pragma once

#include <svn_types.h>
#include <svn_wc.h>

#include <apr_pools.h>

namespace vexor {

class WcWriteLock {
public:
    WcWriteLock() = default;
    // Gives the lock back (a lock never taken: nothing).
    ~WcWriteLock();
    WcWriteLock(const WcWriteLock&) = delete;
    WcWriteLock& operator=(const WcWriteLock&) = delete;

    // Locks the folder holding `item` and `item` with everything below it. Fails with libsvn's
    // "Working copy '...' locked" when any part is locked already, by another program or another
    // context of this one, and then holds nothing. The lock lives in `pool`, which must outlive it.
    svn_error_t* Take(const char* item, apr_pool_t* pool);

    // Under the lock: takes `item` out of the working copy as a deletion the repository committed in
    // `revision`, every file and folder below it kept on disk, unversioned. Needs no server.
    svn_error_t* RecordCommittedDeletion(const char* item, svn_revnum_t revision, apr_pool_t* pool);

private:
    svn_wc_adm_access_t* parent_ = nullptr;
    apr_pool_t* pool_ = nullptr;
};

} // namespace vexor
