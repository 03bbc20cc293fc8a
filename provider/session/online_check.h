// The background on-line check: one thread per process, started with the first live session and
// stopped with the last; about once a minute it asks the server of every project that holds an
// authentication context whether it answers, with a client of its own.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// The thread's procedure.
DWORD OnlineCheckProc();

// Starts the thread when it is not running and counts one more live session (ConnectClient).
// The caller holds ProviderLock and then OnlineCheckLock.
void StartOnlineCheckIfNeeded();

// The URL the check asks for a record's URL.
CStr OnlineCheckUrl(const CStr& recordUrl);

// The wait between looks at the stop event and how many such waits
// make the pause between two passes (defaults 100 ms and 602).
void SetOnlineCheckTimingForTesting(DWORD waitMs, int waitsPerPass);
// Passes finished since the library was loaded (tests wait for the next one).
int OnlineCheckPassCountForTesting();

// Stops and joins the thread if it still runs (the last session's release, and the library's
// unloading). The caller holds OnlineCheckLock and no ProviderLock entry of its own is needed.
void StopOnlineCheckThread();
