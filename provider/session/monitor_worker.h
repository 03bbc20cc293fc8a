// The monitor worker: one thread per process that acts on the renamed and removed queues once they
// have settled (asking the user through the chooser dialogs, or forgetting them when the user
// turned the questions off) and makes files writable again a second after check-in queued them.
#pragma once

#include "platform/win/types.h"

// The chooser dialogs the worker shows, modally on its own thread with no parent window. Each
// carries out or drops the user's choice and empties its queue (RenamedMap, RemovedSet) under
// ProviderLock as it sees fit; entries it leaves are offered again once the queue has settled and
// the project is on-line. While a chooser is not installed, its queue is emptied as when the user
// cancels it.
struct MonitorChoosers {
    void (*ShowRenamedChooser)() = nullptr;
    void (*ShowRemovedChooser)() = nullptr;
};
void SetMonitorChoosers(const MonitorChoosers& choosers);

// Starts the worker unless it runs (MonitorWorkerThread). Called by every project open; the first
// one starts it. False when the thread could not be made.
bool StartMonitorWorker();

// Stops and joins the worker when it runs; the next StartMonitorWorker starts a new one. Every entry
// the calling thread holds on ProviderLock is given up while it waits. Must run before the library
// is unloaded: when the last session of the process goes, before the shared tables are emptied.
// Called on the worker's own thread (by a chooser's session), it only asks the worker to stop.
void StopMonitorWorker();

// True on the worker's own thread once it was asked to stop: whoever asked waits for it to end,
// perhaps while holding what a new session takes, so it starts nothing more.
bool MonitorWorkerStopping();

// Whether the worker thread runs.
bool MonitorWorkerRunningForTesting();
