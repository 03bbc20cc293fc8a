// Files and their attributes, shaped like the Win32 calls.
//
// Attributes come from lstat: a symbolic link is reported as itself
// (FILE_ATTRIBUTE_REPARSE_POINT only, never as a folder and never read-only),
// so code that walks folders by these attributes deletes or copies a link as a
// link and never reaches into its target. "Read-only" means no write bit for
// anyone. Names starting with "." are not reported hidden: they are ordinary
// files here.
//
// Paths are POSIX; "\" is an ordinary name character inside these calls, so
// callers turn paths from outside into "/" form first (ToSlashes).
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFFu))
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

namespace win {

// "\" becomes "/".
std::string ToSlashes(std::string_view path);

// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND
// when a folder on the way is missing) for a missing path.
DWORD GetFileAttributesA(LPCSTR path);

// Only FILE_ATTRIBUTE_READONLY has an effect: set, it removes every write bit;
// cleared on a read-only item, it gives the owner write access back and the
// group and others write access where they may read and the umask allows.
// Other bits are ignored, as Windows ignores the ones it cannot set. A link
// has no mode of its own here: the call succeeds and changes nothing, so the
// target is never touched through it.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

// Attributes, times and size in one look (sizes of folders and links are 0).
BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);

// TRUE when the path names anything, a dangling link included.
BOOL PathFileExistsA(LPCSTR path);

// The 64-bit size of a file (0 for folders and links).
BOOL GetFileSize64(LPCSTR path, ULONGLONG* size);

// Folder made with mode 0777 less the umask; ERROR_ALREADY_EXISTS when the
// name is taken, ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryA(LPCSTR path, LPVOID securityAttributes = nullptr);

// A file or a link. As on Windows a read-only file is refused
// (ERROR_ACCESS_DENIED; clear the attribute first) and so is a folder.
BOOL DeleteFileA(LPCSTR path);

// Copies content, permission bits and the last-write time. The copy is written
// beside the target under a temporary name and renamed into place, so a failed
// copy leaves the target as it was and a link at the target is replaced, never
// written through. A link as source is copied as a link. failIfExists gives
// ERROR_FILE_EXISTS when the target exists; a read-only target is refused
// (ERROR_ACCESS_DENIED) as on Windows, and so is a folder as either side.
BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);

// Renames a file, link or folder without replacing anything (ERROR_ALREADY_EXISTS).
// A file or link moves to another file system by copy and delete; a folder
// does not (ERROR_NOT_SAME_DEVICE), as on Windows.
BOOL MoveFileA(LPCSTR existing, LPCSTR newName);

// MOVEFILE_REPLACE_EXISTING replaces a file or link (never a folder, never a
// read-only file: ERROR_ACCESS_DENIED); MOVEFILE_COPY_ALLOWED permits the
// copy-and-delete move of a file across file systems; MOVEFILE_WRITE_THROUGH
// flushes the moved item. MOVEFILE_DELAY_UNTIL_REBOOT is not supported
// (ERROR_INVALID_PARAMETER).
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);

} // namespace win
