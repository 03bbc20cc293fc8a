#include "provider/session/project_record.h"

#include "components/logon/logon.h"
#include "platform/com/com.h"
#include "provider/core/process_state.h"
#include "provider/core/session_values_lookup.h"
#include "provider/session/monitor_worker.h"
#include "provider/session/online_check.h"
#include "provider/session/vexor_calls.h"

#include <cassert>
#include <mutex>
#include <utility>

ProjectMapType ProjectMap;

namespace {

// The library may be unloaded (or the process end) without its last session released: the
// threads it started are stopped and joined first, so none runs its code or reads its tables
// afterwards. Defined after ProjectMap, so it is destroyed before it; the core part's locks are
// made earlier in start-up (its objects come first in the link) and outlive it.
struct StopThreadsAtUnload {
    ~StopThreadsAtUnload() { StopSessionThreads(); }
} TheStopThreadsAtUnload;

} // namespace

void StopSessionThreads() {
    StopMonitorWorker();
    CLockHolder hold(OnlineCheckLock);
    StopOnlineCheckThread();
}

CProjectRecord::CProjectRecord(CProjectRecord&& other) noexcept
    : LastCallTime(other.LastCallTime), ActiveCalls(other.ActiveCalls), Online(other.Online),
      OnlineChecked(other.OnlineChecked), Cache(std::move(other.Cache)), Url(std::move(other.Url)),
      UserName(std::move(other.UserName)), SessionId(std::exchange(other.SessionId, 0)),
      StatusWalkRoot(std::move(other.StatusWalkRoot)) {}

CProjectRecord::~CProjectRecord() {
    ReleaseAuthContext();
}

void CProjectRecord::ReleaseAuthContext() noexcept {
    if (SessionId == 0)
        return;
    int32_t id = std::exchange(SessionId, 0);
    // Records go on whatever thread releases the last session; it may not have COM yet.
    HRESULT init = com::CoInitialize(nullptr);
    {
        IVexorLogonPtr logon;
        if (SUCCEEDED(logon.CreateInstance(CLSID_VexorLogon)) && logon)
            logon->ReleaseContext(id);
    }
    if (SUCCEEDED(init))
        com::CoUninitialize();
}

CProjectRecord* FindProjectRecord(const CStr& url) {
    assert(ProviderLock.HeldByThisThread());
    auto found = ProjectMap.find(url);
    return found != ProjectMap.end() ? &found->second : nullptr;
}

CSessionCache* FindOpenCallCache(const CStr& url) {
    assert(ProviderLock.HeldByThisThread());
    CProjectRecord* record = FindProjectRecord(url);
    if (record == nullptr || !record->Cache || record->ActiveCalls <= 0)
        return nullptr;
    return record->Cache.get();
}

void ResetProjectTables() {
    for (auto& entry : ProjectMap)
        entry.second.Cache.reset();
    ProjectMap.clear();
}

SessionValueMap* OpenCallSessionValues(const CStr& url) {
    CSessionCache* cache = FindOpenCallCache(url);
    return cache != nullptr ? &cache->SessionValues : nullptr;
}
