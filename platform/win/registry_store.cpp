#include "platform/win/registry_store.h"

#include "platform/win/error.h"
#include "platform/win/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::regfile {

namespace {

std::string ErrnoText(int err) {
    char buf[256];
    return strerror_r(err, buf, sizeof buf);
}

LONG ErrorFor(int err, LONG fallback) {
    return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : fallback;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Which file a hive's bytes were read from, and when it was last changed.
// Writers rename whole new files into place, so a hive file that is still
// the same (device, inode, size, times) still holds the same bytes.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed so shortly before it was read may be changed again in place
// within the same clock tick without its times moving: its identity is not
// trusted then.
bool SettledAt(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto nanos = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    constexpr long long kSettled = 100LL * 1000000LL;
    return nanos(now) - nanos(st.st_mtim) > kSettled && nanos(now) - nanos(st.st_ctim) > kSettled;
}

// The last hive text read or written per file, with its parsed tree: a hive
// whose bytes have not changed since is not parsed again, and one whose file
// is known unchanged is not even read again.
struct CacheEntry {
    std::string bytes;
    Tree tree;
    std::optional<FileIdentity> file;
};

std::map<std::string, CacheEntry>& Cache() {
    static auto* cache = new std::map<std::string, CacheEntry>;
    return *cache;
}

Tree EmptyTree(std::string_view hiveName) {
    auto k = std::make_shared<Key>();
    k->name = std::string(hiveName);
    k->folded = FoldName(hiveName);
    return k;
}

class LockFile {
public:
    // 0 or errno. A reader that may not create the lock file opens it read-only.
    int Open(const std::string& path, bool mayFallBackToReadOnly) {
        fd_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (fd_.Get() < 0 && mayFallBackToReadOnly)
            fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        return fd_.Get() < 0 ? errno : 0;
    }

    bool IsOpen() const { return fd_.Get() >= 0; }

    int Lock(int operation) {
        while (::flock(fd_.Get(), operation) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

private:
    detail::UniqueFd fd_;
};

// 0 or errno; a missing file is ENOENT. `file` receives the identity of
// what was read when it can be trusted later.
int ReadWhole(const std::string& path, std::string& out, std::optional<FileIdentity>* file = nullptr) {
    out.clear();
    if (file != nullptr)
        file->reset();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat before {};
    const bool known = file != nullptr && ::fstat(fd, &before) == 0 && SettledAt(before);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    struct stat after {};
    if (known && ::fstat(fd, &after) == 0 && IdentityOf(after) == IdentityOf(before) &&
        static_cast<size_t>(after.st_size) == out.size())
        *file = IdentityOf(after);
    ::close(fd);
    return 0;
}

int MakeFolders(const std::string& path) {
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (pos == std::string::npos)
            break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Writes text to a new file beside the hive, flushes it and renames it over
// the hive, so a reader sees the old hive or the new one and never a part.
int WriteAtomically(const std::string& hive, const std::string& text) {
    std::string temp = hive + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    struct stat st {};
    if (::stat(hive.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
        err = errno;
    for (size_t done = 0; !err && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.c_str(), hive.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    // The rename itself must reach the disk too.
    const int dir = ::open(FolderOf(hive).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames the hive to "<hive>.corrupt-<time>", never replacing an earlier
// copy. 0 or errno.
int MoveAside(const std::string& hive, std::string& aside) {
    const std::string base = hive + ".corrupt-" + Timestamp();
    for (int n = 1; n < 1000; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, hive.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system without RENAME_NOREPLACE: we hold the hive's lock, so
        // checking first is enough against our own writers.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        return ::rename(hive.c_str(), aside.c_str()) == 0 ? 0 : errno;
    }
    return EEXIST;
}

struct Problems {
    std::mutex mutex;
    std::set<std::string> logged;
};

Problems& ProblemState() {
    static auto* p = new Problems;
    return *p;
}

LONG ReportCorrupt(const std::string& hive, const ParseResult& parsed) {
    const std::string what = "The registry file " + hive + " is damaged (line " +
                             std::to_string(parsed.line) + ": " + parsed.error + ")";
    std::string aside;
    const int err = MoveAside(hive, aside);
    if (err == 0) {
        Cache().erase(hive);
        ReportProblem(what + ". It was moved to " + aside + " and the registry starts empty.");
    } else {
        ReportProblem(what + " and could not be moved aside (" + ErrnoText(err) +
                      "); it is left as it is and nothing is written to it.");
    }
    return ERROR_REGISTRY_CORRUPT;
}

// The tree of bytes read from hive, from the cache when they are unchanged.
// `file` is where they came from, when that can be trusted.
bool Parse(const std::string& hive, std::string_view hiveName, std::string bytes, Tree& out,
           ParseResult& failure, const std::optional<FileIdentity>& file = std::nullopt) {
    CacheEntry& entry = Cache()[hive];
    if (entry.tree && entry.bytes == bytes) {
        entry.file = file;
        out = entry.tree;
        return true;
    }
    ParseResult parsed = ParseHive(bytes, hiveName);
    if (!parsed.ok) {
        failure = std::move(parsed);
        entry.file.reset();
        return false;
    }
    entry.bytes = std::move(bytes);
    entry.tree = std::make_shared<const Key>(std::move(parsed.root));
    entry.file = file;
    out = entry.tree;
    return true;
}

// The cached tree of hive when its file is still the one it was read from.
bool UnchangedTree(const std::string& hive, Tree& out) {
    auto found = Cache().find(hive);
    if (found == Cache().end() || !found->second.tree || !found->second.file)
        return false;
    struct stat st {};
    if (::stat(hive.c_str(), &st) != 0 || !(IdentityOf(st) == *found->second.file))
        return false;
    out = found->second.tree;
    return true;
}

LONG NoFolder() {
    ReportProblem(
        "The registry has no folder: none of ZARNIK_REGISTRY_DIR, XDG_CONFIG_HOME and HOME is set.");
    return ERROR_CANTOPEN;
}

LONG CannotRead(const std::string& hive, int err) {
    ReportProblem("The registry file " + hive + " cannot be read (" + ErrnoText(err) + ").");
    return ErrorFor(err, ERROR_CANTREAD);
}

LONG CannotWrite(const std::string& hive, int err) {
    ReportProblem("The registry file " + hive + " cannot be written (" + ErrnoText(err) + ").");
    return ErrorFor(err, ERROR_CANTWRITE);
}

} // namespace

std::string RegistryFolder() {
    const char* dir = std::getenv("ZARNIK_REGISTRY_DIR");
    if (dir && *dir)
        return dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/zarnik-registry";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.config/zarnik-registry";
}

std::string HivePath(std::string_view hiveName) {
    const std::string folder = RegistryFolder();
    return folder.empty() ? folder : folder + "/" + std::string(hiveName) + ".reg";
}

LONG ReadHive(std::string_view hiveName, Tree& out) {
    const std::string hive = HivePath(hiveName);
    if (hive.empty())
        return NoFolder();
    if (UnchangedTree(hive, out))
        return ERROR_SUCCESS;
    struct stat st {};
    if (::stat(FolderOf(hive).c_str(), &st) != 0) {
        if (errno != ENOENT)
            return CannotRead(hive, errno);
        out = EmptyTree(hiveName);
        return ERROR_SUCCESS;
    }
    // Without the right to create the lock file, read unlocked: writers
    // rename whole files into place, so what is read is still a whole hive.
    LockFile lock;
    if (lock.Open(hive + ".lock", true) == 0) {
        if (const int err = lock.Lock(LOCK_SH))
            return CannotRead(hive, err);
    }
    std::string bytes;
    std::optional<FileIdentity> file;
    if (const int err = ReadWhole(hive, bytes, &file); err && err != ENOENT)
        return CannotRead(hive, err);
    ParseResult failure;
    if (Parse(hive, hiveName, bytes, out, failure, file))
        return ERROR_SUCCESS;
    if (!lock.IsOpen())
        return ReportCorrupt(hive, failure);
    // Moving the hive aside is a change: take the lock for that and look again.
    if (const int err = lock.Lock(LOCK_EX))
        return CannotRead(hive, err);
    if (const int err = ReadWhole(hive, bytes); err && err != ENOENT)
        return CannotRead(hive, err);
    if (Parse(hive, hiveName, bytes, out, failure))
        return ERROR_SUCCESS;
    return ReportCorrupt(hive, failure);
}

LONG ModifyHive(std::string_view hiveName, const Change& change) {
    const std::string hive = HivePath(hiveName);
    if (hive.empty())
        return NoFolder();
    if (const int err = MakeFolders(FolderOf(hive)))
        return CannotWrite(hive, err);
    LockFile lock;
    if (const int err = lock.Open(hive + ".lock", false))
        return CannotWrite(hive, err);
    if (const int err = lock.Lock(LOCK_EX))
        return CannotWrite(hive, err);
    std::string bytes;
    if (const int err = ReadWhole(hive, bytes); err && err != ENOENT)
        return CannotRead(hive, err);
    Tree tree;
    ParseResult failure;
    if (!Parse(hive, hiveName, bytes, tree, failure))
        return ReportCorrupt(hive, failure);

    Key work = *tree;
    bool changed = false;
    if (const LONG rc = change(work, changed); rc != ERROR_SUCCESS || !changed)
        return rc;
    std::string text = SerializeHive(work);
    if (const int err = WriteAtomically(hive, text))
        return CannotWrite(hive, err);
    Cache()[hive] = CacheEntry{std::move(text), std::make_shared<const Key>(std::move(work))};
    return ERROR_SUCCESS;
}

void ReportProblem(const std::string& text) {
    Problems& p = ProblemState();
    std::lock_guard<std::mutex> guard(p.mutex);
    if (p.logged.insert(text).second)
        std::fprintf(stderr, "zarnik registry: %s\n", text.c_str());
}

} // namespace win::regfile
