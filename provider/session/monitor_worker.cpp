#include "provider/session/monitor_worker.h"

#include "platform/com/runtime.h"
#include "platform/win/files.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "platform/win/timeapi.h"
#include "provider/core/context_factory.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/change_queues.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr DWORD LookPeriodMs = 1000;
constexpr DWORD RestoreAgeMs = 1000;

std::atomic<void (*)()> RenamedChooser{nullptr};
std::atomic<void (*)()> RemovedChooser{nullptr};

// Under ProviderLock, with MonitorWorkerThread.
win::UniqueHandle MonitorStopEvent;
// The worker's own stop event, on its thread.
thread_local HANDLE WorkerStopEvent = nullptr;
DWORD MonitorThreadId = 0;

// A queue's entries as texts: a removed path, or a rename's old path, a line end and its new path.
using QueueEntries = std::set<CStr>;

struct QueueState {
    size_t LastCount = 0;
    bool EntriesLeft = false;
    // What the queue held when its question was last shown: what that showing listed.
    QueueEntries Shown;
};

struct QueueKind {
    const char* Option;
    std::atomic<void (*)()>* Chooser;
    size_t (*Size)();
    void (*Clear)();
    // Under ProviderLock.
    QueueEntries (*Entries)();
};

const QueueKind Renamed{"/SVN/RENAMEMONITOR", &RenamedChooser, [] { return RenamedMap.size(); },
                        [] { RenamedMap.clear(); },
                        [] {
                            QueueEntries entries;
                            for (const auto& [oldPath, newPath] : RenamedMap)
                                entries.insert(oldPath + "\n" + newPath);
                            return entries;
                        }};
const QueueKind Removed{"/SVN/REMOVEMONITOR", &RemovedChooser, [] { return RemovedSet.size(); },
                        [] { RemovedSet.clear(); },
                        [] { return QueueEntries(RemovedSet.begin(), RemovedSet.end()); }};

// Whether the queue holds an entry its last showing did not list. Such an entry
// is asked about as a first one is; only what was offered before waits for the project on-line.
bool HoldsNewEntries(const QueueKind& kind, const QueueState& state) {
    CLockHolder hold(ProviderLock);
    const QueueEntries entries = kind.Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CStr& entry) { return state.Shown.count(entry) == 0; });
}

// session: the worker's own, with no client, no output and no project; it only reads options and
// asks whether the project is on-line.
void LookAtQueue(COrbelCvs& session, const QueueKind& kind, QueueState& state, size_t size) {
    if (size != state.LastCount) {
        // Still growing: wait until it has been still for a whole look.
        state.LastCount = size;
        return;
    }
    CStr option = "0";
    session.GetOption(kind.Option, option);
    if (option == "0") {
        CLockHolder hold(ProviderLock);
        kind.Clear();
    } else if (!state.EntriesLeft || HoldsNewEntries(kind, state) || session.IsOnline(false, "")) {
        void (*chooser)() = kind.Chooser->load();
        if (MonitorWorkerStopping()) {
            // Entries left are offered again by a later worker.
        } else if (chooser != nullptr) {
            {
                CLockHolder hold(ProviderLock);
                state.Shown = kind.Entries();
            }
            chooser();
        } else {
            CLockHolder hold(ProviderLock);
            kind.Clear();
        }
    }
    CLockHolder hold(ProviderLock);
    state.LastCount = kind.Size();
    state.EntriesLeft = state.LastCount != 0;
    if (!state.EntriesLeft)
        state.Shown.clear();
}

void RestoreWritable(DWORD now) {
    CLockHolder hold(ProviderLock);
    for (auto it = ReadOnlyRestoreMap.begin(); it != ReadOnlyRestoreMap.end();) {
        if (static_cast<DWORD>(now - it->second) < RestoreAgeMs) {
            ++it;
            continue;
        }
        DWORD attributes = win::GetFileAttributesA(it->first.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            win::SetFileAttributesA(it->first.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        it = ReadOnlyRestoreMap.erase(it);
    }
}

DWORD MonitorProc(HANDLE stopEvent) {
    WorkerStopEvent = stopEvent;
    HRESULT init = com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Lives as long as this run of the worker, so nothing of it outlives the library.
    std::unique_ptr<COrbelCvs> session = CreateBareSession();
    if (!session) {
        if (SUCCEEDED(init))
            com::CoUninitialize();
        return 1;
    }
    QueueState renamed;
    QueueState removed;
    while (win::WaitForSingleObject(stopEvent, LookPeriodMs) == WAIT_TIMEOUT) {
        size_t renamedSize = 0;
        size_t removedSize = 0;
        bool restore = false;
        {
            CLockHolder hold(ProviderLock);
            renamedSize = RenamedMap.size();
            removedSize = RemovedSet.size();
            restore = !ReadOnlyRestoreMap.empty();
        }
        if (renamedSize != 0)
            LookAtQueue(*session, Renamed, renamed, renamedSize);
        if (removedSize != 0)
            LookAtQueue(*session, Removed, removed, removedSize);
        if (restore)
            RestoreWritable(win::timeGetTime());
    }
    session.reset();
    if (SUCCEEDED(init))
        com::CoUninitialize();
    return 0;
}

} // namespace

void SetMonitorChoosers(const MonitorChoosers& choosers) {
    RenamedChooser = choosers.ShowRenamedChooser;
    RemovedChooser = choosers.ShowRemovedChooser;
}

bool StartMonitorWorker() {
    CLockHolder hold(ProviderLock);
    if (MonitorWorkerThread) {
        if (win::WaitForSingleObject(MonitorWorkerThread.Get(), 0) != WAIT_OBJECT_0)
            return true;
        // Asked to stop from its own thread, it has ended since: start afresh.
        MonitorWorkerThread.Reset();
    }
    if (!MonitorStopEvent) {
        MonitorStopEvent.Reset(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        if (!MonitorStopEvent)
            return false;
    }
    win::ResetEvent(MonitorStopEvent.Get());
    HANDLE stopEvent = MonitorStopEvent.Get();
    DWORD threadId = 0;
    win::UniqueHandle thread(
        win::StartThread([stopEvent]() { return MonitorProc(stopEvent); }, 0, &threadId));
    if (!thread)
        return false;
    MonitorWorkerThread = std::move(thread);
    MonitorThreadId = threadId;
    return true;
}

void StopMonitorWorker() {
    CLockHolder hold(ProviderLock);
    HANDLE thread = MonitorWorkerThread.Get();
    if (!MonitorWorkerThread)
        return;
    win::SetEvent(MonitorStopEvent.Get());
    // A thread cannot wait for its own end; it ends by itself once the chooser returns.
    if (win::GetCurrentThreadId() == MonitorThreadId)
        return;
    int depth = ProviderLock.Depth();
    for (int i = 0; i < depth; ++i)
        ProviderLock.Leave();
    win::WaitForSingleObject(thread, INFINITE);
    for (int i = 0; i < depth; ++i)
        ProviderLock.Enter();
    if (MonitorWorkerThread == thread) {
        MonitorWorkerThread.Reset();
        MonitorThreadId = 0;
        MonitorStopEvent.Reset();
    }
}

bool MonitorWorkerStopping() {
    return WorkerStopEvent != nullptr && win::WaitForSingleObject(WorkerStopEvent, 0) == WAIT_OBJECT_0;
}

bool MonitorWorkerRunningForTesting() {
    CLockHolder hold(ProviderLock);
    return MonitorWorkerThread.Valid();
}
