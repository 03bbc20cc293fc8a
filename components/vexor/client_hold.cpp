// IVexorWcHold: one working-copy context shared by the reading calls of a run of calls.
#include "components/vexor/client.h"

#include <svn_pools.h>

namespace vexor {

// Holds are counted per calling thread, so each Hold needs its own Release: after two calls the
// count is 2, and the first Release only lowers it to 1. No context is opened here.
void HeldWcContext::Hold() {
    std::lock_guard lock(countMutex_);
    ++counts_[std::this_thread::get_id()];
}

// Gives back one hold of the calling thread; false when this thread has none, even if another
// thread does.
bool HeldWcContext::Release() {
    std::lock_guard lock(countMutex_);
    auto found = counts_.find(std::this_thread::get_id());
    if (found == counts_.end())
        return false;
    // ServesCaller and OwnerHolds test whether the entry exists, not its number, so a count of
    // zero must not stay in the map.
    if (--found->second == 0)
        counts_.erase(found);
    return true;
}

bool HeldWcContext::ServesCaller() const {
    std::lock_guard lock(countMutex_);
    const std::thread::id me = std::this_thread::get_id();
    // While one thread owns the open context, a second holding thread gets false.
    return counts_.count(me) != 0 && (owner_ == std::thread::id{} || owner_ == me);
}

bool HeldWcContext::OwnerHolds() const {
    std::lock_guard lock(countMutex_);
    return owner_ != std::thread::id{} && counts_.count(owner_) != 0;
}

// Opens the context on first use and makes the calling thread its owner; later calls ignore
// config. countMutex_ guards only counts_ and owner_, so Get and Drop must not overlap.
svn_error_t* HeldWcContext::Get(const svn_config_t* config, svn_wc_context_t** out) {
    if (wc_ == nullptr) {
        if (pool_ == nullptr)
            pool_ = svn_pool_create(parent_);
        svn_error_t* err = svn_wc_context_create(&wc_, config, pool_, pool_);
        if (err != SVN_NO_ERROR) {
            // Cleared first so that Drop frees the pool without destroying a context that was
            // never made.
            wc_ = nullptr;
            Drop();
            return err;
        }
        std::lock_guard lock(countMutex_);
        owner_ = std::this_thread::get_id();
    }
    *out = wc_;
    return SVN_NO_ERROR;
}

void HeldWcContext::Drop() {
    {
        std::lock_guard lock(countMutex_);
        owner_ = std::thread::id{};
    }
    // The context lives in pool_, so it is destroyed before the pool. The null pointers make a
    // second Drop harmless and let Get open again.
    if (wc_ != nullptr)
        svn_error_clear(svn_wc_context_destroy(wc_));
    wc_ = nullptr;
    if (pool_ != nullptr)
        svn_pool_destroy(pool_);
    pool_ = nullptr;
}

bool IsDatabaseFailure(const svn_error_t* err) {
    // Subversion wraps errors, so the database code may sit further down the chain.
    for (; err != nullptr; err = err->child) {
        switch (err->apr_err) {
        case SVN_ERR_SQLITE_ERROR:
        case SVN_ERR_SQLITE_READONLY:
        case SVN_ERR_SQLITE_ROLLBACK_FAILED:
        case SVN_ERR_SQLITE_UNSUPPORTED_SCHEMA:
        case SVN_ERR_SQLITE_BUSY:
        case SVN_ERR_SQLITE_RESETTING_FOR_ROLLBACK:
        case SVN_ERR_SQLITE_CONSTRAINT:
        case SVN_ERR_WC_CORRUPT:
        case SVN_ERR_WC_CORRUPT_TEXT_BASE:
        case SVN_ERR_WC_DB_ERROR:
        case SVN_ERR_WC_UPGRADE_REQUIRED:
        case SVN_ERR_WC_UNSUPPORTED_FORMAT:
        case SVN_ERR_WC_CLEANUP_REQUIRED:
            return true;
        default:
            break;
        }
    }
    return false;
}

HRESULT Client::HoldWorkingCopyContext(VARIANT_BOOL hold) {
    if (detail::On(hold)) {
        held_->Hold();
        return S_OK;
    }
    if (!held_->Release())
        return Report(E_UNEXPECTED, "HoldWorkingCopyContext: no hold was given to give back");
    if (held_->OwnerHolds())
        return S_OK;
    // Closed now unless a call is running: that call closes it as it ends. A call of this thread's
    // own (an event handler gives the hold back) owns the mutex already.
    if (callThread_.load() == std::this_thread::get_id())
        return S_OK;
    // Never waits for a running call. The holds are checked again under the lock because the owner
    // may have taken a new one since the first check.
    std::unique_lock lock(callMutex_, std::try_to_lock);
    if (lock.owns_lock() && !held_->OwnerHolds())
        held_->Drop();
    return S_OK;
}

} // namespace vexor
