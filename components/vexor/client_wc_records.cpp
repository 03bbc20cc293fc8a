// IVexorWcRecords: the few facts of each versioned item that a watcher of working copies keeps,
// from one status walk of the working copy's records. Making the full status results (texts,
// locks, dates, repository URLs) of a large working copy costs more than the walk itself; none of
// the facts depends on the files' contents, so the walk never compares a file with its base; and
// the folders' committed properties are read as the walk passes them rather than in a second walk
// of the tree.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_hash.h>
#include <svn_wc.h>

namespace vexor {

namespace {

struct RecordsBaton {
    svn_client_ctx_t* ctx = nullptr;
    const char* property = nullptr; // null: no folder property wanted
    std::vector<WcRecordData> records;
};

svn_error_t* OnRecord(void* baton, const char* path, const svn_wc_status3_t* s, apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* b = static_cast<RecordsBaton*>(baton);
        if (!s->versioned ||
            (s->node_status == svn_wc_status_none && s->repos_node_status == svn_wc_status_none))
            return SVN_NO_ERROR;
        WcRecordData record;
        record.path = path;
        record.kind = s->kind;
        record.changedRevision = SVN_IS_VALID_REVNUM(s->changed_rev) ? static_cast<LONG>(s->changed_rev) : -1;
        record.added = s->node_status == svn_wc_status_added;
        if (b->property != nullptr && s->kind == svn_node_dir) {
            apr_hash_t* props = nullptr;
            SVN_ERR(svn_wc_get_pristine_props(&props, b->ctx->wc_ctx, path, pool, pool));
            const svn_string_t* value =
                props != nullptr ? static_cast<const svn_string_t*>(svn_hash_gets(props, b->property))
                                 : nullptr;
            if (value != nullptr)
                record.value.assign(value->data, value->len);
        }
        b->records.push_back(std::move(record));
        return SVN_NO_ERROR;
    });
}

} // namespace

HRESULT Client::WcRecords(BSTR path, BSTR property, IVexorWcRecordList** records) {
    if (records != nullptr)
        *records = nullptr;
    return Run(com::uuidof<IVexorWcRecords>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(records, "WcRecords");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "WcRecords (path)", call.pool);
        const std::string name = components::OptionalText(property, "WcRecords (property)");
        RecordsBaton baton;
        baton.ctx = ctx();
        baton.property = name.empty() ? nullptr : name.c_str();
        // Unversioned items are walked over (the walk has to list them) but never kept.
        svn_error_t* err =
            svn_wc_walk_status(ctx()->wc_ctx, target, svn_depth_infinity, TRUE, FALSE, TRUE, nullptr,
                               OnRecord, &baton, ctx()->cancel_func, ctx()->cancel_baton, call.pool);
        if (err != nullptr)
            return err;
        detail::GiveOut(records, MakeWcRecordList(std::move(baton.records)));
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
