// The per-folder grouping of a list of file paths with which every file operation starts, so that
// operations work folder by folder and each folder's check-out list is rewritten once.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>
#include <map>
#include <vector>

struct GroupedFile {
    CStr Name;          // the file's name part
    uint32_t Flags = 0; // 0, or the file's entry of SccAdd's flag array
};

// Folder ("/" form, no trailing "/") -> its files in input order. Keys compare byte for byte, so
// folders that differ in letter case only are separate groups.
using FolderGroups = std::map<CStr, std::vector<GroupedFile>>;

// A path equal byte for byte to an earlier one is skipped.
void GroupFilesByFolder(const std::vector<CStr>& paths, FolderGroups& groups);
// The same, each file taking the flags at its path's position (a skipped duplicate's flags go with
// it). A missing flag counts as 0.
void GroupAddFilesByFolder(const std::vector<CStr>& paths, const std::vector<uint32_t>& flags,
                           FolderGroups& groups);
