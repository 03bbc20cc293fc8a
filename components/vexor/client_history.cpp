// History and content: Log, Blame, Cat and Diff.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <apr_file_io.h>
#include <svn_diff.h>
#include <svn_hash.h>
#include <svn_path.h>
#include <svn_props.h>
#include <svn_string.h>

#include <algorithm>

namespace vexor {

namespace {

const IID& kIid = com::uuidof<IVexorClient>();

std::string PropText(apr_hash_t* props, const char* name) {
    if (props == nullptr)
        return {};
    auto* value = static_cast<const svn_string_t*>(svn_hash_gets(props, name));
    return value != nullptr ? std::string(value->data, value->len) : std::string();
}

svn_error_t* OnLogEntry(void* baton, svn_log_entry_t* entry, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        // A revision number below zero closes the children of a merged revision; none are asked for.
        if (!SVN_IS_VALID_REVNUM(entry->revision))
            return SVN_NO_ERROR;
        // Revision 0 made the empty repository; `svn log` leaves it out unless it has a message.
        if (entry->revision == 0 &&
            (entry->revprops == nullptr || svn_hash_gets(entry->revprops, SVN_PROP_REVISION_LOG) == nullptr))
            return SVN_NO_ERROR;
        LogEntryData d;
        d.revision = static_cast<LONG>(entry->revision);
        d.author = PropText(entry->revprops, SVN_PROP_REVISION_AUTHOR);
        d.message = PropText(entry->revprops, SVN_PROP_REVISION_LOG);
        std::string date = PropText(entry->revprops, SVN_PROP_REVISION_DATE);
        d.date = detail::HumanDateFromText(date.c_str(), pool);
        if (entry->changed_paths2 != nullptr) {
            for (apr_hash_index_t* hi = apr_hash_first(pool, entry->changed_paths2); hi;
                 hi = apr_hash_next(hi)) {
                auto* changed = static_cast<const svn_log_changed_path2_t*>(apr_hash_this_val(hi));
                ChangedPathData c;
                c.path = static_cast<const char*>(apr_hash_this_key(hi));
                c.action = std::string(1, changed->action);
                if (changed->copyfrom_path != nullptr) {
                    c.copyFromPath = changed->copyfrom_path;
                    c.copyFromRevision = static_cast<LONG>(changed->copyfrom_rev);
                }
                d.changedPaths.push_back(std::move(c));
            }
            // The hash has no order of its own: by path, as `svn log -v` shows them.
            std::sort(d.changedPaths.begin(), d.changedPaths.end(),
                      [](const ChangedPathData& a, const ChangedPathData& b) { return a.path < b.path; });
        }
        static_cast<std::vector<LogEntryData>*>(baton)->push_back(std::move(d));
        return SVN_NO_ERROR;
    });
}

struct BlameBaton {
    std::vector<BlameLineData> lines;
    apr_pool_t* pool = nullptr;
};

svn_error_t* OnBlameLine(void* baton, apr_int64_t lineNo, svn_revnum_t revision, apr_hash_t* revProps,
                         svn_revnum_t mergedRevision, apr_hash_t* mergedRevProps, const char* mergedPath,
                         const svn_string_t* line, svn_boolean_t localChange, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        BlameLineData d;
        d.line = static_cast<LONG>(lineNo);
        d.revision = SVN_IS_VALID_REVNUM(revision) && !localChange ? static_cast<LONG>(revision) : -1;
        d.author = PropText(revProps, SVN_PROP_REVISION_AUTHOR);
        std::string date = PropText(revProps, SVN_PROP_REVISION_DATE);
        d.date = detail::HumanDateFromText(date.c_str(), pool);
        if (line != nullptr) {
            d.text.assign(line->data, line->len);
            // libsvn hands a line with a lone CR end (or a CR before LF) as it stands.
            while (!d.text.empty() && (d.text.back() == '\r' || d.text.back() == '\n'))
                d.text.pop_back();
        }
        static_cast<BlameBaton*>(baton)->lines.push_back(std::move(d));
        return SVN_NO_ERROR;
    });
}

// Opens (creating or emptying) a file that libsvn writes into.
svn_error_t* OpenOutput(svn_stream_t** stream, const char* path, apr_pool_t* pool) {
    apr_file_t* file = nullptr;
    SVN_ERR(svn_io_file_open(&file, path, APR_WRITE | APR_CREATE | APR_TRUNCATE | APR_BINARY, APR_OS_DEFAULT,
                             pool));
    *stream = svn_stream_from_aprfile2(file, FALSE, pool);
    return SVN_NO_ERROR;
}

} // namespace

HRESULT Client::Log(IVexorStringList* targets, BSTR startRevision, BSTR endRevision, LONG limit,
                    VARIANT_BOOL discoverChangedPaths, VARIANT_BOOL strictNodeHistory, IVexorLogList** log) {
    if (log != nullptr)
        *log = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(log, "Log");
        apr_array_header_t* array =
            detail::TargetArray(detail::ReadList(targets, "Log"), "Log (targets)", call.pool, true, true);
        if (array->nelts == 0)
            components::Fail(E_INVALIDARG, "Log: no target was given");
        const char* first = APR_ARRAY_IDX(array, 0, const char*);
        if (svn_path_is_url(first) && array->nelts > 1)
            components::Fail(E_INVALIDARG, "Log: give one URL, or working-copy paths");
        if (limit < 0)
            components::Fail(E_INVALIDARG, "Log: the limit cannot be negative");
        svn_opt_revision_t peg{};
        peg.kind = svn_path_is_url(first) ? svn_opt_revision_head : svn_opt_revision_working;
        svn_opt_revision_range_t* range =
            static_cast<svn_opt_revision_range_t*>(apr_pcalloc(call.pool, sizeof(svn_opt_revision_range_t)));
        range->start =
            components::ParseRevision(components::OptionalText(startRevision, "Log (start revision)"),
                                      "Log (start revision)", call.pool);
        range->end = components::ParseRevision(components::OptionalText(endRevision, "Log (end revision)"),
                                               "Log (end revision)", call.pool);
        if (components::IsUnspecified(range->start))
            range->start.kind = svn_opt_revision_head;
        if (components::IsUnspecified(range->end)) {
            range->end.kind = svn_opt_revision_number;
            range->end.value.number = 0;
        }
        apr_array_header_t* ranges = apr_array_make(call.pool, 1, sizeof(svn_opt_revision_range_t*));
        APR_ARRAY_PUSH(ranges, svn_opt_revision_range_t*) = range;
        apr_array_header_t* revprops = apr_array_make(call.pool, 3, sizeof(const char*));
        APR_ARRAY_PUSH(revprops, const char*) = SVN_PROP_REVISION_AUTHOR;
        APR_ARRAY_PUSH(revprops, const char*) = SVN_PROP_REVISION_DATE;
        APR_ARRAY_PUSH(revprops, const char*) = SVN_PROP_REVISION_LOG;
        std::vector<LogEntryData> entries;
        SVN_ERR(svn_client_log5(array, &peg, ranges, limit, detail::On(discoverChangedPaths),
                                detail::On(strictNodeHistory), FALSE, revprops, OnLogEntry, &entries, ctx(),
                                call.pool));
        detail::GiveOut(log, MakeLogList(std::move(entries)));
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Blame(BSTR path, BSTR pegRevision, BSTR startRevision, BSTR endRevision,
                      IVexorBlameList** lines) {
    if (lines != nullptr)
        *lines = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(lines, "Blame");
        const char* target =
            components::CanonicalTarget(components::TextArg(path), "Blame (path)", call.pool);
        svn_opt_revision_t peg =
            detail::RevisionFor(components::OptionalText(pegRevision, "Blame (peg revision)"), target,
                                svn_opt_revision_working, "Blame (peg revision)", call.pool);
        svn_opt_revision_t start =
            components::ParseRevision(components::OptionalText(startRevision, "Blame (start revision)"),
                                      "Blame (start revision)", call.pool);
        if (components::IsUnspecified(start)) {
            start.kind = svn_opt_revision_number;
            start.value.number = 0;
        }
        svn_opt_revision_t end =
            detail::RevisionFor(components::OptionalText(endRevision, "Blame (end revision)"), target,
                                svn_opt_revision_base, "Blame (end revision)", call.pool);
        BlameBaton baton;
        baton.pool = call.pool;
        svn_revnum_t first = SVN_INVALID_REVNUM, last = SVN_INVALID_REVNUM;
        SVN_ERR(svn_client_blame6(&first, &last, target, &peg, &start, &end,
                                  svn_diff_file_options_create(call.pool), FALSE, FALSE, OnBlameLine, &baton,
                                  ctx(), call.pool));
        detail::GiveOut(lines, MakeBlameList(std::move(baton.lines)));
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Cat(BSTR path, BSTR pegRevision, BSTR revision, BSTR* content) {
    if (content != nullptr)
        *content = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(content, "Cat");
        const char* target = components::CanonicalTarget(components::TextArg(path), "Cat (path)", call.pool);
        svn_opt_revision_t rev =
            detail::RevisionFor(components::OptionalText(revision, "Cat (revision)"), target,
                                svn_opt_revision_base, "Cat (revision)", call.pool);
        svn_opt_revision_t peg = components::ParseRevision(
            components::OptionalText(pegRevision, "Cat (peg revision)"), "Cat (peg revision)", call.pool);
        if (components::IsUnspecified(peg))
            peg = svn_path_is_url(target) ? rev : peg;
        svn_stringbuf_t* buffer = svn_stringbuf_create_empty(call.pool);
        svn_stream_t* out = svn_stream_from_stringbuf(buffer, call.pool);
        SVN_ERR(svn_client_cat3(nullptr, out, target, &peg, &rev, TRUE, ctx(), call.pool, call.pool));
        SVN_ERR(svn_stream_close(out));
        *content = com::SysAllocStringByteLen(buffer->data, static_cast<UINT>(buffer->len));
        if (*content == nullptr && buffer->len != 0)
            components::Fail(E_OUTOFMEMORY, "Cat: out of memory for the content");
        return SVN_NO_ERROR;
    });
}

HRESULT Client::Diff(BSTR options, BSTR path1, BSTR revision1, BSTR path2, BSTR revision2, BSTR outputFile,
                     BSTR errorFile, BSTR headerEncoding, VARIANT_BOOL recurse, VARIANT_BOOL ignoreAncestry,
                     VARIANT_BOOL noDiffDeleted, VARIANT_BOOL ignoreContentType) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        std::string optionText = components::OptionalText(options, "Diff (options)");
        apr_array_header_t* diffOptions = svn_cstring_split(optionText.c_str(), " \t\r\n", TRUE, call.pool);
        const char* one = components::CanonicalTarget(components::TextArg(path1), "Diff (path 1)", call.pool);
        const char* two = components::CanonicalTarget(components::TextArg(path2), "Diff (path 2)", call.pool);
        svn_opt_revision_t r1 =
            detail::RevisionFor(components::OptionalText(revision1, "Diff (revision 1)"), one,
                                svn_opt_revision_base, "Diff (revision 1)", call.pool);
        svn_opt_revision_t r2 =
            detail::RevisionFor(components::OptionalText(revision2, "Diff (revision 2)"), two,
                                svn_opt_revision_working, "Diff (revision 2)", call.pool);
        const char* outPath =
            components::CanonicalPath(components::TextArg(outputFile), "Diff (output file)", call.pool);
        std::string errText = components::OptionalText(errorFile, "Diff (error file)");
        std::string encoding = components::OptionalText(headerEncoding, "Diff (header encoding)");
        if (encoding.empty())
            encoding = "UTF-8";
        svn_stream_t* errStream = nullptr;
        if (errText.empty())
            errStream = svn_stream_empty(call.pool);
        else
            SVN_ERR(OpenOutput(&errStream, components::CanonicalPath(errText, "Diff (error file)", call.pool),
                               call.pool));
        svn_stream_t* outStream = nullptr;
        SVN_ERR(OpenOutput(&outStream, outPath, call.pool));
        // Not recursive means the folder's own files, as the client always took it: libsvn's
        // "empty" depth gives no difference at all for a changed file compared with the repository.
        svn_error_t* err =
            svn_client_diff7(diffOptions, one, &r1, two, &r2, nullptr,
                             detail::DepthOf(recurse, svn_depth_files), detail::On(ignoreAncestry), FALSE,
                             detail::On(noDiffDeleted), FALSE, detail::On(ignoreContentType), FALSE, FALSE,
                             FALSE, TRUE, encoding.c_str(), outStream, errStream, nullptr, ctx(), call.pool);
        err = svn_error_compose_create(err, svn_stream_close(outStream));
        return svn_error_compose_create(err, svn_stream_close(errStream));
    });
}

} // namespace vexor
