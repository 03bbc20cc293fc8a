#include "platform/win/thread.h"

#include "platform/win/message.h"

#include "platform/win/error.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win {

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

class ThreadObject : public Waitable {
public:
    explicit ThreadObject(DWORD id, bool suspended)
        : Waitable(true, false), id_(id), suspendCount_(suspended ? 1 : 0) {}

    DWORD Id() const { return id_; }

    void WaitUntilResumed() {
        std::unique_lock<std::mutex> lock(gate_);
        resumed_.wait(lock, [this] { return suspendCount_ == 0; });
    }

    DWORD Resume() {
        std::lock_guard<std::mutex> guard(gate_);
        DWORD previous = suspendCount_;
        if (suspendCount_ > 0 && --suspendCount_ == 0)
            resumed_.notify_all();
        return previous;
    }

    std::thread thread;

private:
    const DWORD id_;
    std::mutex gate_;
    std::condition_variable resumed_;
    DWORD suspendCount_;
};

// Every thread the library started and has not joined yet. An ended thread cannot join
// itself, so it parks itself among the finished ones, which the next start (or the library's
// unload) joins.
struct ThreadRegistry {
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<ThreadObject>> running;
    std::vector<std::shared_ptr<ThreadObject>> finished;

    void JoinFinished() {
        std::vector<std::shared_ptr<ThreadObject>> ended;
        {
            std::lock_guard<std::mutex> guard(lock);
            ended.swap(finished);
        }
        for (auto& object : ended)
            if (object->thread.joinable())
                object->thread.join();
    }
};

ThreadRegistry& Registry() {
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

// At unload: join what has ended, and say so when threads are still running, since their code
// may be about to disappear. They are left alone (the registry is never destroyed).
struct UnloadCheck {
    ~UnloadCheck() {
        ThreadRegistry& registry = Registry();
        registry.JoinFinished();
        std::lock_guard<std::mutex> guard(registry.lock);
        if (!registry.running.empty())
            std::fprintf(stderr, "zarnik_platform: %zu thread(s) still running at unload\n",
                         registry.running.size());
    }
} g_unloadCheck;

void RunThread(const std::shared_ptr<ThreadObject>& object, std::function<DWORD()> routine) {
    t_threadId = object->Id();
    object->WaitUntilResumed();
    try {
        routine();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnik_platform: thread %u ended by an exception: %s\n", object->Id(),
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "zarnik_platform: thread %u ended by an exception\n", object->Id());
    }
    // The routine (and whatever it captured) goes before the handle is signalled: once a waiter sees
    // the thread ended it may unload the library that holds the routine's code.
    routine = nullptr;
    // Its windows go before the handle is signalled, so whoever waits for the thread finds them gone.
    EndThreadMessageQueue();
    {
        // Parked before the handle is signalled, so a waiter that then unloads the library
        // finds it ended, not running.
        ThreadRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.running.find(object->Id());
        if (it != registry.running.end()) {
            registry.finished.push_back(std::move(it->second));
            registry.running.erase(it);
        }
    }
    object->Signal();
}

} // namespace

void JoinEndedThreads() {
    Registry().JoinFinished();
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

HANDLE StartThread(std::function<DWORD()> routine, DWORD creationFlags, DWORD* threadId) {
    if (!routine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ThreadRegistry& registry = Registry();
    registry.JoinFinished();

    auto object =
        std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(1), (creationFlags & CREATE_SUSPENDED) != 0);
    HANDLE handle = RegisterHandle(object);
    {
        // Registered before the thread runs, so that its end always finds its entry.
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.running.emplace(object->Id(), object);
        try {
            object->thread = std::thread(RunThread, object, std::move(routine));
        } catch (const std::system_error&) {
            registry.running.erase(object->Id());
            CloseHandle(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    if (threadId)
        *threadId = object->Id();
    return handle;
}

HANDLE CreateThread(LPVOID, size_t, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId) {
    if (routine == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread([routine, parameter] { return routine(parameter); }, creationFlags, threadId);
}

DWORD ResumeThread(HANDLE thread) {
    auto object = ObjectFromHandleAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return object->Resume();
}

} // namespace win
