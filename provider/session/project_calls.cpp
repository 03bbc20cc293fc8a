// Opening and closing a session's project, the logon of its authentication context, and the call
// brackets that decide how long the project's session cache lives.
#include "provider/core/orbel_cvs.h"

#include "components/logon/logon.h"
#include "platform/win/timeapi.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/core/translate.h"
#include "provider/session/folder_watcher.h"
#include "provider/session/monitor_worker.h"
#include "provider/session/project_record.h"
#include "provider/session/project_status_walk.h"
#include "provider/session/vexor_calls.h"

#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// The leading decimal number of the setting as an unsigned limit: not a number gives 0, a negative
// number a very large limit.
DWORD SessionTimeLimit() {
    // Milliseconds, compared with timeGetTime differences in BeginCall: "1500ms" gives 1500, and
    // "-1" becomes 4294967295, which no difference can exceed, so the cache is then never renewed.
    CStr value = "1000";
    ReadSetting("/SVN/PLUGINSESSION_TIME", value);
    return static_cast<DWORD>(std::strtol(value.c_str(), nullptr, 10));
}

} // namespace

// A null localPath closes the project. Closing forgets path and URL and stops the watcher but
// leaves the record in ProjectMap, so a later opening can reuse its authentication context.
// Opening first fills the tables under ProviderLock, then logs the client on, taking the lock only
// around record lookups.
bool COrbelCvs::SetProject(const char* localPath, const char* url) {
    CStr line;
    if (localPath == nullptr) {
        {
            CLockHolder hold(ProviderLock);
            if (!ProjectPath.IsEmpty())
                line = CStr(Tr("Closing project: ")) + ProjectPath;
            ProjectPath.Empty();
            ProjectUrl.Empty();
            StopFolderWatcher(*this);
        }
        if (!line.IsEmpty() && Output)
            Output->WriteStatus(line.c_str());
        return true;
    }

    CStr userName;
    bool isNew = false;
    {
        CLockHolder hold(ProviderLock);
        userName = UserName;
        ProjectPath = localPath;
        LastProjectPath = ProjectPath;
        if (!ProjectPath.IsEmpty())
            line = CStr(Tr("Open project: ")) + ProjectPath;
        ProjectUrl = url != nullptr ? url : "";
        if (ProjectUrl.IsEmpty())
            GetUrlOfPath(localPath, ProjectUrl);
        LastProjectUrl = ProjectUrl;
        if (FindProjectRecord(ProjectUrl) == nullptr) {
            CProjectRecord record;
            record.LastCallTime = win::timeGetTime();
            record.Url = ProjectUrl;
            record.UserName = userName;
            ProjectMap.emplace(ProjectUrl, std::move(record));
            isNew = true;
        }
        ExpectProjectStatusWalk(ProjectUrl, ProjectPath);
        StartMonitorWorker();
        StartFolderWatcher(*this);
    }
    if (!line.IsEmpty() && Output)
        Output->WriteStatus(line.c_str());

    try {
        LONG storedId = 0;
        {
            CLockHolder hold(ProviderLock);
            if (CProjectRecord* record = FindProjectRecord(GetProjectUrl()))
                storedId = record->SessionId;
        }
        if (Client == nullptr)
            com::_com_issue_error(E_POINTER);
        CheckVexor(Client->SetOption(VEXOR_OPTION_USER_NAME, com::_variant_t(userName.c_str())));
        LONG id = 0;
        // The record's context is attached again if the client still accepts it, and a known
        // project then needs no logon. Otherwise id 0 is passed, and the id that comes back is
        // logged on and stored.
        if (FAILED(Client->AttachAuthContext(storedId, &id))) {
            CheckVexor(Client->AttachAuthContext(0, &id));
            isNew = true;
        }
        if (isNew) {
            CStr authLine = CStr(Tr("Authenticating with default user")) + " - " + userName;
            if (Output)
                Output->WriteStatus(authLine.c_str());
            IVexorLogon* logon = nullptr;
            HRESULT hr = com::CoCreateInstance(CLSID_VexorLogon, nullptr, CLSCTX_ALL,
                                               IVexorLogon::ComInterfaceId, reinterpret_cast<void**>(&logon));
            if (FAILED(hr) || logon == nullptr)
                com::_com_issue_error(E_POINTER);
            IVexorLogonPtr held(logon, false);
            CheckVexor(logon->LogonDefaultUser(id));
            // A context that could not be attached again is released with this holder.
            CProjectRecord replaced;
            // Declared after replaced, so this hold ends before replaced is destroyed and releases
            // the old context through COM. With 7 stored and 9 attached, replaced carries 7; with
            // equal ids it carries 0, which releases nothing.
            CLockHolder hold(ProviderLock);
            if (CProjectRecord* record = FindProjectRecord(GetProjectUrl())) {
                replaced.SessionId = record->SessionId != id ? record->SessionId : 0;
                record->SessionId = id;
            }
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}

bool COrbelCvs::BeginCall() {
    DWORD limit = SessionTimeLimit();
    // A renewal's old contents, freed after the lock is left: other threads need not wait for it.
    std::optional<CSessionCache> stale;
    {
        CLockHolder hold(ProviderLock);
        if (CProjectRecord* record = FindProjectRecord(GetProjectUrl())) {
            DWORD now = win::timeGetTime();
            // Contents are renewed only while no call is open, since open calls read this cache,
            // and not inside a batch that is still running.
            if (record->Cache && record->ActiveCalls == 0 && (!InBatch || BatchEnded)) {
                // Unsigned subtraction stays right when timeGetTime wraps: from 4294967290 to 10
                // is 16 ms. With a limit of 1000, a gap of 1000 keeps the contents and 1001 renews
                // them.
                if (static_cast<DWORD>(now - record->LastCallTime) > limit) {
                    BatchEnded = 0;
                    stale.emplace();
                    stale->Swap(*record->Cache);
                }
            }
            if (!record->Cache)
                record->Cache = std::make_unique<CSessionCache>();
            // FindOpenCallCache gives the cache out only while this count is above zero, so
            // between calls the contents are kept but not handed out.
            ++record->ActiveCalls;
            record->LastCallTime = now;
        }
    }
    stale.reset();
    // Last, so that a hold is only given when EndCall will follow.
    HoldWorkingCopies(Client, true);
    return true;
}

bool COrbelCvs::EndCall() {
    HoldWorkingCopies(Client, false);
    CLockHolder hold(ProviderLock);
    // A call that fetched for a get it never reached leaves nothing for a later one.
    TreeFetchedForGet.erase(std::this_thread::get_id());
    // The record is found by the current project URL, as in BeginCall, so both brackets must see
    // the same project for the count to balance.
    if (CProjectRecord* record = FindProjectRecord(GetProjectUrl())) {
        --record->ActiveCalls;
        // Idle time is measured from here, so a long call does not age its own cache.
        record->LastCallTime = win::timeGetTime();
    }
    return true;
}

// The name is kept for the session and the process before the client is told, so it stays set even
// when false is returned. Null counts as an empty name. SetProject hands it to the client again.
bool COrbelCvs::SetUserName(const char* name) {
    UserName = name != nullptr ? name : "";
    {
        CLockHolder hold(ProviderLock);
        ProcessUserName = UserName;
    }
    try {
        if (Client == nullptr)
            com::_com_issue_error(E_POINTER);
        CheckVexor(Client->SetOption(VEXOR_OPTION_USER_NAME, com::_variant_t(UserName.c_str())));
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}
