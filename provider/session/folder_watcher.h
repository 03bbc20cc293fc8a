// The folder watcher: one thread per session with an open project, turning change notifications
// of the project's folder tree into entries of the change queues (change_queues.h): changes of
// known files for SccGetEvents, and known files renamed, moved or removed outside the environment
// for the monitor worker.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"
#include "provider/core/cstr.h"

#include <functional>
#include <map>

class COrbelCvs;

// What the watcher makes of the records, apart from the waiting: kept separate so that the pairing
// of removals and additions can be driven with chosen times.
class CWatchRecords {
public:
    // folder: the watched folder, record names are relative to it.
    explicit CWatchRecords(const CStr& folder);

    // One record (FILE_ACTION_*, the name relative to the folder) seen at `now` (timeGetTime).
    void Handle(DWORD action, const CStr& relativeName, DWORD now);
    // On every time-out of the wait: removals at least a second old are queued when their paths
    // are still followed and not ignored (QueueRemoval), additions that found no partner are dropped.
    void Flush(DWORD now);
    // How long the next wait may last: INFINITE while nothing is pending, else 200 ms.
    DWORD WaitTime() const { return Wait; }
    size_t PendingCountForTesting() const { return PendingChanges.size(); }

    // Whether a record name is one the watcher never reports: temporary names, files moved aside by
    // the remove operation, and anything in the administrative folder.
    static bool IsIgnoredName(const CStr& relativeName);

private:
    struct PendingChange {
        DWORD Stamp = 0;
        BYTE Action = 0;
        CStr Path;
    };
    void PairOrQueue(DWORD action, const CStr& path, DWORD now);

    CStr Folder;
    // By file name (the last part of the path, byte-exact).
    std::map<CStr, PendingChange> PendingChanges;
    // The old name of a rename still waiting for its new name.
    CStr RenameFrom;
    DWORD Wait = INFINITE;
};

// The watcher's thread routine over `folder` until `stopEvent` is signalled. A folder that cannot
// be watched leaves it idle until then. `onWatching` is called once, as soon as the watches of the
// whole tree are in place (or watching has been given up). Gives 0.
DWORD RunFolderWatcher(const CStr& folder, HANDLE stopEvent, const std::function<void()>& onWatching = {});

// Starts the session's watcher over its ProjectPath (trailing separators dropped) unless one runs,
// making its WatcherStopEvent (auto-reset) when it has none, and returns once the watches are in
// place (within a generous bound), so that every later change is seen. Called when the project
// opens. False when the thread or event could not be made.
bool StartFolderWatcher(COrbelCvs& session);

// Stops and joins the session's watcher when one runs; the stop event stays for the next open.
// Every entry the calling thread holds on ProviderLock is given up while it waits, as the watcher
// needs that lock to finish, and taken again afterwards.
void StopFolderWatcher(COrbelCvs& session);
