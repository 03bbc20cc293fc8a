#include "tests/platform/win/window_fixture.h"

#include "platform/win/timer.h"
#include "tests/support/manual_timer_clock.h"

#include <atomic>

namespace {

using namespace wtest;

// Timers on a clock the test moves by hand; the steady clock comes back afterwards.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<testsupport::ManualTimerClock>(1000);
        win::SetTimerClockForTesting(clock_);
        window_ = MakeWindow(&none_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (win::IsWindow(window_))
            win::DestroyWindow(window_);
        DrainQueue();
        win::SetTimerClockForTesting(nullptr);
    }

    // The timer ids of the WM_TIMERs waiting now, taken out in order.
    std::vector<UINT_PTR> TakeTimers(HWND hwnd = nullptr) {
        std::vector<UINT_PTR> ids;
        MSG msg;
        while (win::PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE))
            ids.push_back(msg.wParam);
        return ids;
    }

    std::shared_ptr<testsupport::ManualTimerClock> clock_;
    Handler none_;
    HWND window_ = nullptr;
};

using Ids = std::vector<UINT_PTR>;

TEST_F(TimerTest, DueTimersFireInTheOrderTheyCameDue) {
    EXPECT_EQ(win::SetTimer(window_, 1, 300, nullptr), 1u);
    EXPECT_EQ(win::SetTimer(window_, 2, 100, nullptr), 2u);
    EXPECT_EQ(win::SetTimer(window_, 3, 200, nullptr), 3u);
    EXPECT_EQ(win::SetTimer(window_, 4, 200, nullptr), 4u); // due with 3: set later, comes later
    clock_->Advance(99);
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(201);
    EXPECT_EQ(TakeTimers(), (Ids{2, 3, 4, 1}));
    EXPECT_EQ(TakeTimers(), Ids{});
    MSG msg;
    clock_->Advance(100); // 400: timer 2 again
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, window_);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(msg.lParam, 0);
}

TEST_F(TimerTest, MissedPeriodsGiveOneMessage) {
    win::SetTimer(window_, 1, 100, nullptr);
    clock_->Advance(550);
    EXPECT_EQ(TakeTimers(), Ids{1});
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(40); // 590: the next due time is 600
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(10);
    EXPECT_EQ(TakeTimers(), Ids{1});
}

TEST_F(TimerTest, KillStopsOnlyThatTimerEvenWhenItWasDue) {
    win::SetTimer(window_, 1, 100, nullptr);
    win::SetTimer(window_, 2, 100, nullptr);
    clock_->Advance(100);
    MSG msg;
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)); // timer 1 now waits
    EXPECT_TRUE(win::KillTimer(window_, 1));
    EXPECT_FALSE(win::KillTimer(window_, 1));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(TakeTimers(), Ids{2});
    clock_->Advance(1000);
    EXPECT_EQ(TakeTimers(), Ids{2});
}

TEST_F(TimerTest, SettingAnIdAgainReplacesIt) {
    win::SetTimer(window_, 1, 100, nullptr);
    clock_->Advance(90);
    EXPECT_EQ(win::SetTimer(window_, 1, 100, nullptr), 1u); // starts its period again
    clock_->Advance(20);
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(80);
    EXPECT_EQ(TakeTimers(), Ids{1});
    // A due timer set again loses the message it had waiting.
    clock_->Advance(100);
    win::SetTimer(window_, 1, 500, nullptr);
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(499);
    EXPECT_EQ(TakeTimers(), Ids{});
    clock_->Advance(1);
    EXPECT_EQ(TakeTimers(), Ids{1});
}

TEST_F(TimerTest, ADestroyedWindowsTimersAreGone) {
    Handler none;
    HWND other = MakeWindow(&none);
    win::SetTimer(other, 1, 100, nullptr);
    win::SetTimer(window_, 1, 100, nullptr);
    clock_->Advance(100);
    ASSERT_TRUE(win::DestroyWindow(other));
    EXPECT_EQ(TakeTimers(), Ids{1});
    clock_->Advance(100);
    MSG msg;
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window_);
    EXPECT_FALSE(win::KillTimer(other, 1));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(TimerTest, TimersComeAfterPostedMessagesAndQuit) {
    win::SetTimer(window_, 1, 100, nullptr);
    clock_->Advance(100);
    win::PostMessageA(window_, WM_USER, 0, 0);
    win::PostQuitMessage(0);
    MSG msg;
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

TEST_F(TimerTest, OnlyTheOwnerThreadSetsTimersOfItsWindows) {
    Handles handles;
    std::atomic<UINT_PTR> id{99};
    std::atomic<DWORD> error{0};
    HANDLE thread = Start(handles, [&] {
        id = win::SetTimer(window_, 1, 100, nullptr);
        error = win::GetLastError();
        return DWORD{0};
    });
    ASSERT_TRUE(Finished(thread));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

std::vector<UINT_PTR> g_callbackIds;
void TimerCallback(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER && hwnd == nullptr)
        g_callbackIds.push_back(id);
}

TEST_F(TimerTest, ThreadTimersWithACallbackGetIdsOfTheirOwn) {
    g_callbackIds.clear();
    UINT_PTR a = win::SetTimer(nullptr, 0, 100, &TimerCallback);
    UINT_PTR b = win::SetTimer(nullptr, 12345, 200, &TimerCallback); // unknown id: a new one
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(win::SetTimer(nullptr, a, 300, &TimerCallback), a); // known id: replaced
    clock_->Advance(300);
    MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&TimerCallback));
        win::DispatchMessageA(&msg);
    }
    EXPECT_EQ(g_callbackIds, (Ids{b, a}));
    EXPECT_TRUE(win::KillTimer(nullptr, a));
    EXPECT_TRUE(win::KillTimer(nullptr, b));
}

// The manual clock wakes a thread blocked in GetMessageA.
TEST_F(TimerTest, AdvancingTheClockWakesAWaitingThread) {
    Handles handles;
    std::atomic<int> fired{0};
    std::atomic<bool> ready{false};
    HANDLE thread = Start(handles, [&] {
        Handler none;
        HWND hwnd = MakeWindow(&none);
        win::SetTimer(hwnd, 7, 100, nullptr);
        ready = true;
        MSG msg;
        while (fired < 3 && win::GetMessageA(&msg, nullptr, 0, 0) > 0)
            if (msg.message == WM_TIMER && msg.wParam == 7)
                ++fired;
        win::DestroyWindow(hwnd);
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return ready.load(); }));
    for (int i = 1; i <= 3; ++i) {
        clock_->Advance(100);
        ASSERT_TRUE(Eventually([&] { return fired >= i; })) << i;
    }
    ASSERT_TRUE(Finished(thread));
    EXPECT_EQ(fired, 3);
}

// The shape of a progress window: a hidden tool window on a thread of its own, which other
// threads drive with synchronous messages carrying pointers into their own memory; an attach
// starts a show timer, whose firing shows the window without activating anything.
TEST_F(TimerTest, WindowOnItsOwnThreadIsDrivenBySendsAndShowsByTimer) {
    constexpr UINT kAttach = WM_USER + 1;
    constexpr UINT kLog = WM_USER + 4;
    constexpr UINT kActive = WM_USER + 10;
    Handler progress = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        switch (message) {
        case kAttach:
            win::SetTimer(hwnd, 1, 2000, nullptr);
            return 0;
        case kLog: {
            std::string text = win::GetWindowTextString(hwnd) + reinterpret_cast<const char*>(wParam) + "\n";
            win::SetWindowTextA(hwnd, text.c_str());
            return 0;
        }
        case WM_TIMER:
            if (wParam == 1) {
                win::KillTimer(hwnd, 1);
                win::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
            }
            return 0;
        case kActive:
            return reinterpret_cast<LRESULT>(win::GetActiveWindow());
        default:
            return std::nullopt;
        }
    };
    Handles handles;
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> id{0};
    HANDLE thread = Start(handles, [&] {
        id = win::GetCurrentThreadId();
        hwnd = MakeWindow(&progress, WS_POPUP | WS_CAPTION, nullptr, 0, RECT{0, 0, 447, 137}, "",
                          WS_EX_TOOLWINDOW);
        RunLoop();
        win::DestroyWindow(hwnd);
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return hwnd.load() != nullptr; }));

    Windows windows;
    HWND environment = windows.Make(&none_, WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_EQ(win::GetActiveWindow(), environment);
    EXPECT_EQ(win::SendMessageA(hwnd, kAttach, 0, reinterpret_cast<LPARAM>(environment)), 0);

    constexpr int kLines = 50;
    std::vector<HANDLE> senders;
    for (int s = 0; s < 2; ++s) {
        senders.push_back(Start(handles, [&, s] {
            for (int i = 0; i < kLines; ++i) {
                // Freed as soon as the send returns: the window must have copied it by then.
                auto line = std::make_unique<std::string>(std::to_string(s) + ":" + std::to_string(i));
                win::SendMessageA(hwnd, kLog, reinterpret_cast<WPARAM>(line->c_str()), 0);
            }
            return DWORD{0};
        }));
    }
    ASSERT_EQ(win::WaitForMultipleObjects(2, senders.data(), TRUE, kDeadlineMs), WAIT_OBJECT_0);

    clock_->Advance(1999);
    win::SendMessageA(hwnd, WM_NULL, 0, 0);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    clock_->Advance(1);
    EXPECT_TRUE(Eventually([&] { return win::IsWindowVisible(hwnd) != FALSE; }));
    // Nobody's activation changed.
    EXPECT_EQ(win::GetActiveWindow(), environment);
    EXPECT_EQ(win::SendMessageA(hwnd, kActive, 0, 0), 0);

    std::string log = win::GetWindowTextString(hwnd);
    for (int s = 0; s < 2; ++s) {
        size_t at = 0;
        for (int i = 0; i < kLines; ++i) {
            at = log.find(std::to_string(s) + ":" + std::to_string(i) + "\n", at);
            ASSERT_NE(at, std::string::npos) << s << ":" << i;
        }
    }
    win::PostThreadMessageA(id, WM_QUIT, 0, 0);
    ASSERT_TRUE(Finished(thread));
}

// On the steady clock a waiting thread wakes by itself when its timer comes due.
TEST(SteadyClockTimer, FiresWhileTheThreadWaits) {
    Handler none;
    HWND hwnd = MakeWindow(&none);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(win::SetTimer(hwnd, 1, 10, nullptr), 1u);
    EXPECT_EQ(win::MsgWaitForMultipleObjects(0, nullptr, FALSE, kDeadlineMs, QS_TIMER), WAIT_OBJECT_0);
    MSG msg;
    ASSERT_TRUE(win::PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    win::DestroyWindow(hwnd);
    DrainQueue();
}

// A clock that real time moves, standing where the test puts it and counting its readings: a
// waiting thread reads it each time it wakes up to look at its timers.
class CountingRealtimeClock : public win::TimerClock {
public:
    ULONGLONG Now() const override {
        ++reads;
        return now.load();
    }
    bool Realtime() const override { return true; }

    std::atomic<ULONGLONG> now{0};
    mutable std::atomic<long> reads{0};
};

// A due timer that the message filter leaves out is nothing to wake up for: the thread sleeps
// until a message it takes arrives instead of looking at that timer again and again.
TEST(SteadyClockTimer, TimerOutsideTheFilterDoesNotKeepTheWaiterLooking) {
    auto clock = std::make_shared<CountingRealtimeClock>();
    win::SetTimerClockForTesting(clock);
    struct SteadyClockBack {
        ~SteadyClockBack() { win::SetTimerClockForTesting(nullptr); }
    } back;
    Handles handles;
    std::atomic<DWORD> id{0};
    std::atomic<UINT> got{0};
    HANDLE thread = Start(handles, [&] {
        if (win::SetTimer(nullptr, 0, 10, nullptr) == 0)
            return DWORD{1};
        id = win::GetCurrentThreadId();
        MSG msg;
        if (win::GetMessageA(&msg, nullptr, WM_USER, WM_USER) > 0)
            got = msg.message;
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return id.load() != 0; }));
    clock->now = 100; // the thread timer is due
    win::WakeTimerWaitersForTesting();
    const long settled = clock->reads + 4;
    // Looked at for a bounded while: a spinning waiter reads the clock thousands of times.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until && clock->reads < settled + 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(clock->reads, settled + 1000);
    ASSERT_TRUE(win::PostThreadMessageA(id, WM_USER, 0, 0));
    ASSERT_TRUE(Finished(thread));
    EXPECT_EQ(got, static_cast<UINT>(WM_USER));
}

} // namespace
