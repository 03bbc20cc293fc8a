// Pieces the file calls share; not for use outside platform/win.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct stat;

namespace win::detail {

struct NodeInfo {
    mode_t mode = 0;
    ULONGLONG size = 0; // 0 for anything but a regular file
    FILETIME creation{};
    FILETIME access{};
    FILETIME write{};
};

// lstat of dirfd/name (AT_FDCWD for a plain path); 0 or an errno value.
int StatNode(int dirfd, const char* name, NodeInfo& out);

DWORD AttributesOf(mode_t mode);

// The Win32 code for an errno value of a file call.
DWORD FileError(int err);

// The Win32 code for a failed look-up of path: a missing item gives
// ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND.
DWORD LookupError(int err, const std::string& path);

// lstat of path; on failure the last error is set as for a failed look-up.
bool StatOrSetError(const std::string& path, struct stat& out);

// The names in the folder open as `dir` (which stays open), "." and ".." only
// when withDots; 0 or an errno value.
int ListFolder(int dir, std::vector<std::string>& names, bool withDots);

// The path without trailing slashes ("/" stays), so lstat never resolves a
// link named "link/".
std::string TrimSlashes(const char* path);

// The folder part of a path: "." for a bare name, "/" for "/x".
std::string ParentOf(const std::string& path);

// rename that fails with EEXIST instead of replacing; 0 or an errno value.
int RenameNoReplace(const char* from, const char* to);

uint64_t RandomU64();

enum class Publish { Replace, NoReplace };

// Copies the regular file or link at src to dst through a temporary sibling of
// dst that is renamed into place. 0 or an errno value; EEXIST when NoReplace
// finds dst taken, EISDIR/EPERM for folders and special files as source.
int CopyNode(const std::string& src, const std::string& dst, Publish how);

} // namespace win::detail
