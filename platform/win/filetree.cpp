#include "platform/win/filetree.h"

#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/files_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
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

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? dir + name : dir + "/" + name;
}

int CopyFolder(const std::string& src, const std::string& dst, mode_t srcMode) {
    if (mkdir(dst.c_str(), 0700) != 0) {
        if (errno != EEXIST)
            return errno;
        struct stat st {};
        if (lstat(dst.c_str(), &st) != 0)
            return errno;
        if (!S_ISDIR(st.st_mode))
            return EEXIST; // a file or a link: never filled through
        // A read-only copy from an earlier run: open it up, it takes the source's mode at the end.
        if ((st.st_mode & 0700) != 0700 &&
            fchmodat(AT_FDCWD, dst.c_str(), (st.st_mode & 07777) | 0700, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
    }
    const int dir = open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return errno;
    std::vector<std::string> names;
    int err = detail::ListFolder(dir, names, false);
    std::sort(names.begin(), names.end());
    for (size_t i = 0; !err && i < names.size(); ++i) {
        struct stat entry {};
        if (fstatat(dir, names[i].c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                err = errno;
            continue;
        }
        const std::string from = Join(src, names[i]);
        const std::string to = Join(dst, names[i]);
        if (S_ISDIR(entry.st_mode))
            err = CopyFolder(from, to, entry.st_mode);
        else if (S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode))
            err = detail::CopyNode(from, to, detail::Publish::Replace);
    }
    close(dir);
    if (!err && fchmodat(AT_FDCWD, dst.c_str(), srcMode & 07777, AT_SYMLINK_NOFOLLOW) != 0)
        err = errno;
    return err;
}

// True when `target` would lie inside (or be) the folder `source`.
bool InsideOf(const std::string& source, const std::string& target) {
    char resolved[PATH_MAX];
    if (!realpath(source.c_str(), resolved))
        return false;
    const std::string root = resolved;
    if (!realpath(detail::ParentOf(target).c_str(), resolved))
        return false; // no parent: the copy fails on its own
    const size_t slash = target.rfind('/');
    const std::string where = Join(resolved, slash == std::string::npos ? target : target.substr(slash + 1));
    return where == root || where.compare(0, root.size() + 1, root == "/" ? root : root + "/") == 0;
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

BOOL CopyTree(LPCSTR source, LPCSTR target) {
    if (!source || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string src = detail::TrimSlashes(source);
    const std::string dst = detail::TrimSlashes(target);
    struct stat st {};
    if (!detail::StatOrSetError(src, st))
        return FALSE;
    if (!S_ISDIR(st.st_mode))
        return CopyFileA(src.c_str(), dst.c_str(), FALSE);
    if (InsideOf(src, dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (const int err = CopyFolder(src, dst, st.st_mode)) {
        SetLastError(err == EEXIST ? ERROR_ALREADY_EXISTS
                                   : (err == ENOENT ? ERROR_PATH_NOT_FOUND : detail::FileError(err)));
        return FALSE;
    }
    return TRUE;
}

} // namespace win
