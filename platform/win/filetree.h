// Whole folder trees, copied or deleted the way the shell's file operations do
// it without their dialogs. Neither ever follows a symbolic link: a link in a
// tree is copied as a link and deleted as a link, so nothing outside the tree
// is read into the copy or deleted.
#pragma once

#include "platform/win/types.h"

namespace win {

// Deletes the file, link or folder at path with everything in it. Read-only
// files and folders inside are deleted too (Windows needed the attribute
// cleared first; here it is simply not in the way). Goes on past items it
// cannot delete and gives FALSE with the first error when anything is left.
// The root folder is refused, however it is spelled.
BOOL DeleteTree(LPCSTR path);

// Copies the folder at source to the path target: target is made (or, when it
// is a folder already, filled), files and links are copied with CopyFileA's
// rules and replace what is there, each folder takes its source's permission
// bits. A file or link as source is copied like CopyFileA(source, target,
// FALSE). Sockets, pipes and devices are passed over. Stops at the first error
// with FALSE. A target inside the source is refused (ERROR_INVALID_PARAMETER).
BOOL CopyTree(LPCSTR source, LPCSTR target);

} // namespace win
