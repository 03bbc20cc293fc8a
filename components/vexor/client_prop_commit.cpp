// IVexorPropCommit: one property of a working file committed on its own. A working-copy commit
// would take the file's text edits and its other property changes with it, so the change is
// sent through a commit editor of its own against the file's base revision instead.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_dirent_uri.h>
#include <svn_hash.h>
#include <svn_props.h>
#include <svn_ra.h>

namespace vexor {
namespace {

// What OnInfo gathers for the commit. If the receiver never runs, kind stays unknown and
// CommitProperty stops with its "is not a file" error.
struct FileRecord {
    apr_pool_t* pool = nullptr; // outlives the info receiver's own pool
    const char* url = nullptr;
    svn_revnum_t base = SVN_INVALID_REVNUM;
    svn_node_kind_t kind = svn_node_unknown;
    svn_wc_schedule_t schedule = svn_wc_schedule_normal;
    const char* lockToken = nullptr;
};

svn_error_t* OnInfo(void* baton, const char*, const svn_client_info2_t* info, apr_pool_t*) {
    auto* record = static_cast<FileRecord*>(baton);
    apr_pool_t* pool = record->pool;
    // Copied because the info structure is only good for the length of the callback.
    record->url = info->URL != nullptr ? apr_pstrdup(pool, info->URL) : nullptr;
    record->base = info->rev;
    record->kind = info->kind;
    if (info->wc_info != nullptr)
        record->schedule = info->wc_info->schedule;
    // The token must go along with the commit: the repository refuses a change to a locked file
    // without it.
    if (info->lock != nullptr && info->lock->token != nullptr)
        record->lockToken = apr_pstrdup(pool, info->lock->token);
    return SVN_NO_ERROR;
}

svn_error_t* OnCommitted(const svn_commit_info_t* info, void* baton, apr_pool_t*) {
    *static_cast<svn_revnum_t*>(baton) = info->revision;
    return SVN_NO_ERROR;
}

// Null means the property is absent. Two absent values are equal, but absent and empty differ, so
// setting an empty property or deleting one still counts as a change.
bool SameValue(const svn_string_t* a, const svn_string_t* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return svn_string_compare(a, b) != FALSE;
}

// Sends the one property change; gives the new revision.
svn_error_t* SendChange(svn_ra_session_t* session, const FileRecord& file, const char* name,
                        const svn_string_t* value, const std::string& message, svn_revnum_t* committed,
                        apr_pool_t* pool) {
    // The session stands at the file's parent folder, so the decoded last part of the URL is the
    // whole path the editor and the lock table need: for ".../trunk/a%20b.txt" it is "a b.txt".
    const char* fileName = svn_uri_basename(file.url, pool);
    apr_hash_t* revprops = apr_hash_make(pool);
    svn_hash_sets(revprops, SVN_PROP_REVISION_LOG, svn_string_create(message.c_str(), pool));
    apr_hash_t* locks = nullptr;
    if (file.lockToken != nullptr) {
        locks = apr_hash_make(pool);
        svn_hash_sets(locks, fileName, file.lockToken);
    }
    const svn_delta_editor_t* editor = nullptr;
    void* editBaton = nullptr;
    // TRUE keeps the lock in the repository after the commit, so the token held by the working
    // copy stays valid.
    SVN_ERR(svn_ra_get_commit_editor3(session, &editor, &editBaton, revprops, OnCommitted, committed, locks,
                                      TRUE, pool));
    void* root = nullptr;
    void* fileBaton = nullptr;
    // Each step runs only if the one before it succeeded. Naming the base revision lets the
    // repository refuse the change as out of date when the file has changed since.
    svn_error_t* err = editor->open_root(editBaton, file.base, pool, &root);
    if (err == nullptr)
        err = editor->open_file(fileName, root, file.base, pool, &fileBaton);
    // A null value deletes the property.
    if (err == nullptr)
        err = editor->change_file_prop(fileBaton, name, value, pool);
    // No text was sent, so there is no checksum to give and the new revision keeps the file's
    // text.
    if (err == nullptr)
        err = editor->close_file(fileBaton, nullptr, pool);
    if (err == nullptr)
        err = editor->close_directory(root, pool);
    if (err == nullptr)
        return editor->close_edit(editBaton, pool);
    // A step that failed ends the edit here, and an error from the abort is joined to the first
    // one rather than lost.
    return svn_error_compose_create(err, editor->abort_edit(editBaton, pool));
}

} // namespace

HRESULT Client::CommitProperty(BSTR path, BSTR name, BSTR message, LONG* revision) {
    // Set before Run, so a call that finds nothing to commit leaves -1 with the caller.
    if (revision != nullptr)
        *revision = -1;
    return Run(com::uuidof<IVexorPropCommit>(), [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(revision, "CommitProperty");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "CommitProperty (path)", call.pool);
        std::string prop = components::RequiredText(name, "CommitProperty (name)");
        std::string logMessage =
            components::LfLineEnds(components::OptionalText(message, "CommitProperty (message)"));

        FileRecord file;
        file.pool = call.pool;
        svn_opt_revision_t unspecified{};
        unspecified.kind = svn_opt_revision_unspecified;
        // Unspecified revisions make this read the working copy's own records without asking the
        // repository.
        SVN_ERR(svn_client_info4(target, &unspecified, &unspecified, svn_depth_empty, FALSE, TRUE, FALSE,
                                 nullptr, OnInfo, &file, ctx(), call.pool));
        if (file.kind != svn_node_file)
            return svn_error_createf(SVN_ERR_NODE_UNEXPECTED_KIND, nullptr, "'%s' is not a file",
                                     svn_dirent_local_style(target, call.pool));
        // An added, deleted or replaced file needs a full commit, not a lone property change, so
        // the call ends without error and sends nothing.
        if (file.schedule != svn_wc_schedule_normal || !SVN_IS_VALID_REVNUM(file.base) || file.url == nullptr)
            return SVN_NO_ERROR;

        svn_opt_revision_t working{};
        working.kind = svn_opt_revision_working;
        apr_hash_t* workingProps = nullptr;
        SVN_ERR(svn_client_propget5(&workingProps, nullptr, prop.c_str(), target, &working, &working, nullptr,
                                    svn_depth_empty, nullptr, ctx(), call.pool, call.pool));
        // The result is keyed by path. No entry gives null: the property was deleted locally or
        // never set.
        const svn_string_t* value =
            workingProps != nullptr ? static_cast<const svn_string_t*>(svn_hash_gets(workingProps, target))
                                    : nullptr;

        svn_ra_session_t* session = nullptr;
        // Opened on the parent folder because a commit editor's root must be a folder.
        SVN_ERR(svn_client_open_ra_session2(&session, svn_uri_dirname(file.url, call.pool), nullptr, ctx(),
                                            call.pool, call.pool));
        apr_hash_t* baseProps = nullptr;
        // With no stream given, only the properties of the base revision are fetched, not the
        // text.
        SVN_ERR(svn_ra_get_file(session, svn_uri_basename(file.url, call.pool), file.base, nullptr, nullptr,
                                &baseProps, call.pool));
        const svn_string_t* baseValue =
            static_cast<const svn_string_t*>(svn_hash_gets(baseProps, prop.c_str()));
        // If the working value equals the base value, or both are absent, no empty revision is
        // made.
        if (SameValue(value, baseValue))
            return SVN_NO_ERROR;

        svn_revnum_t committed = SVN_INVALID_REVNUM;
        SVN_ERR(SendChange(session, file, prop.c_str(), value, logMessage, &committed, call.pool));
        // Set before the update, so the call still counts as committed if the update fails.
        call.committed = true;

        // The working copy learns of the commit as of any other: the incoming change is the one
        // it holds already, so it merges without conflict and the text stays as it is.
        apr_array_header_t* targets = apr_array_make(call.pool, 1, sizeof(const char*));
        APR_ARRAY_PUSH(targets, const char*) = target;
        svn_opt_revision_t at{};
        at.kind = svn_opt_revision_number;
        // The update goes to the new revision itself, not to the youngest: a file at base 10
        // committed as 15 moves to 15, even if 16 exists by then.
        at.value.number = committed;
        apr_array_header_t* reached = nullptr;
        SVN_ERR(svn_client_update4(&reached, targets, &at, svn_depth_empty, FALSE, TRUE, FALSE, TRUE, FALSE,
                                   ctx(), call.pool));
        *revision = static_cast<LONG>(committed);
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
