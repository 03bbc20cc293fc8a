// Repository listings: one node of a listing tree, and the tree walkers that turn a listing into
// local paths.
#pragma once

#include "provider/core/cstr.h"

#include <vector>

struct ListingEntry {
    bool IsFolder = false;
    // In listing order; empty for files.
    std::vector<ListingEntry> Children;
    // The item's last path component, without a trailing "/".
    CStr Name;
};

// Fills root's children from a flat listing (paths relative to the listed URL, "/" separated, a
// folder's ending in "/"). False when a folder's parent folder was not listed before it; what was
// added until then stays. A file whose folder is missing is left out.
bool BuildListingTree(const std::vector<CStr>& items, ListingEntry& root);

// Every file below entry as folder + "/" + its path in the tree, depth first, in listing order.
void CollectListedFilePaths(const CStr& folder, const ListingEntry& entry, std::vector<CStr>& out);
// Every folder below entry as path + "/" + its path in the tree, a folder before its sub-folders.
void CollectListedFolderPaths(const CStr& path, const ListingEntry& entry, std::vector<CStr>& out);
