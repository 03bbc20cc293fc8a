// Operations that change working copies or the repository by commit: Add, Revert, Restore,
// Resolved, Delete, MakeDir, Move, Copy, Lock, Unlock, Commit.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <apr_strings.h>
#include <svn_config.h>
#include <svn_dirent_uri.h>
#include <svn_hash.h>
#include <svn_io.h>
#include <svn_path.h>
#include <svn_props.h>
#include <svn_subst.h>
#include <svn_wc.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vexor {

namespace {

const IID& kIid = com::uuidof<IVexorClient>();

// Pairs sources with destinations: one destination for all sources (they go inside it when
// there are several), or one destination per source.
struct Transfer {
    std::vector<std::string> sources;
    std::string destination;
    bool asChild = false;
};

std::vector<Transfer> PairUp(const std::vector<std::string>& sources,
                             const std::vector<std::string>& destinations, std::string_view what) {
    if (sources.empty())
        components::Fail(E_INVALIDARG, std::string(what) + ": no source was given");
    if (destinations.size() == 1)
        return {Transfer{sources, destinations.front(), sources.size() > 1}};
    if (destinations.size() != sources.size())
        components::Fail(E_INVALIDARG, std::string(what) + ": give one destination, or one per source (" +
                                           std::to_string(sources.size()) + " sources, " +
                                           std::to_string(destinations.size()) + " destinations)");
    std::vector<Transfer> transfers;
    for (std::size_t i = 0; i < sources.size(); ++i)
        transfers.push_back(Transfer{{sources[i]}, destinations[i], false});
    return transfers;
}

bool Exists(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

std::string Absolute(const char* path, apr_pool_t* pool) {
    const char* absolute = nullptr;
    if (svn_error_t* err = svn_dirent_get_absolute(&absolute, path, pool)) {
        svn_error_clear(err);
        return path;
    }
    return absolute;
}

// What the working copy records of path for a commit: where it was moved from and to, set for the
// root of a move only (an item inside a moved folder has neither), and whether it is scheduled for
// deletion, alone or with a folder above it.
struct CommitNode {
    std::string from;
    std::string to;
    bool deleted = false;
};

CommitNode CommitNodeOf(const std::string& path, svn_client_ctx_t* ctx, apr_pool_t* pool) {
    svn_opt_revision_t none{};
    none.kind = svn_opt_revision_unspecified;
    CommitNode node;
    auto onInfo = [](void* baton, const char*, const svn_client_info2_t* info, apr_pool_t*) -> svn_error_t* {
        auto* found = static_cast<CommitNode*>(baton);
        if (info->wc_info == nullptr)
            return SVN_NO_ERROR;
        if (info->wc_info->moved_from_abspath != nullptr)
            found->from = info->wc_info->moved_from_abspath;
        if (info->wc_info->moved_to_abspath != nullptr)
            found->to = info->wc_info->moved_to_abspath;
        found->deleted = info->wc_info->schedule == svn_wc_schedule_delete;
        return SVN_NO_ERROR;
    };
    svn_error_t* err = svn_client_info4(path.c_str(), &none, &none, svn_depth_empty, FALSE, TRUE, FALSE,
                                        nullptr, onInfo, &node, ctx, pool);
    if (err != nullptr) {
        // Not versioned: no move of it either.
        svn_error_clear(err);
        return CommitNode{};
    }
    return node;
}

bool IsVersioned(const std::string& path, svn_client_ctx_t* ctx, apr_pool_t* pool) {
    svn_opt_revision_t none{};
    none.kind = svn_opt_revision_unspecified;
    auto onInfo = [](void*, const char*, const svn_client_info2_t*, apr_pool_t*) -> svn_error_t* {
        return SVN_NO_ERROR;
    };
    svn_error_t* err = svn_client_info4(path.c_str(), &none, &none, svn_depth_empty, FALSE, TRUE, FALSE,
                                        nullptr, onInfo, nullptr, ctx, pool);
    svn_error_clear(err);
    return err == nullptr;
}

// The error codes with which a repository says that a folder on the way is missing.
bool IsMissingParent(svn_error_t* err) {
    for (apr_status_t code :
         {apr_status_t(SVN_ERR_FS_NOT_FOUND), apr_status_t(SVN_ERR_FS_NOT_DIRECTORY),
          apr_status_t(SVN_ERR_RA_DAV_PATH_NOT_FOUND), apr_status_t(SVN_ERR_ENTRY_NOT_FOUND)})
        if (svn_error_find_cause(err, code) != nullptr)
            return true;
    return false;
}

struct RestoreItem {
    std::string path;
    svn_node_kind_t kind = svn_node_none;
    svn_wc_status_kind node = svn_wc_status_none;
    svn_wc_status_kind text = svn_wc_status_none;
    bool versioned = false;
};

svn_error_t* CollectForRestore(void* baton, const char* path, const svn_client_status_t* s,
                               apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        static_cast<std::vector<RestoreItem>*>(baton)->push_back(
            RestoreItem{s->local_abspath, s->kind, s->node_status, s->text_status, s->versioned != FALSE});
        return SVN_NO_ERROR;
    });
}

} // namespace

HRESULT Client::Add(IVexorStringList* paths, VARIANT_BOOL recurse, VARIANT_BOOL force,
                    VARIANT_BOOL noIgnore) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Add"), "Add", call.pool, false, true);
        call.NoteWcPaths(targets);
        components::Pool each(call.pool);
        for (int i = 0; i < targets->nelts; ++i) {
            each.Clear();
            SVN_ERR(svn_client_add5(APR_ARRAY_IDX(targets, i, const char*),
                                    detail::DepthOf(recurse, svn_depth_empty), detail::On(force),
                                    detail::On(noIgnore), FALSE, TRUE, ctx(), each));
        }
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Revert(IVexorStringList* paths, VARIANT_BOOL recurse) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Revert"), "Revert", call.pool, false, true);
        call.NoteWcPaths(targets);
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        return svn_client_revert4(targets, detail::DepthOf(recurse, svn_depth_empty), nullptr, FALSE, FALSE,
                                  TRUE, ctx(), call.pool);
    });
}

HRESULT Client::Restore(IVexorStringList* paths, VARIANT_BOOL recurse) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Restore"), "Restore", call.pool, false, true);
        call.NoteWcPaths(targets);
        components::Pool each(call.pool);
        for (int i = 0; i < targets->nelts; ++i) {
            each.Clear();
            SVN_ERR(RestoreOne(APR_ARRAY_IDX(targets, i, const char*), detail::On(recurse), each));
        }
        return SVN_NO_ERROR;
    });
}

// Brings a missing item back as an update does (a folder with everything below it) and writes the
// base text over a modified file, so that what is scheduled and the properties stay.
svn_error_t* Client::RestoreOne(const char* target, bool recurse, apr_pool_t* pool) {
    std::vector<RestoreItem> items;
    svn_opt_revision_t working{};
    working.kind = svn_opt_revision_working;
    SVN_ERR(svn_client_status6(nullptr, ctx(), target, &working,
                               recurse ? svn_depth_infinity : svn_depth_empty, FALSE, FALSE, TRUE, FALSE,
                               TRUE, FALSE, nullptr, CollectForRestore, &items, pool));
    svn_boolean_t commitTimes = FALSE;
    SVN_ERR(svn_config_get_bool(
        ctx()->config != nullptr
            ? static_cast<svn_config_t*>(svn_hash_gets(ctx()->config, SVN_CONFIG_CATEGORY_CONFIG))
            : nullptr,
        &commitTimes, SVN_CONFIG_SECTION_MISCELLANY, SVN_CONFIG_OPTION_USE_COMMIT_TIMES, FALSE));
    // A folder brought back is walked again for what it holds: the items below it are then done.
    std::vector<std::string> restoredFolders;
    for (const RestoreItem& item : items) {
        if (item.path == target && !item.versioned)
            return svn_error_createf(SVN_ERR_UNVERSIONED_RESOURCE, nullptr,
                                     "Cannot restore '%s': it is not under version control", target);
        if (std::any_of(restoredFolders.begin(), restoredFolders.end(), [&](const std::string& folder) {
                return svn_dirent_is_child(folder.c_str(), item.path.c_str(), nullptr) != nullptr;
            }))
            continue;
        if (item.node == svn_wc_status_missing) {
            // Not libsvn's revert, which would also undo the item's property changes and what is
            // scheduled for it. An item with no base to come back from (an addition) stays missing.
            svn_error_t* err = svn_wc_restore(ctx()->wc_ctx, item.path.c_str(), commitTimes, pool);
            if (err != nullptr && err->apr_err == SVN_ERR_WC_PATH_UNEXPECTED_STATUS) {
                svn_error_clear(err);
                continue;
            }
            SVN_ERR(err);
            // Told as an update tells it: restored, not reverted.
            NotifyRestored(item.path.c_str(), item.kind, pool);
            if (item.kind == svn_node_dir) {
                SVN_ERR(RestoreOne(item.path.c_str(), true, pool));
                restoredFolders.push_back(item.path);
            }
            continue;
        }
        // Only a file with a base of its own (not added or replaced) and a changed text.
        if (item.kind != svn_node_file || item.text != svn_wc_status_modified ||
            (item.node != svn_wc_status_modified && item.node != svn_wc_status_conflicted))
            continue;
        svn_opt_revision_t base{};
        base.kind = svn_opt_revision_base;
        // A symbolic link's base text is "link <target>": the link is made again from it (in
        // memory first, then put in place whole), never written as a plain file.
        apr_hash_t* pristine = nullptr;
        SVN_ERR(svn_wc_get_pristine_props(&pristine, ctx()->wc_ctx, item.path.c_str(), pool, pool));
        if (pristine != nullptr && svn_hash_gets(pristine, SVN_PROP_SPECIAL) != nullptr) {
            svn_stream_t* special = nullptr;
            SVN_ERR(svn_subst_create_specialfile(&special, item.path.c_str(), pool, pool));
            SVN_ERR(
                svn_client_cat3(nullptr, special, item.path.c_str(), &base, &base, TRUE, ctx(), pool, pool));
            SVN_ERR(svn_stream_close(special));
            NotifyRestored(item.path.c_str(), svn_node_file, pool);
            continue;
        }
        // The base text goes to a new file beside the working file, which then takes its place,
        // so a failure leaves the working file as it was.
        const char* folder = svn_dirent_dirname(item.path.c_str(), pool);
        apr_file_t* file = nullptr;
        const char* temp = nullptr;
        SVN_ERR(svn_io_open_unique_file3(&file, &temp, folder, svn_io_file_del_none, pool, pool));
        svn_stream_t* out = svn_stream_from_aprfile2(file, FALSE, pool);
        svn_error_t* err =
            svn_client_cat3(nullptr, out, item.path.c_str(), &base, &base, TRUE, ctx(), pool, pool);
        err = svn_error_compose_create(err, svn_stream_close(out));
        if (err == SVN_NO_ERROR) {
            struct stat st {};
            if (::stat(item.path.c_str(), &st) == 0)
                ::chmod(temp, st.st_mode & 07777);
            err = svn_io_file_rename2(temp, item.path.c_str(), FALSE, pool);
        }
        if (err != SVN_NO_ERROR) {
            svn_error_clear(svn_io_remove_file2(temp, TRUE, pool));
            return err;
        }
        NotifyRestored(item.path.c_str(), svn_node_file, pool);
    }
    return SVN_NO_ERROR;
}

void Client::NotifyRestored(const char* path, svn_node_kind_t kind, apr_pool_t* pool) {
    svn_wc_notify_t* notify = svn_wc_create_notify(path, svn_wc_notify_restore, pool);
    notify->kind = kind;
    OnNotify(this, notify, pool);
}

HRESULT Client::Resolved(IVexorStringList* paths, VARIANT_BOOL recurse) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Resolved"), "Resolved", call.pool, false, true);
        components::Pool each(call.pool);
        for (int i = 0; i < targets->nelts; ++i) {
            each.Clear();
            SVN_ERR(svn_client_resolve(APR_ARRAY_IDX(targets, i, const char*),
                                       detail::DepthOf(recurse, svn_depth_empty),
                                       svn_wc_conflict_choose_merged, ctx(), each));
        }
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Delete(IVexorStringList* paths, BSTR message, VARIANT_BOOL force) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Delete"), "Delete", call.pool, true, true);
        call.NoteWcPaths(targets);
        call.logMessage = components::LfLineEnds(components::OptionalText(message, "Delete (message)"));
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        return svn_client_delete4(targets, detail::On(force), FALSE, nullptr, detail::IgnoreCommit, nullptr,
                                  ctx(), call.pool);
    });
}

HRESULT Client::MakeDir(IVexorStringList* paths, BSTR message) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "MakeDir"), "MakeDir", call.pool, true, true);
        call.logMessage = components::LfLineEnds(components::OptionalText(message, "MakeDir (message)"));
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        svn_error_t* err =
            svn_client_mkdir4(targets, FALSE, nullptr, detail::IgnoreCommit, nullptr, ctx(), call.pool);
        if (err != nullptr && svn_path_is_url(APR_ARRAY_IDX(targets, 0, const char*)) &&
            IsMissingParent(err)) {
            // Callers make the missing parents first when they see this code.
            std::string text = components::ErrorChainText(err);
            svn_error_clear(err);
            components::Fail(VEXOR_E_PARENT_MISSING, text);
        }
        return err;
    });
}

HRESULT Client::Move(IVexorStringList* sources, IVexorStringList* destinations, VARIANT_BOOL force,
                     BSTR message) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        std::vector<Transfer> transfers =
            PairUp(detail::ReadList(sources, "Move (sources)"),
                   detail::ReadList(destinations, "Move (destinations)"), "Move");
        call.logMessage = components::LfLineEnds(components::OptionalText(message, "Move (message)"));
        components::Pool each(call.pool);
        for (const Transfer& t : transfers) {
            each.Clear();
            apr_array_header_t* from = detail::TargetArray(t.sources, "Move (sources)", each, true, true);
            const char* to = components::CanonicalTarget(t.destination, "Move (destination)", each);
            call.NoteWcPaths(from);
            call.NoteWcPath(to);
            bool urls = svn_path_is_url(APR_ARRAY_IDX(from, 0, const char*));
            if (urls != (svn_path_is_url(to) != FALSE))
                components::Fail(E_INVALIDARG, "Move: a source and its destination must both be URLs or both "
                                               "working-copy paths");
            // A move the working copy holds already stands; what is on disk goes back to the name
            // the working copy holds it under.
            if (!urls && !t.asChild && from->nelts == 1) {
                const char* source = APR_ARRAY_IDX(from, 0, const char*);
                if (CommitNodeOf(Absolute(source, each), ctx(), each).to == Absolute(to, each)) {
                    if (Exists(source) && !Exists(to))
                        SVN_ERR(svn_io_file_rename2(source, to, FALSE, each));
                    continue;
                }
            }
            // A rename the caller already made on disk is recorded without touching the files.
            bool metadataOnly =
                !urls && !t.asChild && !Exists(APR_ARRAY_IDX(from, 0, const char*)) && Exists(to);
            SVN_ERR(svn_client_move7(from, to, t.asChild, FALSE, detail::On(force), metadataOnly, nullptr,
                                     detail::IgnoreCommit, nullptr, ctx(), each));
        }
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Copy(IVexorStringList* sources, IVexorStringList* destinations, BSTR message, BSTR revision) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        std::vector<Transfer> transfers =
            PairUp(detail::ReadList(sources, "Copy (sources)"),
                   detail::ReadList(destinations, "Copy (destinations)"), "Copy");
        call.logMessage = components::LfLineEnds(components::OptionalText(message, "Copy (message)"));
        std::string revText = components::OptionalText(revision, "Copy (revision)");
        components::Pool each(call.pool);
        for (const Transfer& t : transfers) {
            each.Clear();
            apr_array_header_t* from = detail::TargetArray(t.sources, "Copy (sources)", each, true, true);
            apr_array_header_t* copySources =
                apr_array_make(each, from->nelts, sizeof(const svn_client_copy_source_t*));
            for (int i = 0; i < from->nelts; ++i) {
                const char* source = APR_ARRAY_IDX(from, i, const char*);
                auto* s = static_cast<svn_client_copy_source_t*>(
                    apr_pcalloc(each, sizeof(svn_client_copy_source_t)));
                auto* rev = static_cast<svn_opt_revision_t*>(apr_pcalloc(each, sizeof(svn_opt_revision_t)));
                *rev =
                    detail::RevisionFor(revText, source, svn_opt_revision_working, "Copy (revision)", each);
                s->path = source;
                s->revision = rev;
                s->peg_revision = rev; // the source as it was at that revision
                APR_ARRAY_PUSH(copySources, const svn_client_copy_source_t*) = s;
            }
            const char* to = components::CanonicalTarget(t.destination, "Copy (destination)", each);
            SVN_ERR(svn_client_copy7(copySources, to, t.asChild, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr,
                                     detail::IgnoreCommit, nullptr, ctx(), each));
        }
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Lock(IVexorStringList* paths, BSTR comment, VARIANT_BOOL force) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Lock"), "Lock", call.pool, true, true);
        std::string text = components::LfLineEnds(components::OptionalText(comment, "Lock (comment)"));
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        SVN_ERR(svn_client_lock(targets, text.empty() ? nullptr : text.c_str(), detail::On(force), ctx(),
                                call.pool));
        if (call.lockFailureCode != 0)
            components::Fail(VexorHresultFromSvnError(call.lockFailureCode), call.lockFailureText);
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Unlock(IVexorStringList* paths, VARIANT_BOOL force) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Unlock"), "Unlock", call.pool, true, true);
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        SVN_ERR(svn_client_unlock(targets, detail::On(force), ctx(), call.pool));
        if (call.lockFailureCode != 0)
            components::Fail(VexorHresultFromSvnError(call.lockFailureCode), call.lockFailureText);
        return SVN_NO_ERROR;
    });
}

// A folder scheduled for addition that holds an item to commit must be committed with it; a
// commit of the named items alone takes those folders along (each by itself).
svn_error_t* AddScheduledParents(apr_array_header_t* targets, svn_client_ctx_t* ctx, apr_pool_t* pool) {
    std::set<std::string> named;
    for (int i = 0; i < targets->nelts; ++i)
        named.insert(APR_ARRAY_IDX(targets, i, const char*));
    std::set<std::string> checked;
    svn_opt_revision_t none{};
    none.kind = svn_opt_revision_unspecified;
    auto added = [](void* baton, const char*, const svn_client_info2_t* info, apr_pool_t*) -> svn_error_t* {
        *static_cast<bool*>(baton) =
            info->wc_info != nullptr && (info->wc_info->schedule == svn_wc_schedule_add ||
                                         info->wc_info->schedule == svn_wc_schedule_replace);
        return SVN_NO_ERROR;
    };
    const int count = targets->nelts;
    for (int i = 0; i < count; ++i) {
        const char* path = APR_ARRAY_IDX(targets, i, const char*);
        while (!svn_dirent_is_root(path, std::strlen(path))) {
            path = svn_dirent_dirname(path, pool);
            if (!checked.insert(path).second)
                break;
            bool scheduled = false;
            svn_error_t* err = svn_client_info4(path, &none, &none, svn_depth_empty, FALSE, TRUE, FALSE,
                                                nullptr, added, &scheduled, ctx, pool);
            if (err != nullptr) {
                // Above the working copy, or not versioned: nothing to take along.
                svn_error_clear(err);
                break;
            }
            if (!scheduled)
                break;
            if (named.insert(path).second)
                APR_ARRAY_PUSH(targets, const char*) = path;
        }
    }
    return SVN_NO_ERROR;
}

// The repository takes a move only whole: a commit that names either half of a move the working
// copy holds takes the other half along. A commit of the named items alone takes along the move
// of a folder that holds one, too; an item named inside the folder moved away is committed where
// the move took it. An item deleted with a folder above it that was not moved has nothing to commit
// of its own: the commit refuses it rather than commit nothing.
svn_error_t* AddOtherHalvesOfMoves(apr_array_header_t* targets, bool alone, svn_client_ctx_t* ctx,
                                   apr_pool_t* pool) {
    std::set<std::string> named;
    std::vector<std::string> given;
    for (int i = 0; i < targets->nelts; ++i) {
        given.push_back(Absolute(APR_ARRAY_IDX(targets, i, const char*), pool));
        named.insert(given.back());
    }
    std::map<std::string, CommitNode> known;
    std::vector<std::string> halves;
    for (const std::string& path : given) {
        if (ctx->cancel_func != nullptr)
            SVN_ERR(ctx->cancel_func(ctx->cancel_baton));
        const char* root = nullptr;
        if (alone) {
            if (svn_error_t* err = svn_client_get_wc_root(&root, path.c_str(), ctx, pool, pool)) {
                // Outside a working copy: nothing in it was moved.
                svn_error_clear(err);
                root = nullptr;
            }
        }
        // The folder whose deletion deletes path, while the walk is still within it.
        std::string deletedWith;
        bool withinDeletion = true;
        for (std::string at = path;;) {
            auto found = known.find(at);
            if (found == known.end())
                found = known.emplace(at, CommitNodeOf(at, ctx, pool)).first;
            const CommitNode& node = found->second;
            withinDeletion = withinDeletion && node.deleted;
            if (withinDeletion)
                deletedWith = at;
            if (!node.from.empty() || !node.to.empty())
                halves.push_back(at);
            if (!node.from.empty())
                halves.push_back(node.from);
            if (!node.to.empty()) {
                halves.push_back(node.to);
                const std::string there = node.to + path.substr(at.size());
                if (at != path && IsVersioned(there, ctx, pool))
                    halves.push_back(there);
            }
            if (root == nullptr || at == root || svn_dirent_is_root(at.c_str(), at.size()))
                break;
            at = svn_dirent_dirname(at.c_str(), pool);
        }
        if (root != nullptr && !deletedWith.empty() && deletedWith != path && known[deletedWith].to.empty() &&
            named.count(deletedWith) == 0)
            return svn_error_createf(SVN_ERR_ILLEGAL_TARGET, nullptr,
                                     "'%s' is deleted with the folder '%s', which is not part of the commit",
                                     svn_dirent_local_style(path.c_str(), pool),
                                     svn_dirent_local_style(deletedWith.c_str(), pool));
    }
    for (const std::string& half : halves)
        if (named.insert(half).second)
            APR_ARRAY_PUSH(targets, const char*) = apr_pstrdup(pool, half.c_str());
    return SVN_NO_ERROR;
}

HRESULT Client::Commit(IVexorStringList* paths, BSTR message, VARIANT_BOOL recurse, VARIANT_BOOL keepLocks) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Commit"), "Commit", call.pool, false, true);
        call.NoteWcPaths(targets);
        call.logMessage = components::LfLineEnds(components::OptionalText(message, "Commit (message)"));
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        if (!detail::On(recurse))
            SVN_ERR(AddScheduledParents(targets, ctx(), call.pool));
        SVN_ERR(AddOtherHalvesOfMoves(targets, !detail::On(recurse), ctx(), call.pool));
        return svn_client_commit6(targets, detail::DepthOf(recurse, svn_depth_empty), detail::On(keepLocks),
                                  FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, detail::NoteCommitted, &call,
                                  ctx(), call.pool);
    });
}

} // namespace vexor
