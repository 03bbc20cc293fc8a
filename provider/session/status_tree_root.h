// Whether one status of a whole tree costs less than a status of each of its folders.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ordering.h"
#include "provider/session/folder_listings.h"

#include <map>
#include <set>
#include <vector>

// The folder that holds every one of `folders` (normal forms), empty when only "/" would.
CStr CommonFolder(const std::set<CStr, PathLess>& folders);

// The names of the files (not folders) each folder holds on disk, a link counted a file.
using FolderFileNames = std::map<CStr, std::set<CStr, PathLess>, PathLess>;

// The common folder of `folders` when one status of its whole tree costs less than a status of
// each folder: its tree holds few items beyond theirs. Empty otherwise. Each of `folders` is
// listed on disk to tell it: with `listed`, what that found goes there too. With `listings`, the
// folders are read through them, and what they read already is not read again.
CStr StatusTreeRoot(const std::vector<CStr>& folders, FolderFileNames* listed = nullptr,
                    FolderListings* listings = nullptr);
