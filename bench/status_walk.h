// One recursive status walk of a working copy through libsvn itself, timed as a manual-time loop:
// what the benchmarks measure the provider's and the monitor's walks against.
#pragma once

#include "bench/bench_world.h"

#include <svn_client.h>
#include <svn_pools.h>

#include <filesystem>

namespace bench {

// One walk of every item, no server, in pool; the number of items it reported.
inline long WalkStatusOnce(svn_client_ctx_t* ctx, const std::filesystem::path& wc, apr_pool_t* pool) {
    svn_opt_revision_t working{};
    working.kind = svn_opt_revision_working;
    auto count = [](void* baton, const char*, const svn_client_status_t*, apr_pool_t*) -> svn_error_t* {
        ++*static_cast<long*>(baton);
        return SVN_NO_ERROR;
    };
    long entries = 0;
    svn_revnum_t revision = 0;
    svn_error_clear(svn_client_status6(&revision, ctx, wc.c_str(), &working, svn_depth_infinity, TRUE, FALSE,
                                       TRUE, FALSE, FALSE, FALSE, nullptr, count, &entries, pool));
    return entries;
}

// The mean seconds of one walk; entries gets the number of items the last walk reported.
inline double TimeStatusWalk(benchmark::State& state, const std::filesystem::path& wc, long& entries) {
    apr_pool_t* pool = svn_pool_create(nullptr);
    svn_client_ctx_t* ctx = nullptr;
    svn_error_clear(svn_client_create_context2(&ctx, nullptr, pool));
    const double seconds = TimeLoop(state, [&] {
        apr_pool_t* iteration = svn_pool_create(pool);
        entries = WalkStatusOnce(ctx, wc, iteration);
        svn_pool_destroy(iteration);
    });
    svn_pool_destroy(pool);
    return seconds;
}

} // namespace bench
