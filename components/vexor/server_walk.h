// WalkServerStatus made in two halves at once (see server_walk.cpp): the repository asked on the
// calling thread, the working files looked at on workers of its own.
#pragma once

#include "components/vexor/vexor.h"

#include <svn_client.h>

#include <atomic>

namespace vexor::detail {

// The items of the tree at target, with externals ignored, as svn_client_status6 with the
// repository asked gives them (getAll and noIgnore as there), handed to reader on the calling
// thread. `ctx` is the caller's, used on the calling thread only; `cancelled` stops the workers as
// ctx's own cancel check stops the call. `split` is false when the tree does not lend itself to
// halves (a folder missing, obstructed, cut off or in conflict, fewer than two subfolders, one
// core) or its local half failed: nothing was then handed over, and one status of the whole is
// what stands to be made.
svn_error_t* WalkInHalves(svn_client_ctx_t* ctx, const std::atomic<bool>& cancelled, const char* target,
                          bool getAll, bool noIgnore, IVexorStatusReader* reader, apr_pool_t* pool,
                          bool& split);

} // namespace vexor::detail
