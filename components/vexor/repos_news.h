// What the repository has for a working-copy tree that the tree lacks, asked with one report of
// the tree's revisions, as `svn status -u` asks it, but kept to what the repository says: no item
// of the working copy is looked at, so the cost is that of the report. The local half of a status
// made beside it gives each item its own columns (server_walk.cpp).
#pragma once

#include <svn_client.h>

#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexor::detail {

// A hash of paths that looks up a path given as a view without a copy of it.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
};

struct ReposNews {
    // What is coming for each item the repository names, by its local path: added, deleted or
    // modified. An item named as neither has nothing coming.
    std::unordered_map<std::string, svn_wc_status_kind, PathHash, std::equal_to<>> coming;
    // The items the repository adds, in the order it told them.
    struct Added {
        std::string path;
        bool folder = false;
    };
    std::vector<Added> added;
    // The repository's locks under the tree, by repository path ("/trunk/a.txt").
    apr_hash_t* locks = nullptr;
    // The repository told what this reading does not follow as a status of the whole would (an
    // item deleted and added again, the tree itself gone): that status stands to be made instead.
    bool followed = true;

    // The repository's lock on the item at repository path reposRelpath, or none.
    const svn_lock_t* LockOf(std::string_view reposRelpath) const;
};

// The news for the folder at target, at the repository's youngest revision, with the depths the
// working copy records. `ctx` gives the credentials and the cancel check.
svn_error_t* AskReposNews(svn_client_ctx_t* ctx, const char* target, ReposNews& news, apr_pool_t* pool);

} // namespace vexor::detail
