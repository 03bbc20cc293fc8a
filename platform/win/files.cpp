/*
 * Carries out Win32-style file calls on POSIX paths. The attribute, create and delete calls refuse
 * a null path, trim trailing slashes and work on the item itself rather than a link's target. The
 * detail helpers report failure as errno values or Win32 codes, and the public calls turn these
 * into the thread's last error. Since errno is overwritten by later system calls, it is saved or
 * passed on before anything else runs.
 */
#include "platform/win/files.h"

#include "platform/win/error.h"
#include "platform/win/filetime.h"
#include "platform/win/files_internal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace detail {

int StatNode(int dirfd, const char* name, NodeInfo& out) {
    struct statx sx {};
    if (statx(dirfd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        const auto toSpec = [](const struct statx_timestamp& t) {
            timespec ts{};
            ts.tv_sec = static_cast<time_t>(t.tv_sec);
            ts.tv_nsec = static_cast<long>(t.tv_nsec);
            return ts;
        };
        out.mode = sx.stx_mode;
        out.size = S_ISREG(sx.stx_mode) ? sx.stx_size : 0;
        out.access = FileTimeFromTimespec(toSpec(sx.stx_atime));
        out.write = FileTimeFromTimespec(toSpec(sx.stx_mtime));
        // The returned mask tells whether the file system supplied a birth time; without one the
        // last write time stands in.
        out.creation = (sx.stx_mask & STATX_BTIME) ? FileTimeFromTimespec(toSpec(sx.stx_btime)) : out.write;
        return 0;
    }
    // Only a missing system call leads to the fallback. Any other error, such as ENOENT, is
    // already the answer.
    if (errno != ENOSYS)
        return errno;
    // Kernels or sandboxes without statx.
    struct stat st {};
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    out.mode = st.st_mode;
    out.size = S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    out.access = FileTimeFromTimespec(st.st_atim);
    out.write = FileTimeFromTimespec(st.st_mtim);
    out.creation = out.write;
    return 0;
}

// A link returns early because its own permission bits say nothing useful about write access.
// FILE_ATTRIBUTE_NORMAL is used only when no other bit applies: a folder with mode 0555 gives
// 0x11, a regular file with mode 0644 gives 0x80.
DWORD AttributesOf(mode_t mode) {
    if (S_ISLNK(mode))
        return FILE_ATTRIBUTE_REPARSE_POINT;
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((mode & 0222) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// These cases go before the general table and partly override it: EISDIR becomes
// ERROR_ACCESS_DENIED here, where ErrorFromErrno gives ERROR_DIRECTORY.
DWORD FileError(int err) {
    switch (err) {
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ErrorFromErrno(err);
    }
}

DWORD LookupError(int err, const std::string& path) {
    if (err != ENOENT)
        return FileError(err);
    // ENOENT does not say which part of the path is missing, so the parent is examined. stat
    // follows links here, so a link to a folder counts as an existing parent. For "/a/b/c" with no
    // "/a/b" the result is ERROR_PATH_NOT_FOUND.
    struct stat st {};
    const std::string parent = ParentOf(path);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

bool StatOrSetError(const std::string& path, struct stat& out) {
    if (lstat(path.c_str(), &out) == 0)
        return true;
    SetLastError(LookupError(errno, path));
    return false;
}

int ListFolder(int dir, std::vector<std::string>& names, bool withDots) {
    // closedir also closes the descriptor under the stream, so the stream gets a duplicate. Both
    // share one read position: the listing starts where `dir` stands, which should be a freshly
    // opened folder.
    const int listFd = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return errno;
    DIR* stream = fdopendir(listFd);
    if (!stream) {
        const int err = errno;
        close(listFd);
        return err;
    }
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared first. Names read before a failure stay in `names`.
    errno = 0;
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (withDots || (name != "." && name != ".."))
            names.emplace_back(name);
    }
    const int err = errno;
    closedir(stream);
    return err;
}

std::string TrimSlashes(const char* path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string ParentOf(const std::string& path) {
    const std::string p = TrimSlashes(path.c_str());
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // EINVAL can also mean that a folder would move into itself; the fallback then reaches rename,
    // which reports the error again.
    if (err != EINVAL && err != ENOSYS)
        return err;
    // File systems without RENAME_NOREPLACE: a hard link fails atomically
    // when the name is taken. Folders cannot be linked; for them the check
    // and the rename are two steps.
    struct stat st {};
    if (lstat(from, &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (link(from, to) != 0)
            return errno;
        // When the old name cannot be removed, the new link is taken back so that the item does
        // not stay under two names.
        if (unlink(from) != 0) {
            const int unlinkErr = errno;
            unlink(to);
            return unlinkErr;
        }
        return 0;
    }
    if (lstat(to, &st) == 0)
        return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

uint64_t RandomU64() {
    uint64_t value = 0;
    // A short count is treated like a failure, so a partly filled value is not returned.
    if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value))
        return value;
    // No entropy call: mix the clock, the process and a counter.
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    value = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
            (static_cast<uint64_t>(getpid()) << 42) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    return value;
}

} // namespace detail

namespace {

// The current umask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t CurrentUmask() {
    FILE* status = fopen("/proc/self/status", "re");
    // This value stands when the status file cannot be opened or has no such line. The file gives
    // the mask in octal, hence %o below.
    mode_t mask = 022;
    if (!status)
        return mask;
    char line[256];
    while (fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    fclose(status);
    return mask;
}

// True means the last error is already set, so the caller only has to return its own failure
// value.
bool NullPath(LPCSTR path) {
    if (path)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

} // namespace

std::string ToSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (NullPath(path))
        return INVALID_FILE_ATTRIBUTES;
    const std::string p = detail::TrimSlashes(path);
    detail::NodeInfo info;
    if (const int err = detail::StatNode(AT_FDCWD, p.c_str(), info)) {
        SetLastError(detail::LookupError(err, p));
        return INVALID_FILE_ATTRIBUTES;
    }
    return detail::AttributesOf(info.mode);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    if (NullPath(path))
        return FALSE;
    const std::string p = detail::TrimSlashes(path);
    struct stat st {};
    if (!detail::StatOrSetError(p, st))
        return FALSE;
    if (S_ISLNK(st.st_mode))
        return TRUE;
    const mode_t mode = st.st_mode & 07777;
    mode_t wanted = mode;
    // Clearing the attribute matters only when no write bit is left. Shifting a read bit right by
    // one gives the write bit of the same class: 0444 yields 0022 for group and others. With umask
    // 022 the result is 0644, with umask 002 it is 0664.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        wanted = mode & ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0)
        wanted = mode | 0200 | (((mode & 0044) >> 1) & ~CurrentUmask());
    // With nothing to change the call succeeds even on an item whose mode the caller may not
    // alter.
    if (wanted == mode)
        return TRUE;
    // NOFOLLOW: if the item was swapped for a link meanwhile, its target is
    // not changed.
    if (fchmodat(AT_FDCWD, p.c_str(), wanted, AT_SYMLINK_NOFOLLOW) != 0) {
        const int err = errno;
        // EOPNOTSUPP, given where a mode cannot be changed without following links, would
        // otherwise become ERROR_INVALID_FUNCTION.
        SetLastError(err == EOPNOTSUPP ? ERROR_ACCESS_DENIED : detail::LookupError(err, p));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (NullPath(path))
        return FALSE;
    if (level != GetFileExInfoStandard || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string p = detail::TrimSlashes(path);
    detail::NodeInfo node;
    if (const int err = detail::StatNode(AT_FDCWD, p.c_str(), node)) {
        SetLastError(detail::LookupError(err, p));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    data->dwFileAttributes = detail::AttributesOf(node.mode);
    data->ftCreationTime = node.creation;
    data->ftLastAccessTime = node.access;
    data->ftLastWriteTime = node.write;
    // The size is split into two 32-bit halves: 5 GiB, 0x140000000, gives high 1 and low
    // 0x40000000. GetFileSize64 joins them again.
    data->nFileSizeHigh = static_cast<DWORD>(node.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(node.size & 0xFFFFFFFFu);
    return TRUE;
}

BOOL PathFileExistsA(LPCSTR path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL GetFileSize64(LPCSTR path, ULONGLONG* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A null path needs no check here because GetFileAttributesExA refuses it. `*size` is written
    // only on success.
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return FALSE;
    *size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPVOID securityAttributes) {
    (void)securityAttributes;
    if (NullPath(path))
        return FALSE;
    const std::string p = detail::TrimSlashes(path);
    if (mkdir(p.c_str(), 0777) != 0) {
        const int err = errno;
        // The last name is expected to be absent, so ENOENT from mkdir points to the folders
        // before it and needs no further look-up.
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : detail::FileError(err));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (NullPath(path))
        return FALSE;
    const std::string p = detail::TrimSlashes(path);
    struct stat st {};
    if (!detail::StatOrSetError(p, st))
        return FALSE;
    // unlink depends on write access to the containing folder, not to the file, so without this
    // test a read-only file would be deleted. Links are exempt from the write-bit test because
    // their mode bits do not express that attribute.
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(p.c_str()) != 0) {
        SetLastError(detail::LookupError(errno, p));
        return FALSE;
    }
    return TRUE;
}

} // namespace win
