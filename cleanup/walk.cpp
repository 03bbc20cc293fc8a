#include "cleanup/walk.h"

#include "cleanup/vexor_calls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brask {

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

bool IsSkippedEntry(std::string_view name) {
    return IsDotEntry(name) || name == ".svn" || name == "_svn";
}

namespace {

// The longest path the system's calls take (its limit counts the closing zero).
constexpr size_t kLongestPath = PATH_MAX - 1;

std::string TooLong(const std::string& path) {
    return path + " is too long (longer than " + std::to_string(kLongestPath) + " bytes)";
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

struct Entry {
    std::string name;
    // A real folder; a link to one is not.
    bool folder = false;
};

bool IsAdminFolder(const Entry& entry) {
    return entry.folder && (entry.name == ".svn" || entry.name == "_svn");
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A sub-folder of an open folder, never through a link.
Fd OpenSubFolder(int folder, const std::string& name) {
    return Fd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Where an open folder lives: its device and the mount it is reached through. A bind mount of a
// folder of the same device differs from it only by the mount.
struct FileSystemId {
    dev_t device = 0;
    bool hasMount = false;
    uint64_t mount = 0;

    bool Same(const FileSystemId& other) const {
        return device == other.device && (!hasMount || !other.hasMount || mount == other.mount);
    }
};

bool IdOf(int fd, FileSystemId& id) {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &info) != 0)
        return false;
    id.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    id.hasMount = (info.stx_mask & STATX_MNT_ID) != 0;
    id.mount = info.stx_mnt_id;
    return true;
}

// What one status of a working copy reported, by folder: child name -> status text. A child that
// is not named is unchanged (or came after the status): versioned, or not to be touched.
class StatusTree {
public:
    void Add(const std::string& path, std::string text) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return;
        std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        byFolder_[std::move(folder)][path.substr(slash + 1)] = std::move(text);
    }
    // The state column of a child: ' ' when the status did not name it.
    char StateOf(const std::string& folder, const std::string& name) const {
        auto f = byFolder_.find(folder);
        if (f == byFolder_.end())
            return ' ';
        auto c = f->second.find(name);
        return c == f->second.end() || c->second.empty() ? ' ' : c->second.front();
    }

private:
    std::map<std::string, std::map<std::string, std::string>> byFolder_;
};

class Walker {
public:
    Walker(IVexorClient* client, const FileSystemId& root) : client_(client), root_(root) {}

    // A working copy's root (its own, or an external's, or one checked out inside another).
    bool WorkingCopy(int fd, const std::string& path);
    bool Versioned(int fd, const std::string& path, const StatusTree& tree);
    bool Unversioned(int parent, const std::string& name, int fd, const std::string& path);
    bool CheckLength(const std::string& path) { return path.size() <= kLongestPath || Fail(TooLong(path)); }

    std::string failure;
    bool statusFailed = false;
    std::vector<std::string> notDeleted;

private:
    enum class Entered { Yes, OtherFileSystem, Failed };
    // A tree deletion's outcome: a tree that cannot go whole stays, with what stays noted, and the
    // walk goes on; only a working copy inside that could not be cleaned ends the walk.
    enum class Tree { Gone, Stays, WalkFailed };

    bool Fail(std::string text) {
        failure = std::move(text);
        return false;
    }
    bool FailWith(const std::string& path, const char* what, int error) {
        return Fail(path + " " + what + ": " + std::strerror(error));
    }
    // A tree deleted after its folders were walked meets again what stayed there: listed once.
    void Left(std::string line) {
        if (std::find(notDeleted.begin(), notDeleted.end(), line) == notDeleted.end())
            notDeleted.push_back(std::move(line));
    }
    void Note(const std::string& path, const char* what, int error) {
        Left(path + " " + what + ": " + std::strerror(error));
    }
    bool List(int fd, const std::string& path, std::vector<Entry>& entries);
    // Opens a sub-folder to go into it; one on another file system (a mount point) is left alone
    // and noted. On Failed, error says why.
    Entered Enter(int parent, const std::string& name, const std::string& path, Fd& fd, int& error);
    // Enter for walking on: a folder that cannot be opened ends the walk.
    Entered EnterToWalk(int parent, const std::string& name, const std::string& path, Fd& fd);
    // Enter for an unversioned folder: one that cannot be opened is listed as left and passed.
    Entered EnterUnversioned(int parent, const std::string& name, const std::string& path, Fd& fd);
    Tree DeleteTree(int parent, const std::string& name, const std::string& path);
    // Whether the folder is a working copy of its own (a versioned root, not a stray admin folder).
    bool IsOwnWorkingCopy(const std::string& path, bool& own);
    // The folder's own status text; false (with the failure) when Vexor failed.
    bool OwnState(const std::string& path, std::string& text);
    bool Load(const std::string& path, StatusTree& tree);
    bool FailStatus(const std::string& path, const com::_com_error& error);

    IVexorClient* client_;
    FileSystemId root_;
    // Working copies walked already: one inside an unversioned tree may be met twice.
    std::set<std::string> walked_;
};

Walker::Entered Walker::Enter(int parent, const std::string& name, const std::string& path, Fd& fd,
                              int& error) {
    Fd opened = OpenSubFolder(parent, name);
    FileSystemId id;
    if (!opened.valid() || !IdOf(opened.get(), id)) {
        error = errno;
        return Entered::Failed;
    }
    if (!id.Same(root_)) {
        Left(path + " was left alone: another file system is mounted there");
        return Entered::OtherFileSystem;
    }
    fd = std::move(opened);
    return Entered::Yes;
}

Walker::Entered Walker::EnterToWalk(int parent, const std::string& name, const std::string& path, Fd& fd) {
    int error = 0;
    const Entered entered = Enter(parent, name, path, fd, error);
    if (entered == Entered::Failed)
        FailWith(path, "cannot be listed", error);
    return entered;
}

Walker::Entered Walker::EnterUnversioned(int parent, const std::string& name, const std::string& path,
                                         Fd& fd) {
    int error = 0;
    const Entered entered = Enter(parent, name, path, fd, error);
    if (entered == Entered::Failed)
        Note(path, "could not be deleted", error);
    return entered;
}

// The entries of an open folder; 0 or the error that stopped the listing.
int ListEntries(int fd, std::vector<Entry>& entries) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (dir == nullptr) {
        int error = errno;
        if (copy >= 0)
            ::close(copy);
        return error;
    }
    // The copy shares its position with the folder's handle, which may have been listed before.
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        if (IsDotEntry(item->d_name))
            continue;
        Entry entry{item->d_name, item->d_type == DT_DIR};
        if (item->d_type == DT_UNKNOWN) {
            struct stat info {};
            entry.folder =
                ::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    int error = errno;
    ::closedir(dir);
    return error;
}

bool Walker::List(int fd, const std::string& path, std::vector<Entry>& entries) {
    int error = ListEntries(fd, entries);
    return error == 0 || FailWith(path, "cannot be listed", error);
}

bool Walker::FailStatus(const std::string& path, const com::_com_error& error) {
    std::string why = static_cast<const char*>(error.Description());
    if (why.empty())
        why = error.ErrorMessage();
    statusFailed = true;
    return Fail("The status of " + path + " could not be read: " + why);
}

bool Walker::OwnState(const std::string& path, std::string& text) {
    try {
        text = OwnText(FolderStatus(client_, path, false));
        return true;
    } catch (const com::_com_error& error) {
        return FailStatus(path, error);
    }
}

bool Walker::Load(const std::string& path, StatusTree& tree) {
    try {
        for (auto& [reported, text] : PathTexts(TreeStatus(client_, path)))
            tree.Add(reported, std::move(text));
        return true;
    } catch (const com::_com_error& error) {
        return FailStatus(path, error);
    }
}

bool Walker::WorkingCopy(int fd, const std::string& path) {
    if (!walked_.insert(path).second)
        return true;
    // One status of the whole tree, as `svn status` takes it, rather than one per folder.
    StatusTree tree;
    return Load(path, tree) && Versioned(fd, path, tree);
}

bool Walker::Versioned(int fd, const std::string& path, const StatusTree& tree) {
    std::vector<Entry> entries;
    if (!List(fd, path, entries))
        return false;
    for (const Entry& entry : entries) {
        if (IsSkippedEntry(entry.name))
            continue;
        const std::string child = Join(path, entry.name);
        if (!CheckLength(child))
            return false;
        const char state = tree.StateOf(path, entry.name);
        if (entry.folder) {
            // Ignored and obstructed folders are kept as they are.
            if (state == 'I' || state == '~')
                continue;
            Fd sub;
            if (state == '?') {
                if (EnterUnversioned(fd, entry.name, child, sub) != Entered::Yes)
                    continue;
            } else {
                const Entered entered = EnterToWalk(fd, entry.name, child, sub);
                if (entered == Entered::Failed)
                    return false;
                if (entered == Entered::OtherFileSystem)
                    continue;
            }
            bool walked = state == '?'   ? Unversioned(fd, entry.name, sub.get(), child)
                          : state == 'X' ? WorkingCopy(sub.get(), child)
                                         : Versioned(sub.get(), child, tree);
            if (!walked)
                return false;
        } else if (state == '?') {
            if (::unlinkat(fd, entry.name.c_str(), 0) != 0)
                return FailWith(child, "could not be deleted", errno);
        }
    }
    return true;
}

bool Walker::IsOwnWorkingCopy(const std::string& path, bool& own) {
    std::string text;
    if (!OwnState(path, text))
        return false;
    own = !text.empty() && text.front() != '?' && text.front() != 'I';
    return true;
}

bool Walker::Unversioned(int parent, const std::string& name, int fd, const std::string& path) {
    std::vector<Entry> entries;
    if (!List(fd, path, entries))
        return false;
    for (const Entry& entry : entries) {
        if (!IsAdminFolder(entry))
            continue;
        // Perhaps a working copy of its own, checked out inside this one.
        bool own = false;
        if (!IsOwnWorkingCopy(path, own))
            return false;
        if (own)
            return WorkingCopy(fd, path);
        break;
    }
    for (const Entry& entry : entries) {
        if (IsSkippedEntry(entry.name))
            continue;
        const std::string child = Join(path, entry.name);
        if (!CheckLength(child))
            return false;
        if (!entry.folder)
            return DeleteTree(parent, name, path) != Tree::WalkFailed;
        Fd sub;
        if (EnterUnversioned(fd, entry.name, child, sub) != Entered::Yes)
            continue;
        if (!Unversioned(fd, entry.name, sub.get(), child))
            return false;
    }
    return true;
}

Walker::Tree Walker::DeleteTree(int parent, const std::string& name, const std::string& path) {
    Fd fd;
    int error = 0;
    switch (Enter(parent, name, path, fd, error)) {
    case Entered::OtherFileSystem:
        return Tree::Stays;
    case Entered::Failed:
        Note(path, "could not be deleted", error);
        return Tree::Stays;
    case Entered::Yes:
        break;
    }
    std::vector<Entry> entries;
    if (int error = ListEntries(fd.get(), entries); error != 0) {
        Note(path, "could not be deleted", error);
        return Tree::Stays;
    }
    for (const Entry& entry : entries) {
        if (!IsAdminFolder(entry))
            continue;
        // Never deleted: a working copy of its own is cleaned as one, anything else left as it is.
        bool own = false;
        if (!IsOwnWorkingCopy(path, own))
            return Tree::WalkFailed;
        if (!own) {
            Left(path + " was not deleted: it holds the administrative folder " + entry.name +
                 " of a working copy");
            return Tree::Stays;
        }
        Left(path + " was kept: it is a working copy of its own");
        return WorkingCopy(fd.get(), path) ? Tree::Stays : Tree::WalkFailed;
    }
    bool whole = true;
    for (const Entry& entry : entries) {
        const std::string child = Join(path, entry.name);
        if (child.size() > kLongestPath) {
            Left(TooLong(child));
            whole = false;
        } else if (entry.folder) {
            Tree sub = DeleteTree(fd.get(), entry.name, child);
            if (sub == Tree::WalkFailed)
                return sub;
            whole = whole && sub == Tree::Gone;
        } else if (::unlinkat(fd.get(), entry.name.c_str(), 0) != 0) {
            Note(child, "could not be deleted", errno);
            whole = false;
        }
    }
    if (!whole)
        return Tree::Stays;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
        Note(path, "could not be deleted", errno);
        return Tree::Stays;
    }
    return Tree::Gone;
}

} // namespace

WalkResult CleanWorkingFolder(const std::string& folder, IVexorClient* client) {
    WalkResult result;
    result.ok = false;
    if (folder.size() > kLongestPath) {
        result.failure = TooLong(folder);
        return result;
    }
    // The folder the user chose may itself be reached through a link; nothing below it is.
    Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FileSystemId id;
    if (!root.valid() || !IdOf(root.get(), id)) {
        result.failure = folder + " cannot be listed: " + std::strerror(errno);
        return result;
    }
    Walker walker(client, id);
    result.ok = walker.WorkingCopy(root.get(), folder);
    result.failure = walker.failure;
    result.statusFailed = walker.statusFailed;
    result.notDeleted = std::move(walker.notDeleted);
    return result;
}

} // namespace brask
