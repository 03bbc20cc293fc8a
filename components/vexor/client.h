// The client class of Vexor: one APR pool and one libsvn client context per object; every
// method runs in a frame (Client::Run) that serialises calls on the object, keeps SIGPIPE from the
// calling thread, gives the call a scratch pool, raises the events on the calling thread and turns
// every failure into an HRESULT with an error object.
#pragma once

#include "components/common/pool.h"
#include "components/common/sigpipe_hold.h"
#include "components/common/svn_error.h"
#include "components/common/svn_runtime.h"
#include "components/vexor/client_auth.h"
#include "components/vexor/results/results.h"
#include "components/vexor/vexor.h"
#include "platform/win/thread_exit.h"

#include <svn_client.h>

#include <atomic>
#include <memory>
#include <optional>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vexor {

// A call made from inside the client's own event handler (RPC_E_CANTCALLOUT_ININPUTSYNCCALL).
inline constexpr HRESULT kReentrantCall = ZARNIK_HR(0x8001010Du);

// What one running call needs in libsvn's callbacks.
struct CallState {
    apr_pool_t* pool = nullptr;
    // The log message for commits that the call makes (LF line ends).
    std::string logMessage;
    // Update gives back every notification of the call.
    bool collectNotifications = false;
    std::vector<com::_com_ptr_t<IVexorNotifyInfo>> notifications;
    // The first failed lock or unlock that libsvn reported only as a notification.
    int lockFailureCode = 0;
    std::string lockFailureText;
    // The working-copy paths the call was given and the folders its notifications named: where the
    // locks a call that was cut off or abandoned left are looked for.
    std::set<std::string> wcPaths;
    // Notes the working-copy paths among targets (URLs are left out).
    void NoteWcPaths(const apr_array_header_t* targets);
    void NoteWcPath(const char* path);
    // Set once the repository took the call's commit: what follows (the working copy's records
    // brought in line with it) is no longer stopped by a cancel, or the call would report as failed
    // a commit that stands.
    bool committed = false;
    // Idle throttling.
    bool idleRaised = false;
    std::chrono::steady_clock::time_point lastIdle{};
};

// The "config" part of the client's configuration, null when there is none.
svn_config_t* WcConfigOf(svn_client_ctx_t* ctx);

// The working-copy context of one call. A context kept from call to call keeps each working
// copy's database open, so after a working copy is deleted and another is checked out in its
// place, it would go on answering for the deleted one (and fail to write to it).
class CallWcContext {
public:
    explicit CallWcContext(svn_client_ctx_t* ctx) : ctx_(ctx), saved_(ctx->wc_ctx) {}
    ~CallWcContext();
    CallWcContext(const CallWcContext&) = delete;
    CallWcContext& operator=(const CallWcContext&) = delete;

    // Gives the client context a new working-copy context for the call, allocated in `pool`.
    svn_error_t* Open(apr_pool_t* pool);
    // Lends the client context a context that someone else owns, for the call.
    void Borrow(svn_wc_context_t* held) { ctx_->wc_ctx = held; }

private:
    svn_client_ctx_t* ctx_;
    svn_wc_context_t* saved_;
    svn_wc_context_t* fresh_ = nullptr;
};

// The working-copy context shared by reading calls while holds are given (IVexorWcHold). Made on
// first use in a pool of its own, closed by Drop. Guarded by the client's call mutex, except the
// hold count, which has a mutex of its own so that giving a hold never waits for a running call.
class HeldWcContext {
public:
    explicit HeldWcContext(apr_pool_t* parent) : parent_(parent) {}
    ~HeldWcContext() { Drop(); }
    HeldWcContext(const HeldWcContext&) = delete;
    HeldWcContext& operator=(const HeldWcContext&) = delete;

    // Holds are the calling thread's own.
    void Hold();
    // False when the calling thread had no hold to give back.
    bool Release();
    // Whether the calling thread's reads use the shared context: it holds, and the context is not
    // open for another thread (whose run of calls is not this one's).
    bool ServesCaller() const;
    // Whether the thread the open context serves still holds; false when none is open.
    bool OwnerHolds() const;
    // The shared context, made with `config` for the calling thread when there is none yet.
    svn_error_t* Get(const svn_config_t* config, svn_wc_context_t** out);
    void Drop();

private:
    apr_pool_t* parent_;
    apr_pool_t* pool_ = nullptr;
    svn_wc_context_t* wc_ = nullptr;
    mutable std::mutex countMutex_;
    std::map<std::thread::id, int> counts_; // under countMutex_
    std::thread::id owner_;                 // under countMutex_; the thread wc_ serves, none when closed
};

// How a call uses working copies: not at all (settings), only reading them, or possibly changing
// them (the safe assumption).
enum class WcUse { None, Read, Write };

// Whether a failure may have come from a working-copy database in a state not to keep using.
bool IsDatabaseFailure(const svn_error_t* err);

class Client final : public com::Object<com::DispatchImpl<IVexorClient4>, IConnectionPointContainer,
                                        IVexorWcHold, IVexorKeepLocal, IVexorPropCommit, IVexorFolderCheckout,
                                        IVexorWcRecords, IVexorStatusWalk> {
public:
    // The class registry's factory: starts libsvn on first use.
    static HRESULT Create(IUnknown** out);

    // IVexorClient
    HRESULT Status(BSTR path, VARIANT_BOOL recurse, BSTR revision, VARIANT_BOOL getAll, VARIANT_BOOL update,
                   VARIANT_BOOL noIgnore, VARIANT_BOOL ignoreExternals, IVexorStatus** status) override;
    HRESULT Add(IVexorStringList* paths, VARIANT_BOOL recurse, VARIANT_BOOL force,
                VARIANT_BOOL noIgnore) override;
    HRESULT Update(IVexorStringList* paths, BSTR revision, VARIANT_BOOL recurse, VARIANT_BOOL ignoreExternals,
                   IVexorNotifyList** notifications) override;
    HRESULT List(BSTR url, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                 IVexorStringList** entries) override;
    HRESULT Lock(IVexorStringList* paths, BSTR comment, VARIANT_BOOL force) override;
    HRESULT Unlock(IVexorStringList* paths, VARIANT_BOOL force) override;
    HRESULT Revert(IVexorStringList* paths, VARIANT_BOOL recurse) override;
    HRESULT Delete(IVexorStringList* paths, BSTR message, VARIANT_BOOL force) override;
    HRESULT MakeDir(IVexorStringList* paths, BSTR message) override;
    HRESULT Move(IVexorStringList* sources, IVexorStringList* destinations, VARIANT_BOOL force,
                 BSTR message) override;
    HRESULT Resolved(IVexorStringList* paths, VARIANT_BOOL recurse) override;
    HRESULT Commit(IVexorStringList* paths, BSTR message, VARIANT_BOOL recurse,
                   VARIANT_BOOL keepLocks) override;
    HRESULT Copy(IVexorStringList* sources, IVexorStringList* destinations, BSTR message,
                 BSTR revision) override;
    HRESULT Checkout(IVexorStringList* urlAndPath, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                     VARIANT_BOOL ignoreExternals) override;
    HRESULT Log(IVexorStringList* targets, BSTR startRevision, BSTR endRevision, LONG limit,
                VARIANT_BOOL discoverChangedPaths, VARIANT_BOOL strictNodeHistory,
                IVexorLogList** log) override;
    HRESULT Info(IVexorStringList* targets, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                 IVexorInfoList** info) override;
    HRESULT PropGet(BSTR path, BSTR name, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                    BSTR* value) override;
    HRESULT PropSet(BSTR path, BSTR name, BSTR value, VARIANT_BOOL recurse, VARIANT_BOOL force) override;
    HRESULT PropDel(BSTR path, BSTR name, VARIANT_BOOL recurse) override;
    HRESULT PropList(BSTR path, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                     IVexorPropList** list) override;
    HRESULT Blame(BSTR path, BSTR pegRevision, BSTR startRevision, BSTR endRevision,
                  IVexorBlameList** lines) override;
    HRESULT Cat(BSTR path, BSTR pegRevision, BSTR revision, BSTR* content) override;
    HRESULT Diff(BSTR options, BSTR path1, BSTR revision1, BSTR path2, BSTR revision2, BSTR outputFile,
                 BSTR errorFile, BSTR headerEncoding, VARIANT_BOOL recurse, VARIANT_BOOL ignoreAncestry,
                 VARIANT_BOOL noDiffDeleted, VARIANT_BOOL ignoreContentType) override;
    HRESULT Merge(BSTR source1, BSTR revision1, BSTR source2, BSTR revision2, BSTR targetPath,
                  VARIANT_BOOL recurse, VARIANT_BOOL ignoreAncestry, VARIANT_BOOL force,
                  VARIANT_BOOL dryRun) override;
    HRESULT RevPropGet(BSTR url, BSTR name, BSTR revision, BSTR* value) override;
    HRESULT RevPropSet(BSTR url, BSTR name, BSTR value, BSTR revision, VARIANT_BOOL force) override;
    HRESULT GetVersion(VARIANT reserved1, VARIANT reserved2, BSTR* version) override;
    HRESULT AttachAuthContext(LONG id, LONG* attachedId) override;
    HRESULT Cancel() override;
    HRESULT SetOption(LONG option, VARIANT value) override;
    HRESULT CheckUrl(BSTR url, BSTR revision) override;
    HRESULT Restore(IVexorStringList* paths, VARIANT_BOOL recurse) override;
    // IVexorClient2
    HRESULT CheckPath(BSTR url, BSTR revision, LONG* kind) override;
    HRESULT QueryText(BSTR urlOrPath, BSTR* rootUrl) override;
    // IVexorClient3
    HRESULT AdjustFolder(BSTR path) override;
    HRESULT ConflictFiles(BSTR path, BSTR* baseFile, BSTR* repositoryFile, BSTR* workingFile) override;
    HRESULT UrlFromPath(BSTR path, BSTR* url) override;
    // IVexorClient4
    HRESULT Switch(BSTR path, BSTR url, BSTR revision, VARIANT_BOOL recurse) override;

    // IVexorWcHold
    HRESULT HoldWorkingCopyContext(VARIANT_BOOL hold) override;
    // IVexorKeepLocal
    HRESULT DeleteKeepLocal(IVexorStringList* paths, VARIANT_BOOL force) override;
    HRESULT RevertKeepLocal(IVexorStringList* paths, VARIANT_BOOL recurse) override;
    HRESULT CommitDeletion(BSTR path, BSTR message, LONG* revision) override;
    // IVexorPropCommit
    HRESULT CommitProperty(BSTR path, BSTR name, BSTR message, LONG* revision) override;
    // IVexorFolderCheckout
    HRESULT CheckoutFolderOnly(BSTR url, BSTR path, BSTR revision) override;
    // IVexorWcRecords
    HRESULT WcRecords(BSTR path, BSTR property, IVexorWcRecordList** records) override;
    // IVexorStatusWalk
    HRESULT WalkStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore, VARIANT_BOOL ignoreExternals,
                       IVexorStatusReader* reader) override;
    HRESULT OwnStatus(BSTR path, BSTR* text) override;
    HRESULT WalkVersioned(BSTR path, VARIANT_BOOL foldersOnly, IVexorStatusReader* reader) override;
    HRESULT WalkServerStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                             VARIANT_BOOL ignoreExternals, IVexorStatusReader* reader) override;
    HRESULT FindLeftOut(BSTR path, VARIANT_BOOL* found) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

private:
    Client();
    ~Client() override;

    // The frame of every operation. `body` gets the call's state and gives libsvn's error (or
    // none); it may throw components::Failure for bad arguments.
    // `use` None for calls that only change the client's settings (they leave the
    // administrative folder name open), Read for calls that never change a working copy.
    template <class Body> HRESULT Run(REFIID iid, Body&& body, WcUse use = WcUse::Write);
    template <class Body> HRESULT Run(REFIID iid, WcUse use, Body&& body) {
        return Run(iid, std::forward<Body>(body), use);
    }

    // WalkStatus and WalkServerStatus, named `what` in their errors.
    HRESULT Walk(const char* what, BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                 VARIANT_BOOL ignoreExternals, bool serverAsked, IVexorStatusReader* reader);

    // WalkServerStatus of a folder with externals ignored, its local half made on worker threads
    // while the repository is asked (server_walk.cpp); `split` false when the folder does not
    // lend itself to that, and nothing was handed over.
    svn_error_t* SplitServerWalk(const char* target, bool getAll, bool noIgnore, IVexorStatusReader* reader,
                                 apr_pool_t* pool, bool& split);

    // For methods that answer without libsvn: a failure reported as Run would.
    HRESULT Report(HRESULT hr, const std::string& text) const;

    svn_client_ctx_t* ctx() const noexcept { return ctx_; }

    // Drops the credentials libsvn remembers for this client when the attached context
    // changed, was released or was replaced since the last call.
    void SyncCredentials();

    // libsvn's callbacks.
    static svn_error_t* OnCancelCheck(void* baton);
    static void OnNotify(void* baton, const svn_wc_notify_t* notify, apr_pool_t* pool);
    static void OnProgress(apr_off_t progress, apr_off_t total, void* baton, apr_pool_t* pool);
    static svn_error_t* OnLogMessage(const char** message, const char** tmpFile,
                                     const apr_array_header_t* items, void* baton, apr_pool_t* pool);
    void RaiseIdle();
    void RaiseNotify(const svn_wc_notify_t& notify);

    // Operation helpers shared by several methods (client_wc.cpp).
    svn_error_t* RestoreOne(const char* path, bool recurse, apr_pool_t* pool);
    void NotifyRestored(const char* path, svn_node_kind_t kind, apr_pool_t* pool);

    apr_pool_t* pool_ = nullptr;
    svn_client_ctx_t* ctx_ = nullptr;
    svn_auth_baton_t* auth_ = nullptr;
    AuthSource authSource_;
    // What SyncCredentials saw last.
    LONG seenContext_ = 0;
    unsigned seenGeneration_ = 0;
    com::ConnectionPoint events_;
    // Closed by the destructor before the pool goes.
    std::unique_ptr<HeldWcContext> held_;

    std::mutex callMutex_;
    std::atomic<std::thread::id> callThread_{};
    CallState* call_ = nullptr;
    std::atomic<bool> cancelled_{false};

    // Options (guarded by callMutex_).
    bool fixedOption_ = true;
    bool noAuthCache_ = false;
    std::string userName_;
};

// Helpers of the operation files.
namespace detail {

// The texts of a string list argument (E_POINTER for a null list).
std::vector<std::string> ReadList(IVexorStringList* list, std::string_view what);
// An array of canonical paths or URLs for libsvn.
apr_array_header_t* TargetArray(const std::vector<std::string>& texts, std::string_view what,
                                apr_pool_t* pool, bool urlsAllowed, bool pathsAllowed);
// svn_depth_t for a recurse flag: infinity, or `flat` when not recursing.
inline svn_depth_t DepthOf(VARIANT_BOOL recurse, svn_depth_t flat) {
    return recurse != VARIANT_FALSE ? svn_depth_infinity : flat;
}
inline bool On(VARIANT_BOOL flag) {
    return flag != VARIANT_FALSE;
}
// A revision for a target: `text` parsed, or when empty HEAD for URLs and `localDefault` for paths.
svn_opt_revision_t RevisionFor(const std::string& text, const char* target,
                               svn_opt_revision_kind localDefault, std::string_view what, apr_pool_t* pool);
// A revision text parsed; HEAD when it is empty.
svn_opt_revision_t HeadWhenEmpty(const std::string& text, std::string_view what, apr_pool_t* pool);
// Dates as `svn log` shows them: "2011-05-03 12:34:56 +0200 (Tue, 03 May 2011)"; empty for 0.
std::string HumanDate(apr_time_t when, apr_pool_t* pool);
// The same from an svn:date text.
std::string HumanDateFromText(const char* text, apr_pool_t* pool);
// Hands a result out with a reference for the caller.
template <class I> void GiveOut(I** out, const com::_com_ptr_t<I>& value) {
    *out = value;
    (*out)->AddRef();
}
// A null out pointer is a caller's fault reported before anything runs.
template <class T> void RequireOut(T* out, std::string_view what) {
    if (out == nullptr)
        components::Fail(E_POINTER, std::string(what) + ": no place for the result was given");
}
// The commit callback that does nothing (commits report through notifications).
svn_error_t* IgnoreCommit(const svn_commit_info_t* info, void* baton, apr_pool_t* pool);
// The commit callback that marks the call (its CallState is the baton) committed.
svn_error_t* NoteCommitted(const svn_commit_info_t* info, void* baton, apr_pool_t* pool);
// A lock as the result objects hold it; nullopt for none.
std::optional<LockData> LockFrom(const svn_lock_t* lock, apr_pool_t* pool);
// After a call that failed or whose thread ended inside it (pthread_exit from an event handler):
// libsvn keeps a working-copy lock while work it queued under it is unfinished (a cancel or a lost
// server in the middle of an update), and a forced unwind skips its cleanup altogether, so the
// call's locks may still be recorded. Finds them from the paths the call named, closes the call's
// context and frees each with a cleanup of its root, which also finishes the work the call had
// queued there, as `svn cleanup` does. Another's lock is never taken: only locks this context
// holds are looked for, and nobody else can hold one below them.
void FreeLocksLeftByCall(svn_client_ctx_t* ctx, const std::set<std::string>& paths,
                         std::optional<CallWcContext>& wc, apr_pool_t* pool) noexcept;

// A step run on every way out of a scope, a thread that ends inside it included.
template <class F> class AtScopeEnd {
public:
    explicit AtScopeEnd(F step) : step_(std::move(step)) {}
    ~AtScopeEnd() { step_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    F step_;
};

// Runs a libsvn callback's work; an exception becomes libsvn's error, never crossing C frames.
// A thread that ends inside it (a forced unwind) passes: libsvn's frames have unwind tables.
template <class F> ZARNIK_PASSES_THREAD_EXIT svn_error_t* Guarded(F&& f) {
    try {
        return f();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::bad_alloc&) {
        return svn_error_create(APR_ENOMEM, nullptr, "Out of memory");
    } catch (const std::exception& e) {
        return svn_error_create(SVN_ERR_BASE, nullptr, e.what());
    } catch (...) {
        return svn_error_create(SVN_ERR_BASE, nullptr, "Unexpected failure in a callback");
    }
}

} // namespace detail

template <class Body> ZARNIK_PASSES_THREAD_EXIT HRESULT Client::Run(REFIID iid, Body&& body, WcUse use) {
    // An event handler runs inside the call; a second call would use the same libsvn context
    // in the middle of its work.
    if (callThread_.load() == std::this_thread::get_id())
        return Report(
            kReentrantCall,
            "The client is already running a call on this thread; an event handler cannot call it again");
    std::lock_guard lock(callMutex_);
    // libsvn writes to the server on this thread; a server that dies meanwhile is the call's error.
    components::SigpipeHold sigpipe;
    callThread_.store(std::this_thread::get_id());
    detail::AtScopeEnd callEnds([this] {
        call_ = nullptr;
        callThread_.store(std::thread::id{});
    });
    cancelled_.store(false);
    HRESULT hr = S_OK;
    {
        components::Pool scratch(pool_);
        CallState state;
        state.pool = scratch;
        call_ = &state;
        try {
            std::optional<CallWcContext> wc;
            svn_error_t* err = SVN_NO_ERROR;
            bool shared = false;
            if (use != WcUse::None) {
                components::NoteSvnUse();
                SyncCredentials();
                shared = use == WcUse::Read && held_->ServesCaller();
                if (shared) {
                    svn_wc_context_t* context = nullptr;
                    err = held_->Get(WcConfigOf(ctx_), &context);
                    if (err == SVN_NO_ERROR)
                        wc.emplace(ctx_).Borrow(context);
                } else {
                    // A call that may change working copies gets a fresh context; the shared one
                    // would not know of the change, so it is closed.
                    held_->Drop();
                    err = wc.emplace(ctx_).Open(scratch);
                }
            }
            if (err == SVN_NO_ERROR) {
                try {
                    err = body(state);
                } catch (abi::__forced_unwind&) {
                    if (shared)
                        held_->Drop();
                    else if (wc)
                        detail::FreeLocksLeftByCall(ctx_, state.wcPaths, wc, scratch);
                    throw;
                }
            }
            if (err != SVN_NO_ERROR && use == WcUse::Write && wc)
                detail::FreeLocksLeftByCall(ctx_, state.wcPaths, wc, scratch);
            wc.reset();
            if (shared && err != SVN_NO_ERROR && IsDatabaseFailure(err))
                held_->Drop();
            if (err != SVN_NO_ERROR)
                hr = components::ReportSvnError(err, "Vexor", iid);
        } catch (const components::Failure& f) {
            hr = components::ReportFailure(f.hr(), f.what(), "Vexor", iid);
        } catch (const com::_com_error& e) {
            std::string text = e.Description().str();
            hr = components::ReportFailure(e.Error(), text.empty() ? e.ErrorMessage() : text, "Vexor", iid);
        } catch (const std::bad_alloc&) {
            hr = components::ReportFailure(E_OUTOFMEMORY, "Out of memory", "Vexor", iid);
        } catch (const std::exception& e) {
            hr = components::ReportFailure(E_FAIL, e.what(), "Vexor", iid);
        }
        call_ = nullptr;
    }
    // The last hold of the context's thread may have been given back while this call ran.
    if (!held_->OwnerHolds())
        held_->Drop();
    callThread_.store(std::thread::id{});
    return hr;
}

} // namespace vexor
