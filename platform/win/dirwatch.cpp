#include "platform/win/dirwatch.h"

#include "platform/win/dirwatch_hub.h"
#include "platform/win/dirwatch_text.h"
#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace win {

namespace {

// Events that keep the set of watches in step with the tree; always asked for.
constexpr uint32_t kTreeEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

constexpr DWORD kKnownFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                                FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;

// The header of a FILE_NOTIFY_INFORMATION record: three DWORDs before the name.
constexpr DWORD kRecordHeader = 12;

// A rename's two halves are queued by one system call, but a read may fall between them: wait
// this long for the new name before calling the old one a removal.
constexpr int kMovePartnerWaitMs = 20;
constexpr int kMovePartnerWaits = 4;

// A read takes what waits at most this many times, so a writer that never pauses cannot keep it
// from returning.
constexpr int kMaxChunksPerRead = 64;

uint32_t MaskForFilter(DWORD filter) {
    uint32_t mask = kTreeEvents | IN_EXCL_UNLINK;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_CREATION))
        mask |= IN_ATTRIB;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS)
        mask |= IN_ACCESS;
    return mask;
}

std::string Join(const std::string& rel, std::string_view name) {
    if (rel.empty())
        return std::string(name);
    std::string joined;
    joined.reserve(rel.size() + 1 + name.size());
    joined.append(rel).append("/").append(name);
    return joined;
}

bool IsSameOrBelow(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

DWORD ErrorForStatus(DirectoryWatchStatus status) {
    switch (status) {
    case DirectoryWatchStatus::Changes:
        return ERROR_SUCCESS;
    case DirectoryWatchStatus::Timeout:
        return ERROR_TIMEOUT;
    case DirectoryWatchStatus::Overflow:
        return ERROR_NOTIFY_ENUM_DIR;
    case DirectoryWatchStatus::Cancelled:
        return ERROR_OPERATION_ABORTED;
    case DirectoryWatchStatus::RootGone:
        return ERROR_ACCESS_DENIED;
    case DirectoryWatchStatus::WatchesMissing:
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    return ERROR_INVALID_FUNCTION;
}

DirectoryChangeBatch MakeBatch(DirectoryWatchStatus status, std::vector<DirectoryChange> changes = {}) {
    DirectoryChangeBatch batch;
    batch.Status = status;
    batch.Error = ErrorForStatus(status);
    batch.Changes = std::move(changes);
    return batch;
}

} // namespace

struct DirectoryChangeWatcher::Impl {
    struct Folder {
        std::string rel;                         // "" for the root
        std::unordered_set<std::string> scanned; // names reported by the scan of a new folder
        unsigned generation = 0;
        uint32_t mask = 0; // what this watcher asked for the folder (others may ask more of it)
    };
    // The first half of a rename, waiting for its second.
    struct PendingMove {
        std::string rel;
        bool isDir = false;
        long index = -1; // of its record in the batch, -1 when the filter leaves it out
    };

    std::string root;
    DWORD filter = 0;
    bool subtree = true;
    DWORD capacity = 0;
    uint32_t mask = 0;
    std::string writesUnwatchedIn; // a folder name, or empty

    // The process's one inotify instance, and what it hands to this watcher.
    std::shared_ptr<detail::InotifyHub> hub;
    detail::InotifySubscription subscription;
    detail::UniqueFd wake;

    int rootWd = -1;
    std::unordered_map<int, Folder> byWd;
    std::unordered_map<std::string, int> byPath;
    std::vector<int> scannedFolders; // folders whose `scanned` set is not empty
    unsigned generation = 0;
    bool rootGone = false;
    bool watchesMissing = false; // a folder could not get a watch (the per-user limit)

    // Per read.
    std::vector<DirectoryChange> records;
    std::unordered_map<uint32_t, PendingMove> moves;
    bool queueOverflow = false;

    ~Impl() {
        if (hub)
            hub->Unsubscribe(subscription);
    }

    std::string FullPath(const std::string& rel) const {
        if (rel.empty())
            return root;
        return root == "/" ? "/" + rel : root + "/" + rel;
    }

    bool Reported(DWORD action, bool isDir) const {
        if (action == FILE_ACTION_MODIFIED)
            return true; // already chosen by the inotify mask
        return (filter & (isDir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)) != 0;
    }

    void Emit(DWORD action, const std::string& rel, bool isDir) {
        if (!Reported(action, isDir))
            return;
        // Writes come as bursts of identical events; one record stands for them all.
        if (action == FILE_ACTION_MODIFIED && !records.empty() && records.back().Action == action &&
            records.back().FileName == rel)
            return;
        records.push_back(DirectoryChange{action, rel});
    }

    // Whether rel is, or lies in, a folder whose writes are not watched.
    bool WritesUnwatched(std::string_view rel) const {
        if (writesUnwatchedIn.empty())
            return false;
        for (size_t start = 0; start <= rel.size();) {
            const size_t end = std::min(rel.find('/', start), rel.size());
            if (rel.substr(start, end - start) == writesUnwatchedIn)
                return true;
            start = end + 1;
        }
        return false;
    }

    // Watches a folder, or updates the watch of a folder that moved; the wd, or -1 when it cannot
    // be watched (gone again, no access, limit).
    int AddWatch(const std::string& rel) {
        uint32_t folderMask = mask;
        if (!rel.empty())
            folderMask |= IN_DONT_FOLLOW; // a link inside the tree is a file, never a folder to enter
        if (WritesUnwatched(rel))
            folderMask &= ~(IN_MODIFY | IN_ATTRIB | IN_ACCESS);
        int wd = hub->AddWatch(subscription, FullPath(rel), folderMask);
        if (wd < 0) {
            if (errno == ENOSPC)
                watchesMissing = true;
            return -1;
        }
        auto [it, added] = byWd.try_emplace(wd);
        if (!added && it->second.rel != rel) {
            auto old = byPath.find(it->second.rel);
            if (old != byPath.end() && old->second == wd)
                byPath.erase(old);
        }
        it->second.rel = rel;
        it->second.generation = generation;
        it->second.mask = folderMask;
        byPath[rel] = wd;
        return wd;
    }

    void DropWatch(int wd) {
        auto it = byWd.find(wd);
        if (it == byWd.end())
            return;
        auto path = byPath.find(it->second.rel);
        if (path != byPath.end() && path->second == wd)
            byPath.erase(path);
        byWd.erase(it);
    }

    // Watches every folder below rel (whose own watch is in place). With `scan`, everything found
    // is reported as added: it appeared together with a new folder, before the watch could see it.
    void Walk(const std::string& rel, bool scan) {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rel.empty() ? 0 : O_NOFOLLOW);
        detail::UniqueFd fd(::open(FullPath(rel).c_str(), flags));
        if (fd.Get() < 0)
            return;
        DIR* dir = ::fdopendir(fd.Get());
        if (!dir)
            return;
        const int dirFd = fd.Release();
        std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);

        Folder* folder = nullptr;
        if (scan) {
            auto wd = byPath.find(rel);
            if (wd != byPath.end())
                folder = &byWd[wd->second];
        }
        std::vector<std::string> subfolders;
        while (struct dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            bool isDir = entry->d_type == DT_DIR;
            bool needStat = entry->d_type == DT_UNKNOWN;
            const bool wantWrites =
                (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) != 0 &&
                !WritesUnwatched(rel);
            struct stat st {};
            bool haveStat = false;
            if (needStat || (scan && wantWrites && entry->d_type == DT_REG)) {
                haveStat = ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
                if (!haveStat)
                    continue; // gone again
                isDir = S_ISDIR(st.st_mode);
            }
            const std::string childRel = Join(rel, name);
            if (scan) {
                Emit(FILE_ACTION_ADDED, childRel, isDir);
                if (wantWrites && haveStat && S_ISREG(st.st_mode) && st.st_size > 0)
                    Emit(FILE_ACTION_MODIFIED, childRel, false);
                if (folder) {
                    if (folder->scanned.empty())
                        scannedFolders.push_back(byPath[rel]);
                    folder->scanned.emplace(name);
                }
            }
            if (isDir)
                subfolders.push_back(childRel);
        }
        closer.reset();
        for (const std::string& childRel : subfolders) {
            if (AddWatch(childRel) >= 0)
                Walk(childRel, scan);
        }
    }

    // Watches a folder that appeared and reports what it already holds, unless it is watched
    // already (found by the scan of a new parent). The path may still name the watch of a removed
    // folder that something holds open: the kernel tells the two apart by the wd it answers.
    void WatchNewFolder(const std::string& rel) {
        auto known = byPath.find(rel);
        const int before = known == byPath.end() ? -1 : known->second;
        const int wd = AddWatch(rel);
        if (wd >= 0 && wd != before)
            Walk(rel, true);
    }

    // A folder of the tree moved within it: its watches stay, their paths change.
    void RenameSubtree(const std::string& from, const std::string& to) {
        std::vector<std::pair<std::string, int>> moved;
        for (const auto& [path, wd] : byPath)
            if (IsSameOrBelow(path, from))
                moved.emplace_back(path, wd);
        for (const auto& [path, wd] : moved)
            byPath.erase(path);
        for (const auto& [path, wd] : moved) {
            std::string newPath = to + path.substr(from.size());
            byWd[wd].rel = newPath;
            byPath[newPath] = wd;
            // Moved into or out of a folder whose writes are not watched: the watch follows.
            if (WritesUnwatched(path) != WritesUnwatched(newPath))
                AddWatch(newPath);
        }
    }

    // A folder left the tree: its watches go.
    void DropSubtree(const std::string& rel) {
        std::vector<int> gone;
        for (const auto& [path, wd] : byPath)
            if (IsSameOrBelow(path, rel))
                gone.push_back(wd);
        for (int wd : gone) {
            hub->RemoveWatch(subscription, wd);
            DropWatch(wd);
        }
    }

    // After lost events: watch every folder that is there now, drop the watches of folders that
    // are not.
    void Resync() {
        ++generation;
        rootWd = AddWatch("");
        if (rootWd < 0) {
            rootGone = true;
            return;
        }
        if (subtree)
            Walk("", false);
        std::vector<int> stale;
        for (const auto& [wd, folder] : byWd)
            if (folder.generation != generation)
                stale.push_back(wd);
        for (int wd : stale) {
            hub->RemoveWatch(subscription, wd);
            DropWatch(wd);
        }
    }

    void HandleEvent(const struct inotify_event& ev) {
        if (ev.mask & IN_Q_OVERFLOW) {
            queueOverflow = true;
            return;
        }
        auto it = byWd.find(ev.wd);
        if (it == byWd.end())
            return; // a watch dropped earlier
        if (ev.mask & IN_IGNORED) {
            if (ev.wd == rootWd)
                rootGone = true;
            DropWatch(ev.wd);
            return;
        }
        if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            // Other folders are followed through their parent's events.
            if (ev.wd == rootWd)
                rootGone = true;
            return;
        }
        if (ev.len == 0 || ev.name[0] == '\0')
            return; // about the watched folder itself: only its entries are reported
        const std::string name(ev.name, strnlen(ev.name, ev.len));
        const std::string parentRel = it->second.rel;
        const std::string rel = Join(parentRel, name);
        const bool isDir = (ev.mask & IN_ISDIR) != 0;

        if (ev.mask & IN_CREATE) {
            if (it->second.scanned.erase(name) == 0)
                Emit(FILE_ACTION_ADDED, rel, isDir);
            if (isDir && subtree)
                WatchNewFolder(rel);
        } else if (ev.mask & IN_DELETE) {
            it->second.scanned.erase(name);
            Emit(FILE_ACTION_REMOVED, rel, isDir);
        } else if (ev.mask & IN_MOVED_FROM) {
            it->second.scanned.erase(name);
            PendingMove move{rel, isDir, -1};
            if (Reported(FILE_ACTION_REMOVED, isDir)) {
                move.index = static_cast<long>(records.size());
                records.push_back(DirectoryChange{FILE_ACTION_REMOVED, rel});
            }
            moves[ev.cookie] = std::move(move);
        } else if (ev.mask & IN_MOVED_TO) {
            auto from = moves.find(ev.cookie);
            if (from == moves.end()) {
                Emit(FILE_ACTION_ADDED, rel, isDir);
                if (isDir && subtree && AddWatch(rel) >= 0)
                    Walk(rel, false);
                return;
            }
            const PendingMove move = std::move(from->second);
            moves.erase(from);
            if (move.index >= 0) {
                records[move.index].Action = FILE_ACTION_RENAMED_OLD_NAME;
                records.insert(records.begin() + move.index + 1,
                               DirectoryChange{FILE_ACTION_RENAMED_NEW_NAME, rel});
                for (auto& [cookie, other] : moves)
                    if (other.index > move.index)
                        ++other.index;
            }
            if (isDir && subtree) {
                if (byPath.contains(move.rel))
                    RenameSubtree(move.rel, rel);
                else
                    WatchNewFolder(rel); // made and renamed before its creation was read
            }
        } else if (ev.mask & it->second.mask & (IN_MODIFY | IN_ATTRIB | IN_ACCESS)) {
            // Only what this watcher asked for: another watcher of the folder may ask for more.
            Emit(FILE_ACTION_MODIFIED, rel, isDir);
        }
    }

    // Takes whatever the hub has handed over, handling every event.
    void Drain() {
        hub->HandOutPending();
        int partnerWaits = 0;
        for (int takes = 0; takes < kMaxChunksPerRead && !queueOverflow;) {
            bool overflow = false;
            // Each event's size is a multiple of its header's, so every one stays aligned.
            const std::vector<char> events = subscription.Take(overflow);
            if (overflow) {
                queueOverflow = true;
                break;
            }
            if (events.empty()) {
                if (!moves.empty() && partnerWaits < kMovePartnerWaits) {
                    ++partnerWaits;
                    struct pollfd pfd {
                        subscription.ReadyFd(), POLLIN, 0
                    };
                    if (::poll(&pfd, 1, kMovePartnerWaitMs) > 0)
                        continue;
                }
                break;
            }
            ++takes;
            for (size_t offset = 0; offset < events.size() && !queueOverflow;) {
                const auto* ev = reinterpret_cast<const struct inotify_event*>(events.data() + offset);
                HandleEvent(*ev);
                offset += sizeof(struct inotify_event) + ev->len;
            }
        }
        // First halves still alone moved out of the tree: their records stay removals.
        for (const auto& [cookie, move] : moves)
            if (move.isDir && subtree)
                DropSubtree(move.rel);
        moves.clear();
        for (int wd : scannedFolders) {
            auto it = byWd.find(wd);
            if (it != byWd.end())
                it->second.scanned.clear();
        }
        scannedFolders.clear();
    }

    // Reads the kernel's events into a batch; nullopt when every event was filtered out.
    std::optional<DirectoryChangeBatch> Collect() {
        records.clear();
        queueOverflow = false;
        Drain();
        if (queueOverflow) {
            records.clear();
            moves.clear();
            Resync();
            return MakeBatch(DirectoryWatchStatus::Overflow);
        }
        if (watchesMissing) {
            watchesMissing = false;
            records.clear();
            return MakeBatch(DirectoryWatchStatus::WatchesMissing);
        }
        if (records.empty())
            return std::nullopt;
        uint64_t bytes = 0;
        for (const DirectoryChange& change : records)
            bytes += RecordSize(change.FileName);
        if (bytes > capacity) {
            records.clear();
            return MakeBatch(DirectoryWatchStatus::Overflow);
        }
        return MakeBatch(DirectoryWatchStatus::Changes, std::move(records));
    }
};

DirectoryChangeWatcher::DirectoryChangeWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DirectoryChangeWatcher::~DirectoryChangeWatcher() = default;

std::unique_ptr<DirectoryChangeWatcher> DirectoryChangeWatcher::Open(const std::string& root,
                                                                     DWORD notifyFilter, bool watchSubtree,
                                                                     DWORD bufferBytes,
                                                                     const std::string& writesUnwatchedIn) {
    if (root.empty() || notifyFilter == 0 || (notifyFilter & ~kKnownFilters) != 0 ||
        root.find('\0') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = root;
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->root = path;
    impl->filter = notifyFilter;
    impl->subtree = watchSubtree;
    impl->capacity = bufferBytes;
    impl->mask = MaskForFilter(notifyFilter);
    impl->writesUnwatchedIn = writesUnwatchedIn;
    impl->hub = detail::InotifyHub::Get();
    if (!impl->hub) {
        SetLastError(errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ErrorFromErrno(errno));
        return nullptr;
    }
    if (!impl->subscription.Valid()) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    impl->wake.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (impl->wake.Get() < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    impl->rootWd = impl->AddWatch("");
    if (impl->rootWd < 0) {
        SetLastError(errno == ENOSPC ? ERROR_NOT_ENOUGH_QUOTA : ErrorFromErrno(errno));
        return nullptr;
    }
    if (watchSubtree)
        impl->Walk("", false);
    if (impl->watchesMissing) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    return std::unique_ptr<DirectoryChangeWatcher>(new DirectoryChangeWatcher(std::move(impl)));
}

DirectoryChangeBatch DirectoryChangeWatcher::Read(DWORD milliseconds) {
    Impl& d = *impl_;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (d.rootGone)
            return MakeBatch(DirectoryWatchStatus::RootGone);

        int timeout = -1;
        if (milliseconds != INFINITE) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        struct pollfd fds[2] = {{d.wake.Get(), POLLIN, 0}, {d.subscription.ReadyFd(), POLLIN, 0}};
        int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return MakeBatch(DirectoryWatchStatus::Timeout);
        }
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(d.wake.Get(), &count, sizeof count);
            return MakeBatch(DirectoryWatchStatus::Cancelled);
        }
        if (fds[1].revents & POLLIN) {
            if (auto batch = d.Collect())
                return std::move(*batch);
            continue; // nothing the filter wants; keep waiting
        }
        if (ready == 0)
            return MakeBatch(DirectoryWatchStatus::Timeout);
    }
}

void DirectoryChangeWatcher::CancelRead() {
    const uint64_t one = 1;
    (void)!::write(impl_->wake.Get(), &one, sizeof one);
}

size_t DirectoryChangeWatcher::WatchedFolderCountForTesting() const {
    return impl_->byWd.size();
}

DWORD DirectoryChangeWatcher::RecordSize(const std::string& fileName) {
    const uint64_t bytes = kRecordHeader + 2 * FileNameUtf16Length(fileName);
    return static_cast<DWORD>((bytes + 3) & ~uint64_t{3});
}

} // namespace win
