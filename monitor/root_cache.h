// The cache file of a monitored root: the modes of its working-copy folders, one line per folder,
// so that a watcher that starts again reads its folders' states without walking the whole tree.
// The files live in the folder "ZarnikTillet" of the user's cache folder ($XDG_CACHE_HOME, by
// default ~/.cache), one per root, named after the root.
#pragma once

#include "monitor/folder_scan.h"

#include <string>

namespace tillet {

// The folder of the cache files, ending in "/".
std::string CacheFolder();

// The root's path with every byte that cannot stand in a file name here, or that the
// other escapes rely on (double quote, "%", ":", "<", ">", "?", "\", "|", "/" and bytes below
// 0x20), as "%" and two upper-case hexadecimal digits.
std::string EscapeRootName(const std::string& root);
// The reverse: "%" and two hexadecimal digits (either case) of a byte of 0x20 or more become that
// byte; any other "%" stays as it is.
std::string UnescapeRootName(const std::string& name);

// Writes the root's cache file (making the cache folder when needed); failures are silent.
void SaveRootCache(const std::string& root, const FolderModes& modes);

// The cache file of the root, or else the first cache file of a folder that contains the root;
// empty when there is none.
std::string FindRootCacheFile(const std::string& root);

// Loads the modes of the cache's folders that lie in the root and reads the states of their files.
// False when there is no cache or it is malformed (the maps may then hold part of it). A stop
// request seen on the way also gives false.
bool LoadRootCache(ScanContext& context, const std::string& root, FileStates& states, FolderModes& modes);

// Whether `path` is `prefix` or lies below it, by whole path segments (trailing "/" ignored).
bool IsPathPrefix(const std::string& prefix, const std::string& path);

} // namespace tillet
