/*
 * Provides events as handles to shared EventObjects, and critical sections as a recursive mutex
 * with an owner id and entry count beside it. Named events are found again through one
 * process-wide map, guarded by its own lock. Event calls report failure through the last error;
 * critical section calls report nothing.
 */
#include "platform/win/sync.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"

#include <map>
#include <string>

namespace win {

// ---- events ----

namespace {

// Weak pointers keep the map from prolonging an event's life: once its last owner lets go, the
// name is free again.
struct NamedEvents {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<EventObject>> byName;
};

NamedEvents& Names() {
    static NamedEvents* names = new NamedEvents;
    return *names;
}

} // namespace

HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
    }
    NamedEvents& names = Names();
    // Held from lookup to insertion, so two threads creating the same name cannot each make an
    // event.
    std::lock_guard<std::mutex> guard(names.lock);
    std::erase_if(names.byName, [](const auto& entry) { return entry.second.expired(); });
    // For a new name operator[] adds an empty entry, whose lock() gives null; it is filled below.
    // An existing event keeps its own reset mode and state, whatever was passed.
    if (auto existing = names.byName[name].lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return RegisterHandle(existing);
    }
    auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    names.byName[name] = event;
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(event);
}

BOOL SetEvent(HANDLE event) {
    auto object = ObjectFromHandleAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Signal();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto object = ObjectFromHandleAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Unsignal();
    return TRUE;
}

// ---- critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    section->OwningThread = 0;
    section->RecursionCount = 0;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    section->Mutex.lock();
    // The count is changed only with the mutex held. Two nested Enters take it to 1, then 2, and
    // only the first records the owner.
    if (section->RecursionCount++ == 0)
        section->OwningThread = GetCurrentThreadId();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    // Unlocking a mutex this thread does not hold would be undefined; a stray Leave is a fault
    // of the caller that must not break the owner's lock.
    if (section->OwningThread != GetCurrentThreadId() || section->RecursionCount <= 0)
        return;
    // Must come before the unlock, after which another thread may enter and write both fields.
    if (--section->RecursionCount == 0)
        section->OwningThread = 0;
    section->Mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

} // namespace win
