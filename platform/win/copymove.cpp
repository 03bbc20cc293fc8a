// CopyFileA, MoveFileA, MoveFileExA.
#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/files_internal.h"
#include "platform/win/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

namespace detail {

namespace {

using Fd = UniqueFd;

// A name beside `dst` for the copy in progress; hidden so a copy cut short by
// a crash does not pose as a user's file.
std::string SiblingName(const std::string& dst) {
    // The name takes 24 characters, 16 of them hex digits, so it fits the buffer with its
    // terminator.
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".~zk%016llx.tmp", static_cast<unsigned long long>(RandomU64()));
    const std::string dir = ParentOf(dst);
    // Staying in the target's folder lets the later rename work within one file system. The root
    // is special-cased to avoid a double slash.
    return (dir == "/" ? dir : dir + "/") + suffix;
}

// Copies from the current offsets to end of data and returns 0 or an errno value. Both methods
// move the descriptors' own offsets, so if copy_file_range gives up partway, the read/write loop
// carries on from there without repeating or losing bytes.
int CopyData(int in, int out) {
    bool rangeWorks = true;
    for (;;) {
        if (rangeWorks) {
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            // These codes mean that the call may not work for this pair of files, so plain reads
            // and writes are tried instead. Other errors, such as a full disk, end the copy.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            rangeWorks = false;
        }
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = read(in, buffer.data(), buffer.size());
            if (got == 0)
                return 0;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // A write may take fewer bytes than asked, so the remainder is written before the next
            // read.
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = write(out, buffer.data() + done, static_cast<size_t>(got - done));
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                done += put;
            }
        }
    }
}

int ReadLink(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        // readlink cuts a long target short without an error, so a completely filled buffer counts
        // as too small. A target of exactly 256 bytes is read again with 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Makes the temporary copy of `src`; `tmp` names it on success.
int MakeCopy(const std::string& src, const struct stat& st, const std::string& dst, std::string& tmp) {
    // A symbolic link is copied as a link with the same target text; the file it points to is not
    // opened.
    if (S_ISLNK(st.st_mode)) {
        std::string target;
        if (const int err = ReadLink(src, target))
            return err;
        for (int attempt = 0; attempt < 100; ++attempt) {
            tmp = SiblingName(dst);
            if (symlink(target.c_str(), tmp.c_str()) == 0)
                return 0;
            // A name already taken gets a fresh random one, up to 100 times; another error ends
            // the attempt at once.
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    // O_NONBLOCK: should the source have become a pipe, opening it must not wait.
    Fd in(open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // With O_NOFOLLOW, ELOOP means the source is now a symbolic link, although it was a regular
    // file when CopyNode looked.
    if (in.Get() < 0)
        return errno == ELOOP ? EPERM : errno;
    // Type, mode and times are taken from the open descriptor, so they describe the file being
    // read even if the path was swapped after the lstat.
    struct stat inSt {};
    if (fstat(in.Get(), &inSt) != 0)
        return errno;
    if (!S_ISREG(inSt.st_mode))
        return S_ISDIR(inSt.st_mode) ? EISDIR : EPERM;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.Get() < 0; ++attempt) {
        tmp = SiblingName(dst);
        // O_EXCL makes sure an existing file is not overwritten. Mode 0600 keeps the unfinished
        // copy private until the source's permissions are set below.
        out.Reset(open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.Get() < 0 && errno != EEXIST)
            return errno;
    }
    if (out.Get() < 0)
        return EEXIST;
    const timespec times[2] = {inSt.st_atim, inSt.st_mtim};
    int err = CopyData(in.Get(), out.Get());
    if (!err && fchmod(out.Get(), inSt.st_mode & 0777) != 0)
        err = errno;
    // The times are set after the data, since writing would update the modification time again.
    if (!err && futimens(out.Get(), times) != 0)
        err = errno;
    // Closed by hand because a close can report a late write error. An earlier error takes
    // precedence.
    const int closeErr = out.Close();
    if (!err)
        err = closeErr;
    if (err)
        unlink(tmp.c_str());
    return err;
}

} // namespace

// Builds a finished copy under a temporary name and then renames it to `dst`, so a reader of `dst`
// does not see a half-written file. Returns 0 or an errno value, and removes the temporary when
// publishing fails.
int CopyNode(const std::string& src, const std::string& dst, Publish how) {
    struct stat st {};
    if (lstat(src.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return EPERM;
    std::string tmp;
    if (const int err = MakeCopy(src, st, dst, tmp))
        return err;
    const int err = how == Publish::Replace ? (rename(tmp.c_str(), dst.c_str()) == 0 ? 0 : errno)
                                            : RenameNoReplace(tmp.c_str(), dst.c_str());
    if (err)
        unlink(tmp.c_str());
    return err;
}

} // namespace detail

namespace {

// ERROR_ACCESS_DENIED when `dst` may not be replaced: a folder, or a read-only file.
bool MayReplace(const std::string& dst, const struct stat& srcSt) {
    struct stat st {};
    // With nothing at `dst` there is nothing to protect, so even a folder may move there. Other
    // lstat failures also pass, and the operation itself then reports them.
    if (lstat(dst.c_str(), &st) != 0)
        return true;
    // Read-only means that no write bit is set for anyone: 0444 is refused, 0644 is not.
    if (S_ISDIR(st.st_mode) || S_ISDIR(srcSt.st_mode) || (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// The Win32 code for a failed write of `dst`.
DWORD TargetError(int err, const std::string& dst, DWORD existsCode) {
    if (err == EEXIST || err == ENOTEMPTY)
        return existsCode;
    // The callers have already looked up the source, so a missing name is taken to be the target's
    // folder.
    if (err == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    return detail::FileError(err);
}

// A move to another file system: copy, then delete the source. When the source cannot be
// deleted the move did not happen, and the target is put back as it was: a replaced target is
// kept under a hidden link beside it until the source is gone. Where no such link can be made
// (a file system without hard links), the copy that replaced the target is left in its place.
int MoveByCopy(const std::string& src, const std::string& dst, bool replace) {
    std::string kept;
    bool targetLost = false;
    if (replace) {
        kept = detail::SiblingName(dst);
        if (link(dst.c_str(), kept.c_str()) != 0) {
            // ENOENT means there was no old target, so undoing the move is just deleting the copy.
            // Any other failure means an old target may exist that cannot be brought back.
            targetLost = errno != ENOENT;
            kept.clear();
        }
    }
    int err = detail::CopyNode(src, dst, replace ? detail::Publish::Replace : detail::Publish::NoReplace);
    // Suppose `dst` was file X: `kept` now also names X, and `dst` names the copy. If the source
    // cannot be deleted, renaming `kept` over `dst` brings X back. With no old target, the copy is
    // removed instead.
    if (!err && unlink(src.c_str()) != 0) {
        err = errno;
        if (!kept.empty()) {
            if (rename(kept.c_str(), dst.c_str()) == 0)
                kept.clear();
        } else if (!targetLost) {
            unlink(dst.c_str());
        }
    }
    // After a successful move this drops the old target's last spare name; after a failed copy
    // `dst` still names the old file, and the extra link is just cleaned up.
    if (!kept.empty())
        unlink(kept.c_str());
    return err;
}

// Syncs the file's contents and then its folder, because the new name is recorded in the folder.
// This is best effort: failures are not reported.
void Flush(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    fd = open(detail::ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
    if (!existing || !newName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string src = detail::TrimSlashes(existing);
    const std::string dst = detail::TrimSlashes(newName);
    struct stat srcSt {};
    if (!detail::StatOrSetError(src, srcSt))
        return FALSE;
    if (S_ISDIR(srcSt.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat dstSt {};
    // Catches an existing target before any data is copied. One that appears later is still
    // refused, because CopyNode publishes with NoReplace.
    if (failIfExists && lstat(dst.c_str(), &dstSt) == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    if (!failIfExists && !MayReplace(dst, srcSt))
        return FALSE;
    const int err =
        detail::CopyNode(src, dst, failIfExists ? detail::Publish::NoReplace : detail::Publish::Replace);
    if (err) {
        SetLastError(TargetError(err, dst, ERROR_FILE_EXISTS));
        return FALSE;
    }
    return TRUE;
}

// Without MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail with
// ERROR_ALREADY_EXISTS.
BOOL MoveFileA(LPCSTR existing, LPCSTR newName) {
    return MoveFileExA(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
    if (!existing || !newName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string src = detail::TrimSlashes(existing);
    const std::string dst = detail::TrimSlashes(newName);
    struct stat srcSt {};
    if (!detail::StatOrSetError(src, srcSt))
        return FALSE;
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (replace && !MayReplace(dst, srcSt))
        return FALSE;
    // A rename is tried first, as it moves files and folders without copying data. EXDEV means
    // source and target are on different file systems; the copy below then handles non-folders if
    // the caller allowed it, while a folder fails with that error.
    int err = replace ? (rename(src.c_str(), dst.c_str()) == 0 ? 0 : errno)
                      : detail::RenameNoReplace(src.c_str(), dst.c_str());
    if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(srcSt.st_mode))
        err = MoveByCopy(src, dst, replace);
    if (err) {
        SetLastError(TargetError(err, dst, ERROR_ALREADY_EXISTS));
        return FALSE;
    }
    // Runs after the move is complete, so a failed sync does not change the result.
    if (flags & MOVEFILE_WRITE_THROUGH)
        Flush(dst);
    return TRUE;
}

} // namespace win
