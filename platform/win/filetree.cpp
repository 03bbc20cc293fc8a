#include "platform/win/filetree.h"

#include "platform/win/error.h"
#include "platform/win/files_internal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

// Opens the folder dirfd/name without following a link; a folder the owner
// may not read or search is opened up first (it is going away anyway).
int OpenFolderForDelete(int dirfd, const char* name, mode_t mode) {
    int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && fchmodat(dirfd, name, (mode & 07777) | 0700, AT_SYMLINK_NOFOLLOW) == 0)
        fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

// Deletes everything in the folder open as `dir`; the first errno met, 0 when
// all went.
int EmptyFolder(int dir) {
    struct stat st {};
    if (fstat(dir, &st) == 0 && (st.st_mode & 0700) != 0700)
        fchmod(dir, (st.st_mode & 07777) | 0700);
    std::vector<std::string> names;
    int first = detail::ListFolder(dir, names, false);
    const auto note = [&first](int err) {
        if (!first)
            first = err;
    };
    for (const std::string& name : names) {
        struct stat entry {};
        if (fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                note(errno);
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) {
            if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
                note(errno);
            continue;
        }
        const int child = OpenFolderForDelete(dir, name.c_str(), entry.st_mode);
        if (child < 0) {
            note(errno);
            continue;
        }
        note(EmptyFolder(child));
        close(child);
        if (unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(errno);
    }
    return first;
}

// The root folder by any spelling ("/", "/.", "/..", "." there): checked on the
// folder opened, not on the text.
bool IsRootFolder(int dir) {
    struct stat opened {};
    struct stat root {};
    return fstat(dir, &opened) == 0 && stat("/", &root) == 0 && opened.st_dev == root.st_dev &&
           opened.st_ino == root.st_ino;
}

} // namespace

BOOL DeleteTree(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string p = detail::TrimSlashes(path);
    struct stat st {};
    if (!detail::StatOrSetError(p, st))
        return FALSE;
    if (!S_ISDIR(st.st_mode)) {
        if (unlink(p.c_str()) != 0) {
            SetLastError(detail::FileError(errno));
            return FALSE;
        }
        return TRUE;
    }
    const int dir = OpenFolderForDelete(AT_FDCWD, p.c_str(), st.st_mode);
    if (dir < 0) {
        SetLastError(detail::FileError(errno));
        return FALSE;
    }
    if (IsRootFolder(dir)) {
        close(dir);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    int err = EmptyFolder(dir);
    close(dir);
    if (!err && rmdir(p.c_str()) != 0)
        err = errno;
    if (err) {
        SetLastError(detail::FileError(err));
        return FALSE;
    }
    return TRUE;
}

} // namespace win
