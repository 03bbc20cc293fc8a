// IVexorKeepLocal: working-copy changes that leave the files on disk as they are.
#include "components/vexor/client.h"

namespace vexor {

HRESULT Client::DeleteKeepLocal(IVexorStringList* paths, VARIANT_BOOL force) {
    return Run(com::uuidof<IVexorKeepLocal>(), [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets = detail::TargetArray(detail::ReadList(paths, "DeleteKeepLocal"),
                                                          "DeleteKeepLocal", call.pool, false, true);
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
        if (targets->nelts == 0)
            return SVN_NO_ERROR;
        return svn_client_revert4(targets, detail::DepthOf(recurse, svn_depth_empty), nullptr, FALSE, TRUE,
                                  TRUE, ctx(), call.pool);
    });
}

} // namespace vexor
