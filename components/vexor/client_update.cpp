// Operations that bring repository content into working copies: Update, Checkout, Switch,
// Merge and AdjustFolder.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_dirent_uri.h>
#include <svn_wc.h>

#include <cstring>

namespace vexor {

namespace {

// These operations turn COM arguments into canonical paths, URLs and revisions, and then let
// libsvn bring repository content into a working copy. Each body runs as a lambda inside Run,
// which is given the id of the interface the method belongs to and yields the HRESULT. Arguments
// are converted first, the local paths are noted on the CallState, and only then does libsvn
// change anything, with memory from call.pool. AdjustFolder also reads base revisions before its
// update, to choose a revision, and after it, to see whether the folder arrived.
const IID& kIid = com::uuidof<IVexorClient>();

// Without recursion a folder is brought up to date with its files; with it, to the depth the
// working copy already has.
svn_depth_t UpdateDepth(VARIANT_BOOL recurse) {
    // Update and Switch both pass FALSE for a sticky depth, so this choice limits a single run and
    // leaves the depth recorded in the working copy as it was.
    return detail::On(recurse) ? svn_depth_unknown : svn_depth_files;
}

// Info receiver for BaseRevision. The baton must point to an svn_revnum_t; if libsvn never calls
// this, the caller's initial value stands.
svn_error_t* KeepRevision(void* baton, const char* path, const svn_client_info2_t* info, apr_pool_t* pool) {
    *static_cast<svn_revnum_t*>(baton) = info->rev;
    return SVN_NO_ERROR;
}

// The base revision of a working-copy item, or SVN_INVALID_REVNUM when it is not versioned.
svn_error_t* BaseRevision(svn_revnum_t* rev, const char* path, svn_client_ctx_t* ctx, apr_pool_t* pool) {
    *rev = SVN_INVALID_REVNUM;
    // With both revisions unspecified, info on a local path is read from the working copy without
    // contacting the repository.
    svn_opt_revision_t none{};
    none.kind = svn_opt_revision_unspecified;
    svn_error_t* err = svn_client_info4(path, &none, &none, svn_depth_empty, FALSE, TRUE, FALSE, nullptr,
                                        KeepRevision, rev, ctx, pool);
    // Only these two codes mean "not versioned" and become an invalid revision. Any other error
    // goes back to the caller, so a locked or damaged working copy is not mistaken for a new
    // folder.
    if (err != nullptr &&
        (err->apr_err == SVN_ERR_WC_PATH_NOT_FOUND || err->apr_err == SVN_ERR_ENTRY_NOT_FOUND)) {
        // A Subversion error that is not passed on must be cleared, since it owns its own pool.
        svn_error_clear(err);
        *rev = SVN_INVALID_REVNUM;
        return SVN_NO_ERROR;
    }
    return err;
}

} // namespace

HRESULT Client::Update(IVexorStringList* paths, BSTR revision, VARIANT_BOOL recurse,
                       VARIANT_BOOL ignoreExternals, IVexorNotifyList** notifications) {
    // Cleared before anything can fail, so the caller never reads a stale pointer after an error.
    if (notifications != nullptr)
        *notifications = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(notifications, "Update");
        apr_array_header_t* targets =
            detail::TargetArray(detail::ReadList(paths, "Update"), "Update", call.pool, false, true);
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "Update (revision)"), "Update (revision)", call.pool);
        // Must be set before the update starts, because the notifications arrive while libsvn is
        // running.
        call.collectNotifications = true;
        // An empty path list is no error: libsvn is not called, but the caller still receives a
        // list object.
        if (targets->nelts != 0) {
            call.NoteWcPaths(targets);
            apr_array_header_t* revs = nullptr;
            SVN_ERR(svn_client_update4(&revs, targets, &rev, UpdateDepth(recurse), FALSE,
                                       detail::On(ignoreExternals), FALSE, TRUE, FALSE, ctx(), call.pool));
        }
        // Reached only on success; when the update fails, SVN_ERR returns earlier and the out
        // pointer stays null.
        detail::GiveOut(notifications, MakeNotifyList(std::move(call.notifications)));
        return SVN_NO_ERROR;
    });
}

// The depth used here is recorded in the new working copy. After a checkout without recursion, a
// later Update with recursion still stays at files only, because UpdateDepth then follows the
// recorded depth.
HRESULT Client::Checkout(IVexorStringList* urlAndPath, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                         VARIANT_BOOL ignoreExternals) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        std::vector<std::string> items = detail::ReadList(urlAndPath, "Checkout");
        if (items.size() != 2)
            components::Fail(E_INVALIDARG,
                             "Checkout: the list must hold the URL and then the local folder (it holds " +
                                 std::to_string(items.size()) + " texts)");
        const char* url = components::CanonicalUrl(items[0], "Checkout (URL)", call.pool);
        const char* path = components::CanonicalPath(items[1], "Checkout (folder)", call.pool);
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "Checkout (revision)"), "Checkout (revision)", call.pool);
        svn_opt_revision_t peg =
            components::ParseRevision(components::OptionalText(pegRevision, "Checkout (peg revision)"),
                                      "Checkout (peg revision)", call.pool);
        // Without a peg the URL is looked up as it was at the requested revision. With revision
        // 120 and no peg, a folder deleted in 130 is still found; with peg 150, libsvn starts from
        // what the URL names in 150 and traces it back to 120.
        if (components::IsUnspecified(peg))
            peg = rev;
        call.NoteWcPath(path);
        svn_revnum_t result = SVN_INVALID_REVNUM;
        // Files already in the folder are kept; where they differ they show as local changes.
        return svn_client_checkout3(&result, url, path, &peg, &rev,
                                    detail::On(recurse) ? svn_depth_infinity : svn_depth_files,
                                    detail::On(ignoreExternals), TRUE, ctx(), call.pool);
    });
}

// Records depth empty, so the folder arrives without children and a later recursive Update does
// not fetch them. AdjustFolder can then bring in single subfolders.
HRESULT Client::CheckoutFolderOnly(BSTR url, BSTR path, BSTR revision) {
    return Run(com::uuidof<IVexorFolderCheckout>(), [&](CallState& call) -> svn_error_t* {
        const char* from =
            components::CanonicalUrl(components::TextArg(url), "CheckoutFolderOnly (URL)", call.pool);
        const char* to =
            components::CanonicalPath(components::TextArg(path), "CheckoutFolderOnly (folder)", call.pool);
        svn_opt_revision_t rev =
            detail::HeadWhenEmpty(components::OptionalText(revision, "CheckoutFolderOnly (revision)"),
                                  "CheckoutFolderOnly (revision)", call.pool);
        call.NoteWcPath(to);
        svn_revnum_t result = SVN_INVALID_REVNUM;
        // The one revision serves as both peg and operative revision, and externals are left out.
        return svn_client_checkout3(&result, from, to, &rev, &rev, svn_depth_empty, TRUE, FALSE, ctx(),
                                    call.pool);
    });
}

// The last FALSE before the context keeps libsvn's ancestry check on: a URL that shares no history
// with the working copy is refused.
HRESULT Client::Switch(BSTR path, BSTR url, BSTR revision, VARIANT_BOOL recurse) {
    return Run(com::uuidof<IVexorClient4>(), [&](CallState& call) -> svn_error_t* {
        const char* target = components::CanonicalPath(components::TextArg(path), "Switch (path)", call.pool);
        const char* to = components::CanonicalUrl(components::TextArg(url), "Switch (URL)", call.pool);
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "Switch (revision)"), "Switch (revision)", call.pool);
        call.NoteWcPath(target);
        svn_revnum_t result = SVN_INVALID_REVNUM;
        return svn_client_switch3(&result, target, to, &rev, &rev, UpdateDepth(recurse), FALSE, FALSE, FALSE,
                                  FALSE, ctx(), call.pool);
    });
}

// Applies the difference between source 1 at revision 1 and source 2 at revision 2 to the target.
// With the same URL twice and revisions 10 and 12, that is the changes made in 11 and 12. The
// sources may be URLs or paths; the target must be local.
HRESULT Client::Merge(BSTR source1, BSTR revision1, BSTR source2, BSTR revision2, BSTR targetPath,
                      VARIANT_BOOL recurse, VARIANT_BOOL ignoreAncestry, VARIANT_BOOL force,
                      VARIANT_BOOL dryRun) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        const char* from =
            components::CanonicalTarget(components::TextArg(source1), "Merge (source 1)", call.pool);
        const char* to =
            components::CanonicalTarget(components::TextArg(source2), "Merge (source 2)", call.pool);
        const char* target =
            components::CanonicalPath(components::TextArg(targetPath), "Merge (target)", call.pool);
        svn_opt_revision_t r1 =
            detail::RevisionFor(components::OptionalText(revision1, "Merge (revision 1)"), from,
                                svn_opt_revision_working, "Merge (revision 1)", call.pool);
        svn_opt_revision_t r2 =
            detail::RevisionFor(components::OptionalText(revision2, "Merge (revision 2)"), to,
                                svn_opt_revision_working, "Merge (revision 2)", call.pool);
        call.NoteWcPath(target);
        // Without recursion only the target itself is merged, not its files as in Update. Merge
        // tracking stays active, a target of mixed revisions is accepted, and force concerns only
        // deletions that would lose local content.
        return svn_client_merge5(from, &r1, to, &r2, target, detail::DepthOf(recurse, svn_depth_empty), FALSE,
                                 detail::On(ignoreAncestry), detail::On(force), FALSE, detail::On(dryRun),
                                 TRUE, nullptr, ctx(), call.pool);
    });
}

HRESULT Client::AdjustFolder(BSTR path) {
    return Run(com::uuidof<IVexorClient3>(), [&](CallState& call) -> svn_error_t* {
        const char* folder =
            components::CanonicalPath(components::TextArg(path), "AdjustFolder (path)", call.pool);
        // The parent of a root is the root itself, so the parent lookup below would only ask about
        // the same folder again.
        if (svn_dirent_is_root(folder, std::strlen(folder)))
            components::Fail(E_INVALIDARG, "AdjustFolder: the root folder has no parent working copy");
        // A versioned folder keeps its revision; a new one comes at its parent's.
        svn_revnum_t rev = SVN_INVALID_REVNUM;
        SVN_ERR(BaseRevision(&rev, folder, ctx(), call.pool));
        if (!SVN_IS_VALID_REVNUM(rev)) {
            const char* parent = svn_dirent_dirname(folder, call.pool);
            SVN_ERR(BaseRevision(&rev, parent, ctx(), call.pool));
            if (!SVN_IS_VALID_REVNUM(rev))
                return svn_error_createf(SVN_ERR_WC_NOT_WORKING_COPY, nullptr,
                                         "'%s' is not a folder of a working copy, so '%s' cannot join it",
                                         parent, folder);
        }
        // A fixed number rather than HEAD keeps the folder in step with its surroundings: under a
        // parent at 40 it comes in at 40, even if the repository has reached 55.
        svn_opt_revision_t at{};
        at.kind = svn_opt_revision_number;
        at.value.number = rev;
        apr_array_header_t* targets = apr_array_make(call.pool, 1, sizeof(const char*));
        APR_ARRAY_PUSH(targets, const char*) = folder;
        call.NoteWcPath(folder);
        apr_array_header_t* revs = nullptr;
        // Infinite depth is passed as sticky, so a folder that was checked out shallow is deepened
        // for good. Unversioned items already on disk are taken over instead of stopping the
        // update as obstructions.
        SVN_ERR(svn_client_update4(&revs, targets, &at, svn_depth_infinity, TRUE, FALSE, TRUE, TRUE, TRUE,
                                   ctx(), call.pool));
        // libsvn skips a folder the repository does not have; that is no success here.
        svn_revnum_t now = SVN_INVALID_REVNUM;
        SVN_ERR(BaseRevision(&now, folder, ctx(), call.pool));
        if (!SVN_IS_VALID_REVNUM(now))
            return svn_error_createf(
                SVN_ERR_WC_PATH_NOT_FOUND, nullptr,
                "'%s' cannot join its working copy: the repository has no such folder in "
                "revision %ld",
                folder, static_cast<long>(rev));
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
