// An APR pool owned by a scope.
#pragma once

#include <svn_pools.h>

namespace components {

class Pool {
public:
    explicit Pool(apr_pool_t* parent) : pool_(svn_pool_create(parent)) {}
    ~Pool() { svn_pool_destroy(pool_); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    operator apr_pool_t*() const noexcept { return pool_; }
    void Clear() { svn_pool_clear(pool_); }

private:
    apr_pool_t* pool_;
};

} // namespace components
