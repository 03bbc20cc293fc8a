// Threads behind HANDLEs, on std::thread.
//
// A thread's handle is signalled when its routine has returned. Closing the handle does not
// stop or detach the thread: the library keeps every thread it started and joins it once it has
// ended; threads still running when the library is unloaded are reported on stderr.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

#include <cstddef>
#include <functional>

#define CREATE_SUSPENDED 0x00000004u

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

namespace win {

// Stack size and security attributes are accepted and ignored. With CREATE_SUSPENDED the
// routine waits for ResumeThread.
HANDLE CreateThread(LPVOID securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);

// The same with any callable. Exit codes are not kept: the routine's result is dropped, and an
// exception leaving it is reported on stderr and ends only the thread.
HANDLE StartThread(std::function<DWORD()> routine, DWORD creationFlags = 0, DWORD* threadId = nullptr);

// Previous suspend count, or (DWORD)-1 with the last error set.
DWORD ResumeThread(HANDLE thread);

// Joins the threads that have ended, so nothing of them stays behind: a library that waited for
// its threads calls it before it may be unloaded (otherwise the next start joins them).
void JoinEndedThreads();

// A small number, stable for the life of the thread and never 0; also for threads this layer
// did not start.
DWORD GetCurrentThreadId();

} // namespace win
