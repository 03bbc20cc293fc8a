// Whole folder trees, deleted the way the shell's file operations do it without
// their dialogs. A symbolic link is never followed: a link in a tree is deleted
// as a link, so nothing outside the tree is deleted.
#pragma once

#include "platform/win/types.h"

namespace win {

// Deletes the file, link or folder at path with everything in it. Read-only
// files and folders inside are deleted too (Windows needed the attribute
// cleared first; here it is simply not in the way). Goes on past items it
// cannot delete and gives FALSE with the first error when anything is left.
// The root folder is refused, however it is spelled.
BOOL DeleteTree(LPCSTR path);

} // namespace win
