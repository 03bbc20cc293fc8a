// Questions about repository items and working-copy items: List, Info, CheckUrl, CheckPath,
// QueryText (the repository root), UrlFromPath and ConflictFiles.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_dirent_uri.h>
#include <svn_path.h>
#include <svn_ra.h>

#include <string_view>

namespace vexor {

namespace {

// List, Info and CheckUrl pass this id to Run; the other methods name IVexorClient2 or
// IVexorClient3 themselves.
const IID& kIid = com::uuidof<IVexorClient>();

struct ListBaton {
    std::vector<std::string> entries;
};

// Adds one name to the list for each reported item. The path is relative to the listed target, so
// a recursive listing gives names such as "src/a.c", and an empty path means the target itself.
// The lock and external arguments go unused because List asks for neither.
svn_error_t* OnListEntry(void* baton, const char* path, const svn_dirent_t* dirent, const svn_lock_t* lock,
                         const char* absPath, const char* externalParentUrl, const char* externalTarget,
                         apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* b = static_cast<ListBaton*>(baton);
        std::string name = path != nullptr ? path : "";
        if (name.empty()) {
            // The listed item itself: a folder is not an entry of itself; a file is listed by name.
            if (dirent == nullptr || dirent->kind != svn_node_file)
                return SVN_NO_ERROR;
            // abs_path is a repository path ("/trunk/a.c"), not a relpath: libsvn's relpath
            // functions assert on its leading "/".
            std::string_view item = absPath != nullptr ? absPath : "";
            // Takes what follows the last slash: in "/trunk/a.c" that slash is at index 6, so the
            // text from index 7, "a.c", is kept. Without a slash, rfind gives npos, adding 1 wraps
            // to 0, and the whole text is kept.
            name = std::string(item.substr(item.rfind('/') + 1));
        }
        // The trailing slash is the caller's one sign that an entry is a folder: "src/" against
        // "src".
        if (dirent != nullptr && dirent->kind == svn_node_dir)
            name += '/';
        b->entries.push_back(std::move(name));
        return SVN_NO_ERROR;
    });
}

// Unknown values fall in with the normal schedule, so the result is never null and can go straight
// into a string.
const char* ScheduleText(svn_wc_schedule_t schedule) {
    switch (schedule) {
    case svn_wc_schedule_add:
        return "add";
    case svn_wc_schedule_delete:
        return "delete";
    case svn_wc_schedule_replace:
        return "replace";
    case svn_wc_schedule_normal:
    default:
        return "normal";
    }
}

// Makes one InfoData from each item reported and appends it to the vector that Info passes as
// baton. Missing texts become empty and missing numbers become -1. Info clears its pool before the
// next target, so whatever is stored here must own its text and not point into info or pool.
svn_error_t* OnInfo(void* baton, const char* target, const svn_client_info2_t* info, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        InfoData d;
        d.path = target;
        d.url = info->URL != nullptr ? info->URL : "";
        d.repositoryRoot = info->repos_root_URL != nullptr ? info->repos_root_URL : "";
        d.repositoryUuid = info->repos_UUID != nullptr ? info->repos_UUID : "";
        // An invalid revision is mapped to -1 explicitly, so the caller has one value to test for
        // in the revision fields and in size.
        d.revision = SVN_IS_VALID_REVNUM(info->rev) ? static_cast<LONG>(info->rev) : -1;
        d.kind = info->kind;
        d.size = info->size == SVN_INVALID_FILESIZE ? -1 : static_cast<LONGLONG>(info->size);
        d.lastChangedRevision =
            SVN_IS_VALID_REVNUM(info->last_changed_rev) ? static_cast<LONG>(info->last_changed_rev) : -1;
        d.lastChangedTime = info->last_changed_date;
        d.lastChangedDate = detail::HumanDate(info->last_changed_date, pool);
        d.lastChangedAuthor = info->last_changed_author != nullptr ? info->last_changed_author : "";
        d.lock = detail::LockFrom(info->lock, pool);
        // wc_info is null when the answer came from the repository. hasWcInfo records that, so an
        // empty schedule or changelist from a URL can be told from a working-copy item's.
        if (const svn_wc_info_t* wc = info->wc_info) {
            d.hasWcInfo = true;
            d.schedule = ScheduleText(wc->schedule);
            d.copyFromUrl = wc->copyfrom_url != nullptr ? wc->copyfrom_url : "";
            d.copyFromRevision =
                SVN_IS_VALID_REVNUM(wc->copyfrom_rev) ? static_cast<LONG>(wc->copyfrom_rev) : -1;
            // Not every item has a checksum, folders for one, so the conversion is made only when
            // there is one.
            if (wc->checksum != nullptr)
                d.checksum = svn_checksum_to_cstring(wc->checksum, pool);
            d.changelist = wc->changelist != nullptr ? wc->changelist : "";
            d.textTime = wc->recorded_time;
            d.workingCopyRoot = wc->wcroot_abspath != nullptr ? wc->wcroot_abspath : "";
        }
        static_cast<std::vector<InfoData>*>(baton)->push_back(std::move(d));
        return SVN_NO_ERROR;
    });
}

// A revision number for repository access: HEAD as SVN_INVALID_REVNUM, a date looked up.
svn_error_t* RepositoryRevision(svn_revnum_t* out, svn_ra_session_t* session, const svn_opt_revision_t& rev,
                                const std::string& text, apr_pool_t* pool) {
    // Subversion's repository access layer takes plain numbers, so each kind of revision has to
    // become one. The numberless cases come first: SVN_INVALID_REVNUM stands for the youngest
    // revision, which saves asking the server for it.
    switch (rev.kind) {
    case svn_opt_revision_unspecified:
    case svn_opt_revision_head:
        *out = SVN_INVALID_REVNUM;
        return SVN_NO_ERROR;
    case svn_opt_revision_number:
        *out = rev.value.number;
        return SVN_NO_ERROR;
    // A date has to be looked up by the server, which gives the revision that was the newest at
    // that moment.
    case svn_opt_revision_date:
        return svn_ra_get_dated_revision(session, out, rev.value.date, pool);
    // What is left, such as BASE or PREV, is defined by a working copy, and a bare URL has none.
    // The user's own text is quoted because the parsed revision no longer holds it.
    default:
        return svn_error_createf(SVN_ERR_CLIENT_BAD_REVISION, nullptr,
                                 "The revision '%s' has no meaning for a repository URL", text.c_str());
    }
}

// The kind of item at a URL and revision.
svn_error_t* KindAt(svn_node_kind_t* kind, const char* url, const std::string& revText, svn_client_ctx_t* ctx,
                    std::string_view what, apr_pool_t* pool) {
    svn_opt_revision_t rev = components::ParseRevision(revText, what, pool);
    svn_ra_session_t* session = nullptr;
    // The session is opened at the item's own URL, so the check below can use an empty relative
    // path. The null stands for a working copy to go with the session; there is none here.
    SVN_ERR(svn_client_open_ra_session2(&session, url, nullptr, ctx, pool, pool));
    svn_revnum_t number = SVN_INVALID_REVNUM;
    SVN_ERR(RepositoryRevision(&number, session, rev, revText, pool));
    // A missing item is no error for this call: it succeeds with svn_node_none. CheckUrl and
    // CheckPath build on that and treat it differently.
    return svn_ra_check_path(session, "", number, kind, pool);
}

} // namespace

HRESULT Client::List(BSTR url, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                     IVexorStringList** entries) {
    if (entries != nullptr)
        *entries = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(entries, "List");
        const char* target = components::CanonicalTarget(components::TextArg(url), "List (URL)", call.pool);
        svn_opt_revision_t rev =
            detail::RevisionFor(components::OptionalText(revision, "List (revision)"), target,
                                svn_opt_revision_base, "List (revision)", call.pool);
        svn_opt_revision_t peg =
            detail::RevisionFor(components::OptionalText(pegRevision, "List (peg revision)"), target,
                                svn_opt_revision_base, "List (peg revision)", call.pool);
        ListBaton baton;
        // SVN_DIRENT_KIND asks for the node kind alone, so OnListEntry must not rely on other
        // dirent fields such as size or date without more flags here. Without recurse, depth
        // immediates gives the target and its direct children; the callback drops the target if it
        // is a folder.
        SVN_ERR(svn_client_list4(target, &peg, &rev, nullptr, detail::DepthOf(recurse, svn_depth_immediates),
                                 SVN_DIRENT_KIND, FALSE, FALSE, OnListEntry, &baton, ctx(), call.pool));
        detail::GiveOut(entries, MakeStringList(std::move(baton.entries)));
        return SVN_NO_ERROR;
    });
}

// Asks about the targets one by one and gathers the answers, in the order given, into one list. An
// error on one target ends the whole request: info is filled after the loop, so the answers
// gathered before the error are not handed out.
HRESULT Client::Info(IVexorStringList* targets, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                     IVexorInfoList** info) {
    if (info != nullptr)
        *info = nullptr;
    return Run(kIid, WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(info, "Info");
        std::vector<std::string> items = detail::ReadList(targets, "Info");
        std::string revText = components::OptionalText(revision, "Info (revision)");
        std::string pegText = components::OptionalText(pegRevision, "Info (peg revision)");
        std::vector<InfoData> entries;
        // A subpool for the work on a single target, cleared at the start of each round, so memory
        // does not grow with the length of the list. Nothing allocated in it may be kept past its
        // round; entries therefore lives outside.
        components::Pool each(call.pool);
        for (const std::string& item : items) {
            each.Clear();
            const char* target = components::CanonicalTarget(item, "Info (target)", each);
            svn_opt_revision_t rev = components::ParseRevision(revText, "Info (revision)", each);
            svn_opt_revision_t peg = components::ParseRevision(pegText, "Info (peg revision)", each);
            // A working-copy path with no revision is answered from the working copy alone.
            if (svn_path_is_url(target)) {
                // The peg comes first because an empty revision copies it: peg 7 alone reads the
                // URL at revision 7, and with neither given both become HEAD.
                if (components::IsUnspecified(peg))
                    peg.kind = svn_opt_revision_head;
                if (components::IsUnspecified(rev))
                    rev = peg;
            }
            // The TRUE asks for items known just through a tree conflict as well, which would
            // otherwise be left out or reported as an error.
            SVN_ERR(svn_client_info4(target, &peg, &rev, detail::DepthOf(recurse, svn_depth_empty), FALSE,
                                     TRUE, FALSE, nullptr, OnInfo, &entries, ctx(), each));
        }
        detail::GiveOut(info, MakeInfoList(std::move(entries)));
        return SVN_NO_ERROR;
    });
}

// The answer is the HRESULT itself: success means that the item exists at that revision, and both
// a missing item and a failed access come back as errors.
HRESULT Client::CheckUrl(BSTR url, BSTR revision) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        const char* target = components::CanonicalUrl(components::TextArg(url), "CheckUrl (URL)", call.pool);
        std::string revText = components::OptionalText(revision, "CheckUrl (revision)");
        svn_node_kind_t kind = svn_node_none;
        SVN_ERR(KindAt(&kind, target, revText, ctx(), "CheckUrl (revision)", call.pool));
        // KindAt reports a missing item as a kind, so it is made into an error here. An empty
        // revision was looked up at HEAD, and the message says so.
        if (kind == svn_node_none)
            return svn_error_createf(SVN_ERR_FS_NOT_FOUND, nullptr,
                                     "'%s' does not exist in the repository (revision %s)", target,
                                     revText.empty() ? "HEAD" : revText.c_str());
        return SVN_NO_ERROR;
    });
}

// Unlike CheckUrl, this succeeds for a missing item and gives svn_node_none as the kind. That
// value is 0, the same as the preset below, so a caller must read the HRESULT to tell a missing
// item from a failed call.
HRESULT Client::CheckPath(BSTR url, BSTR revision, LONG* kind) {
    if (kind != nullptr)
        *kind = 0;
    return Run(com::uuidof<IVexorClient2>(), [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(kind, "CheckPath");
        const char* target = components::CanonicalUrl(components::TextArg(url), "CheckPath (URL)", call.pool);
        svn_node_kind_t k = svn_node_none;
        SVN_ERR(KindAt(&k, target, components::OptionalText(revision, "CheckPath (revision)"), ctx(),
                       "CheckPath (revision)", call.pool));
        *kind = k;
        return SVN_NO_ERROR;
    });
}

HRESULT Client::QueryText(BSTR urlOrPath, BSTR* rootUrl) {
    if (rootUrl != nullptr)
        *rootUrl = nullptr;
    return Run(com::uuidof<IVexorClient2>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(rootUrl, "QueryText");
        const char* target =
            components::CanonicalTarget(components::TextArg(urlOrPath), "QueryText", call.pool);
        const char* root = nullptr;
        const char* uuid = nullptr;
        SVN_ERR(svn_client_get_repos_root(&root, &uuid, target, ctx(), call.pool, call.pool));
        // A local path can be looked up without error and still have no repository, so a null root
        // is tested for separately before it is made into a BSTR.
        if (root == nullptr)
            return svn_error_createf(SVN_ERR_ENTRY_MISSING_URL, nullptr,
                                     "'%s' has no repository yet (it is not under version control)", target);
        *rootUrl = com::BstrFromString(root);
        return SVN_NO_ERROR;
    });
}

HRESULT Client::UrlFromPath(BSTR path, BSTR* url) {
    if (url != nullptr)
        *url = nullptr;
    return Run(com::uuidof<IVexorClient3>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(url, "UrlFromPath");
        const char* target =
            components::CanonicalTarget(components::TextArg(path), "UrlFromPath (path)", call.pool);
        const char* found = nullptr;
        // For a local path the URL is worked out from the working copy's own records; a URL comes
        // back as it was given.
        SVN_ERR(svn_client_url_from_path2(&found, target, ctx(), call.pool, call.pool));
        if (found == nullptr)
            return svn_error_createf(SVN_ERR_ENTRY_MISSING_URL, nullptr,
                                     "'%s' has no repository URL (it is not under version control)", target);
        *url = com::BstrFromString(found);
        return SVN_NO_ERROR;
    });
}

// Gives the names of the marker files of a text conflict. The results are set after every test has
// passed, so the caller gets all three or, on a failure, three nulls.
HRESULT Client::ConflictFiles(BSTR path, BSTR* baseFile, BSTR* repositoryFile, BSTR* workingFile) {
    for (BSTR* out : {baseFile, repositoryFile, workingFile})
        if (out != nullptr)
            *out = nullptr;
    return Run(com::uuidof<IVexorClient3>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        if (baseFile == nullptr || repositoryFile == nullptr || workingFile == nullptr)
            components::Fail(E_POINTER, "ConflictFiles: no place for the results was given");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "ConflictFiles (path)", call.pool);
        // Carries the result out of the callback. A separate flag is needed because each of the
        // three names may be empty in a real conflict.
        struct Found {
            bool text = false;
            std::string base, theirs, mine;
        } found;
        // With both revisions unspecified, the item's info is read from the working copy, which is
        // where conflicts are recorded.
        svn_opt_revision_t none{};
        none.kind = svn_opt_revision_unspecified;
        // Subversion takes a plain C function pointer, and just a lambda without captures converts
        // to one. That is why found travels through the baton.
        auto receiver = [](void* baton, const char*, const svn_client_info2_t* info,
                           apr_pool_t* pool) -> svn_error_t* {
            return detail::Guarded([&]() -> svn_error_t* {
                auto* f = static_cast<Found*>(baton);
                // An item without conflicts is not an error at this point; text stays false and
                // the test after the call reports it.
                if (info->wc_info == nullptr || info->wc_info->conflicts == nullptr)
                    return SVN_NO_ERROR;
                const apr_array_header_t* conflicts = info->wc_info->conflicts;
                for (int i = 0; i < conflicts->nelts; ++i) {
                    auto* c = APR_ARRAY_IDX(conflicts, i, const svn_wc_conflict_description2_t*);
                    // Property and tree conflicts do not have this set of three files, so they are
                    // passed over. A file with both a property and a text conflict still gives its
                    // text files.
                    if (c->kind != svn_wc_conflict_kind_text)
                        continue;
                    // Keeps the file name alone, so "/wc/src/a.c.mine" becomes "a.c.mine". A null
                    // path, where the conflict has no such file, becomes an empty string.
                    auto name = [pool](const char* p) -> std::string {
                        return p != nullptr ? svn_dirent_basename(p, pool) : "";
                    };
                    f->text = true;
                    f->base = name(c->base_abspath);
                    f->theirs = name(c->their_abspath);
                    f->mine = name(c->my_abspath);
                }
                return SVN_NO_ERROR;
            });
        };
        SVN_ERR(svn_client_info4(target, &none, &none, svn_depth_empty, FALSE, TRUE, FALSE, nullptr, receiver,
                                 &found, ctx(), call.pool));
        if (!found.text)
            return svn_error_createf(SVN_ERR_ILLEGAL_TARGET, nullptr, "'%s' is not in a text conflict",
                                     target);
        *baseFile = com::BstrFromString(found.base);
        *repositoryFile = com::BstrFromString(found.theirs);
        *workingFile = com::BstrFromString(found.mine);
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
