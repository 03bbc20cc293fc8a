// Events, critical sections and thread-local slots.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

#include <atomic>
#include <mutex>

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64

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
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// A Leave by a thread that does not own the section is ignored.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Holds a critical section for a scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& section) : section_(section) {
        EnterCriticalSection(&section_);
    }
    ~CriticalSectionLock() { LeaveCriticalSection(&section_); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& section_;
};

// Thread-local slots. A slot reads as null in every thread until that thread sets it, also
// after the index was freed and allocated again.
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

} // namespace win
