#include "monitor/root_watcher.h"

#include "monitor/checkout_list.h"
#include "monitor/entries.h"
#include "monitor/folder_scan.h"
#include "monitor/root_cache.h"
#include "monitor/scan_progress.h"
#include "monitor/settings_flags.h"
#include "monitor/wc_records.h"
#include "platform/com/runtime.h"
#include "platform/win/dirwatch_win32.h"
#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/timeapi.h"
#include "platform/win/unique_handle.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tillet {

namespace {

constexpr DWORD BufferBytes = 16384;
// Writes of entries come in bursts: they are read once the tree has been quiet this long.
constexpr DWORD QuietMs = 1000;
// A watched folder is looked at this often: whether it is still the folder its path leads to (a
// folder above it may have been renamed), and once gone, whether another stands in its place.
constexpr DWORD CheckMs = 1000;
// A file written this recently keeps its attribute when its entry changes.
constexpr ULONGLONG RecentWriteMs = 5000;
// Writes, and the names of files that come by creation or renaming: writers of entries files
// replace them by renaming a new file over the old.
constexpr DWORD WatchFilter = FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME;

using Clock = std::chrono::steady_clock;

// Whole milliseconds until `deadline`, rounded up so that a wait never ends before it.
DWORD RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsCheckMode(FolderMode mode) {
    return mode == CheckTree || mode == CheckFolder;
}

void MakeReadOnly(const std::string& path) {
    DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return;
    win::SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

// Through a symbolic link, as the watch itself goes: a location may be a link to its folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a folder cannot be watched, as the person can act on it.
std::string WatchFailure(DWORD error) {
    switch (error) {
    case ERROR_NOT_ENOUGH_QUOTA:
        return "the user's inotify watches are used up (fs.inotify.max_user_watches)";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "no inotify instance or file can be opened (fs.inotify.max_user_instances, open files)";
    case ERROR_ACCESS_DENIED:
        return "access is denied";
    default:
        return "error " + std::to_string(error);
    }
}

// What the watchers say goes where the program's other messages go.
void Tell(const std::string& text) {
    std::fprintf(stderr, "tillet: %s\n", text.c_str());
}

bool IsArrivalOrWrite(DWORD action) {
    return action == FILE_ACTION_ADDED || action == FILE_ACTION_MODIFIED ||
           action == FILE_ACTION_RENAMED_NEW_NAME;
}

// One folder opened for change notification, with its request.
struct ChangeWatch {
    std::string base; // the folder, ending in "/": the records' names are relative to it
    BOOL subtree = TRUE;
    win::UniqueHandle folder;
    win::UniqueHandle completion;
    OVERLAPPED overlapped{};
    std::vector<char> buffer = std::vector<char>(BufferBytes);
    bool outstanding = false;
    bool failed = false;  // for good: this folder is not watched
    bool gone = false;    // because it is no folder (any more): another one may come in its place
    bool partial = false; // a folder that appeared in the tree could not be watched
    DWORD error = ERROR_SUCCESS;

    struct stat identity {};

    ChangeWatch(std::string path, BOOL watchSubtree) : base(std::move(path)), subtree(watchSubtree) {
        if (::stat(base.c_str(), &identity) != 0)
            identity = {};
        folder.Reset(win::OpenDirectoryChangeHandle(base.c_str()));
        if (!folder)
            error = win::GetLastError();
        completion.Reset(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    }

    // Whether the path no longer leads to the folder watched: it went, or a folder above it was
    // renamed (which tells the folder itself nothing). Then watching ends, as for a folder removed.
    void CheckPath() {
        if (failed)
            return;
        struct stat now {};
        if (::stat(base.c_str(), &now) == 0 && now.st_dev == identity.st_dev && now.st_ino == identity.st_ino)
            return;
        Close();
        outstanding = false;
        win::ResetEvent(completion.Get());
        failed = true;
        gone = true;
        error = ERROR_ACCESS_DENIED;
    }

    // Asks for the next changes unless a request is outstanding or watching failed for good.
    void Issue() {
        if (outstanding || failed)
            return;
        overlapped = OVERLAPPED{};
        overlapped.hEvent = completion.Get();
        if (folder && win::ReadDirectoryChangesW(folder.Get(), buffer.data(), BufferBytes, subtree,
                                                 WatchFilter, nullptr, &overlapped, nullptr)) {
            outstanding = true;
            return;
        }
        failed = true;
        if (folder)
            error = win::GetLastError();
        gone = !IsFolder(base);
    }

    bool Completed() const {
        return outstanding && win::WaitForSingleObject(completion.Get(), 0) == WAIT_OBJECT_0;
    }

    // The records of the completed request; none when it failed or overflowed (those changes are
    // lost).
    std::vector<win::DirectoryChange> Collect() {
        DWORD bytes = 0;
        BOOL ok = win::GetOverlappedResult(folder.Get(), &overlapped, &bytes, TRUE);
        DWORD error = ok ? ERROR_SUCCESS : win::GetLastError();
        win::ResetEvent(completion.Get());
        outstanding = false;
        // The folder itself went away: nothing more can come, so it is not asked again (that
        // would fail at once, over and over).
        if (!ok && error == ERROR_ACCESS_DENIED) {
            failed = true;
            gone = true;
            this->error = error;
        }
        if (!ok && error == ERROR_NOT_ENOUGH_QUOTA)
            partial = true;
        if (!ok || bytes == 0)
            return {};
        return win::ParseNotifyBuffer(buffer.data(), bytes);
    }

    void Close() {
        if (folder)
            win::CancelIo(folder.Get());
        folder.Reset();
    }
};

class RootWatcher {
public:
    RootWatcher(std::string root, HANDLE stop)
        : root_(std::move(root)), stop_(stop), tree_(std::make_unique<ChangeWatch>(root_, TRUE)) {}

    DWORD Run() {
        reader_.ReachedThrough(root_);
        // Watching starts before the states are learnt, so that nothing written meanwhile is lost.
        WatchRecordsAbove();
        IssueAll();
        TellWatching(true);
        if (!Establish())
            return Finish(false);
        // The quiet second counts from the last notification as it came in, not from when its
        // records had been handled; after a rescan of a new working copy it counts from the
        // rescan's end, as changes made during it are only seen by the next request.
        std::optional<Clock::time_point> quietSince;
        Clock::time_point checkAt = Clock::now() + std::chrono::milliseconds(CheckMs);
        for (;;) {
            IssueAll();
            DWORD timeout = RemainingMs(checkAt);
            if (quietSince)
                timeout = std::min(timeout, RemainingMs(*quietSince + std::chrono::milliseconds(QuietMs)));
            HANDLE handles[3] = {stop_};
            DWORD count = 1;
            for (ChangeWatch* watch : {tree_.get(), above_.get()})
                if (watch != nullptr && watch->outstanding)
                    handles[count++] = watch->completion.Get();
            DWORD wait = win::WaitForMultipleObjects(count, handles, FALSE, timeout);
            if (wait == WAIT_OBJECT_0)
                return Finish(true);
            if (wait == WAIT_TIMEOUT) {
                Clock::time_point now = Clock::now();
                if (quietSince && now >= *quietSince + std::chrono::milliseconds(QuietMs)) {
                    quietSince.reset();
                    if (rescanDue_)
                        Rescan();
                    else
                        ProcessPending();
                    pending_.clear();
                }
                if (now >= checkAt) {
                    checkAt = now + std::chrono::milliseconds(CheckMs);
                    if (!Gone()) {
                        tree_->CheckPath();
                        if (above_)
                            above_->CheckPath();
                        if (Gone())
                            Lost();
                    } else if (Reconnect()) {
                        quietSince = Clock::now();
                    }
                }
            } else if (wait > WAIT_OBJECT_0 && wait < WAIT_OBJECT_0 + count) {
                Clock::time_point arrived = Clock::now();
                rescanned_ = false;
                // Every request that has completed, so that a busy tree never keeps the records
                // above it waiting, nor the other way round.
                if (tree_->Completed())
                    for (const win::DirectoryChange& change : tree_->Collect())
                        Handle(change);
                if (above_ && above_->Completed())
                    for (const win::DirectoryChange& change : above_->Collect())
                        HandleRecordsAbove(change);
                if (Gone())
                    Lost();
                if (tree_->partial && !partialTold_) {
                    partialTold_ = true;
                    Tell("cannot watch all of " + root_ + ": " + WatchFailure(ERROR_NOT_ENOUGH_QUOTA));
                }
                if (!pending_.empty() || rescanDue_)
                    quietSince = rescanned_ ? Clock::now() : arrived;
            } else {
                return Finish(true);
            }
            if (interrupted_)
                return Finish(false);
            if (stopSeen_)
                return Finish(true);
        }
    }

private:
    void IssueAll() {
        tree_->Issue();
        if (above_)
            above_->Issue();
    }

    // The root, or the records above it, went away (a working copy checked out again, a folder
    // renamed and replaced): another folder may come in its place.
    bool Gone() const { return tree_->gone || (above_ && above_->gone); }

    // Says whether the root is watched; at the start also when it cannot be.
    void TellWatching(bool start) {
        if (!tree_->failed && !(above_ && above_->failed)) {
            Tell("watching " + root_);
        } else if (tree_->gone) {
            if (start)
                Tell(root_ + " does not exist; it is watched once it does");
        } else if (tree_->failed) {
            Tell("cannot watch " + root_ + ": " + WatchFailure(tree_->error));
        } else if (!above_->gone) {
            Tell("cannot watch " + root_ + " (its working copy's records in " + above_->base +
                 "): " + WatchFailure(above_->error));
        }
    }

    // What is gone is no longer watched: what was waiting for it is dropped.
    void Lost() {
        if (lostTold_)
            return;
        lostTold_ = true;
        pending_.clear();
        rescanDue_ = false;
        if (tree_->gone)
            Tell(root_ + " is gone; it is watched again once it is back");
        else
            Tell("the working copy records of " + root_ + " in " + above_->base +
                 " are gone; they are watched again once they are back");
    }

    // Watches again what was gone once a folder stands in its place; its records are read afresh
    // (Rescan) once the tree has been quiet for a second, when the folder has been made whole.
    bool Reconnect() {
        if (tree_->gone) {
            if (!IsFolder(root_))
                return false;
            auto watch = std::make_unique<ChangeWatch>(root_, TRUE);
            watch->Issue();
            if (watch->failed) {
                if (!watch->gone)
                    Tell("cannot watch " + root_ + ": " + WatchFailure(watch->error));
                return false;
            }
            tree_->Close();
            tree_ = std::move(watch);
            reader_.ReachedThrough(root_);
            // The working copy above is looked for when the records are read afresh.
            if (above_)
                above_->Close();
            above_.reset();
        } else if (above_ && above_->gone) {
            std::unique_ptr<ChangeWatch> old = std::move(above_);
            WatchRecordsAbove();
            if (above_)
                above_->Issue();
            if (!above_ || above_->failed) {
                if (above_)
                    above_->Close();
                above_ = std::move(old);
                return false;
            }
            old->Close();
        } else {
            return false;
        }
        lostTold_ = false;
        partialTold_ = false;
        rescanDue_ = true;
        pending_.clear();
        return true;
    }

    // Reads the states and modes afresh after what was gone is back: a full scan.
    void Rescan() {
        rescanDue_ = false;
        if (!above_) {
            WatchRecordsAbove();
            if (above_)
                above_->Issue();
        }
        states_.clear();
        modes_.clear();
        lastWrites_.clear();
        WcRecordsCache records(reader_);
        ScanContext context(stop_, records);
        ShowScanProgress(true);
        bool complete = ScanFolder(context, root_, states_, modes_, false);
        ShowScanProgress(false);
        if (!complete) {
            interrupted_ = true;
            return;
        }
        SaveRootCache(root_, modes_);
        TellWatching(false);
    }

    // The states and modes from the cache, or else by a full scan. False when the stop request
    // came first.
    bool Establish() {
        WcRecordsCache records(reader_);
        ScanContext context(stop_, records);
        if (LoadRootCache(context, root_, states_, modes_))
            return true;
        if (context.StopRequested())
            return false;
        states_.clear();
        modes_.clear();
        ShowScanProgress(true);
        bool complete = ScanFolder(context, root_, states_, modes_, false);
        ShowScanProgress(false);
        if (!complete)
            return false;
        SaveRootCache(root_, modes_);
        return true;
    }

    // Ends the thread; the cache is saved unless a scan was cut short (it would hold part of the
    // tree only, and the next start scans again).
    DWORD Finish(bool save) {
        if (save)
            SaveRootCache(root_, modes_);
        tree_->Close();
        if (above_)
            above_->Close();
        return 0;
    }

    // A root inside a working copy of today's format: the working copy's records lie in its root's
    // administrative folder, above the tree, and are watched there.
    void WatchRecordsAbove() {
        if (!DatabaseAdminDir(root_).empty())
            return;
        std::string wcRoot = reader_.RootOf(root_);
        if (wcRoot.empty() || wcRoot == root_ || !IsPathPrefix(reader_.ToReal(wcRoot), reader_.ToReal(root_)))
            return;
        std::string admin = DatabaseAdminDir(wcRoot);
        if (!admin.empty())
            above_ = std::make_unique<ChangeWatch>(wcRoot + admin + "/", FALSE);
    }

    void HandleRecordsAbove(const win::DirectoryChange& change) {
        if (rescanDue_)
            return;
        if (IsArrivalOrWrite(change.Action) && change.FileName == "wc.db" && SettingsFlags().CheckSVN.load())
            pending_.insert(above_->base + change.FileName);
    }

    void Handle(const win::DirectoryChange& change) {
        // Until the rescan that is due, everything is read afresh anyway.
        if (rescanDue_ || !IsArrivalOrWrite(change.Action))
            return;
        std::string full = root_ + change.FileName;
        if (states_.count(full) != 0) {
            // A write in place is a person's editing. A file that arrives whole is Subversion
            // putting a new text in place (an update, a commit), which must not keep its attribute.
            if (change.Action == FILE_ACTION_MODIFIED)
                lastWrites_[full] = win::GetTickCount64();
            return;
        }
        const SettingsFlagSet& flags = SettingsFlags();
        std::string folder;
        if (flags.CheckSVN.load() && (EndsWith(full, "/.svn/entries") || EndsWith(full, "/_svn/entries")))
            folder = full.substr(0, full.size() - 12);
        else if (flags.CheckSVN.load() && (EndsWith(full, "/.svn/wc.db") || EndsWith(full, "/_svn/wc.db")))
            folder = full.substr(0, full.size() - 10);
        else if (flags.CheckCVS.load() && EndsWith(full, "/CVS/Entries"))
            folder = full.substr(0, full.size() - 11);
        else
            return;
        if (!EnsureKnown(folder))
            return;
        auto mode = modes_.find(folder);
        if (mode != modes_.end() && IsCheckMode(mode->second))
            pending_.insert(full);
    }

    // Makes sure a working-copy folder that appeared has a mode: the nearest known folder above it
    // (or the folder itself) is scanned again. False when the folder lies in a skipped folder.
    bool EnsureKnown(const std::string& folder) {
        if (modes_.count(folder) != 0)
            return true;
        std::string found = folder;
        auto known = modes_.end();
        for (std::string path = folder; path.size() > 1;) {
            path.pop_back();
            path.erase(path.rfind('/') + 1);
            known = modes_.find(path);
            if (known != modes_.end()) {
                found = path;
                break;
            }
        }
        if (known != modes_.end() && !IsCheckMode(known->second))
            return false;
        bool inherited = known != modes_.end() && known->second == CheckTree;
        rescanned_ = true;
        FileStates scratch;
        WcRecordsCache records(reader_);
        ScanContext context(stop_, records);
        if (!ScanFolder(context, found, scratch, modes_, inherited)) {
            interrupted_ = true;
            return false;
        }
        SaveRootCache(root_, modes_);
        return true;
    }

    // Whether the stop request came: looked at between the pieces of long work, which then ends.
    bool StopSeen() {
        if (!stopSeen_ && win::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
            stopSeen_ = true;
        return stopSeen_;
    }

    void ProcessPending() {
        for (const std::string& path : pending_) {
            if (interrupted_ || StopSeen())
                return;
            if (EndsWith(path, "/wc.db"))
                ProcessDatabase(path);
            else
                ProcessEntriesFile(path);
        }
    }

    void ProcessEntriesFile(const std::string& path) {
        bool svn =
            path.find(".svn/entries") != std::string::npos || path.find("_svn/entries") != std::string::npos;
        bool cvs = path.find("CVS/Entries") != std::string::npos;
        std::string text;
        if ((!svn && !cvs) || !ReadWholeFile(path, text))
            return;
        std::string admin = path.substr(0, path.rfind('/'));
        std::string folder = admin.substr(0, admin.rfind('/') + 1);
        for (const auto& [name, state] : svn ? ParseSvnEntries(text) : ParseCvsEntries(text)) {
            if (!NewState(folder + name, state, svn ? std::string() : admin + "/Base/" + name))
                continue;
            if (svn)
                RemoveFromCheckoutList(admin + "/zarnik.halvyn", name);
            MakeReadOnly(folder + name);
        }
    }

    // A working copy of today's format: every monitored folder's files, from its database.
    void ProcessDatabase(const std::string& path) {
        std::string admin = path.substr(0, path.size() - 6);
        std::string adminName = admin.substr(admin.rfind('/') + 1);
        std::string wcRoot = admin.substr(0, admin.size() - adminName.size());
        // Of a working copy that holds the root from above, only the root's part is read: its
        // other files belong to no location of this watcher.
        std::optional<WcRecords> records = reader_.Load(
            wcRoot, adminName, IsPathPrefix(reader_.ToReal(wcRoot), reader_.ToReal(root_)) ? root_ : "");
        if (!records)
            return;
        for (const std::string& folder : records->folders) {
            // A folder missing from disk gets no mode from a scan; it is not looked for again.
            if (modes_.count(folder) != 0 || !win::PathFileExistsA(folder.c_str()))
                continue;
            if (!EnsureKnown(folder) && interrupted_)
                return;
        }
        // A file whose state changed goes read-only, and off the check-out list, unless it is on
        // the list and its text holds the person's own changes, which an update leaves in it (a
        // merge, a conflict, a file a colleague deleted or moved, a replaced file): those few are
        // asked of the working copy together, once the changes are known.
        struct Listed {
            std::string file, name, list;
        };
        std::vector<Listed> listed;
        for (const auto& [folder, files] : records->files) {
            if (StopSeen())
                return;
            auto mode = modes_.find(folder);
            if (mode == modes_.end() || !IsCheckMode(mode->second))
                continue;
            std::string list = CheckoutListPath(reader_.ToReal(wcRoot), reader_.ToReal(folder), adminName);
            std::optional<std::set<std::string>> names; // read at the folder's first changed file
            for (const auto& [name, state] : files) {
                if (!NewState(folder + name, state, {}))
                    continue;
                if (!names)
                    names = CheckoutListNames(list);
                if (names->count(name) != 0)
                    listed.push_back({folder + name, name, list});
                else
                    MakeReadOnly(folder + name);
            }
        }
        std::set<std::string> asked;
        for (const Listed& file : listed)
            asked.insert(file.file);
        std::set<std::string> kept = reader_.HoldingOwnChanges(asked);
        for (const Listed& file : listed) {
            if (kept.count(file.file) != 0)
                continue;
            RemoveFromCheckoutList(file.list, file.name);
            MakeReadOnly(file.file);
        }
    }

    // Stores one file's new state. True when the file is to go read-only (and off the check-out
    // list): its state changed, it was not written in the last seconds, and CVS keeps no base copy
    // of it. A new file is made read-only here unless it is only scheduled for addition.
    bool NewState(const std::string& file, const std::string& state, const std::string& cvsBase) {
        auto known = states_.find(file);
        if (known == states_.end()) {
            states_[file] = state;
            if (state != "0")
                MakeReadOnly(file);
            return false;
        }
        if (known->second == state)
            return false;
        known->second = state;
        auto written = lastWrites_.find(file);
        if (written != lastWrites_.end() && win::GetTickCount64() - written->second < RecentWriteMs)
            return false;
        return cvsBase.empty() || !win::PathFileExistsA(cvsBase.c_str());
    }

    std::string root_;
    HANDLE stop_;
    WcReader reader_;
    FileStates states_;
    FolderModes modes_;
    std::map<std::string, ULONGLONG> lastWrites_;
    std::set<std::string> pending_;
    std::unique_ptr<ChangeWatch> tree_;  // the root's whole tree
    std::unique_ptr<ChangeWatch> above_; // the administrative folder of a working copy above the root
    bool interrupted_ = false;
    bool stopSeen_ = false;  // the stop request came while records were handled
    bool rescanned_ = false; // a new working copy was scanned while records were handled
    bool rescanDue_ = false; // what was gone is back: everything is read afresh once quiet
    bool lostTold_ = false;
    bool partialTold_ = false;
};

} // namespace

DWORD MonitorThread(const std::string& root, HANDLE stopEvent) {
    com::CoInitialize(nullptr);
    DWORD result = 0;
    {
        RootWatcher watcher(root, stopEvent);
        result = watcher.Run();
    }
    com::CoUninitialize();
    return result;
}

} // namespace tillet
