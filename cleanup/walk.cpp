#include "cleanup/walk.h"

#include "cleanup/vexor_calls.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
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

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&&) = delete;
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
    explicit Walker(IVexorClient* client) : client_(client) {}

    // A working copy's root (its own, or an external's, or one checked out inside another).
    bool WorkingCopy(int fd, const std::string& path);
    bool Versioned(int fd, const std::string& path, const StatusTree& tree);
    bool Unversioned(int parent, const std::string& name, int fd, const std::string& path);
    bool DeleteTree(int parent, const std::string& name, const std::string& path);
    bool CheckLength(const std::string& path) {
        return path.size() <= kLongestPath ||
               Fail(path + " is too long (longer than " + std::to_string(kLongestPath) + " bytes)");
    }

    std::string failure;

private:
    bool Fail(std::string text) {
        failure = std::move(text);
        return false;
    }
    bool FailWith(const std::string& path, const char* what, int error) {
        return Fail(path + " " + what + ": " + std::strerror(error));
    }
    bool List(int fd, const std::string& path, std::vector<Entry>& entries);
    // The folder's own status text; false (with the failure) when Vexor failed.
    bool OwnState(const std::string& path, std::string& text);
    bool Load(const std::string& path, StatusTree& tree);
    bool FailStatus(const std::string& path, const com::_com_error& error);

    IVexorClient* client_;
};

bool Walker::List(int fd, const std::string& path, std::vector<Entry>& entries) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (dir == nullptr) {
        int error = errno;
        if (copy >= 0)
            ::close(copy);
        return FailWith(path, "cannot be listed", error);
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
    return error == 0 || FailWith(path, "cannot be listed", error);
}

bool Walker::FailStatus(const std::string& path, const com::_com_error& error) {
    std::string why = static_cast<const char*>(error.Description());
    if (why.empty())
        why = error.ErrorMessage();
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
            Fd sub = OpenSubFolder(fd, entry.name);
            if (!sub.valid())
                return FailWith(child, "cannot be listed", errno);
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

bool Walker::Unversioned(int parent, const std::string& name, int fd, const std::string& path) {
    std::vector<Entry> entries;
    if (!List(fd, path, entries))
        return false;
    for (const Entry& entry : entries) {
        if (!IsAdminFolder(entry))
            continue;
        // Perhaps a working copy of its own, checked out inside this one.
        std::string own;
        if (!OwnState(path, own))
            return false;
        if (!own.empty() && own.front() != '?' && own.front() != 'I')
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
            return DeleteTree(parent, name, path);
        Fd sub = OpenSubFolder(fd, entry.name);
        if (!sub.valid())
            return FailWith(child, "cannot be listed", errno);
        if (!Unversioned(fd, entry.name, sub.get(), child))
            return false;
    }
    return true;
}

bool Walker::DeleteTree(int parent, const std::string& name, const std::string& path) {
    Fd fd = OpenSubFolder(parent, name);
    if (!fd.valid())
        return FailWith(path, "cannot be listed", errno);
    std::vector<Entry> entries;
    if (!List(fd.get(), path, entries))
        return false;
    for (const Entry& entry : entries) {
        if (IsAdminFolder(entry))
            return Fail(path + " was not deleted: it holds the administrative folder " + entry.name +
                        " of a working copy");
    }
    for (const Entry& entry : entries) {
        const std::string child = Join(path, entry.name);
        if (!CheckLength(child))
            return false;
        if (entry.folder) {
            if (!DeleteTree(fd.get(), entry.name, child))
                return false;
        } else if (::unlinkat(fd.get(), entry.name.c_str(), 0) != 0) {
            return FailWith(child, "could not be deleted", errno);
        }
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        return FailWith(path, "could not be deleted", errno);
    return true;
}

} // namespace

WalkResult CleanWorkingFolder(const std::string& folder, IVexorClient* client) {
    Walker walker(client);
    WalkResult result;
    if (!walker.CheckLength(folder)) {
        result.ok = false;
        result.failure = walker.failure;
        return result;
    }
    // The folder the user chose may itself be reached through a link; nothing below it is.
    Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        result.ok = false;
        result.failure = folder + " cannot be listed: " + std::strerror(errno);
        return result;
    }
    result.ok = walker.WorkingCopy(root.get(), folder);
    result.failure = walker.failure;
    return result;
}

} // namespace brask
