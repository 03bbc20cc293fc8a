/*
 * Turns Subversion's status reports into a gathered list, the text for a single item, or a stream
 * of items for a caller's reader. Status and OwnStatus gather through OnStatus into a StatusBaton;
 * Walk and WalkVersioned use a WalkBaton and build one VexorStatusItem at a time in WalkItemOf.
 * Both routes drop items with no status on either side, and both settle the tree conflict before
 * they make the text. A reader that returns a failure stops its walk with a cancellation error.
 * Each call has its own baton, so nothing gathered is carried over to the next call.
 */
#include "components/common/svn_input.h"
#include "components/vexor/client.h"
#include "components/vexor/status_text.h"
#include "components/vexor/walk_item.h"

#include <svn_wc.h>

namespace vexor {

namespace {

// State of one Status or OwnStatus call. ctx is needed during the walk to ask the working copy
// about conflicts; serverAsked goes into the status text.
struct StatusBaton {
    svn_client_ctx_t* ctx = nullptr;
    bool serverAsked = false;
    // Never moved while gathered: a tree's status holds an entry for each of its items.
    std::deque<StatusEntryData> entries;
    // The files of a folder mostly share one commit date: the last one made readable is kept,
    // as are the repository's root and UUID, and the entries share them.
    apr_time_t lastDate = 0;
    SharedText lastDateText, lastRoot, lastUuid;
};

// Gives the readable form of a commit time and makes it anew only when the time differs from the
// last one. Three files of one commit in a row cost one conversion. The reference is to the
// baton's own field, which the next call may replace, so the caller must copy it.
const SharedText& CommittedDate(StatusBaton& baton, apr_time_t when, apr_pool_t* pool) {
    // lastDate starts at 0, so an item whose time is 0 would match before anything was converted.
    // The test for empty text rules that out.
    if (when != baton.lastDate || baton.lastDateText.empty()) {
        baton.lastDateText = detail::HumanDate(when, pool);
        baton.lastDate = when;
    }
    return baton.lastDateText;
}

// Returns last unchanged when the text is the same, and otherwise puts a new SharedText in its
// place. It remembers one text: items that alternate between two repositories would get a new one
// each time.
const SharedText& Shared(SharedText& last, const char* text) {
    // A null is read as empty text, since a string_view must not be made from a null pointer.
    const std::string_view given = text != nullptr ? text : "";
    if (!(last == given))
        last = SharedText(std::string(given));
    return last;
}

// Tells whether an item has a tree conflict, asking the working copy just when the status alone
// cannot answer. A failure goes out through err, and the returned value means nothing then, so
// callers must test err first.
bool TreeConflicted(const svn_client_status_t& s, svn_client_ctx_t* ctx, apr_pool_t* pool,
                    svn_error_t** err) {
    *err = SVN_NO_ERROR;
    // The flag covers text, property and tree conflicts together. Most items have none, and this
    // spares them the lookup below.
    if (!s.conflicted)
        return false;
    // An item that is not versioned has no text or properties under version control to conflict,
    // which leaves a tree conflict.
    if (!s.versioned)
        return true;
    svn_boolean_t text = FALSE, props = FALSE, tree = FALSE;
    svn_error_t* e = svn_wc_conflicted_p3(&text, &props, &tree, ctx->wc_ctx, s.local_abspath, pool);
    // A working copy in an older format cannot be asked. The item then counts as having no tree
    // conflict, so that one such item does not end the whole status. A Subversion error that is
    // not passed on has to be cleared, or it leaks.
    if (e != nullptr && e->apr_err == SVN_ERR_WC_UPGRADE_REQUIRED) {
        svn_error_clear(e);
        return false;
    }
    *err = e;
    return tree != FALSE;
}

// Makes the entry that outlives the callback. The status structure and the pool last for one
// report, so the entry must not keep pointers into either. An unversioned item gets no wc part.
StatusEntryData EntryOf(const svn_client_status_t& s, bool treeConflicted, StatusBaton& baton,
                        apr_pool_t* pool) {
    const bool serverAsked = baton.serverAsked;
    StatusEntryData d;
    d.path = s.local_abspath;
    d.text = StatusText({&s, treeConflicted, serverAsked});
    d.nodeStatus = s.node_status;
    d.textStatus = s.text_status;
    d.propStatus = s.prop_status;
    d.versioned = s.versioned != FALSE;
    d.conflicted = s.conflicted != FALSE;
    d.copied = s.copied != FALSE;
    d.switched = s.switched != FALSE;
    // The lock is held by a shared pointer because the wc part below takes the same one. LockFrom
    // is dereferenced, so it is called only for a lock that exists.
    if (s.lock != nullptr)
        d.lock = std::make_shared<const LockData>(*detail::LockFrom(s.lock, pool));
    if (s.repos_lock != nullptr)
        d.repositoryLock = std::make_shared<const LockData>(*detail::LockFrom(s.repos_lock, pool));
    d.reposNodeStatus = s.repos_node_status;
    d.reposTextStatus = s.repos_text_status;
    d.reposPropStatus = s.repos_prop_status;
    // The ood fields describe the newer state in the repository. Without a valid revision there
    // the entry says -1, as in a status that did not ask the server.
    d.reposRevision = SVN_IS_VALID_REVNUM(s.ood_changed_rev) ? static_cast<LONG>(s.ood_changed_rev) : -1;
    d.reposAuthor = s.ood_changed_author != nullptr ? s.ood_changed_author : "";
    d.changelist = s.changelist != nullptr ? s.changelist : "";
    d.fileSize = s.filesize;
    // An unversioned item gets -1 whatever number the status holds.
    d.revision = s.versioned && SVN_IS_VALID_REVNUM(s.revision) ? static_cast<LONG>(s.revision) : -1;
    if (s.versioned) {
        WcEntryData w;
        // The relative path has a meaning only together with its root, so it is left empty unless
        // both are known.
        if (s.repos_root_url != nullptr && s.repos_relpath != nullptr)
            w.reposRelpath = s.repos_relpath;
        w.repositoryRoot = Shared(baton.lastRoot, s.repos_root_url);
        w.repositoryUuid = Shared(baton.lastUuid, s.repos_uuid);
        w.committedAuthor = s.changed_author != nullptr ? s.changed_author : "";
        w.committedDate = CommittedDate(baton, s.changed_date, pool);
        w.kind = s.kind;
        w.revision = SVN_IS_VALID_REVNUM(s.revision) ? static_cast<LONG>(s.revision) : -1;
        w.changedRevision = SVN_IS_VALID_REVNUM(s.changed_rev) ? static_cast<LONG>(s.changed_rev) : -1;
        w.depth = s.depth;
        // Relies on d.lock having been set above.
        w.lock = d.lock;
        d.wc = std::move(w);
    }
    return d;
}

svn_error_t* OnStatus(void* baton, const char* path, const svn_client_status_t* status, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* b = static_cast<StatusBaton*>(baton);
        // What `svn status` leaves out: nothing there and nothing coming.
        if (status->node_status == svn_wc_status_none && status->repos_node_status == svn_wc_status_none)
            return SVN_NO_ERROR;
        svn_error_t* err = SVN_NO_ERROR;
        // The error has to be looked at before the entry is made, because the tree flag is not
        // valid after a failed lookup.
        bool tree = TreeConflicted(*status, b->ctx, pool, &err);
        if (err != nullptr)
            return err;
        b->entries.push_back(EntryOf(*status, tree, *b, pool));
        return SVN_NO_ERROR;
    });
}

// State of one walk. Nothing is gathered: each item goes to the reader before Subversion reports
// the next, so memory does not grow with the size of the tree. The reader is borrowed from the
// caller for the length of the call.
struct WalkBaton {
    svn_client_ctx_t* ctx = nullptr;
    IVexorStatusReader* reader = nullptr;
    bool foldersOnly = false;
    bool serverAsked = false;
    std::string text; // kept between items: its room is used again
};

// The common end of both walks: builds the item, then hands it to the reader if it is to be shown.
// The item's text is kept in the baton, so it is still there when Item is called and is replaced
// by the next item.
svn_error_t* GiveWalkItem(WalkBaton* b, const svn_client_status_t& s, apr_pool_t* pool) {
    VexorStatusItem item;
    bool shown = false;
    SVN_ERR(detail::WalkItemOf(s, b->ctx, b->serverAsked, b->text, item, shown, pool));
    // A failed HRESULT is the reader's way to stop. Returned as an error from the callback, it
    // makes Subversion give up the rest of the walk.
    if (shown && FAILED(b->reader->Item(item)))
        return detail::ReaderEndedWalk();
    return SVN_NO_ERROR;
}

svn_error_t* OnWalkItem(void* baton, const char*, const svn_client_status_t* status, apr_pool_t* pool) {
    return detail::Guarded([&] { return GiveWalkItem(static_cast<WalkBaton*>(baton), *status, pool); });
}

// A versioned item's working-copy status as the client's walk gives it: a text or property conflict
// whose marker files are still there shows as the node's status.
svn_error_t* OnVersionedItem(void* baton, const char* path, const svn_wc_status3_t* status,
                             apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        const svn_wc_status3_t& w = *status;
        auto* b = static_cast<WalkBaton*>(baton);
        // Skipping an item leaves out its report and not what lies below it: with foldersOnly the
        // walk still goes through the whole tree.
        if (!w.versioned || (b->foldersOnly && w.kind != svn_node_dir))
            return SVN_NO_ERROR;
        // The library's two status structures hold much the same data in different types. Copying
        // into the client's form lets WalkItemOf serve both walks. The braces zero the structure
        // first, so a field that is not copied reads as null or 0.
        svn_client_status_t c{};
        c.kind = w.kind;
        // The working-copy status has no path of its own, so it is taken from the callback's
        // argument.
        c.local_abspath = path;
        c.filesize = w.filesize;
        c.versioned = w.versioned;
        c.conflicted = w.conflicted;
        c.node_status = w.node_status;
        c.text_status = w.text_status;
        c.prop_status = w.prop_status;
        c.wc_is_locked = w.locked;
        c.copied = w.copied;
        c.revision = w.revision;
        c.changed_rev = w.changed_rev;
        c.changed_date = w.changed_date;
        c.changed_author = w.changed_author;
        c.repos_root_url = w.repos_root_url;
        c.repos_uuid = w.repos_uuid;
        c.repos_relpath = w.repos_relpath;
        c.switched = w.switched;
        c.file_external = w.file_external;
        c.lock = w.lock;
        c.changelist = w.changelist;
        c.depth = w.depth;
        c.ood_kind = w.ood_kind;
        c.repos_node_status = w.repos_node_status;
        c.repos_text_status = w.repos_text_status;
        c.repos_prop_status = w.repos_prop_status;
        c.repos_lock = w.repos_lock;
        c.ood_changed_rev = w.ood_changed_rev;
        c.ood_changed_date = w.ood_changed_date;
        c.ood_changed_author = w.ood_changed_author;
        c.moved_from_abspath = w.moved_from_abspath;
        c.moved_to_abspath = w.moved_to_abspath;
        if (w.versioned && w.conflicted) {
            svn_boolean_t text = FALSE, props = FALSE, tree = FALSE;
            SVN_ERR(svn_wc_conflicted_p3(&text, &props, &tree, b->ctx->wc_ctx, path, pool));
            if (text)
                c.text_status = svn_wc_status_conflicted;
            if (props)
                c.prop_status = svn_wc_status_conflicted;
            // A tree conflict by itself changes none of the three statuses. The conflicted flag
            // copied above leads WalkItemOf to find it through TreeConflicted.
            if (text || props)
                c.node_status = svn_wc_status_conflicted;
        }
        return GiveWalkItem(b, c, pool);
    });
}

} // namespace

namespace detail {

// Fills item from a client status. If the status is none on both sides, shown becomes false and
// item and text are left alone, so callers must test shown first. The caller owns text because
// item.Text is set from its buffer: text must stay unchanged for as long as the item is in use.
svn_error_t* WalkItemOf(const svn_client_status_t& s, svn_client_ctx_t* ctx, bool serverAsked,
                        std::string& text, VexorStatusItem& item, bool& shown, apr_pool_t* pool) {
    shown = !(s.node_status == svn_wc_status_none && s.repos_node_status == svn_wc_status_none);
    if (!shown)
        return SVN_NO_ERROR;
    svn_error_t* err = SVN_NO_ERROR;
    const bool tree = TreeConflicted(s, ctx, pool, &err);
    if (err != nullptr)
        return err;
    text = StatusText({&s, tree, serverAsked});
    // Starts from a fresh item, so an unversioned one does not keep the changed revision, node
    // kind or depth of the item before it.
    item = VexorStatusItem();
    item.Path = s.local_abspath;
    item.Text = text.c_str();
    item.NodeStatus = s.node_status;
    // Kind holds the node's status in the repository; whether the item is a file or a folder is in
    // NodeKind.
    item.Kind = s.repos_node_status;
    item.Versioned = s.versioned != FALSE;
    item.TextStatus = s.text_status;
    item.Copied = s.copied != FALSE;
    item.TreeConflicted = tree;
    item.Revision = s.versioned && SVN_IS_VALID_REVNUM(s.revision) ? static_cast<LONG>(s.revision) : -1;
    item.FileSize = s.filesize;
    if (item.Versioned) {
        item.ChangedRevision = SVN_IS_VALID_REVNUM(s.changed_rev) ? static_cast<LONG>(s.changed_rev) : -1;
        item.NodeKind = s.kind;
        item.Depth = s.depth;
    }
    return SVN_NO_ERROR;
}

// Uses Subversion's own code for a cancelled operation, so that a stop asked for by the reader can
// be told from a status that failed.
svn_error_t* ReaderEndedWalk() {
    return svn_error_create(SVN_ERR_CANCELLED, nullptr, "The status reader ended the walk");
}

} // namespace detail

HRESULT Client::WalkStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                           VARIANT_BOOL ignoreExternals, IVexorStatusReader* reader) {
    return Walk("WalkStatus", path, getAll, noIgnore, ignoreExternals, false, reader);
}

HRESULT Client::WalkServerStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                                 VARIANT_BOOL ignoreExternals, IVexorStatusReader* reader) {
    return Walk("WalkServerStatus", path, getAll, noIgnore, ignoreExternals, true, reader);
}

// The body shared by WalkStatus and WalkServerStatus. what is the public method's name, used in
// error texts so that they name the method that was called.
HRESULT Client::Walk(const char* what, BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                     VARIANT_BOOL ignoreExternals, bool serverAsked, IVexorStatusReader* reader) {
    return Run(com::uuidof<IVexorStatusWalk>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        if (reader == nullptr)
            components::Fail(E_POINTER, std::string(what) + ": no reader was given");
        const char* target =
            components::CanonicalPath(components::TextArg(path), std::string(what) + " (path)", call.pool);
        // SplitServerWalk is tried just for a server walk that leaves externals out. If it sets
        // split, it has dealt with the request, and the ordinary walk must not run or the reader
        // would get the items twice.
        bool split = false;
        if (serverAsked && detail::On(ignoreExternals))
            SVN_ERR(
                SplitServerWalk(target, detail::On(getAll), detail::On(noIgnore), reader, call.pool, split));
        if (split)
            return SVN_NO_ERROR;
        svn_opt_revision_t rev;
        rev.kind = svn_opt_revision_head;
        WalkBaton baton;
        baton.ctx = ctx();
        baton.reader = reader;
        baton.serverAsked = serverAsked;
        svn_revnum_t against = SVN_INVALID_REVNUM;
        // serverAsked decides whether the repository is contacted; the TRUE after it has the
        // working copy examined in either case. HEAD matters only when the server is asked.
        return svn_client_status6(&against, ctx(), target, &rev, svn_depth_infinity, detail::On(getAll),
                                  serverAsked, TRUE, detail::On(noIgnore), detail::On(ignoreExternals), FALSE,
                                  nullptr, OnWalkItem, &baton, call.pool);
    });
}

// Reports the versioned items, changed or not, from the working copy alone. It calls the
// working-copy library directly, so cancellation has to be passed on by hand from the client
// context. As file texts are not compared, an edited file is not shown as modified here.
HRESULT Client::WalkVersioned(BSTR path, VARIANT_BOOL foldersOnly, IVexorStatusReader* reader) {
    return Run(com::uuidof<IVexorStatusWalk>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        if (reader == nullptr)
            components::Fail(E_POINTER, "WalkVersioned: no reader was given");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "WalkVersioned (path)", call.pool);
        WalkBaton baton;
        baton.ctx = ctx();
        baton.reader = reader;
        baton.foldersOnly = detail::On(foldersOnly);
        apr_array_header_t* ignores = nullptr;
        SVN_ERR(svn_wc_get_default_ignores(&ignores, ctx()->config, call.pool));
        // Text changes left unread: the walk then lists each folder's entries by their types
        // alone, and reads no file's time or size.
        return svn_wc_walk_status(ctx()->wc_ctx, target, svn_depth_infinity, TRUE, FALSE, TRUE, ignores,
                                  OnVersionedItem, &baton, ctx()->cancel_func, ctx()->cancel_baton,
                                  call.pool);
    });
}

// Gives the status text of the path itself, without its children and without asking the server. An
// unchanged item is not reported by the walk, because getAll is FALSE, so its result is an empty
// string with success.
HRESULT Client::OwnStatus(BSTR path, BSTR* text) {
    if (text != nullptr)
        *text = nullptr;
    return Run(com::uuidof<IVexorStatusWalk>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(text, "OwnStatus");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "OwnStatus (path)", call.pool);
        StatusBaton baton;
        baton.ctx = ctx();
        svn_opt_revision_t rev;
        rev.kind = svn_opt_revision_head;
        svn_revnum_t against = SVN_INVALID_REVNUM;
        SVN_ERR(svn_client_status6(&against, ctx(), target, &rev, svn_depth_empty, FALSE, FALSE, TRUE, FALSE,
                                   TRUE, FALSE, nullptr, OnStatus, &baton, call.pool));
        std::string own;
        // The walk may report nothing, or some path other than the one asked for. Only an exact
        // match counts, and own stays empty without one.
        for (const StatusEntryData& entry : baton.entries)
            if (entry.path == target)
                own = entry.text;
        *text = com::BstrFromString(own.c_str());
        return SVN_NO_ERROR;
    });
}

// Gathers the whole status before handing it out, unlike the walks, so an error midway leaves the
// caller with null. Without recurse it covers the path and its direct children.
HRESULT Client::Status(BSTR path, VARIANT_BOOL recurse, BSTR revision, VARIANT_BOOL getAll,
                       VARIANT_BOOL update, VARIANT_BOOL noIgnore, VARIANT_BOOL ignoreExternals,
                       IVexorStatus** status) {
    if (status != nullptr)
        *status = nullptr;
    return Run(com::uuidof<IVexorClient>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(status, "Status");
        const char* target = components::CanonicalPath(components::TextArg(path), "Status (path)", call.pool);
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "Status (revision)"), "Status (revision)", call.pool);
        StatusBaton baton;
        baton.ctx = ctx();
        baton.serverAsked = detail::On(update);
        svn_revnum_t against = SVN_INVALID_REVNUM;
        svn_error_t* err =
            svn_client_status6(&against, ctx(), target, &rev, detail::DepthOf(recurse, svn_depth_immediates),
                               detail::On(getAll), detail::On(update), TRUE, detail::On(noIgnore),
                               detail::On(ignoreExternals), FALSE, nullptr, OnStatus, &baton, call.pool);
        if (err != nullptr)
            return err;
        // The revision compared against has a meaning only when the server was asked. With update
        // on and an answer at revision 120 this is 120; with update off it is -1.
        LONG revisionAgainst =
            detail::On(update) && SVN_IS_VALID_REVNUM(against) ? static_cast<LONG>(against) : -1;
        detail::GiveOut(status, MakeStatus(std::move(baton.entries), revisionAgainst));
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
