/*
 * Exercises the win:: counterparts of the Win32 events, waits, threads, critical sections and tick
 * counts, checking the return codes and last-error values that callers depend on. Tests make
 * events through a small helper, give handles to an object that closes them on scope exit, and
 * start threads whose lambdas mostly capture locals by reference. On the passing path a thread has
 * therefore ended, or made its last use of those locals, before the test returns. Events used as
 * gates hold threads at a known point, so results rest on signals more than on scheduling.
 */
#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "platform/win/timeapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Bound of 30 seconds for waits that are expected to succeed, so a hang turns into a test failure.
// Such a wait returns as soon as the object is signalled; waits meant to time out use 0 to 20 ms
// instead.
constexpr DWORD kDeadlineMs = 30000;

// Polls until `done` holds or the generous deadline has passed.
bool Eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // The condition is tested before the clock, so `done` runs at least once. The steady clock
    // keeps a change of system time from shortening or stretching the wait.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Handles closed at the end of a test.
struct Handles {
    std::vector<HANDLE> list;
    HANDLE Add(HANDLE h) {
        // EXPECT records a null handle without stopping the test, so the null is still stored and
        // returned.
        EXPECT_NE(h, nullptr);
        list.push_back(h);
        return h;
    }
    // Runs after the locals declared later than this object are gone. A handle that a test closes
    // itself must stay out of the list, or it would be closed twice.
    ~Handles() {
        for (HANDLE h : list)
            win::CloseHandle(h);
    }
};

HANDLE Event(Handles& handles, bool manual, bool initial) {
    return handles.Add(win::CreateEventA(nullptr, manual, initial, nullptr));
}

TEST(Events, ManualResetStaysSignalledAutoResetIsTakenByOneWait) {
    Handles h;
    HANDLE manual = Event(h, true, true);
    HANDLE autoReset = Event(h, false, true);
    // A zero timeout tests the state without blocking. The manual-reset event answers twice; the
    // auto-reset one answers once, because the successful wait itself clears it.
    EXPECT_EQ(win::WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(win::ResetEvent(manual));
    EXPECT_EQ(win::WaitForSingleObject(manual, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(win::SetEvent(autoReset));
    EXPECT_EQ(win::WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
}

TEST(Events, ManualResetReleasesEveryWaiter) {
    Handles h;
    HANDLE event = Event(h, true, false);
    std::atomic<int> released{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(h.Add(win::StartThread([&] {
            if (win::WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0)
                ++released;
            return 0u;
        })));
    }
    // The event stays set, so a thread that reaches its wait after this call passes as well. The
    // test need not check that all four are already blocked.
    EXPECT_TRUE(win::SetEvent(event));
    // TRUE waits for all four thread handles, and a thread increments before it returns, so the
    // count below is final.
    ASSERT_EQ(
        win::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, kDeadlineMs),
        WAIT_OBJECT_0);
    EXPECT_EQ(released, 4);
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
    Handles h;
    HANDLE event = Event(h, false, false);
    std::atomic<int> released{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(h.Add(win::StartThread([&] {
            win::WaitForSingleObject(event, INFINITE);
            ++released;
            return 0u;
        })));
    }
    for (int set = 1; set <= 3; ++set) {
        // If no thread is waiting yet, the signal stays until one arrives, so a slow thread start
        // loses nothing. Setting again before the signal is taken would merge two sets into one,
        // hence the wait for `released` in each round.
        EXPECT_TRUE(win::SetEvent(event));
        ASSERT_TRUE(Eventually([&] { return released >= set; }));
        // Equality catches a set that freed two waiters: after the first round the count must be
        // 1, not 2 or 3.
        EXPECT_EQ(released, set);
        // The release took the signal with it.
        EXPECT_EQ(win::WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    }
    EXPECT_EQ(win::WaitForMultipleObjects(3, threads.data(), TRUE, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(released, 3);
}

TEST(Waits, AnyGivesTheFirstSignalledAndTakesOnlyIt) {
    Handles h;
    HANDLE a = Event(h, false, false);
    HANDLE b = Event(h, false, false);
    HANDLE both[] = {a, b};
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
    win::SetEvent(b);
    // The result is WAIT_OBJECT_0 plus the array index, and b sits at index 1.
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    win::SetEvent(a);
    win::SetEvent(b);
    // With both set, the lowest index wins and b keeps its signal. The next call therefore gives
    // index 1, and the one after finds nothing left.
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, AllWaitsForEveryObjectAndTakesNothingBefore) {
    Handles h;
    HANDLE a = Event(h, false, false);
    HANDLE b = Event(h, false, false);
    HANDLE both[] = {a, b};
    win::SetEvent(a);
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    // The failed all-wait left a's signal in place.
    HANDLE setter = h.Add(win::StartThread([&] { return static_cast<DWORD>(win::SetEvent(b)); }));
    // Nothing sets a again, so this succeeds only if its signal survived the timed-out wait.
    // Success takes both signals, as the two zero-timeout checks show.
    EXPECT_EQ(win::WaitForMultipleObjects(2, both, TRUE, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(win::WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(win::WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    EXPECT_EQ(win::WaitForSingleObject(setter, kDeadlineMs), WAIT_OBJECT_0);
}

TEST(Waits, BadArgumentsFail) {
    Handles h;
    HANDLE a = Event(h, true, true);
    // Clears the last error, so the code checked below has to come from the failing wait.
    win::SetLastError(0);
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777770));
    EXPECT_EQ(win::WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(win::WaitForMultipleObjects(0, &a, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HANDLE twice[] = {a, a};
    // A handle listed twice is refused when waiting for all but accepted when waiting for any. As
    // `a` is manual-reset and set, the accepted call gives index 0 at once.
    EXPECT_EQ(win::WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(win::WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    // Repeated handles are fine in a wait for any, so the count, one over the limit, is what makes
    // this call fail.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, a);
    EXPECT_EQ(win::WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0),
              WAIT_FAILED);

    // Kept out of `h`, because the test closes this handle itself.
    HANDLE closed = win::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_TRUE(win::CloseHandle(closed));
    EXPECT_FALSE(win::CloseHandle(closed));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(win::WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_FALSE(win::SetEvent(closed));
    EXPECT_FALSE(win::CloseHandle(nullptr));
}

TEST(Waits, NamedEventsShareOneObject) {
    Handles h;
    HANDLE first = h.Add(win::CreateEventA(nullptr, TRUE, FALSE, "zarnik-test-named"));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The same name opens the existing event, which the last error reports. The handle value is
    // still a new one and needs its own close.
    HANDLE second = h.Add(win::CreateEventA(nullptr, TRUE, FALSE, "zarnik-test-named"));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first, second);
    // Setting through one handle and waiting through the other shows that both lead to the same
    // event.
    win::SetEvent(second);
    EXPECT_EQ(win::WaitForSingleObject(first, 0), WAIT_OBJECT_0);
}

// Shared by a test and its thread, which blocks on `gate` and then sets `ran`. The thread holds a
// plain pointer, so the creator must keep the object alive until the thread has ended.
struct Gated {
    HANDLE gate;
    std::atomic<bool> ran{false};
};

DWORD WaitForGateThenMark(LPVOID parameter) {
    auto* gated = static_cast<Gated*>(parameter);
    win::WaitForSingleObject(gated->gate, INFINITE);
    gated->ran = true;
    return 0;
}

TEST(Threads, HandleIsSignalledWhenTheRoutineHasReturned) {
    Handles h;
    Gated gated{Event(h, true, false)};
    DWORD id = 0;
    HANDLE thread = h.Add(win::CreateThread(nullptr, 0, WaitForGateThenMark, &gated, 0, &id));
    EXPECT_NE(id, 0u);
    // The gate is still shut, so the routine cannot have returned and the handle must not be
    // signalled yet.
    EXPECT_EQ(win::WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    EXPECT_FALSE(gated.ran);

    win::SetEvent(gated.gate);
    ASSERT_EQ(win::WaitForSingleObject(thread, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_TRUE(gated.ran);
    // A thread handle stays signalled.
    EXPECT_EQ(win::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
}

// A library that started the thread may be unloaded as soon as its handle is signalled, so what
// the routine captured must be gone by then.
TEST(Threads, TheRoutineIsDestroyedBeforeTheHandleIsSignalled) {
    // The destructor runs when the routine's captures are destroyed and asks whether the thread
    // handle is still unsignalled. WAIT_TIMEOUT means the captures went first, which is the order
    // wanted, and is recorded as 1.
    struct Probe {
        std::shared_ptr<std::atomic<int>> destroyedWhileRunning;
        HANDLE* handle;
        ~Probe() {
            // The temporary that make_shared copies from is destroyed too, but `handle` is still
            // null at that point, so it records nothing.
            if (destroyedWhileRunning && *handle != nullptr &&
                win::WaitForSingleObject(*handle, 0) == WAIT_TIMEOUT)
                destroyedWhileRunning->store(1);
        }
    };
    auto seen = std::make_shared<std::atomic<int>>(0);
    HANDLE handle = nullptr;
    HANDLE gate = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto probe = std::make_shared<Probe>(Probe{seen, &handle});
    std::function<DWORD()> routine = [probe, gate]() -> DWORD {
        win::WaitForSingleObject(gate, INFINITE);
        return 0;
    };
    // Drops the test's own reference. Otherwise the probe would live until the test returns and
    // `seen` would stay 0.
    probe.reset();
    // The shut gate keeps the routine from finishing, and so the probe from being destroyed,
    // before `handle` is assigned.
    handle = win::StartThread(std::move(routine));
    ASSERT_NE(handle, nullptr);
    win::SetEvent(gate);
    ASSERT_EQ(win::WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(seen->load(), 1) << "the routine's captures outlived the thread's end";
    win::CloseHandle(handle);
    win::CloseHandle(gate);
}

TEST(Threads, IdsAreStableAndDistinct) {
    Handles h;
    DWORD mine = win::GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(win::GetCurrentThreadId(), mine);
    DWORD reported = 0;
    std::atomic<DWORD> seen{0};
    HANDLE thread = h.Add(win::StartThread(
        [&] {
            seen = win::GetCurrentThreadId();
            return 0u;
        },
        0, &reported));
    // Waiting for the end first means `seen` has been written before it is compared with the id
    // stored in `reported`.
    ASSERT_EQ(win::WaitForSingleObject(thread, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(seen, reported);
    EXPECT_NE(seen, mine);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    Handles h;
    std::atomic<bool> ran{false};
    HANDLE thread = h.Add(win::StartThread(
        [&] {
            ran = true;
            return 5u;
        },
        CREATE_SUSPENDED));
    EXPECT_EQ(win::WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    EXPECT_FALSE(ran);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 below, where it is no longer suspended.
    EXPECT_EQ(win::ResumeThread(thread), 1u);
    ASSERT_EQ(win::WaitForSingleObject(thread, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(win::ResumeThread(thread), 0u);
}

TEST(Threads, AnExceptionEndsOnlyTheThread) {
    Handles h;
    // The exception has to be caught by the code that runs the routine, since one escaping a
    // std::thread would call std::terminate and end the whole process. The handle must still be
    // signalled, or waiters would hang.
    HANDLE thread = h.Add(win::StartThread([]() -> DWORD { throw std::runtime_error("test exception"); }));
    ASSERT_EQ(win::WaitForSingleObject(thread, kDeadlineMs), WAIT_OBJECT_0);
    // The process goes on: the next thread starts and ends as usual.
    std::atomic<bool> ran{false};
    HANDLE next = h.Add(win::StartThread([&] {
        ran = true;
        return 0u;
    }));
    ASSERT_EQ(win::WaitForSingleObject(next, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
}

TEST(Threads, AClosedHandleDoesNotStopTheThread) {
    Handles h;
    HANDLE done = Event(h, true, false);
    HANDLE gate = Event(h, true, false);
    HANDLE thread = win::StartThread([&] {
        win::WaitForSingleObject(gate, INFINITE);
        win::SetEvent(done);
        return 0u;
    });
    // The gate is still shut, so the thread is surely unfinished when its handle goes. After that,
    // `done` is the sign that it ran on.
    EXPECT_TRUE(win::CloseHandle(thread));
    win::SetEvent(gate);
    EXPECT_EQ(win::WaitForSingleObject(done, kDeadlineMs), WAIT_OBJECT_0);
}

TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads) {
    Handles h;
    CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    win::EnterCriticalSection(&section);
    // Two entries by the owner need two leaves. After the first the count is 1 and the other
    // thread stays blocked; after the second it can enter.
    win::EnterCriticalSection(&section);

    // Another thread gets the section only once every entry of the owner is left.
    HANDLE entered = Event(h, true, false);
    HANDLE other = h.Add(win::StartThread([&] {
        // A stray Leave from a thread that does not own the section changes nothing.
        win::LeaveCriticalSection(&section);
        win::EnterCriticalSection(&section);
        win::SetEvent(entered);
        win::LeaveCriticalSection(&section);
        return 0u;
    }));
    EXPECT_EQ(win::WaitForSingleObject(entered, 20), WAIT_TIMEOUT);
    win::LeaveCriticalSection(&section);
    EXPECT_EQ(win::WaitForSingleObject(entered, 20), WAIT_TIMEOUT); // still held once
    EXPECT_EQ(section.RecursionCount, 1);
    EXPECT_EQ(section.OwningThread.load(), win::GetCurrentThreadId());
    win::LeaveCriticalSection(&section);
    EXPECT_EQ(win::WaitForSingleObject(entered, kDeadlineMs), WAIT_OBJECT_0);
    // Once the other thread has ended, nobody else is changing the section, so its fields can be
    // read.
    ASSERT_EQ(win::WaitForSingleObject(other, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(section.OwningThread.load(), 0u);
    EXPECT_EQ(section.RecursionCount, 0);
    win::DeleteCriticalSection(&section);
}

TEST(CriticalSections, KeepACounterExact) {
    CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    long counter = 0;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(win::StartThread([&] {
            for (int n = 0; n < 20000; ++n) {
                win::EnterCriticalSection(&section);
                win::EnterCriticalSection(&section);
                // `counter` is a plain long, so the section alone keeps increments from being
                // lost: 4 threads times 20000 give 80000. The doubled entry exercises recursion
                // while other threads compete.
                ++counter;
                win::LeaveCriticalSection(&section);
                win::LeaveCriticalSection(&section);
            }
            return 0u;
        }));
    }
    EXPECT_EQ(win::WaitForMultipleObjects(4, threads.data(), TRUE, kDeadlineMs), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        win::CloseHandle(t);
    EXPECT_EQ(counter, 80000);
}

TEST(Time, TickCountsFollowOneSteadyClock) {
    ULONGLONG start = win::GetTickCount64();
    win::Sleep(20);
    ULONGLONG end = win::GetTickCount64();
    // Allowing 19 instead of 20 leaves room for rounding in the two millisecond readings.
    EXPECT_GE(end - start, 19u);
    // The 32-bit counts are the low part of the same clock.
    DWORD tick = win::GetTickCount();
    // Unsigned 32-bit subtraction survives a wrap of the low part: from 0xFFFFFFFE to 3 the
    // difference is 5. A count running behind would give a huge value and fail.
    EXPECT_LE(static_cast<DWORD>(tick - static_cast<DWORD>(end)), 1000u);
    EXPECT_LE(static_cast<DWORD>(win::timeGetTime() - tick), 1000u);
}

} // namespace
