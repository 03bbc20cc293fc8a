// What a working copy leaves out of the repository's tree by the user's choice. A status walk never
// shows excluded items; the report an update would send names them and every depth less than
// infinity, so that report is made here into a reporter that only looks for them.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_error_codes.h>
#include <svn_ra.h>
#include <svn_wc.h>

namespace vexor {

namespace {

struct LeftOutBaton {
    bool found = false;
};

// Files and folders at full depth are reported as infinity, and a report that leaves the depth as
// it was says unknown; every other depth (exclude, empty, files, immediates) leaves items out.
svn_error_t* Depth(void* baton, svn_depth_t depth) {
    if (depth == svn_depth_infinity || depth == svn_depth_unknown)
        return SVN_NO_ERROR;
    static_cast<LeftOutBaton*>(baton)->found = true;
    // Ends the crawl at the first find: nothing after it changes the answer.
    return svn_error_create(SVN_ERR_CEASE_INVOCATION, nullptr, nullptr);
}

svn_error_t* OnSetPath(void* baton, const char*, svn_revnum_t, svn_depth_t depth, svn_boolean_t, const char*,
                       apr_pool_t*) {
    return Depth(baton, depth);
}

svn_error_t* OnDeletePath(void*, const char*, apr_pool_t*) {
    return SVN_NO_ERROR;
}

svn_error_t* OnLinkPath(void* baton, const char*, const char*, svn_revnum_t, svn_depth_t depth, svn_boolean_t,
                        const char*, apr_pool_t*) {
    return Depth(baton, depth);
}

svn_error_t* OnEndReport(void*, apr_pool_t*) {
    return SVN_NO_ERROR;
}

constexpr svn_ra_reporter3_t kLeftOutReporter = {OnSetPath, OnDeletePath, OnLinkPath, OnEndReport,
                                                 OnEndReport};

} // namespace

HRESULT Client::FindLeftOut(BSTR path, VARIANT_BOOL* found) {
    if (found != nullptr)
        *found = VARIANT_FALSE;
    return Run(com::uuidof<IVexorStatusWalk>(), WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(found, "FindLeftOut");
        const char* target =
            components::CanonicalPath(components::TextArg(path), "FindLeftOut (path)", call.pool);
        LeftOutBaton baton;
        // No file is restored and nothing is written: only the records are read.
        svn_error_t* err = svn_wc_crawl_revisions5(ctx()->wc_ctx, target, &kLeftOutReporter, &baton, FALSE,
                                                   svn_depth_infinity, TRUE, FALSE, FALSE, ctx()->cancel_func,
                                                   ctx()->cancel_baton, nullptr, nullptr, call.pool);
        if (err != nullptr && baton.found && svn_error_find_cause(err, SVN_ERR_CEASE_INVOCATION) != nullptr) {
            svn_error_clear(err);
            err = SVN_NO_ERROR;
        }
        if (err != nullptr)
            return err;
        *found = baton.found ? VARIANT_TRUE : VARIANT_FALSE;
        return SVN_NO_ERROR;
    });
}

} // namespace vexor
