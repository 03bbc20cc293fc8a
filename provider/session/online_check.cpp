#include "provider/session/online_check.h"

#include "platform/com/com.h"
#include "platform/win/handle.h"
#include "platform/win/registry.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/project_record.h"
#include "provider/session/vexor_calls.h"

#include <atomic>
#include <cassert>
#include <map>
#include <vector>

namespace {

std::atomic<DWORD> WaitMs{100};
std::atomic<int> WaitsPerPass{602};
std::atomic<int> PassCount{0};

// "1" unless the value says otherwise; a missing, unreadable or empty value keeps "1". The options
// page writes the store's value; the older key is the fallback.
bool AutoOnlineEnabled() {
    std::string value = ReadStoredOrLegacy("/SVN/AUTOONLINE",
                                           (std::string(LegacySettingsRoot) + "\\SVN").c_str(), "AUTOONLINE");
    return value.empty() || value == "1";
}

struct CheckTarget {
    int32_t SessionId = 0;
    bool Result = false;
    std::vector<CStr> RecordUrls; // the records whose URL leads here
};

bool StopRequested() {
    return win::WaitForSingleObject(OnlineCheckStopEvent.Get(), 0) == WAIT_OBJECT_0;
}

// One pass; false when the stop event cut it short.
bool RunPass(IVexorClient* client) {
    if (!AutoOnlineEnabled())
        return true;
    std::map<CStr, CheckTarget> targets; // ascending byte order of the URLs asked
    {
        CLockHolder hold(ProviderLock);
        for (const auto& entry : ProjectMap) {
            const CProjectRecord& record = entry.second;
            if (record.SessionId == 0)
                continue;
            CheckTarget& target = targets[OnlineCheckUrl(record.Url)];
            target.SessionId = record.SessionId;
            target.RecordUrls.push_back(record.Url);
        }
    }
    if (targets.empty())
        return true;
    if (client != nullptr) {
        for (auto& [url, target] : targets) {
            try {
                LONG attached = 0;
                CheckVexor(client->AttachAuthContext(target.SessionId, &attached));
                CheckVexor(client->CheckUrl(ToBstr(url.c_str()), ToBstr("HEAD")));
                target.Result = true;
            } catch (const com::_com_error&) {
                target.Result = false;
            }
            if (StopRequested())
                return false;
        }
    }
    // Results go back by the records' own URLs, so a URL that the check had to rewrite still
    // reaches its record.
    CLockHolder hold(ProviderLock);
    for (const auto& [url, target] : targets)
        for (const CStr& recordUrl : target.RecordUrls)
            if (CProjectRecord* record = FindProjectRecord(recordUrl);
                record != nullptr && record->Url == recordUrl)
                record->Online = target.Result;
    return true;
}

DWORD OnlineCheckEntry(LPVOID) {
    return OnlineCheckProc();
}

} // namespace

CStr OnlineCheckUrl(const CStr& recordUrl) {
    // The client canonicalises URLs itself; only the separators of a path typed the Windows way
    // are turned.
    CStr url = recordUrl;
    url.Replace('\\', '/');
    return url;
}

DWORD OnlineCheckProc() {
    HRESULT init = com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IVexorClientPtr client = CreateVexorClient();
    int timeouts = 0;
    for (;;) {
        if (win::WaitForSingleObject(OnlineCheckStopEvent.Get(), WaitMs.load()) == WAIT_OBJECT_0)
            break;
        if (++timeouts < WaitsPerPass.load())
            continue;
        timeouts = 0;
        bool finished = RunPass(client.GetInterfacePtr());
        ++PassCount;
        if (!finished)
            break;
    }
    client = nullptr;
    if (SUCCEEDED(init))
        com::CoUninitialize();
    win::SetEvent(OnlineCheckStoppedEvent.Get());
    return 0;
}

void StartOnlineCheckIfNeeded() {
    assert(ProviderLock.HeldByThisThread() && OnlineCheckLock.HeldByThisThread());
    if (!OnlineCheckStopEvent)
        OnlineCheckStopEvent.Reset(win::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!OnlineCheckStoppedEvent)
        OnlineCheckStoppedEvent.Reset(win::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!OnlineCheckThread) {
        // A plain entry point: nothing of the library's own code (such as a lambda's manager)
        // is left for the platform's thread to run after the handle is signalled.
        OnlineCheckThread.Reset(win::CreateThread(nullptr, 0, OnlineCheckEntry, nullptr, 0, nullptr));
        LiveContextCount = 1;
    } else {
        ++LiveContextCount;
    }
}

void SetOnlineCheckTimingForTesting(DWORD waitMs, int waitsPerPass) {
    WaitMs = waitMs;
    WaitsPerPass = waitsPerPass > 0 ? waitsPerPass : 1;
}

int OnlineCheckPassCountForTesting() {
    return PassCount.load();
}

void StopOnlineCheckThread() {
    assert(OnlineCheckLock.HeldByThisThread());
    if (!OnlineCheckThread)
        return;
    win::SetEvent(OnlineCheckStopEvent.Get());
    LiveContextCount = 0;
    // The check takes ProviderLock for its work: every entry of this thread is left while it
    // finishes, and taken again afterwards.
    int entries = 0;
    while (ProviderLock.Depth() > 0 && ProviderLock.Leave() >= 0)
        ++entries;
    win::WaitForSingleObject(OnlineCheckThread.Get(), INFINITE);
    for (int i = 0; i < entries; ++i)
        ProviderLock.Enter();
    OnlineCheckThread.Reset();
    OnlineCheckStopEvent.Reset();
    OnlineCheckStoppedEvent.Reset();
}
