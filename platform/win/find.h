// Folder listing shaped like FindFirstFileA / FindNextFileA / FindClose.
//
// The pattern is "folder/mask"; the mask may hold the wildcards "*" and "?", and
// names are matched without regard to letter case as on Windows ("*.*" and a
// mask ending in ".*" also match names without an extension). A mask without
// wildcards names one item: the exact spelling wins, otherwise the item whose
// name differs only in case is reported under the name it has on disk. "."
// and ".." come first when the mask matches them, the rest follow in
// case-insensitive name order. The listing is taken when the search starts.
// Entries carry the attributes of GetFileAttributesA (a link is a
// FILE_ATTRIBUTE_REPARSE_POINT entry, never a folder).
#pragma once

#include "platform/win/files.h"
#include "platform/win/types.h"

#include <string_view>

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

namespace win {

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);

// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);

BOOL FindClose(HANDLE find);

// Closes a search when it goes out of scope, also when the loop over it is left by an exception.
class ScopedFind {
public:
    explicit ScopedFind(HANDLE find) : find_(find) {}
    ~ScopedFind() {
        if (find_ != INVALID_HANDLE_VALUE && find_ != nullptr)
            FindClose(find_);
    }
    ScopedFind(const ScopedFind&) = delete;
    ScopedFind& operator=(const ScopedFind&) = delete;
    HANDLE get() const { return find_; }
    bool valid() const { return find_ != INVALID_HANDLE_VALUE && find_ != nullptr; }

private:
    HANDLE find_;
};

// Whether a name matches a mask by the rules above.
bool MatchFileSpec(std::string_view name, std::string_view mask);

// <0, 0, >0 comparing names without regard to letter case (ASCII, Latin,
// Greek and Cyrillic letters); bytes that are not UTF-8 compare as themselves.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);

} // namespace win
