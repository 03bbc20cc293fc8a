// Whole folder trees: CFilePath::CopyFolderTo, RemoveFolderTree and CopyFolderTree (declared in
// filepath.h). None follows a symbolic link inside the tree: the find layer reports a link as a
// link, never as a folder.
#include "provider/core/filepath.h"
#include "provider/core/message_box.h"
#include "provider/core/translate.h"

#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/filetree.h"
#include "platform/win/find.h"

#include <filesystem>
#include <system_error>

namespace {

bool IsRealFolder(const char* path) {
    const DWORD attributes = win::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether inner is outer or lies below it, after links and "." / ".." are resolved as far as the
// paths exist.
bool IsSameOrInside(const CStr& outer, const CStr& inner) {
    std::error_code error;
    const auto a = std::filesystem::weakly_canonical(std::filesystem::path(outer.c_str()), error);
    if (error)
        return false;
    const auto b = std::filesystem::weakly_canonical(std::filesystem::path(inner.c_str()), error);
    if (error)
        return false;
    auto ai = a.begin();
    auto bi = b.begin();
    for (; ai != a.end(); ++ai, ++bi) {
        if (ai->empty())
            continue; // the empty element after a trailing separator
        if (bi == b.end() || *ai != *bi)
            return false;
    }
    return true;
}

void WarnCopyFailed(const CStr& sourceFile) {
    CStr text =
        Tr("Error in copying file. Probably it is the file name encoding problem.\nPlease check that your "
           "system support the locale of file name.\nErroneous file is shown below:");
    text += "\n\n" + sourceFile;
    ShowPlainMessageBox(nullptr, text.c_str(), Tr("Warning"), MB_OK | MB_ICONWARNING);
}

// Copies the content of source into target; false as soon as a folder fails, and at the end when any
// file failed.
bool CopyContent(const CStr& source, const CStr& target) {
    WIN32_FIND_DATAA entry{};
    win::ScopedFind search(win::FindFirstFileA((source + "/*").c_str(), &entry));
    if (!search.valid())
        return win::GetLastError() == ERROR_FILE_NOT_FOUND && IsRealFolder(source.c_str());

    bool allCopied = true;
    bool folderFailed = false;
    do {
        const CStr name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        const CStr from = source + "/" + name;
        const CStr to = target + "/" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A folder left from an earlier copy is filled; anything else in the way ends the copy.
            if (!win::CreateDirectoryA(to.c_str()) && !IsRealFolder(to.c_str())) {
                folderFailed = true;
                break;
            }
            const bool inner = CopyContent(from, to);
            // After the content: a read-only folder has no write bits here.
            win::SetFileAttributesA(to.c_str(), entry.dwFileAttributes);
            if (!inner) {
                folderFailed = true;
                break;
            }
        } else if (!win::CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            WarnCopyFailed(from);
            allCopied = false;
        }
    } while (win::FindNextFileA(search.get(), &entry));
    return allCopied && !folderFailed;
}

} // namespace

bool CFilePath::CopyFolderTo(const CFilePath& target) const {
    // Refused before anything is made.
    if (IsSameOrInside(GetPath(), target.GetPath())) {
        win::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!target.CreateFolder())
        return false;
    const bool copied = CopyFolderTree(GetPath().c_str(), target.GetPath().c_str());
    // Only now: a read-only folder here has no write bits, and the copy could not fill it.
    const DWORD attributes = win::GetFileAttributesA(GetPath().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        win::SetFileAttributesA(target.GetPath().c_str(), attributes);
    return copied;
}

bool RemoveFolderTree(const char* folder) {
    const CStr path(folder);
    if (path.IsEmpty() || path == "/" || !IsRealFolder(path.c_str()))
        return false;
    return win::DeleteTree(path.c_str()) != FALSE;
}

bool CopyFolderTree(const char* source, const char* target) {
    const CStr from(source);
    const CStr to(target);
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    // Copying a folder into itself would never end.
    if (IsSameOrInside(from, to)) {
        win::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Without a target folder every file would fail on its own, each with its own warning.
    if (!IsRealFolder(to.c_str())) {
        win::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return CopyContent(from, to);
}
