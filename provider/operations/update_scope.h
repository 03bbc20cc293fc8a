// How much one update may cover when a get names files: their folder with its files, or a whole
// tree in one call, as long as it changes exactly what updating the named files would.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/orbel_cvs.h"
#include "provider/session/folder_groups.h"
#include "provider/session/session_cache.h"

#include <map>
#include <vector>

// Whether updating the folder with its files alone does exactly what updating the call's files
// would, judged on the folder's server status fetched in this burst.
bool FolderUpdateDoesNoMore(COrbelCvs& session, const CStr& folder, const std::vector<GroupedFile>& files);

// Folder (normal form) -> the names the call gives of its files.
using NamedFiles = std::map<CStr, CSessionCache::NameSet, PathLess>;

// The folder below which everything is as it would be after updating each folder of `folders`
// with its files: updated to the depth the working copy has and without its externals, it changes
// exactly those files. Empty when there is none, or when finding out would take more server
// statuses than the folders themselves took. `covered` receives every folder it looked into.
CStr TreeUpdateRoot(COrbelCvs& session, const NamedFiles& folders, std::vector<CStr>& covered);

// What one call learnt of its folders' working-copy roots and own rows, so that each is read once.
struct FolderRows {
    std::vector<CStr> Roots;
    std::map<CStr, bool, PathLess> Incomplete;
    // An update may have completed folders found incomplete: they are read again when asked.
    void Updated();
};

// The folders holding any of `folders` up to the root of its working copy, the folders themselves
// left out unless `withThemselves`, that an update cut off left incomplete: only an update over such
// a folder completes it. Each folder's own row alone is read, once per `rows`.
std::vector<CStr> IncompleteFoldersAbove(COrbelCvs& session, const std::vector<CStr>& folders,
                                         FolderRows& rows, bool withThemselves = false);
