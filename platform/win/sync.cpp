#include "platform/win/sync.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace win {

// ---- events ----

namespace {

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
    std::lock_guard<std::mutex> guard(names.lock);
    std::erase_if(names.byName, [](const auto& entry) { return entry.second.expired(); });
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
    if (section->RecursionCount++ == 0)
        section->OwningThread = GetCurrentThreadId();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    if (!section->Mutex.try_lock())
        return FALSE;
    if (section->RecursionCount++ == 0)
        section->OwningThread = GetCurrentThreadId();
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    // Unlocking a mutex this thread does not hold would be undefined; a stray Leave is a fault
    // of the caller that must not break the owner's lock.
    if (section->OwningThread != GetCurrentThreadId() || section->RecursionCount <= 0)
        return;
    if (--section->RecursionCount == 0)
        section->OwningThread = 0;
    section->Mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

// ---- thread-local slots ----

namespace {

constexpr DWORD kTlsSlots = 1088;

// Per slot a generation: odd while allocated. A thread's value counts only when it was set in
// the slot's current generation, so a freed and re-allocated slot reads as null everywhere.
struct TlsTable {
    std::mutex lock;
    std::array<std::atomic<uint64_t>, kTlsSlots> generation{};
};

TlsTable& Tls() {
    static TlsTable* table = new TlsTable;
    return *table;
}

struct TlsValue {
    uint64_t generation = 0;
    LPVOID value = nullptr;
};

thread_local std::vector<TlsValue> t_tlsValues;

bool TlsInUse(DWORD index, uint64_t* generation) {
    if (index >= kTlsSlots)
        return false;
    *generation = Tls().generation[index].load(std::memory_order_acquire);
    return (*generation & 1) != 0;
}

} // namespace

DWORD TlsAlloc() {
    TlsTable& table = Tls();
    std::lock_guard<std::mutex> guard(table.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        uint64_t generation = table.generation[i].load();
        if ((generation & 1) == 0) {
            table.generation[i].store(generation + 1, std::memory_order_release);
            return i;
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
    TlsTable& table = Tls();
    std::lock_guard<std::mutex> guard(table.lock);
    uint64_t generation = 0;
    if (!TlsInUse(index, &generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    table.generation[index].store(generation + 1, std::memory_order_release);
    return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
    uint64_t generation = 0;
    if (!TlsInUse(index, &generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Success clears the last error, so that a stored null can be told from a failure.
    SetLastError(ERROR_SUCCESS);
    if (index >= t_tlsValues.size() || t_tlsValues[index].generation != generation)
        return nullptr;
    return t_tlsValues[index].value;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
    uint64_t generation = 0;
    if (!TlsInUse(index, &generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= t_tlsValues.size())
        t_tlsValues.resize(index + 1);
    t_tlsValues[index] = TlsValue{generation, value};
    return TRUE;
}

} // namespace win
