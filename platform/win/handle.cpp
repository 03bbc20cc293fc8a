/*
 * Keeps the process-wide handle table and carries out waits on the objects in it. Handles are
 * turned into shared references under the table's lock, and the waiting then works on those
 * references alone. Signal states and waiter lists are guarded by a second lock common to the
 * waitable objects, so a wait can test and consume several objects in one step. A thread that must
 * sleep puts a WaitBlock on each object's list, and Signal wakes it to test again.
 */
#include "platform/win/handle.h"

#include "platform/win/error.h"
#include "platform/win/timeapi.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace win {

namespace {

// Process-wide state is allocated once and never destroyed: threads still running while the
// library's static objects are torn down must not find a destroyed table or lock.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Only ever moves up, so a handle kept after its close finds nothing instead of naming a newer
    // object.
    uintptr_t next = 0x100;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

std::mutex& WaitLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

KernelObject::~KernelObject() = default;

// Wakes each waiter, but a wake is only a hint: the waiters test again under the lock, and for an
// auto-reset object the first to get there takes the signal while the others sleep on. Notifying
// under the lock keeps the WaitBlock alive, since it stands on the waiter's stack.
void Waitable::Signal() {
    std::lock_guard<std::mutex> guard(WaitLock());
    signalled_ = true;
    for (WaitBlock* waiter : waiters_)
        waiter->wake.notify_one();
}

// A woken thread that has not yet got the lock finds the object unsignalled and keeps waiting.
void Waitable::Unsignal() {
    std::lock_guard<std::mutex> guard(WaitLock());
    signalled_ = false;
}

// A snapshot that consumes nothing, not even the signal of an auto-reset object.
bool Waitable::IsSignalled() const {
    std::lock_guard<std::mutex> guard(WaitLock());
    return signalled_;
}

// Registering the same object twice gives two handles, each with its own reference and each to be
// closed.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
    if (!object)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out so that erasing the entry does not run a destructor under the table's lock;
        // one that closed another handle would block on that same lock.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // The object may be destroyed here, outside the table's lock.
    object.reset();
    return TRUE;
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                     DWORD milliseconds) {
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    for (const auto& object : objects) {
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (waitAll) {
        // An all-wait could not say which copy of an auto-reset object it consumed.
        std::vector<Waitable*> seen;
        for (const auto& object : objects)
            seen.push_back(object.get());
        // Sorting the addresses puts copies of one object side by side, where adjacent_find sees
        // them.
        std::sort(seen.begin(), seen.end());
        if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }

    // Called under the wait lock: takes the objects when the wait is satisfied.
    auto trySatisfy = [&]() -> std::optional<DWORD> {
        // Two passes, so that a failed attempt changes nothing: if the first object is signalled
        // and the second is not, the first keeps its signal for other waits.
        if (waitAll) {
            for (const auto& object : objects)
                if (!object->signalled_)
                    return std::nullopt;
            for (const auto& object : objects)
                if (!object->manualReset_)
                    object->signalled_ = false;
            return WAIT_OBJECT_0;
        }
        // The lowest index wins and only that object is consumed: with objects 1 and 2 signalled,
        // the result is WAIT_OBJECT_0 + 1 and object 2 stays signalled.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->signalled_) {
                if (!objects[i]->manualReset_)
                    objects[i]->signalled_ = false;
                return static_cast<DWORD>(WAIT_OBJECT_0 + i);
            }
        }
        return std::nullopt;
    };

    // Fixed once, so that wakes without success do not lengthen the wait. With INFINITE it is
    // computed but not used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Held from the first test until the thread sleeps, so no Signal can fall unnoticed between
    // the two.
    std::unique_lock<std::mutex> lock(WaitLock());
    if (auto result = trySatisfy())
        return *result;
    // Tested only after the first attempt: a wait of 0 still takes an object that is already
    // signalled.
    if (milliseconds == 0)
        return WAIT_TIMEOUT;

    WaitBlock block;
    for (const auto& object : objects)
        object->waiters_.push_back(&block);
    // Takes the block off the lists on each way out, while the lock is still held, because
    // unregister and block are destroyed before lock. A pointer left behind would make a later
    // Signal touch a dead stack frame.
    struct Unregister {
        const std::vector<std::shared_ptr<Waitable>>& objects;
        WaitBlock* block;
        ~Unregister() {
            for (const auto& object : objects)
                std::erase(object->waiters_, block);
        }
    } unregister{objects, &block};

    for (;;) {
        if (milliseconds == INFINITE) {
            block.wake.wait(lock);
        } else if (block.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A signal may arrive between the timeout and getting the lock back, so one last
            // attempt is made before giving up.
            if (auto result = trySatisfy())
                return *result;
            return WAIT_TIMEOUT;
        }
        if (auto result = trySatisfy())
            return *result;
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // A handle to an object that cannot be waited on fails like an unknown one. The references
        // gathered here keep the objects alive if another thread closes the handles during the
        // wait.
        auto object = ObjectFromHandleAs<Waitable>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitForObjects(objects, waitAll != FALSE, milliseconds);
}

} // namespace win
