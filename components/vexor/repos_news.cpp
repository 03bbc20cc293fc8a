// The repository's answer to a report of the working copy's revisions, read by an editor of our
// own. A status of the whole tree with libsvn's status editor walks the records of every item of
// the tree once the answer is in, to hand each one over; here only what the answer names is kept,
// as `svn status -u` marks it: an item added, deleted or changed (its text or its properties; a
// folder's items count when one is added, not when one is deleted).
#include "components/vexor/repos_news.h"

#include "components/vexor/client.h"

#include <svn_delta.h>
#include <svn_dirent_uri.h>
#include <svn_props.h>
#include <svn_ra.h>
#include <svn_wc.h>

namespace vexor::detail {

namespace {

struct EditBaton {
    ReposNews* news = nullptr;
    const char* anchor = nullptr;
    svn_revnum_t revision = SVN_INVALID_REVNUM;
};

// A folder or a file the answer opened or added.
struct NodeBaton {
    EditBaton* edit = nullptr;
    const char* path = nullptr; // local, absolute
    bool folder = false;
    bool added = false;
    // A file's text, or a folder's items (one added).
    bool textChanged = false;
    bool propsChanged = false;
};

NodeBaton* MakeNode(EditBaton* edit, const char* relpath, apr_pool_t* pool) {
    auto* node = static_cast<NodeBaton*>(apr_pcalloc(pool, sizeof(NodeBaton)));
    node->edit = edit;
    node->path = relpath != nullptr ? svn_dirent_join(edit->anchor, relpath, pool) : edit->anchor;
    return node;
}

// Notes what is coming for path. An item named twice is one deleted and added again: that is
// left to the status of the whole.
void Note(ReposNews& news, const char* path, svn_wc_status_kind kind, bool folder = false) {
    auto [at, inserted] = news.coming.try_emplace(path, kind);
    if (inserted) {
        if (kind == svn_wc_status_added)
            news.added.push_back({at->first, folder});
        return;
    }
    news.followed = false;
}

svn_error_t* SetTargetRevision(void* editBaton, svn_revnum_t revision, apr_pool_t*) {
    static_cast<EditBaton*>(editBaton)->revision = revision;
    return SVN_NO_ERROR;
}

svn_error_t* OpenRoot(void* editBaton, svn_revnum_t, apr_pool_t* pool, void** rootBaton) {
    *rootBaton = MakeNode(static_cast<EditBaton*>(editBaton), nullptr, pool);
    return SVN_NO_ERROR;
}

svn_error_t* DeleteEntry(const char* relpath, svn_revnum_t, void* parentBaton, apr_pool_t* pool) {
    return Guarded([&]() -> svn_error_t* {
        auto* parent = static_cast<NodeBaton*>(parentBaton);
        // Unlike an item added, an item deleted leaves its folder unmarked, as `svn status -u` shows it.
        Note(*parent->edit->news, svn_dirent_join(parent->edit->anchor, relpath, pool),
             svn_wc_status_deleted);
        return SVN_NO_ERROR;
    });
}

svn_error_t* AddNode(const char* relpath, void* parentBaton, bool folder, apr_pool_t* pool, void** baton) {
    auto* parent = static_cast<NodeBaton*>(parentBaton);
    NodeBaton* node = MakeNode(parent->edit, relpath, pool);
    node->folder = folder;
    node->added = true;
    parent->textChanged = true;
    *baton = node;
    return SVN_NO_ERROR;
}

svn_error_t* AddDirectory(const char* relpath, void* parentBaton, const char*, svn_revnum_t, apr_pool_t* pool,
                          void** baton) {
    return AddNode(relpath, parentBaton, true, pool, baton);
}

svn_error_t* AddFile(const char* relpath, void* parentBaton, const char*, svn_revnum_t, apr_pool_t* pool,
                     void** baton) {
    return AddNode(relpath, parentBaton, false, pool, baton);
}

svn_error_t* OpenNode(const char* relpath, void* parentBaton, svn_revnum_t, apr_pool_t* pool, void** baton) {
    auto* parent = static_cast<NodeBaton*>(parentBaton);
    *baton = MakeNode(parent->edit, relpath, pool);
    return SVN_NO_ERROR;
}

// Only the item's own properties count: the entry and working-copy properties that come with
// every opened item only say when it last changed.
svn_error_t* ChangeProp(void* baton, const char* name, const svn_string_t*, apr_pool_t*) {
    if (svn_property_kind2(name) == svn_prop_regular_kind)
        static_cast<NodeBaton*>(baton)->propsChanged = true;
    return SVN_NO_ERROR;
}

svn_error_t* ApplyTextDelta(void* baton, const char*, apr_pool_t*, svn_txdelta_window_handler_t* handler,
                            void** handlerBaton) {
    static_cast<NodeBaton*>(baton)->textChanged = true;
    *handler = svn_delta_noop_window_handler;
    *handlerBaton = nullptr;
    return SVN_NO_ERROR;
}

svn_error_t* CloseNode(void* baton, apr_pool_t*) {
    return Guarded([&]() -> svn_error_t* {
        auto* node = static_cast<NodeBaton*>(baton);
        if (node->added)
            Note(*node->edit->news, node->path, svn_wc_status_added, node->folder);
        else if (node->textChanged || node->propsChanged)
            Note(*node->edit->news, node->path, svn_wc_status_modified);
        return SVN_NO_ERROR;
    });
}

svn_error_t* CloseFile(void* baton, const char*, apr_pool_t* pool) {
    return CloseNode(baton, pool);
}

} // namespace

const svn_lock_t* ReposNews::LockOf(std::string_view reposRelpath) const {
    if (reposRelpath.empty() || locks == nullptr || apr_hash_count(locks) == 0)
        return nullptr;
    std::string key = "/";
    key += reposRelpath;
    return static_cast<const svn_lock_t*>(
        apr_hash_get(locks, key.data(), static_cast<apr_ssize_t>(key.size())));
}

svn_error_t* AskReposNews(svn_client_ctx_t* ctx, const char* target, ReposNews& news, apr_pool_t* pool) {
    const char* url = nullptr;
    SVN_ERR(svn_client_url_from_path2(&url, target, ctx, pool, pool));
    svn_ra_session_t* session = nullptr;
    SVN_ERR(svn_client_open_ra_session2(&session, url, target, ctx, pool, pool));
    // A server that cannot keep to the depths the report gives sends more than the working copy
    // holds: libsvn's status filters that, the status of the whole is made instead.
    svn_boolean_t depths = FALSE;
    SVN_ERR(svn_ra_has_capability(session, &depths, SVN_RA_CAPABILITY_DEPTH, pool));
    svn_node_kind_t kind = svn_node_unknown;
    SVN_ERR(svn_ra_check_path(session, "", SVN_INVALID_REVNUM, &kind, pool));
    if (!depths || kind != svn_node_dir) {
        news.followed = false;
        return SVN_NO_ERROR;
    }
    // Asked before the report: the session serves one request at a time.
    if (svn_error_t* err = svn_ra_get_locks2(session, &news.locks, "", svn_depth_infinity, pool)) {
        if (err->apr_err != SVN_ERR_RA_NOT_IMPLEMENTED)
            return err;
        svn_error_clear(err);
        news.locks = nullptr;
    }

    svn_delta_editor_t* editor = svn_delta_default_editor(pool);
    editor->set_target_revision = SetTargetRevision;
    editor->open_root = OpenRoot;
    editor->delete_entry = DeleteEntry;
    editor->add_directory = AddDirectory;
    editor->open_directory = OpenNode;
    editor->change_dir_prop = ChangeProp;
    editor->close_directory = CloseNode;
    editor->add_file = AddFile;
    editor->open_file = OpenNode;
    editor->apply_textdelta = ApplyTextDelta;
    editor->change_file_prop = ChangeProp;
    editor->close_file = CloseFile;
    auto* edit = static_cast<EditBaton*>(apr_pcalloc(pool, sizeof(EditBaton)));
    edit->news = &news;
    edit->anchor = target;
    const svn_delta_editor_t* cancellable = nullptr;
    void* cancellableBaton = nullptr;
    SVN_ERR(svn_delta_get_cancellation_editor(ctx->cancel_func, ctx->cancel_baton, editor, edit, &cancellable,
                                              &cancellableBaton, pool));

    const svn_ra_reporter3_t* reporter = nullptr;
    void* reportBaton = nullptr;
    // Each folder to the depth the working copy has for it: a sparse folder is not filled.
    SVN_ERR(svn_ra_do_status2(session, &reporter, &reportBaton, "", SVN_INVALID_REVNUM, svn_depth_unknown,
                              cancellable, cancellableBaton, pool));
    SVN_ERR(svn_wc_crawl_revisions5(ctx->wc_ctx, target, reporter, reportBaton, FALSE, svn_depth_infinity,
                                    TRUE, FALSE, FALSE, ctx->cancel_func, ctx->cancel_baton, nullptr, nullptr,
                                    pool));
    // The call's events hear of the status against the revision, as after libsvn's own.
    if (ctx->notify_func2 != nullptr) {
        svn_wc_notify_t* notify = svn_wc_create_notify(target, svn_wc_notify_status_completed, pool);
        notify->revision = edit->revision;
        ctx->notify_func2(ctx->notify_baton2, notify, pool);
    }
    return SVN_NO_ERROR;
}

} // namespace vexor::detail
