// Events and critical sections.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

#include <atomic>
#include <mutex>

// A recursive lock. Its owner may enter it again; each Enter needs its Leave. Not copyable,
// as a Windows critical section must not be copied either.
struct CRITICAL_SECTION {
    std::recursive_mutex Mutex;
    std::atomic<DWORD> OwningThread{0}; // thread id of the owner, 0 when free
    LONG RecursionCount = 0;            // entries of the owner; touched by the owner only
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

namespace win {

// An event object; other layers may create and signal events through the handle too.
class EventObject : public Waitable {
public:
    using Waitable::Waitable;
};

// Named events are known within this process only.
HANDLE CreateEventA(LPVOID securityAttributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
// A Leave by a thread that does not own the section is ignored.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

} // namespace win
