// Temporary files and folders (declared in filepath.h). Every name is taken by creating the item
// exclusively at the moment it is chosen, and what was created is handed over, never deleted to be
// made again later: in between, another program could take the name.
#include "provider/core/filepath.h"

#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/tempname.h"

namespace {

// The system's temporary-name prefix; the name function keeps its first three characters.
constexpr const char* kTempPrefix = "KwHalvyn";

// Folder names taken by something else in a row before CreateTempFolder gives up.
constexpr int kFolderAttempts = 100;

// A new empty file with a unique name in the user's temporary folder.
bool NewTempFile(CStr& name) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = win::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return false;
    char buffer[MAX_PATH + 1] = {};
    if (win::GetTempFileNameA(folder, kTempPrefix, 0, buffer) == 0)
        return false;
    name = buffer;
    return true;
}

} // namespace

bool MakeTempFilePath(CFilePath& out) {
    CStr name;
    if (!NewTempFile(name))
        return false;
    out.SetPath(name.c_str());
    return true;
}

bool CreateTempFolder(CFilePath& out) {
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        CStr placeholder;
        if (!NewTempFile(placeholder))
            return false;
        // The file reserves the number; the folder is its name without ".tmp", made exclusively.
        const CStr folder = placeholder.Left(placeholder.GetLength() - 4);
        const bool made = win::CreateDirectoryA(folder.c_str()) != FALSE;
        const DWORD error = win::GetLastError();
        win::DeleteFileA(placeholder.c_str());
        if (made) {
            out.SetPath(folder.c_str());
            return true;
        }
        if (error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}
