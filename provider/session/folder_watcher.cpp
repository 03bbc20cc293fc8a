#include "provider/session/folder_watcher.h"

#include "platform/win/dirwatch_win32.h"
#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "platform/win/timeapi.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/change_queues.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr DWORD BufferBytes = 16384;
constexpr DWORD PendingWaitMs = 200;
constexpr DWORD PairingWindowMs = 1000;
// How long opening a project waits for the watches of its tree: a bound for a tree so large, or
// a machine so loaded, that waiting longer would hang the environment.
constexpr auto WatchesReadyBound = std::chrono::seconds(60);
constexpr DWORD WatchFilter =
    FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_FILE_NAME;

bool IsValidHandle(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

CStr NameOf(const CStr& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : CStr(path.substr(slash + 1));
}

CStr WithoutTrailingSeparators(CStr folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Waits for the watcher only: nothing else can happen to a thread that has nothing to watch.
DWORD IdleUntilStopped(HANDLE stopEvent) {
    win::WaitForSingleObject(stopEvent, INFINITE);
    return 0;
}

} // namespace

CWatchRecords::CWatchRecords(const CStr& folder) : Folder(WithoutTrailingSeparators(folder)) {}

bool CWatchRecords::IsIgnoredName(const CStr& relativeName) {
    // Tested on the part below the watched folder only, so that a project kept in a folder whose
    // own name holds one of these is still watched.
    return relativeName.Find(".tmp") >= 0 || relativeName.Find("_temp_removed_by_svn") >= 0 ||
           relativeName.Find(AdminDirName) >= 0;
}

void CWatchRecords::Handle(DWORD action, const CStr& relativeName, DWORD now) {
    // Most records of a busy working copy are Subversion's own: they go before the path's spelling
    // on disk is looked up, which reads the folder.
    if (IsIgnoredName(relativeName))
        return;
    CStr path = CFilePath(Folder + "/" + relativeName).GetPath();
    switch (action) {
    case FILE_ACTION_RENAMED_OLD_NAME: {
        CLockHolder hold(ProviderLock);
        if (IgnoreSet.count(path) == 0 && IsFollowed(path))
            RenameFrom = path;
        // The new name follows at once; RenameFrom stays for it.
        return;
    }
    case FILE_ACTION_RENAMED_NEW_NAME:
        if (!RenameFrom.IsEmpty() && RenameFrom != path) {
            CLockHolder hold(ProviderLock);
            if (IgnoreSet.count(path) == 0)
                QueueRename(RenameFrom, path);
        }
        break;
    case FILE_ACTION_REMOVED: {
        bool known = false;
        {
            CLockHolder hold(ProviderLock);
            known = IsFollowed(path);
        }
        if (known)
            PairOrQueue(action, path, now);
        break;
    }
    case FILE_ACTION_ADDED:
        PairOrQueue(action, path, now);
        break;
    default: {
        CLockHolder hold(ProviderLock);
        if (KnownPaths.count(path) != 0)
            ChangedPathQueue.insert(path);
        break;
    }
    }
    RenameFrom.Empty();
}

void CWatchRecords::PairOrQueue(DWORD action, const CStr& path, DWORD now) {
    {
        CLockHolder hold(ProviderLock);
        if (IgnoreSet.count(path) != 0)
            return;
    }
    CStr name = NameOf(path);
    auto pending = PendingChanges.find(name);
    if (pending != PendingChanges.end() && pending->second.Path != path && pending->second.Action != action) {
        // The same name gone in one place and come in another: a move.
        const CStr& removed = action == FILE_ACTION_REMOVED ? path : pending->second.Path;
        const CStr& added = action == FILE_ACTION_REMOVED ? pending->second.Path : path;
        {
            CLockHolder hold(ProviderLock);
            QueueRename(removed, added);
        }
        PendingChanges.erase(pending);
        return;
    }
    PendingChanges[name] = PendingChange{now, static_cast<BYTE>(action), path};
    Wait = PendingWaitMs;
}

void CWatchRecords::Flush(DWORD now) {
    if (PendingChanges.empty()) {
        Wait = INFINITE;
        return;
    }
    for (auto it = PendingChanges.begin(); it != PendingChanges.end();) {
        int32_t age = static_cast<int32_t>(now - it->second.Stamp);
        if (age > static_cast<int32_t>(PairingWindowMs) || age < -static_cast<int32_t>(PairingWindowMs)) {
            if (it->second.Action == FILE_ACTION_REMOVED) {
                // Asked again now: a path that left the known ones meanwhile (the provider removed
                // it itself) is no news for the person.
                CLockHolder hold(ProviderLock);
                if (IgnoreSet.count(it->second.Path) == 0)
                    QueueRemoval(it->second.Path);
            }
            it = PendingChanges.erase(it);
        } else {
            ++it;
        }
    }
    Wait = PendingChanges.empty() ? INFINITE : PendingWaitMs;
}

DWORD RunFolderWatcher(const CStr& folder, HANDLE stopEvent, const std::function<void()>& onWatching) {
    // Told once, whatever happens: the opener waits for it.
    bool told = false;
    auto tell = [&] {
        if (!told && onWatching)
            onWatching();
        told = true;
    };
    CStr watched = WithoutTrailingSeparators(folder);
    // Subversion writes its administrative folder busily during every operation; those writes are
    // never news here, and watching them would slow the writer.
    win::UniqueHandle directory(win::OpenDirectoryChangeHandle(watched.c_str(), AdminDirName));
    win::UniqueHandle completed(directory ? win::CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr);
    if (!completed) {
        tell();
        return IdleUntilStopped(stopEvent);
    }

    std::vector<DWORD> buffer(BufferBytes / sizeof(DWORD));
    CWatchRecords records(watched);
    bool watching = true;
    while (watching) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = completed.Get();
        const BOOL reading = win::ReadDirectoryChangesW(directory.Get(), buffer.data(), BufferBytes, TRUE,
                                                        WatchFilter, nullptr, &overlapped, nullptr);
        // The first read puts the watches of the whole tree in place before it returns.
        tell();
        if (!reading)
            break; // the folder went away: nothing more to watch
        for (;;) {
            HANDLE handles[2] = {stopEvent, completed.Get()};
            DWORD woken = win::WaitForMultipleObjects(2, handles, FALSE, records.WaitTime());
            if (woken == WAIT_OBJECT_0) {
                win::CancelIo(directory.Get());
                return 0;
            }
            if (woken == WAIT_TIMEOUT) {
                records.Flush(win::timeGetTime());
                continue;
            }
            DWORD bytes = 0;
            BOOL ok = win::GetOverlappedResult(directory.Get(), &overlapped, &bytes, TRUE);
            win::ResetEvent(completed.Get());
            if (ok && bytes > 0) {
                DWORD now = win::timeGetTime();
                for (const win::DirectoryChange& change : win::ParseNotifyBuffer(buffer.data(), bytes))
                    records.Handle(change.Action, change.FileName, now);
            } else if (!ok && win::GetLastError() == ERROR_ACCESS_DENIED) {
                watching = false;
            }
            // An overflow (no bytes) loses that batch; watching goes on.
            break;
        }
    }
    win::CancelIo(directory.Get());
    directory.Reset();
    completed.Reset();
    return IdleUntilStopped(stopEvent);
}

bool StartFolderWatcher(COrbelCvs& session) {
    CLockHolder hold(ProviderLock);
    if (!session.WatcherStopEvent) {
        session.WatcherStopEvent.Reset(win::CreateEventA(nullptr, FALSE, FALSE, nullptr));
        if (!session.WatcherStopEvent)
            return false;
    }
    if (session.WatcherThread)
        return true;
    CStr folder = WithoutTrailingSeparators(session.ProjectPath);
    HANDLE stopEvent = session.WatcherStopEvent.Get();
    // Shared with the thread, which may outlive this wait when the bound runs out.
    auto ready = std::make_shared<std::promise<void>>();
    std::future<void> watching = ready->get_future();
    HANDLE thread = win::StartThread([folder, stopEvent, ready]() {
        return RunFolderWatcher(folder, stopEvent, [&ready] { ready->set_value(); });
    });
    if (!IsValidHandle(thread))
        return false;
    session.WatcherThread.Reset(thread);
    // A change made once the project is open must be seen: the opening returns when the watches
    // are in place. The thread takes no lock until then, so ProviderLock may stay held.
    watching.wait_for(WatchesReadyBound);
    return true;
}

void StopFolderWatcher(COrbelCvs& session) {
    CLockHolder hold(ProviderLock);
    HANDLE thread = session.WatcherThread.Get();
    if (!IsValidHandle(thread))
        return;
    win::SetEvent(session.WatcherStopEvent.Get());
    int depth = ProviderLock.Depth();
    for (int i = 0; i < depth; ++i)
        ProviderLock.Leave();
    win::WaitForSingleObject(thread, INFINITE);
    for (int i = 0; i < depth; ++i)
        ProviderLock.Enter();
    // A stop that ran meanwhile on another thread has closed it already.
    if (session.WatcherThread == thread)
        session.WatcherThread.Reset();
}
