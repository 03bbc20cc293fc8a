// The session's connection to the client component and the end of its life: the client, the
// events sink, the options, and the count of live sessions that keeps the background on-line
// check running and the shared tables filled.
#include "provider/session/connection.h"

#include "platform/com/com.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/core/translate.h"
#include "provider/session/folder_watcher.h"
#include "provider/session/monitor_worker.h"
#include "provider/session/online_check.h"
#include "provider/session/orbel_cvs_sink.h"
#include "provider/session/project_record.h"
#include "provider/session/vexor_calls.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace {

// Counting sessions, starting and stopping the shared threads and emptying the shared tables
// after the last session happen one at a time. The release of the last session leaves
// ProviderLock while it waits for the threads; without this, a session connecting meanwhile
// would take ProviderLock and wait for OnlineCheckLock held by the release (a deadlock), or
// find its project record wiped by the tables' reset.
std::timed_mutex LifecycleMutex;

// Takes LifecycleMutex before any ProviderLock entry of the calling thread, so that the order
// is always the lifecycle first, then ProviderLock. A session made on the monitor worker (its
// question's) may give up: the release of the last session holds the lifecycle while it waits for
// the worker to end, so once the worker is asked to stop, waiting here would never end.
class LifecycleGuard {
public:
    explicit LifecycleGuard(bool mayGiveUp = false) {
        int entries = 0;
        while (ProviderLock.Depth() > 0 && ProviderLock.Leave() >= 0)
            ++entries;
        lock_ = std::unique_lock(LifecycleMutex, std::defer_lock);
        if (!mayGiveUp)
            lock_.lock();
        while (!lock_.owns_lock() && !lock_.try_lock_for(std::chrono::milliseconds(20))) {
            if (MonitorWorkerStopping())
                break;
        }
        for (int i = 0; i < entries; ++i)
            ProviderLock.Enter();
    }
    bool Held() const { return lock_.owns_lock(); }

private:
    std::unique_lock<std::timed_mutex> lock_;
};

void SetClientOptions(IVexorClient* client) {
    CStr noAuthCache = "0";
    ReadSetting("/SVN/NOTUSEAUTHCACHE", noAuthCache);
    // A client that refuses an option still works with its defaults.
    try {
        client->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t(AdminDirName));
        client->SetOption(VEXOR_OPTION_FIXED, com::_variant_t(true));
        client->SetOption(VEXOR_OPTION_NO_AUTH_CACHE, com::_variant_t(noAuthCache == "1"));
    } catch (...) {
    }
}

} // namespace

bool ConnectClient(COrbelCvs& session) {
    if (!session.LiveCounted) {
        LifecycleGuard lifecycle(true);
        if (!lifecycle.Held())
            return false;
        CLockHolder provider(ProviderLock);
        CLockHolder online(OnlineCheckLock);
        StartOnlineCheckIfNeeded();
        session.LiveCounted = true;
    }
    session.Client = nullptr;
    IVexorClientPtr client = CreateVexorClient();
    if (!client) {
        SetLastErrorText(Tr("Cannot create Vexor"));
        return false;
    }
    auto sink = com::MakeObject<COrbelCvsSink>(&session);
    DWORD cookie = 0;
    if (!sink->Advise(client.GetInterfacePtr(), &cookie)) {
        SetLastErrorText(Tr("Cannot subscribe to Vexor events"));
        return false;
    }
    session.Client = std::move(client);
    session.Sink = sink;
    session.AdviseCookie = cookie;
    SetClientOptions(session.Client);
    return true;
}

void ReleaseConnection(COrbelCvs& session) {
    // Released without closing its project: the folder watcher goes first.
    // Nothing is reported: the project is not closed, only its watcher stopped.
    if (session.WatcherThread) {
        CLockHolder hold(ProviderLock);
        StopFolderWatcher(session);
    }
    if (session.Client != nullptr && session.Sink != nullptr) {
        // A sink that cannot be unsubscribed stays alive: the client may still call it.
        if (COrbelCvsSink::Unadvise(session.Client, session.AdviseCookie))
            session.Sink = nullptr;
        else
            session.Sink.Detach();
    }
    session.Client = nullptr;
    session.Output.Reset();

    // A session made by the constructor alone (the monitor worker's) was never counted.
    if (!session.LiveCounted)
        return;
    session.LiveCounted = false;
    LifecycleGuard lifecycle;
    CLockHolder provider(ProviderLock);
    CLockHolder online(OnlineCheckLock);
    if (!OnlineCheckThread)
        return;
    if (--LiveContextCount > 0)
        return;
    StopOnlineCheckThread();
    // The monitor worker may make sessions of its own, which take OnlineCheckLock: it is stopped
    // with that lock left. Both threads are joined before the tables they use are emptied.
    online.Release();
    StopMonitorWorker();
    ResetSharedTables();
}
