#include "provider/session/status_tree_root.h"

#include "provider/core/filepath.h"
#include "provider/core/ordering.h"
#include "provider/core/process_state.h"
#include "provider/session/session_cache.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

// Roughly how many items a local status reads in the time a status of a folder of its own takes
// beyond that: the price of a call, and of a round trip to the repository.
constexpr size_t kItemsPerFolderStatus = 256;

// A real folder on disk, a link never followed.
bool IsRealFolder(const CStr& path) {
    std::error_code error;
    return std::filesystem::symlink_status(std::filesystem::path(path.c_str()), error).type() ==
           std::filesystem::file_type::directory;
}

// The number of items in folder's listing, the admin folder left out, or limit + 1 when that is
// more. `files` gets the names of those read that are no real folder.
size_t ItemsListed(const CStr& folder, const FolderListings::Items& listing, size_t limit,
                   std::vector<CStr>* subfolders, std::set<CStr, PathLess>* files) {
    size_t items = 0;
    for (const auto& [name, real] : listing) {
        if (files != nullptr && !real)
            files->insert(files->end(), name);
        if (name == AdminDirName)
            continue;
        if (++items > limit)
            return items;
        if (subfolders != nullptr && real)
            subfolders->push_back(folder + "/" + name);
    }
    return items;
}

} // namespace

CStr CommonFolder(const std::set<CStr, PathLess>& folders) {
    auto it = folders.begin();
    if (it == folders.end())
        return CStr();
    CStr common = *it;
    auto holds = [&common](const CStr& folder) {
        return folder.size() >= common.size() && folder.compare(0, common.size(), common) == 0 &&
               (folder.size() == common.size() || folder[common.size()] == '/');
    };
    for (++it; it != folders.end(); ++it)
        while (!holds(*it)) {
            const size_t slash = common.rfind('/');
            if (slash == CStr::npos || slash == 0)
                return CStr();
            common.resize(slash);
        }
    return common;
}

CStr StatusTreeRoot(const std::vector<CStr>& folders, FolderFileNames* listed, FolderListings* listings) {
    if (folders.size() < 2)
        return CStr();
    std::set<CStr, PathLess> keys;
    for (const CStr& folder : folders)
        keys.insert(NormalPath(folder));
    const CStr root = CommonFolder(keys);
    if (root.IsEmpty() || !IsRealFolder(root))
        return CStr();
    // The folders' own items are read either way: the tree may hold beyond them as many items as
    // the calls of a status of each folder would cost. One reading of each folder tells both.
    // Without a call's listings, the folders are read here.
    FolderListings own;
    FolderListings& read = listings != nullptr ? *listings : own;
    const size_t allowance = kItemsPerFolderStatus * keys.size();
    size_t others = 0;
    std::deque<CStr> queue{root};
    while (!queue.empty()) {
        std::vector<CStr> subfolders;
        const bool named = keys.count(queue.front()) != 0;
        std::set<CStr, PathLess>* files = named && listed != nullptr ? &(*listed)[queue.front()] : nullptr;
        const size_t items = ItemsListed(queue.front(), read.Of(queue.front()),
                                         named ? SIZE_MAX - 1 : allowance - others, &subfolders, files);
        queue.pop_front();
        if (!named && (others += items) > allowance)
            return CStr();
        queue.insert(queue.end(), subfolders.begin(), subfolders.end());
    }
    return root;
}
