// The status of a folder's tree with the repository asked, made in two halves at once. The
// repository is asked once, on the calling thread, by a status of the whole tree that reads the
// working copy's records but looks at no working file. Meanwhile workers, each with a client
// context of its own, make the local status of the folder's own items and of each subfolder's
// tree: that is the costly half, as every working file is looked at. Each item's local status
// then takes the repository's columns, and the reader gets, on the calling thread, what one
// status of the whole with the repository asked gives. Where the halves could see a folder
// otherwise (one missing, obstructed, cut off or in conflict) that one status is made instead.
#include "components/vexor/server_walk.h"

#include "components/common/pool.h"
#include "components/vexor/client.h"
#include "components/vexor/status_text.h"
#include "components/vexor/walk_item.h"

#include <svn_config.h>
#include <svn_wc.h>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vexor {

namespace {

// The most workers one walk uses, besides the calling thread: more only wait on each other's
// file system lookups.
constexpr unsigned kMostWorkers = 3;
// How often the calling thread raises Idle and looks for a cancel while it waits for the workers.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

// A versioned folder on disk as its records have it: its local status walks into it as the status
// of the whole tree does, and the repository's half reads the same records below it. Missing,
// obstructed, cut off by an update or in conflict, it is none.
bool WalkedAsRecorded(const svn_client_status_t& s) {
    if (!s.versioned || s.kind != svn_node_dir)
        return true;
    if (s.conflicted)
        return false;
    switch (s.node_status) {
    case svn_wc_status_normal:
    case svn_wc_status_modified:
    case svn_wc_status_added:
    case svn_wc_status_deleted:
    case svn_wc_status_replaced:
        return true;
    default:
        return false;
    }
}

// The folder and its versioned subfolders as the records tell them, no working file looked at.
struct Shape {
    const char* root = nullptr;
    bool rootIsFolder = false;
    // A versioned subfolder not on disk as recorded: the status of the whole is made instead.
    bool otherFolder = false;
    std::vector<std::string> folders;
};

svn_error_t* NoteShape(void* baton, const char* path, const svn_wc_status3_t* status, apr_pool_t*) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* shape = static_cast<Shape*>(baton);
        const svn_wc_status3_t& s = *status;
        if (std::strcmp(path, shape->root) == 0) {
            shape->rootIsFolder = s.versioned && s.kind == svn_node_dir && s.actual_kind == svn_node_dir;
            return SVN_NO_ERROR;
        }
        if (!s.versioned || s.kind != svn_node_dir)
            return SVN_NO_ERROR;
        struct stat st {};
        if (s.actual_kind == svn_node_dir && lstat(path, &st) == 0 && S_ISDIR(st.st_mode))
            shape->folders.emplace_back(path);
        else
            shape->otherFolder = true;
        return SVN_NO_ERROR;
    });
}

// An item of a local status as the reader will get it once the repository's columns are in: its
// text made as if the repository had nothing to say of it.
struct LocalItem {
    std::string path;
    std::string text;
    VexorStatusItem item;
    // This working copy's lock token, for the lock column; none when there is no lock.
    std::optional<std::string> lockToken;
};

// One local status made by a worker: the folder's own items, or a subfolder's whole tree.
struct LocalPart {
    std::string path;
    svn_depth_t depth = svn_depth_infinity;
    std::vector<LocalItem> items;
    bool asRecorded = true;
    svn_error_t* error = nullptr;
    bool done = false;   // under LocalWork::mutex
    bool handed = false; // the calling thread's own
};

struct LocalWork {
    std::vector<LocalPart> parts;
    std::atomic<size_t> next{0};
    // Set when the walk ends early: the workers take no more parts and cancel the one they make.
    std::atomic<bool> stop{false};
    const std::atomic<bool>* cancelled = nullptr;
    bool getAll = false;
    bool noIgnore = false;
    std::mutex mutex;
    std::condition_variable changed;
};

struct KeepBaton {
    svn_client_ctx_t* ctx = nullptr;
    std::vector<LocalItem>* items = nullptr;
    bool asRecorded = true;
    std::string text;
};

svn_error_t* KeepLocal(void* baton, const char*, const svn_client_status_t* status, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* keep = static_cast<KeepBaton*>(baton);
        keep->asRecorded = keep->asRecorded && WalkedAsRecorded(*status);
        VexorStatusItem item;
        bool shown = false;
        SVN_ERR(detail::WalkItemOf(*status, keep->ctx, true, keep->text, item, shown, pool));
        if (!shown)
            return SVN_NO_ERROR;
        LocalItem& kept = keep->items->emplace_back();
        kept.path = status->local_abspath;
        kept.text = std::move(keep->text);
        kept.item = item;
        if (status->lock != nullptr)
            kept.lockToken = status->lock->token != nullptr ? status->lock->token : "";
        return SVN_NO_ERROR;
    });
}

svn_error_t* WorkerCancel(void* baton) {
    const auto* work = static_cast<const LocalWork*>(baton);
    if (work->stop.load() || work->cancelled->load())
        return svn_error_create(SVN_ERR_CANCELLED, nullptr, "The operation was cancelled");
    return SVN_NO_ERROR;
}

// A worker's client context, in its own pool: a copy of the configuration (libsvn keeps what it
// expands in it) and no events. Its statuses never reach the repository, so it needs no credentials.
svn_error_t* MakeWorkerContext(svn_client_ctx_t** out, apr_hash_t* config, LocalWork* work,
                               apr_pool_t* pool) {
    apr_hash_t* copied = nullptr;
    if (config != nullptr)
        SVN_ERR(svn_config_copy_config(&copied, config, pool));
    SVN_ERR(svn_client_create_context2(out, copied, pool));
    (*out)->cancel_func = WorkerCancel;
    (*out)->cancel_baton = work;
    (*out)->client_name = "zarnik-vexor";
    return SVN_NO_ERROR;
}

void RunWorker(LocalWork& work, svn_client_ctx_t* ctx, apr_pool_t* pool) {
    components::Pool scratch(pool);
    while (!work.stop.load()) {
        const size_t at = work.next.fetch_add(1);
        if (at >= work.parts.size())
            break;
        LocalPart& part = work.parts[at];
        KeepBaton keep;
        keep.ctx = ctx;
        keep.items = &part.items;
        svn_error_t* err = SVN_NO_ERROR;
        try {
            svn_opt_revision_t head{};
            head.kind = svn_opt_revision_head;
            svn_revnum_t unused = SVN_INVALID_REVNUM;
            err = svn_client_status6(&unused, ctx, part.path.c_str(), &head, part.depth, work.getAll, FALSE,
                                     TRUE, work.noIgnore, TRUE, FALSE, nullptr, KeepLocal, &keep, scratch);
        } catch (const std::bad_alloc&) {
            err = svn_error_create(APR_ENOMEM, nullptr, "Out of memory");
        }
        scratch.Clear();
        {
            std::lock_guard lock(work.mutex);
            part.asRecorded = keep.asRecorded;
            part.error = err;
            part.done = true;
        }
        work.changed.notify_all();
    }
}

// The workers with their pools: on every way out of the walk they are stopped and joined, and what
// they left is freed.
class Workers {
public:
    explicit Workers(LocalWork& work) : work_(work) {}
    ~Workers() {
        work_.stop.store(true);
        for (std::thread& thread : threads_)
            thread.join();
        for (LocalPart& part : work_.parts)
            svn_error_clear(part.error);
        for (apr_pool_t* pool : pools_)
            svn_pool_destroy(pool);
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    svn_error_t* Start(apr_hash_t* config) {
        // A pool of the worker's own: an allocator only its thread uses.
        pools_.push_back(apr_allocator_owner_get(svn_pool_create_allocator(FALSE)));
        apr_pool_t* pool = pools_.back();
        svn_client_ctx_t* ctx = nullptr;
        SVN_ERR(MakeWorkerContext(&ctx, config, &work_, pool));
        threads_.emplace_back([this, ctx, pool] { RunWorker(work_, ctx, pool); });
        return SVN_NO_ERROR;
    }

private:
    LocalWork& work_;
    std::vector<apr_pool_t*> pools_;
    std::vector<std::thread> threads_;
};

// What the repository said of an item: its part of the status.
bool RepositorySaid(const svn_client_status_t& s) {
    return s.repos_node_status != svn_wc_status_none || s.repos_text_status != svn_wc_status_none ||
           s.repos_prop_status != svn_wc_status_none || s.repos_lock != nullptr ||
           SVN_IS_VALID_REVNUM(s.ood_changed_rev);
}

struct RemoteBaton {
    std::unordered_map<std::string_view, const svn_client_status_t*> said;
    std::vector<const svn_client_status_t*> order;
    apr_pool_t* pool = nullptr;
};

svn_error_t* KeepRemote(void* baton, const char*, const svn_client_status_t* status, apr_pool_t*) {
    return detail::Guarded([&]() -> svn_error_t* {
        if (!RepositorySaid(*status))
            return SVN_NO_ERROR;
        auto* remote = static_cast<RemoteBaton*>(baton);
        const svn_client_status_t* kept = svn_client_status_dup(status, remote->pool);
        remote->said.emplace(kept->local_abspath, kept);
        remote->order.push_back(kept);
        return SVN_NO_ERROR;
    });
}

} // namespace

namespace detail {

svn_error_t* WalkInHalves(svn_client_ctx_t* ctx, const std::atomic<bool>& cancelled, const char* target,
                          bool getAll, bool noIgnore, IVexorStatusReader* reader, apr_pool_t* pool,
                          bool& split) {
    split = false;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2)
        return SVN_NO_ERROR;
    Shape shape;
    shape.root = target;
    if (svn_error_t* err =
            svn_wc_walk_status(ctx->wc_ctx, target, svn_depth_immediates, TRUE, TRUE, TRUE, nullptr,
                               NoteShape, &shape, ctx->cancel_func, ctx->cancel_baton, pool)) {
        if (err->apr_err == SVN_ERR_CANCELLED)
            return err;
        // The status of the whole tells what is wrong.
        svn_error_clear(err);
        return SVN_NO_ERROR;
    }
    if (!shape.rootIsFolder || shape.otherFolder || shape.folders.size() < 2)
        return SVN_NO_ERROR;

    LocalWork work;
    work.cancelled = &cancelled;
    work.getAll = getAll;
    work.noIgnore = noIgnore;
    work.parts.push_back({target, svn_depth_immediates});
    std::unordered_map<std::string_view, size_t> partAt;
    for (std::string& folder : shape.folders)
        work.parts.push_back({std::move(folder)});
    for (size_t i = 1; i < work.parts.size(); ++i)
        partAt.emplace(work.parts[i].path, i);
    Workers workers(work);
    const size_t count = std::min<size_t>(work.parts.size(), std::min(cores - 1, kMostWorkers));
    for (size_t i = 0; i < count; ++i)
        SVN_ERR(workers.Start(ctx->config));

    // The repository's half, on the calling thread: its events are the call's.
    RemoteBaton remote;
    remote.pool = pool;
    {
        components::Pool scratch(pool);
        svn_opt_revision_t head{};
        head.kind = svn_opt_revision_head;
        svn_revnum_t against = SVN_INVALID_REVNUM;
        SVN_ERR(svn_client_status6(&against, ctx, target, &head, svn_depth_infinity, getAll, TRUE, FALSE,
                                   noIgnore, TRUE, FALSE, nullptr, KeepRemote, &remote, scratch));
    }

    // Something on disk where only the repository has an item (an ignored file where a file was
    // added) is told by the status of the whole.
    for (const svn_client_status_t* status : remote.order) {
        struct stat st {};
        if (status->node_status == svn_wc_status_none && lstat(status->local_abspath, &st) == 0)
            return SVN_NO_ERROR;
    }
    {
        std::unique_lock lock(work.mutex);
        for (const LocalPart& part : work.parts)
            while (!part.done) {
                if (work.changed.wait_for(lock, kWaitStep) == std::cv_status::timeout) {
                    lock.unlock();
                    if (ctx->cancel_func != nullptr)
                        SVN_ERR(ctx->cancel_func(ctx->cancel_baton));
                    lock.lock();
                }
            }
    }
    for (LocalPart& part : work.parts) {
        if (part.error != SVN_NO_ERROR && part.error->apr_err == SVN_ERR_CANCELLED)
            return std::exchange(part.error, nullptr);
        // A folder the halves see otherwise: the status of the whole is made instead.
        if (part.error != SVN_NO_ERROR || !part.asRecorded)
            return SVN_NO_ERROR;
    }
    split = true;

    std::string text;
    components::Pool each(pool);
    auto give = [&](VexorStatusItem item, const std::string& path,
                    const std::string& itemText) -> svn_error_t* {
        item.Path = path.c_str();
        item.Text = itemText.c_str();
        return FAILED(reader->Item(item)) ? detail::ReaderEndedWalk() : SVN_NO_ERROR;
    };
    auto handOverLocal = [&](LocalItem& local) -> svn_error_t* {
        const auto said = remote.said.find(local.path);
        if (said != remote.said.end()) {
            const svn_client_status_t& r = *said->second;
            remote.said.erase(said);
            svn_lock_t mine{};
            mine.token = local.lockToken ? local.lockToken->c_str() : nullptr;
            local.text[5] = LockLetter(local.lockToken ? &mine : nullptr, r.repos_lock, true);
            local.text[7] = r.repos_node_status != svn_wc_status_none ? '*' : ' ';
            local.item.Kind = r.repos_node_status;
        }
        return give(local.item, local.path, local.text);
    };
    // A subfolder's tree; the subfolder itself as the status of the folder above shows it (only
    // that one tells it switched), unless that status left it out.
    auto handOverPart = [&](LocalPart& part, bool itselfHanded) -> svn_error_t* {
        part.handed = true;
        for (LocalItem& local : part.items)
            if (!itselfHanded || local.path != part.path)
                SVN_ERR(handOverLocal(local));
        return SVN_NO_ERROR;
    };
    // The folder's own items in their order, each subfolder followed by its tree.
    LocalPart& own = work.parts.front();
    own.handed = true;
    for (LocalItem& local : own.items) {
        SVN_ERR(handOverLocal(local));
        if (const auto found = partAt.find(local.path); found != partAt.end())
            SVN_ERR(handOverPart(work.parts[found->second], true));
    }
    for (LocalPart& part : work.parts)
        if (!part.handed)
            SVN_ERR(handOverPart(part, false));
    // What only the repository has: what is coming where nothing is here.
    for (const svn_client_status_t* status : remote.order)
        if (remote.said.count(status->local_abspath) != 0) {
            VexorStatusItem item;
            bool shown = false;
            SVN_ERR(detail::WalkItemOf(*status, ctx, true, text, item, shown, each));
            each.Clear();
            if (shown && FAILED(reader->Item(item)))
                return detail::ReaderEndedWalk();
        }
    return SVN_NO_ERROR;
}

} // namespace detail

svn_error_t* Client::SplitServerWalk(const char* target, bool getAll, bool noIgnore,
                                     IVexorStatusReader* reader, apr_pool_t* pool, bool& split) {
    return detail::WalkInHalves(ctx_, cancelled_, target, getAll, noIgnore, reader, pool, split);
}

} // namespace vexor
