// The status of a folder's tree with the repository asked, made in two halves at once. The
// repository is asked once, on the calling thread, with a report of the working copy's revisions
// whose answer is kept to what it names (repos_news.cpp). Meanwhile workers, each with a client
// context of its own, make the local status of the folder's own items and of each subfolder's
// tree: that is the costly half, as every working file is looked at. Each item's local status
// then takes the repository's columns, and the reader gets, on the calling thread, what one
// status of the whole with the repository asked gives. Where the halves could see a folder
// otherwise (one missing, obstructed, cut off or in conflict) that one status is made instead.
#include "components/vexor/server_walk.h"

#include "components/common/pool.h"
#include "components/vexor/client.h"
#include "components/vexor/repos_news.h"
#include "components/vexor/status_text.h"
#include "components/vexor/walk_item.h"

#include <svn_config.h>
#include <svn_wc.h>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vexor {

namespace {

// The most workers one walk uses, besides the calling thread: five keep pace with the repository's
// half on a large tree; more only wait on each other's file system lookups.
constexpr unsigned kMostWorkers = 5;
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
// text made as if the repository had nothing to say of it. Its texts are kept in its part's
// `chars`, one after another, each ended by a zero: a tree's items are tens of thousands, and
// their texts in one buffer cost a few allocations rather than several each.
struct LocalItem {
    static constexpr uint32_t kNone = UINT32_MAX;
    // Where the texts start in the part's chars.
    uint32_t path = 0;
    uint32_t text = 0;
    // This working copy's lock token, for the lock column: kNone when there is no lock.
    uint32_t lockToken = kNone;
    // Where the item is in the repository, for the repository's lock on it; kNone for none.
    uint32_t reposRelpath = kNone;
    // Its Path and Text are set as it is handed over.
    VexorStatusItem item;
};

// One local status made by a worker: the folder's own items, or a subfolder's whole tree.
struct LocalPart {
    std::string path;
    svn_depth_t depth = svn_depth_infinity;
    std::vector<LocalItem> items;
    std::string chars;
    bool asRecorded = true;
    svn_error_t* error = nullptr;
    bool done = false;   // under LocalWork::mutex
    bool handed = false; // the calling thread's own
};

// The text of part's chars at at, up to its zero.
std::string_view TextAt(const LocalPart& part, uint32_t at) {
    return at == LocalItem::kNone ? std::string_view() : std::string_view(part.chars.c_str() + at);
}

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
    LocalPart* part = nullptr;
    bool asRecorded = true;
    std::string text;
};

// Adds text and its zero to chars; where it starts.
uint32_t Keep(std::string& chars, std::string_view text) {
    if (chars.size() + text.size() >= LocalItem::kNone)
        throw std::bad_alloc();
    const auto at = static_cast<uint32_t>(chars.size());
    chars.append(text);
    chars.push_back('\0');
    return at;
}

svn_error_t* KeepLocal(void* baton, const char*, const svn_client_status_t* status, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* keep = static_cast<KeepBaton*>(baton);
        keep->asRecorded = keep->asRecorded && WalkedAsRecorded(*status);
        VexorStatusItem item;
        bool shown = false;
        SVN_ERR(detail::WalkItemOf(*status, keep->ctx, true, keep->text, item, shown, pool));
        if (!shown)
            return SVN_NO_ERROR;
        std::string& chars = keep->part->chars;
        LocalItem& kept = keep->part->items.emplace_back();
        kept.path = Keep(chars, status->local_abspath);
        kept.text = Keep(chars, keep->text);
        kept.item = item;
        if (status->lock != nullptr)
            kept.lockToken = Keep(chars, status->lock->token != nullptr ? status->lock->token : "");
        if (status->repos_relpath != nullptr)
            kept.reposRelpath = Keep(chars, status->repos_relpath);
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
        keep.part = &part;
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
        // A pool of the worker's own: an allocator only its thread uses. The worker frees it as
        // it ends, its databases closed with it, rather than the calling thread after the walk.
        pools_.push_back(apr_allocator_owner_get(svn_pool_create_allocator(FALSE)));
        apr_pool_t* pool = pools_.back();
        svn_client_ctx_t* ctx = nullptr;
        SVN_ERR(MakeWorkerContext(&ctx, config, &work_, pool));
        threads_.emplace_back([this, ctx, pool] {
            RunWorker(work_, ctx, pool);
            svn_pool_destroy(pool);
        });
        pools_.pop_back();
        return SVN_NO_ERROR;
    }

private:
    LocalWork& work_;
    // The pool of a worker that did not start.
    std::vector<apr_pool_t*> pools_;
    std::vector<std::thread> threads_;
};

// The repository path of the item at path, which the repository adds: below the nearest folder
// the working copy has, as libsvn's status places it.
std::string AddedReposRelpath(const std::unordered_map<std::string_view, std::string_view>& folders,
                              std::string_view path) {
    std::string below;
    while (true) {
        const size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || slash == 0)
            return {};
        below.insert(0, path.substr(slash));
        path = path.substr(0, slash);
        if (const auto found = folders.find(path); found != folders.end())
            return std::string(found->second) + below;
    }
}

// The status of an item that is not here, neither on disk nor in the records, and that the
// repository adds, as libsvn gives it.
svn_client_status_t NothingHere(const char* path) {
    svn_client_status_t status{};
    status.kind = svn_node_unknown;
    status.local_abspath = path;
    status.filesize = SVN_INVALID_FILESIZE;
    status.node_status = svn_wc_status_none;
    status.text_status = svn_wc_status_none;
    status.prop_status = svn_wc_status_none;
    status.revision = SVN_INVALID_REVNUM;
    status.changed_rev = SVN_INVALID_REVNUM;
    status.depth = svn_depth_unknown;
    status.repos_node_status = svn_wc_status_added;
    status.repos_text_status = svn_wc_status_none;
    status.repos_prop_status = svn_wc_status_none;
    status.ood_changed_rev = SVN_INVALID_REVNUM;
    return status;
}

} // namespace

namespace detail {

svn_error_t* WalkInHalves(svn_client_ctx_t* ctx, const std::atomic<bool>& cancelled, const char* target,
                          bool getAll, bool noIgnore, IVexorStatusReader* reader, apr_pool_t* pool,
                          bool& split) {
    split = false;
    // The repository's half names only what it has: an item that has nothing coming and nothing
    // to show here would lack its own columns.
    if (!getAll)
        return SVN_NO_ERROR;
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
    ReposNews news;
    SVN_ERR(AskReposNews(ctx, target, news, pool));
    if (!news.followed)
        return SVN_NO_ERROR;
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
    // Something unversioned where the repository adds an item (an ignored file where a file was
    // added) is told by the status of the whole. Whether the repository adds each item where this
    // working copy has one of its own: where it has none, the item is the repository's alone.
    std::unordered_map<std::string_view, bool> addedHere;
    for (const ReposNews::Added& added : news.added)
        addedHere.emplace(added.path, false);
    if (!addedHere.empty())
        for (const LocalPart& part : work.parts)
            for (const LocalItem& local : part.items)
                if (const auto found = addedHere.find(TextAt(part, local.path)); found != addedHere.end()) {
                    if (!local.item.Versioned)
                        return SVN_NO_ERROR;
                    found->second = true;
                }
    for (const auto& [path, here] : addedHere) {
        struct stat st {};
        if (!here && lstat(std::string(path).c_str(), &st) == 0)
            return SVN_NO_ERROR;
    }
    split = true;

    std::string text;
    components::Pool each(pool);
    auto handOverLocal = [&](LocalPart& part, LocalItem& local) -> svn_error_t* {
        char* const itemText = part.chars.data() + local.text;
        const std::string_view path = TextAt(part, local.path);
        svn_lock_t mine{};
        mine.token = local.lockToken != LocalItem::kNone ? part.chars.c_str() + local.lockToken : nullptr;
        itemText[5] = LockLetter(mine.token != nullptr ? &mine : nullptr,
                                 news.LockOf(TextAt(part, local.reposRelpath)), true);
        if (!news.coming.empty())
            if (const auto coming = news.coming.find(path); coming != news.coming.end()) {
                itemText[7] = '*';
                local.item.Kind = coming->second;
            }
        local.item.Path = path.data();
        local.item.Text = itemText;
        return FAILED(reader->Item(local.item)) ? detail::ReaderEndedWalk() : SVN_NO_ERROR;
    };
    // A subfolder's tree; the subfolder itself as the status of the folder above shows it (only
    // that one tells it switched), unless that status left it out.
    auto handOverPart = [&](LocalPart& part, bool itselfHanded) -> svn_error_t* {
        part.handed = true;
        for (LocalItem& local : part.items)
            if (!itselfHanded || TextAt(part, local.path) != part.path)
                SVN_ERR(handOverLocal(part, local));
        return SVN_NO_ERROR;
    };
    // The folder's own items in their order, each subfolder followed by its tree.
    LocalPart& own = work.parts.front();
    own.handed = true;
    for (LocalItem& local : own.items) {
        SVN_ERR(handOverLocal(own, local));
        if (const auto found = partAt.find(TextAt(own, local.path)); found != partAt.end())
            SVN_ERR(handOverPart(work.parts[found->second], true));
    }
    for (LocalPart& part : work.parts)
        if (!part.handed)
            SVN_ERR(handOverPart(part, false));
    // What only the repository has: what is coming where nothing is here. A file's lock is looked
    // up where it will be, below the nearest folder this working copy has.
    std::unordered_map<std::string_view, std::string_view> folders;
    if (news.locks != nullptr && apr_hash_count(news.locks) != 0)
        for (const LocalPart& part : work.parts)
            for (const LocalItem& local : part.items)
                if (local.item.Versioned && local.item.NodeKind == svn_node_dir &&
                    !TextAt(part, local.reposRelpath).empty())
                    folders.emplace(TextAt(part, local.path), TextAt(part, local.reposRelpath));
    for (const ReposNews::Added& added : news.added) {
        if (addedHere.at(added.path))
            continue;
        svn_client_status_t status = NothingHere(added.path.c_str());
        if (!added.folder && !folders.empty())
            status.repos_lock = news.LockOf(AddedReposRelpath(folders, added.path));
        VexorStatusItem item;
        bool shown = false;
        SVN_ERR(detail::WalkItemOf(status, ctx, true, text, item, shown, each));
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
