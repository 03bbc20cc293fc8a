// libsvn lets a working-copy context hold the write lock only inside one of its own calls; the access
// batons of its older interface are the public way to hold it across calls, and the working-copy
// changes made here go through the same batons, since a lock belongs to the handle that took it.
#include "components/vexor/wc_write_lock.h"

#include <svn_dirent_uri.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vexor {

WcWriteLock::~WcWriteLock() {
    if (parent_ != nullptr)
        svn_error_clear(svn_wc_adm_close2(parent_, pool_));
}

svn_error_t* WcWriteLock::Take(const char* item, apr_pool_t* pool) {
    svn_wc_adm_access_t* parent = nullptr;
    SVN_ERR(
        svn_wc_adm_open3(&parent, nullptr, svn_dirent_dirname(item, pool), TRUE, 0, nullptr, nullptr, pool));
    svn_wc_adm_access_t* below = nullptr;
    svn_error_t* err = svn_wc_adm_open3(&below, parent, item, TRUE, -1, nullptr, nullptr, pool);
    if (err != SVN_NO_ERROR)
        return svn_error_compose_create(err, svn_wc_adm_close2(parent, pool));
    parent_ = parent;
    pool_ = pool;
    return SVN_NO_ERROR;
}

svn_error_t* WcWriteLock::RecordCommittedDeletion(const char* item, svn_revnum_t revision, apr_pool_t* pool) {
    SVN_ERR_ASSERT(parent_ != nullptr);
    // No notifications and no cancel: nothing of the environment's runs in the middle of it.
    SVN_ERR(svn_wc_delete3(item, parent_, nullptr, nullptr, nullptr, nullptr, TRUE, pool));
    svn_wc_committed_queue_t* queue = svn_wc_committed_queue_create(pool);
    SVN_ERR(svn_wc_queue_committed2(queue, item, parent_, FALSE, nullptr, FALSE, FALSE, nullptr, pool));
    return svn_wc_process_committed_queue(queue, parent_, revision, nullptr, nullptr, pool);
}

} // namespace vexor

#pragma GCC diagnostic pop
