// The process's project records: one per repository URL, with the project's call count, its
// on-line state, its session cache and the authentication context its sessions attach.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ordering.h"
#include "provider/session/session_cache.h"

#include <map>
#include <memory>

class CProjectRecord {
public:
    CProjectRecord() = default;
    // A record owns its authentication context, so it moves but never copies: two copies would
    // each release the same context.
    CProjectRecord(const CProjectRecord&) = delete;
    CProjectRecord& operator=(const CProjectRecord&) = delete;
    CProjectRecord(CProjectRecord&& other) noexcept;
    // Releases the authentication context.
    ~CProjectRecord();

    DWORD LastCallTime = 0;
    int32_t ActiveCalls = 0;
    bool Online = true;
    bool OnlineChecked = false;
    std::unique_ptr<CSessionCache> Cache;
    CStr Url;
    CStr UserName;
    int32_t SessionId = 0;
    // The working copy to read whole at the next local status fetch of a query: set when a
    // session opens the project, emptied by that fetch.
    CStr StatusWalkRoot;

private:
    void ReleaseAuthContext() noexcept;
};

using ProjectMapType = std::map<CStr, CProjectRecord, UrlLess>;

// Under ProviderLock.
extern ProjectMapType ProjectMap;

// The record of url, null when there is none. The caller holds ProviderLock.
CProjectRecord* FindProjectRecord(const CStr& url);
// The cache of url's record when the record has one and at least one call is open (the only time
// a cache may be used), else null. The caller holds ProviderLock.
CSessionCache* FindOpenCallCache(const CStr& url);

// Forgets every record and its cache (a shared-table reset).
void ResetProjectTables();

// Stops and joins the threads every session shares (the monitor worker, the background on-line
// check); the library's unload calls it before any of its static objects go, since those threads
// use them.
void StopSessionThreads();
// The session values of url's cache while a call is open, else null (the core's session-value
// lookup). The caller holds ProviderLock.
SessionValueMap* OpenCallSessionValues(const CStr& url);
