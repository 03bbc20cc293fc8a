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

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace tillet {

namespace {

constexpr DWORD BufferBytes = 16384;
// Writes of entries come in bursts: they are read once the tree has been quiet this long.
constexpr DWORD QuietMs = 1000;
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
    bool failed = false;

    ChangeWatch(std::string path, BOOL watchSubtree) : base(std::move(path)), subtree(watchSubtree) {
        folder.Reset(win::OpenDirectoryChangeHandle(base.c_str()));
        completion.Reset(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    }

    // Asks for the next changes unless a request is outstanding or watching failed for good.
    void Issue() {
        if (outstanding || failed)
            return;
        overlapped = OVERLAPPED{};
        overlapped.hEvent = completion.Get();
        if (folder && win::ReadDirectoryChangesW(folder.Get(), buffer.data(), BufferBytes, subtree,
                                                 WatchFilter, nullptr, &overlapped, nullptr))
            outstanding = true;
        else
            failed = true;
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
        if (!ok && error == ERROR_ACCESS_DENIED)
            failed = true;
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
    RootWatcher(std::string root, HANDLE stop) : root_(std::move(root)), stop_(stop), tree_(root_, TRUE) {}

    DWORD Run() {
        // Watching starts before the states are learnt, so that nothing written meanwhile is lost.
        WatchRecordsAbove();
        tree_.Issue();
        if (above_)
            above_->Issue();
        if (!Establish())
            return Finish(false);
        // The quiet second counts from the last notification as it came in, not from when its
        // records had been handled; after a rescan of a new working copy it counts from the
        // rescan's end, as changes made during it are only seen by the next request.
        std::optional<Clock::time_point> quietSince;
        for (;;) {
            tree_.Issue();
            if (above_)
                above_->Issue();
            DWORD timeout = INFINITE;
            if (quietSince)
                timeout = RemainingMs(*quietSince + std::chrono::milliseconds(QuietMs));
            HANDLE handles[3] = {stop_};
            DWORD count = 1;
            for (ChangeWatch* watch : {&tree_, above_.get()})
                if (watch != nullptr && watch->outstanding)
                    handles[count++] = watch->completion.Get();
            DWORD wait = win::WaitForMultipleObjects(count, handles, FALSE, timeout);
            if (wait == WAIT_OBJECT_0)
                return Finish(true);
            if (wait == WAIT_TIMEOUT) {
                ProcessPending();
                pending_.clear();
                quietSince.reset();
            } else if (wait > WAIT_OBJECT_0 && wait < WAIT_OBJECT_0 + count) {
                Clock::time_point arrived = Clock::now();
                rescanned_ = false;
                // Every request that has completed, so that a busy tree never keeps the records
                // above it waiting, nor the other way round.
                if (tree_.Completed())
                    for (const win::DirectoryChange& change : tree_.Collect())
                        Handle(change);
                if (above_ && above_->Completed())
                    for (const win::DirectoryChange& change : above_->Collect())
                        HandleRecordsAbove(change);
                if (!pending_.empty())
                    quietSince = rescanned_ ? Clock::now() : arrived;
            } else {
                return Finish(true);
            }
            if (interrupted_)
                return Finish(false);
        }
    }

private:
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
        tree_.Close();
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
        if (wcRoot.empty() || wcRoot == root_ || !IsPathPrefix(wcRoot, root_))
            return;
        std::string admin = DatabaseAdminDir(wcRoot);
        if (!admin.empty())
            above_ = std::make_unique<ChangeWatch>(wcRoot + admin + "/", FALSE);
    }

    void HandleRecordsAbove(const win::DirectoryChange& change) {
        if (IsArrivalOrWrite(change.Action) && change.FileName == "wc.db" && SettingsFlags().CheckSVN.load())
            pending_.insert(above_->base + change.FileName);
    }

    void Handle(const win::DirectoryChange& change) {
        if (!IsArrivalOrWrite(change.Action))
            return;
        std::string full = root_ + change.FileName;
        if (states_.count(full) != 0) {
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

    void ProcessPending() {
        for (const std::string& path : pending_) {
            if (interrupted_)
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
            if (svn)
                Apply(folder + name, name, state, admin + "/zarnik.halvyn", {});
            else
                Apply(folder + name, name, state, {}, admin + "/Base/" + name);
        }
    }

    // A working copy of today's format: every monitored folder's files, from its database.
    void ProcessDatabase(const std::string& path) {
        std::string admin = path.substr(0, path.size() - 6);
        std::string adminName = admin.substr(admin.rfind('/') + 1);
        std::string wcRoot = admin.substr(0, admin.size() - adminName.size());
        // Of a working copy that holds the root from above, only the root's part is read: its
        // other files belong to no location of this watcher.
        std::optional<WcRecords> records =
            reader_.Load(wcRoot, adminName, IsPathPrefix(wcRoot, root_) ? root_ : "");
        if (!records)
            return;
        for (const std::string& folder : records->folders) {
            // A folder missing from disk gets no mode from a scan; it is not looked for again.
            if (modes_.count(folder) != 0 || !win::PathFileExistsA(folder.c_str()))
                continue;
            if (!EnsureKnown(folder) && interrupted_)
                return;
        }
        for (const auto& [folder, files] : records->files) {
            auto mode = modes_.find(folder);
            if (mode == modes_.end() || !IsCheckMode(mode->second))
                continue;
            std::string list = CheckoutListPath(wcRoot, folder, adminName);
            for (const auto& [name, state] : files)
                Apply(folder + name, name, state, list, {});
        }
    }

    // One file's new state: a changed state makes the file read-only (unless it was written in the
    // last seconds, or CVS keeps its base copy) and takes it off the check-out list; a new file is
    // made read-only unless it is only scheduled for addition.
    void Apply(const std::string& file, const std::string& name, const std::string& state,
               const std::string& listPath, const std::string& cvsBase) {
        auto known = states_.find(file);
        if (known == states_.end()) {
            states_[file] = state;
            if (state != "0")
                MakeReadOnly(file);
            return;
        }
        if (known->second == state)
            return;
        known->second = state;
        auto written = lastWrites_.find(file);
        if (written != lastWrites_.end() && win::GetTickCount64() - written->second < RecentWriteMs)
            return;
        if (!cvsBase.empty() && win::PathFileExistsA(cvsBase.c_str()))
            return;
        if (!listPath.empty())
            RemoveFromCheckoutList(listPath, name);
        MakeReadOnly(file);
    }

    std::string root_;
    HANDLE stop_;
    WcReader reader_;
    FileStates states_;
    FolderModes modes_;
    std::map<std::string, ULONGLONG> lastWrites_;
    std::set<std::string> pending_;
    ChangeWatch tree_;                   // the root's whole tree
    std::unique_ptr<ChangeWatch> above_; // the administrative folder of a working copy above the root
    bool interrupted_ = false;
    bool rescanned_ = false; // a new working copy was scanned while records were handled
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
