// IVexorKeepLocal: working-copy changes that leave the files on disk as they are.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"
#include "components/vexor/wc_write_lock.h"

#include <svn_dirent_uri.h>
#include <svn_hash.h>
#include <svn_path.h>
#include <svn_props.h>
#include <svn_ra.h>

#include <cstring>
#include <utility>
#include <vector>

namespace vexor {
namespace {

// What a committed deletion needs of the item and of everything below it.
struct DeletionRecord {
    apr_pool_t* pool = nullptr; // outlives the status receiver's own pool
    const char* root = nullptr;
    bool seen = false;
    svn_wc_status_kind status = svn_wc_status_none;
    const char* reposRoot = nullptr;
    const char* reposRelpath = nullptr;
    const char* parentRelpath = nullptr;
    svn_revnum_t base = SVN_INVALID_REVNUM;
    // Lock tokens this working copy holds below the item, by path below the item's name.
    std::vector<std::pair<const char*, const char*>> locks;
};

svn_error_t* OnStatus(void* baton, const char* path, const svn_client_status_t* status, apr_pool_t*) {
    auto* record = static_cast<DeletionRecord*>(baton);
    apr_pool_t* pool = record->pool;
    if (std::strcmp(path, record->root) == 0) {
        record->seen = true;
        record->status = status->node_status;
        if (status->repos_root_url != nullptr && status->repos_relpath != nullptr) {
            record->reposRoot = apr_pstrdup(pool, status->repos_root_url);
            record->reposRelpath = apr_pstrdup(pool, status->repos_relpath);
        }
        record->base = status->revision;
    }
    if (status->lock != nullptr && status->lock->token != nullptr) {
        const char* below = svn_dirent_skip_ancestor(record->root, path);
        if (below != nullptr)
            record->locks.emplace_back(apr_pstrdup(pool, below), apr_pstrdup(pool, status->lock->token));
    }
    return SVN_NO_ERROR;
}

// The repository path of a working-copy folder.
svn_error_t* OnFolderInfo(void* baton, const char*, const svn_client_info2_t* info, apr_pool_t*) {
    auto* record = static_cast<DeletionRecord*>(baton);
    if (info->repos_root_URL != nullptr && info->URL != nullptr) {
        record->parentRelpath = svn_uri_skip_ancestor(info->repos_root_URL, info->URL, record->pool);
    }
    return SVN_NO_ERROR;
}

// Whether the item stands where its parent folder would put it: not switched, not a working copy
// or an external of its own.
svn_error_t* CheckInPlace(svn_client_ctx_t* ctx, DeletionRecord& record, apr_pool_t* pool) {
    svn_opt_revision_t unspecified{};
    unspecified.kind = svn_opt_revision_unspecified;
    SVN_ERR(svn_client_info4(svn_dirent_dirname(record.root, pool), &unspecified, &unspecified,
                             svn_depth_empty, FALSE, TRUE, FALSE, nullptr, OnFolderInfo, &record, ctx, pool));
    if (record.parentRelpath != nullptr && record.reposRelpath != nullptr &&
        std::strcmp(svn_relpath_join(record.parentRelpath, svn_dirent_basename(record.root, pool), pool),
                    record.reposRelpath) == 0)
        return SVN_NO_ERROR;
    return svn_error_createf(SVN_ERR_WC_PATH_UNEXPECTED_STATUS, nullptr,
                             "'%s' is switched or a working copy of its own: its deletion would delete "
                             "another folder of the repository than the one its parent holds",
                             svn_dirent_local_style(record.root, pool));
}

svn_error_t* OnCommitted(const svn_commit_info_t* info, void* baton, apr_pool_t*) {
    *static_cast<svn_revnum_t*>(baton) = info->revision;
    return SVN_NO_ERROR;
}

// Sends the deletion of the record's item against its base revision; gives the new revision.
svn_error_t* SendDeletion(svn_ra_session_t* session, const DeletionRecord& record, const std::string& message,
                          svn_revnum_t* committed, apr_pool_t* pool) {
    const char* name = svn_relpath_basename(record.reposRelpath, pool);
    apr_hash_t* revprops = apr_hash_make(pool);
    svn_hash_sets(revprops, SVN_PROP_REVISION_LOG, svn_string_create(message.c_str(), pool));
    apr_hash_t* locks = apr_hash_make(pool);
    for (const auto& [below, token] : record.locks)
        svn_hash_sets(locks, svn_relpath_join(name, below, pool), token);
    const svn_delta_editor_t* editor = nullptr;
    void* editBaton = nullptr;
    SVN_ERR(svn_ra_get_commit_editor3(session, &editor, &editBaton, revprops, OnCommitted, committed, locks,
                                      FALSE, pool));
    void* folder = nullptr;
    svn_error_t* err = editor->open_root(editBaton, SVN_INVALID_REVNUM, pool, &folder);
    if (err == nullptr)
        err = editor->delete_entry(name, record.base, folder, pool);
    if (err == nullptr)
        err = editor->close_directory(folder, pool);
    if (err == nullptr)
        return editor->close_edit(editBaton, pool);
    return svn_error_compose_create(err, editor->abort_edit(editBaton, pool));
}

// Whether a copy in the revision's changes carries the item along (a copy of the item or of a
// folder above it): the item was moved away, not deleted.
struct CopiedAway {
    const char* fspath = nullptr; // the item's path in the repository, with its leading "/"
    bool copied = false;
};

svn_error_t* OnDeletingRevision(void* baton, svn_log_entry_t* entry, apr_pool_t* pool) {
    auto* search = static_cast<CopiedAway*>(baton);
    if (entry->changed_paths2 == nullptr)
        return SVN_NO_ERROR;
    for (apr_hash_index_t* hi = apr_hash_first(pool, entry->changed_paths2); hi != nullptr;
         hi = apr_hash_next(hi)) {
        const auto* change = static_cast<const svn_log_changed_path2_t*>(apr_hash_this_val(hi));
        if (change->copyfrom_path != nullptr &&
            svn_relpath_skip_ancestor(change->copyfrom_path + 1, search->fspath + 1) != nullptr)
            search->copied = true;
    }
    return SVN_NO_ERROR;
}

// Whether the repository's youngest revision lacks the record's item, which the working copy still
// holds, because it (or a folder above it) was deleted since the item's base revision without
// being copied elsewhere: an earlier deletion (this context's own whose local step never ran, or
// anyone's) that the working copy only has to catch up with. Gives the youngest revision;
// SVN_INVALID_REVNUM when the item is there, was moved away, or when the repository cannot say.
svn_revnum_t RevisionWithoutItem(svn_ra_session_t* session, const DeletionRecord& record, apr_pool_t* pool) {
    const char* name = svn_relpath_basename(record.reposRelpath, pool);
    svn_revnum_t youngest = SVN_INVALID_REVNUM;
    svn_node_kind_t kind = svn_node_unknown;
    svn_revnum_t deleted = SVN_INVALID_REVNUM;
    CopiedAway search;
    search.fspath = apr_pstrcat(pool, "/", record.reposRelpath, SVN_VA_NULL);
    svn_error_t* err = svn_ra_get_latest_revnum(session, &youngest, pool);
    if (err == SVN_NO_ERROR)
        err = svn_ra_check_path(session, name, youngest, &kind, pool);
    if (err == SVN_NO_ERROR && kind == svn_node_none)
        err = svn_ra_get_deleted_rev(session, name, record.base, youngest, &deleted, pool);
    if (err == SVN_NO_ERROR && SVN_IS_VALID_REVNUM(deleted)) {
        // The folder of the session may be gone too: the revision's changes are asked of the root.
        err = svn_ra_reparent(session, record.reposRoot, pool);
        apr_array_header_t* root = apr_array_make(pool, 1, sizeof(const char*));
        APR_ARRAY_PUSH(root, const char*) = "";
        apr_array_header_t* noProps = apr_array_make(pool, 0, sizeof(const char*));
        if (err == SVN_NO_ERROR)
            err = svn_ra_get_log2(session, root, deleted, deleted, 1, TRUE, FALSE, FALSE, noProps,
                                  OnDeletingRevision, &search, pool);
    }
    if (err != SVN_NO_ERROR || kind != svn_node_none || !SVN_IS_VALID_REVNUM(deleted) || search.copied) {
        svn_error_clear(err);
        return SVN_INVALID_REVNUM;
    }
    return youngest;
}

// Once the repository holds the deletion, the working copy takes it on every way out of the call,
// a host thread that ends inside the call's last notification included. Its failure is not the
// call's: the deletion is done, and a later removal of the folder finishes what is left here.
class LocalDeletionStep {
public:
    LocalDeletionStep(WcWriteLock& lock, const char* item, svn_revnum_t revision, apr_pool_t* pool)
        : lock_(lock), item_(item), revision_(revision), pool_(pool) {}
    ~LocalDeletionStep() { svn_error_clear(lock_.RecordCommittedDeletion(item_, revision_, pool_)); }
    LocalDeletionStep(const LocalDeletionStep&) = delete;
    LocalDeletionStep& operator=(const LocalDeletionStep&) = delete;

private:
    WcWriteLock& lock_;
    const char* item_;
    svn_revnum_t revision_;
    apr_pool_t* pool_;
};

} // namespace

HRESULT Client::DeleteKeepLocal(IVexorStringList* paths, VARIANT_BOOL force) {
    return Run(com::uuidof<IVexorKeepLocal>(), [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets = detail::TargetArray(detail::ReadList(paths, "DeleteKeepLocal"),
                                                          "DeleteKeepLocal", call.pool, false, true);
        call.NoteWcPaths(targets);
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        return svn_client_delete4(targets, detail::On(force), TRUE, nullptr, detail::IgnoreCommit, nullptr,
                                  ctx(), call.pool);
    });
}

HRESULT Client::RevertKeepLocal(IVexorStringList* paths, VARIANT_BOOL recurse) {
    return Run(com::uuidof<IVexorKeepLocal>(), [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets = detail::TargetArray(detail::ReadList(paths, "RevertKeepLocal"),
                                                          "RevertKeepLocal", call.pool, false, true);
        call.NoteWcPaths(targets);
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        return svn_client_revert4(targets, detail::DepthOf(recurse, svn_depth_empty), nullptr, FALSE, TRUE,
                                  TRUE, ctx(), call.pool);
    });
}

HRESULT Client::CommitDeletion(BSTR path, BSTR message, LONG* revision) {
    if (revision != nullptr)
        *revision = -1;
    return Run(com::uuidof<IVexorKeepLocal>(), [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(revision, "CommitDeletion");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "CommitDeletion (path)", call.pool);
        const std::string logMessage =
            components::LfLineEnds(components::OptionalText(message, "CommitDeletion (message)"));

        DeletionRecord record;
        record.pool = call.pool;
        record.root = target;
        svn_opt_revision_t working{};
        working.kind = svn_opt_revision_working;
        SVN_ERR(svn_client_status6(nullptr, ctx(), target, &working, svn_depth_infinity, TRUE, FALSE, TRUE,
                                   FALSE, TRUE, FALSE, nullptr, OnStatus, &record, call.pool));
        if (!record.seen || record.status == svn_wc_status_unversioned ||
            record.status == svn_wc_status_none || record.status == svn_wc_status_ignored ||
            record.status == svn_wc_status_external)
            return svn_error_createf(SVN_ERR_UNVERSIONED_RESOURCE, nullptr,
                                     "'%s' is not under version control",
                                     svn_dirent_local_style(target, call.pool));

        // Only an item the repository holds is deleted there; one scheduled for addition is only
        // taken out of the working copy.
        if (record.status == svn_wc_status_added) {
            apr_array_header_t* targets = apr_array_make(call.pool, 1, sizeof(const char*));
            APR_ARRAY_PUSH(targets, const char*) = target;
            return svn_client_delete4(targets, TRUE, TRUE, nullptr, detail::IgnoreCommit, nullptr, ctx(),
                                      call.pool);
        }
        if (record.reposRoot == nullptr || !SVN_IS_VALID_REVNUM(record.base))
            return svn_error_createf(SVN_ERR_WC_PATH_UNEXPECTED_STATUS, nullptr,
                                     "'%s' has no revision in the repository to delete",
                                     svn_dirent_local_style(target, call.pool));
        SVN_ERR(CheckInPlace(ctx(), record, call.pool));
        // The working copy must be able to take the deletion before the repository gets it: where
        // another program works on the folder, the call is refused here with nothing sent.
        WcWriteLock lock;
        SVN_ERR(lock.Take(target, call.pool));

        const char* url = svn_path_url_add_component2(record.reposRoot, record.reposRelpath, call.pool);
        svn_ra_session_t* session = nullptr;
        SVN_ERR(svn_client_open_ra_session2(&session, svn_uri_dirname(url, call.pool), target, ctx(),
                                            call.pool, call.pool));
        svn_revnum_t committed = SVN_INVALID_REVNUM;
        if (svn_error_t* err = SendDeletion(session, record, logMessage, &committed, call.pool)) {
            // The repository answered this commit before the error: the deletion is its own.
            if (!SVN_IS_VALID_REVNUM(committed))
                committed = RevisionWithoutItem(session, record, call.pool);
            if (!SVN_IS_VALID_REVNUM(committed))
                return err;
            svn_error_clear(err);
        }
        *revision = static_cast<LONG>(committed);
        call.committed = true;
        const LocalDeletionStep local(lock, target, committed, call.pool);
        if (ctx()->notify_func2 != nullptr)
            ctx()->notify_func2(ctx()->notify_baton2,
                                svn_wc_create_notify(target, svn_wc_notify_commit_deleted, call.pool),
                                call.pool);
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
