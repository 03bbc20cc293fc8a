/*
 * Checks window messaging: the order and filtering of posted messages, sends within and between
 * threads, waits that also watch for messages, and what happens to windows and queues that have
 * ended. The MessageTest cases use the main thread's own queue, while the others mostly run
 * receivers and senders on separate threads. A handler returns a value to answer a message, or
 * nullopt for one the test does not answer. Threads are lined up with events and atomics, and most
 * waits carry a deadline, so a lost message shows up as a failed check. Objects that a handler or
 * thread refers to must outlive it, which fixes the order of many declarations.
 */
#include "tests/platform/win/window_fixture.h"

#include "platform/win/timer.h"

#include <atomic>
#include <map>

namespace {

using namespace wtest;

// Tests on the main thread leave its queue empty.
class MessageTest : public ::testing::Test {
protected:
    // The queue belongs to the thread and not to the test, so a leftover message would turn up in
    // the next test, where an empty queue may be expected.
    void TearDown() override { DrainQueue(); }
};

// A window made on a thread of its own, which runs a message loop until WM_QUIT.
class PumpingThread {
public:
    explicit PumpingThread(Handles& handles, Handler handler) : handler_(std::move(handler)) {
        // Started in the body and not in the initializer list, because the atomics the routine
        // writes are declared after thread_ and must be initialized first. ready_ is set last, so
        // once it is seen true the window and thread id are filled in.
        thread_ = Start(handles, [this] {
            hwnd_ = MakeWindow(&handler_);
            threadId_ = win::GetCurrentThreadId();
            ready_ = true;
            RunLoop();
            return DWORD{0};
        });
        EXPECT_TRUE(Eventually([this] { return ready_.load(); }));
    }
    // WM_QUIT ends RunLoop, and the wait keeps this object alive until the routine, which uses its
    // members, has returned. The Handles passed in must still exist here.
    ~PumpingThread() {
        win::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        EXPECT_TRUE(Finished(thread_));
    }
    HWND hwnd() const { return hwnd_; }
    HANDLE thread() const { return thread_; }

private:
    // The window is given this member's address, so the handler has to stay in place as long as
    // the thread runs.
    Handler handler_;
    HANDLE thread_ = nullptr;
    std::atomic<HWND> hwnd_{nullptr};
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
};

TEST_F(MessageTest, PostedMessagesComeInOrderAndQuitComesAfterThem) {
    std::vector<WPARAM> dispatched;
    Handler handler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // Leaves out the system messages a window also receives, whose wParam values would mix
        // with the numbered ones.
        if (message >= WM_USER)
            dispatched.push_back(wParam);
        return std::nullopt;
    };
    Windows windows;
    HWND w = windows.Make(&handler);
    ASSERT_TRUE(win::PostMessageA(w, WM_USER + 1, 1, 0));
    ASSERT_TRUE(win::PostMessageA(w, WM_USER + 2, 2, 0));
    ASSERT_TRUE(win::PostThreadMessageA(win::GetCurrentThreadId(), WM_USER + 3, 3, 0));
    win::PostQuitMessage(7);
    // Posted after the quit request, still taken before WM_QUIT.
    ASSERT_TRUE(win::PostMessageA(w, WM_USER + 4, 4, 0));

    std::vector<std::pair<UINT, HWND>> got;
    MSG msg;
    BOOL r;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, and both end the loop; the check on r
    // below tells them apart.
    while ((r = win::GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        got.emplace_back(msg.message, msg.hwnd);
        win::DispatchMessageA(&msg);
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    std::vector<std::pair<UINT, HWND>> expected{
        {WM_USER + 1, w}, {WM_USER + 2, w}, {WM_USER + 3, nullptr}, {WM_USER + 4, w}};
    EXPECT_EQ(got, expected);
    // The thread message is not dispatched to any window.
    EXPECT_EQ(dispatched, (std::vector<WPARAM>{1, 2, 4}));
    // WM_QUIT is handed out once, so nothing is left after the loop.
    EXPECT_FALSE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, PeekMessageRemovesOrLeavesAndFilters) {
    Handler none;
    Windows windows;
    HWND w1 = windows.Make(&none);
    HWND w2 = windows.Make(&none);
    MSG msg;
    EXPECT_FALSE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    win::PostMessageA(w1, WM_USER + 1, 0, 0);
    win::PostMessageA(w2, WM_USER + 2, 0, 0);
    win::PostMessageA(w1, WM_USER + 3, 0, 0);
    win::PostThreadMessageA(win::GetCurrentThreadId(), WM_USER + 4, 0, 0);

    // Looking twice without removing must show the same message both times.
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);

    // The window filter reaches past the older message for w1 and leaves that one queued.
    ASSERT_TRUE(win::PeekMessageA(&msg, w2, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    // Equal lower and upper bounds pick out a single message number. With 2 and 3 taken, 1 and 4
    // remain.
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    // (HWND)-1: messages without a window only.
    ASSERT_TRUE(win::PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 4u);
    EXPECT_EQ(msg.hwnd, nullptr);
    // Message 1 is still queued, but it belongs to w1, so the filter for w2 finds nothing.
    EXPECT_FALSE(win::PeekMessageA(&msg, w2, 0, 0, PM_REMOVE));
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_FALSE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    // PM_NOREMOVE leaves WM_QUIT too.
    win::PostQuitMessage(3);
    ASSERT_TRUE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The quit request survived the look above, so it is taken here, and its exit code arrives in
    // wParam.
    EXPECT_EQ(win::GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped) {
    Handler none;
    HWND w = MakeWindow(&none);
    // Left in the queue on purpose: destroying the window has to take this message away with it.
    win::PostMessageA(w, WM_USER, 0, 0);
    ASSERT_TRUE(win::DestroyWindow(w));
    MSG msg;
    EXPECT_FALSE(win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, StaleAndForeignHandlesFailWithoutHarm) {
    Handler none;
    HWND stale = MakeWindow(&none);
    ASSERT_TRUE(win::DestroyWindow(stale));
    Windows windows;
    // Made after the other window was destroyed, so a reused handle value would make stale refer
    // to this live window.
    HWND live = windows.Make(&none);
    const HWND values[] = {stale,
                           reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345678)),
                           reinterpret_cast<HWND>(static_cast<uintptr_t>(0xDEADBEEFCAFEull)),
                           reinterpret_cast<HWND>(static_cast<intptr_t>(-5)),
                           reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)),
                           reinterpret_cast<HWND>(static_cast<uintptr_t>(1))};
    for (HWND bad : values) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(bad));
        EXPECT_FALSE(win::IsWindow(bad));
        // 0 is also an ordinary answer to a send, so the error code is what proves the failure,
        // and it must not be left over from before.
        win::SetLastError(0);
        EXPECT_EQ(win::SendMessageA(bad, WM_USER, 0, 0), 0);
        EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(win::PostMessageA(bad, WM_USER, 0, 0));
        // Starts non-empty, so the empty string below shows that the failing call did write to the
        // buffer.
        char text[8] = "x";
        EXPECT_EQ(win::GetWindowTextA(bad, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_FALSE(win::DestroyWindow(bad));
        EXPECT_FALSE(win::ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(win::EnableWindow(bad, FALSE));
        EXPECT_EQ(win::GetParent(bad), nullptr);
        EXPECT_EQ(win::SetFocus(bad), nullptr);
        EXPECT_EQ(win::GetWindowThreadProcessId(bad, nullptr), 0u);
        MSG msg;
        // An unknown window is an error with -1. Taken as a mere filter it would match nothing,
        // and the call would block.
        EXPECT_EQ(win::GetMessageA(&msg, bad, 0, 0), -1);
        EXPECT_FALSE(win::PeekMessageA(&msg, bad, 0, 0, PM_REMOVE));
    }
    EXPECT_NE(live, stale);
    EXPECT_TRUE(win::IsWindow(live));
}

TEST_F(MessageTest, SendToOwnThreadCallsTheProcedureDirectly) {
    DWORD handledOn = 0;
    Handler handler = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        handledOn = win::GetCurrentThreadId();
        return static_cast<LRESULT>(wParam + lParam);
    };
    Windows windows;
    HWND w = windows.Make(&handler);
    // No message loop runs here, so the answer 40 + 2 can come only from a direct call on this
    // thread.
    EXPECT_EQ(win::SendMessageA(w, WM_USER, 40, 2), 42);
    EXPECT_EQ(handledOn, win::GetCurrentThreadId());
}

// wParam carries the position in a sender's sequence and lParam the sender. The answer i * 10 + s
// differs for each pair, since s stays below 10: message 7 from sender 2 must give 72, so an
// answer handed to the wrong sender is noticed.
TEST(CrossThreadSend, EachSendersOrderIsKeptAndResultsComeBack) {
    constexpr int kSenders = 3;
    constexpr int kMessages = 100;
    std::mutex lock;
    std::map<LPARAM, std::vector<WPARAM>> received;
    std::atomic<DWORD> handlerThread{0};
    Handler handler = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        handlerThread = win::GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(lock);
        received[lParam].push_back(wParam);
        return static_cast<LRESULT>(wParam * 10 + lParam);
    };
    Handles handles;
    // Declared after the handler's data and the handles, so its destructor stops the thread while
    // they still exist.
    PumpingThread receiver(handles, handler);
    std::atomic<int> wrongResults{0};
    std::vector<HANDLE> senders;
    for (int s = 0; s < kSenders; ++s) {
        // s is copied because the loop goes on changing it while the threads run; the rest is
        // shared by reference.
        senders.push_back(Start(handles, [&, s] {
            for (int i = 0; i < kMessages; ++i) {
                LRESULT r = win::SendMessageA(receiver.hwnd(), WM_USER, static_cast<WPARAM>(i), s);
                if (r != static_cast<LRESULT>(i * 10 + s))
                    ++wrongResults;
            }
            return DWORD{0};
        }));
    }
    ASSERT_EQ(win::WaitForMultipleObjects(kSenders, senders.data(), TRUE, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(wrongResults, 0);
    // The handler must have run on the thread that owns the window, not on a sender's.
    EXPECT_EQ(handlerThread, win::GetWindowThreadProcessId(receiver.hwnd(), nullptr));
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(received.size(), static_cast<size_t>(kSenders));
    for (auto& [sender, seqs] : received) {
        ASSERT_EQ(seqs.size(), static_cast<size_t>(kMessages)) << "sender " << sender;
        // Sends from different threads may interleave, but within one sender the numbers must rise
        // without a gap.
        for (int i = 0; i < kMessages; ++i)
            EXPECT_EQ(seqs[i], static_cast<WPARAM>(i)) << "sender " << sender;
    }
}

TEST(CrossThreadSend, SenderWaitsUntilTheMessageIsHandled) {
    Handles handles;
    // Manual-reset and initially unset: entered tells the test that the handler is running, and
    // release lets it return.
    HANDLE entered = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE release = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Handler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        win::SetEvent(entered);
        // Keeps the handler inside the message, so the test can look at the sender while its send
        // is unanswered.
        win::WaitForSingleObject(release, kDeadlineMs);
        return 42;
    };
    PumpingThread receiver(handles, handler);
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> result{0};
    HANDLE sender = Start(handles, [&] {
        result = win::SendMessageA(receiver.hwnd(), WM_USER, 0, 0);
        returned = true;
        return DWORD{0};
    });
    ASSERT_EQ(win::WaitForSingleObject(entered, kDeadlineMs), WAIT_OBJECT_0);
    // The handler has not returned, so neither may the sender.
    EXPECT_FALSE(returned);
    // A zero timeout only polls the thread handle, and WAIT_TIMEOUT means the sender has not
    // ended.
    EXPECT_EQ(win::WaitForSingleObject(sender, 0), WAIT_TIMEOUT);
    win::SetEvent(release);
    ASSERT_TRUE(Finished(sender));
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, 42);
}

// Two threads with a window each send to each other at the same time, many times.
TEST(CrossThreadSend, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    constexpr int kMessages = 200;
    Handles handles;
    HANDLE bothDone = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<HWND> windows[2] = {nullptr, nullptr};
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    std::atomic<int> wrong{0};
    auto peer = [&](int self) {
        // self is copied because it is a parameter of peer, which has returned by the time the
        // routine runs; the shared counters and windows outlive the threads.
        return [&, self] {
            Handler handler = [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                if (message != WM_USER)
                    return std::nullopt;
                return static_cast<LRESULT>(wParam + 1);
            };
            // The handler is local to this routine, so the window using it is destroyed before the
            // routine returns.
            windows[self] = MakeWindow(&handler);
            ++ready;
            // The window is stored before ready is raised, so once both have arrived neither
            // thread can read a null handle from the other's slot.
            while (ready < 2)
                std::this_thread::yield();
            HWND other = windows[1 - self];
            // While a send waits for its answer, this thread must also answer the other one's
            // sends, or both would block for good.
            for (int i = 0; i < kMessages; ++i)
                if (win::SendMessageA(other, WM_USER, static_cast<WPARAM>(i), 0) != i + 1)
                    ++wrong;
            // Only the last to finish sets the event. It is manual-reset, so it stays set and
            // releases both threads.
            if (++finished == 2)
                win::SetEvent(bothDone);
            // Keep answering until the other one is done too.
            while (win::MsgWaitForMultipleObjects(1, &bothDone, FALSE, kDeadlineMs, QS_ALLINPUT) ==
                   WAIT_OBJECT_0 + 1) {
                // One handle is waited for, so WAIT_OBJECT_0 + 1 means input. The queue is emptied
                // before waiting again, and the event's own WAIT_OBJECT_0 ends the outer loop.
                MSG msg;
                while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    win::DispatchMessageA(&msg);
            }
            win::DestroyWindow(windows[self]);
            return DWORD{0};
        };
    };
    HANDLE threads[2] = {Start(handles, peer(0)), Start(handles, peer(1))};
    ASSERT_EQ(win::WaitForMultipleObjects(2, threads, TRUE, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(wrong, 0);
}

// A handler that sends back to the thread that is blocked sending to it.
TEST(CrossThreadSend, HandlerMaySendBackToTheBlockedSender) {
    Handles handles;
    Handler mainHandler = [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER + 2)
            return std::nullopt;
        return static_cast<LRESULT>(wParam * 3);
    };
    // Made on this thread, so the worker's send back must be handled here, while this thread is
    // itself blocked in SendMessageA.
    HWND mainWindow = MakeWindow(&mainHandler);
    ASSERT_NE(mainWindow, nullptr);
    Handler workerHandler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER + 1)
            return std::nullopt;
        return win::SendMessageA(mainWindow, WM_USER + 2, wParam, 0) + 1;
    };
    {
        PumpingThread worker(handles, workerHandler);
        // The worker sends 5 back, this thread answers 5 * 3 = 15, and the worker adds 1, which
        // gives 16.
        EXPECT_EQ(win::SendMessageA(worker.hwnd(), WM_USER + 1, 5, 0), 16);
    }
    // The inner scope has ended the worker by now, so its handler can no longer send to this
    // window.
    win::DestroyWindow(mainWindow);
}

// A thread's windows end with it (once its thread-locals are gone, or at once when the routine
// ends its queue on the way out).
TEST(CrossThreadSend, WindowOfAnEndedThreadIsGoneAndSendsReturnAtOnce) {
    for (bool endQueue : {false, true}) {
        SCOPED_TRACE(endQueue ? "queue ended by the routine" : "queue ended with the thread");
        Handles handles;
        Handler none;
        std::atomic<HWND> hwnd{nullptr};
        std::atomic<bool> madeAnother{false};
        HANDLE thread = Start(handles, [&] {
            hwnd = MakeWindow(&none);
            if (endQueue) {
                win::EndThreadMessageQueue();
                // No new queue afterwards: a window cannot be made any more.
                madeAnother = MakeWindow(&none) != nullptr;
            }
            return DWORD{0};
        });
        ASSERT_TRUE(Finished(thread));
        ASSERT_NE(hwnd.load(), nullptr);
        if (endQueue)
            EXPECT_FALSE(win::IsWindow(hwnd));
        else
            EXPECT_TRUE(Eventually([&] { return !win::IsWindow(hwnd); }));
        // In the first round the thread never tries, so the flag matters only when the queue was
        // ended by hand.
        EXPECT_FALSE(madeAnother);
        // 0 alone could be a real answer; the error code read next confirms that there was no
        // window.
        EXPECT_EQ(win::SendMessageA(hwnd, WM_USER, 0, 0), 0);
        EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(win::PostMessageA(hwnd, WM_USER, 0, 0));
    }
}

// The receiver takes the message in (it is queued) and then, without handling it, ends or
// destroys the window: the sender is released with 0 and the handler never sees it.
TEST(CrossThreadSend, SenderIsReleasedWhenTheReceiverGoesAway) {
    for (bool destroyFirst : {false, true}) {
        SCOPED_TRACE(destroyFirst ? "window destroyed" : "thread ended");
        Handles handles;
        std::atomic<bool> handled{false};
        Handler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_USER)
                handled = true;
            return std::nullopt;
        };
        std::atomic<HWND> hwnd{nullptr};
        std::atomic<bool> sawTheMessage{false};
        HANDLE receiver = Start(handles, [&] {
            hwnd = MakeWindow(&handler);
            // Looks for the waiting message without taking it, so the send is known to be pending
            // when the window or the thread goes away.
            sawTheMessage = Eventually([] { return win::SentMessageWaitingForTesting(); });
            if (destroyFirst) {
                win::DestroyWindow(hwnd);
                MSG msg;
                // A call that would normally run waiting sends; the handler must still not see the
                // one whose window is gone.
                win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
            }
            return DWORD{0};
        });
        ASSERT_TRUE(Eventually([&] { return hwnd.load() != nullptr; }));
        // Starts at -1, so the 0 checked below has to come from the released send.
        std::atomic<LRESULT> result{-1};
        HANDLE sender = Start(handles, [&] {
            result = win::SendMessageA(hwnd, WM_USER, 0, 0);
            return DWORD{0};
        });
        ASSERT_TRUE(Finished(sender));
        ASSERT_TRUE(Finished(receiver));
        EXPECT_TRUE(sawTheMessage);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(handled);
    }
}

TEST(CrossThreadSend, SentMessagesAreHandledBeforePostedOnes) {
    Handles handles;
    Recorder log;
    HANDLE go = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Handler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2)
            log.Add("handled sent");
        return std::nullopt;
    };
    std::atomic<HWND> hwnd{nullptr};
    HANDLE receiver = Start(handles, [&] {
        hwnd = MakeWindow(&handler);
        // A plain wait does not handle messages, so the receiver stays idle until the test lets it
        // go on.
        win::WaitForSingleObject(go, kDeadlineMs);
        // Holds back GetMessageA until the send is waiting as well. Otherwise the posted message
        // could be taken before the other had arrived.
        Eventually([] { return win::SentMessageWaitingForTesting(); });
        MSG msg;
        // The sent message is handled inside this call and never returned by it; what comes back
        // is the posted one, number 1.
        if (win::GetMessageA(&msg, nullptr, 0, 0) > 0)
            log.Add("got posted " + std::to_string(msg.message - WM_USER));
        win::DestroyWindow(hwnd);
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return hwnd.load() != nullptr; }));
    // Posted before the sender even starts, so the expected order cannot come from arrival time.
    ASSERT_TRUE(win::PostMessageA(hwnd, WM_USER + 1, 0, 0));
    HANDLE sender = Start(handles, [&] {
        win::SendMessageA(hwnd, WM_USER + 2, 0, 0);
        return DWORD{0};
    });
    win::SetEvent(go);
    ASSERT_TRUE(Finished(sender));
    ASSERT_TRUE(Finished(receiver));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"handled sent", "got posted 1"}));
}

TEST_F(MessageTest, MsgWaitWakesOnHandlesAndInputAndHandlesSentMessages) {
    Handles handles;
    HANDLE event = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_ALLINPUT), WAIT_TIMEOUT);
    win::SetEvent(event);
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    // The event is manual-reset and would otherwise satisfy the waits that follow at once.
    win::ResetEvent(event);

    win::PostThreadMessageA(win::GetCurrentThreadId(), WM_USER, 0, 0);
    // The result for input is the index just past the handles, here 1.
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, FALSE, kDeadlineMs, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    // Posted input does not end a wait that does not ask for it.
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_TIMER), WAIT_TIMEOUT);
    // The posted message is still queued, as the waits only reported or ignored it, and it would
    // end a later wait for input.
    DrainQueue();

    // A message sent by another thread is handled inside the wait; the sender then signals.
    std::atomic<bool> handled{false};
    Handler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        handled = true;
        return 5;
    };
    Windows windows;
    HWND w = windows.Make(&handler);
    std::atomic<LRESULT> answer{0};
    HANDLE sender = Start(handles, [&] {
        answer = win::SendMessageA(w, WM_USER, 0, 0);
        // Set only after the send has returned, so the wait below can end with the event only if
        // it handled the message itself.
        win::SetEvent(event);
        return DWORD{0};
    });
    // The result is the event's index and not the one for input: handling a sent message does not
    // end the wait.
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, FALSE, kDeadlineMs, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_TRUE(handled);
    ASSERT_TRUE(Finished(sender));
    EXPECT_EQ(answer, 5);

    // A posted message from another thread wakes a wait for input alone.
    DWORD self = win::GetCurrentThreadId();
    HANDLE poster =
        Start(handles, [&] { return static_cast<DWORD>(win::PostThreadMessageA(self, WM_USER, 0, 0)); });
    // With no handles the index for input is 0, so success reads WAIT_OBJECT_0 and not one more.
    EXPECT_EQ(win::MsgWaitForMultipleObjects(0, nullptr, FALSE, kDeadlineMs, QS_POSTMESSAGE), WAIT_OBJECT_0);
    ASSERT_TRUE(Finished(poster));

    // Asking for all handles together with input is refused, even though the event is set.
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &event, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777));
    EXPECT_EQ(win::MsgWaitForMultipleObjects(1, &bogus, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

// A wait holds the objects it waits for: a handle closed while the wait is under way stays valid
// for it. The message sent to the waiter is handled inside its wait, so the handle is closed only
// once the wait has begun.
TEST(Waits, AHandleClosedDuringAWaitStaysValidForTheWaiter) {
    Handles handles;
    // Kept out of handles because the test closes it itself, in the middle of the wait.
    HANDLE waited = win::CreateEventA(nullptr, FALSE, FALSE, "zarnik-test-closed-while-waiting");
    // The same name opens the same event, so it can still be set after the first handle is closed.
    HANDLE other = handles.Add(win::CreateEventA(nullptr, FALSE, FALSE, "zarnik-test-closed-while-waiting"));
    Handler handler = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        return 1;
    };
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> result{WAIT_FAILED};
    HANDLE waiter = Start(handles, [&] {
        hwnd = MakeWindow(&handler);
        // The wake mask is 0, so posted input cannot end the wait and only the event can, while
        // sent messages are still handled.
        result = win::MsgWaitForMultipleObjects(1, &waited, FALSE, kDeadlineMs, 0);
        win::DestroyWindow(hwnd);
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return hwnd.load() != nullptr; }));
    EXPECT_EQ(win::SendMessageA(hwnd, WM_USER, 0, 0), 1);
    EXPECT_TRUE(win::CloseHandle(waited));
    // Sets the shared event through the second handle; the waiter must wake although the handle it
    // passed in is closed.
    EXPECT_TRUE(win::SetEvent(other));
    ASSERT_TRUE(Finished(waiter));
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(ThreadMessages, NeedTheThreadsQueueAndReachItsLoop) {
    Handles handles;
    std::atomic<bool> ready{false};
    std::atomic<WPARAM> got{0};
    std::atomic<WPARAM> quitCode{0};
    std::atomic<DWORD> id{0};
    HANDLE thread = Start(handles, [&] {
        id = win::GetCurrentThreadId();
        MSG msg;
        win::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        ready = true;
        // WM_QUIT posted to the thread ends the loop like a quit request of its own, and msg then
        // holds the exit code 4.
        while (win::GetMessageA(&msg, nullptr, 0, 0) > 0)
            got = msg.wParam;
        quitCode = msg.wParam;
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return ready.load(); }));
    EXPECT_TRUE(win::PostThreadMessageA(id, WM_USER, 11, 0));
    EXPECT_TRUE(win::PostThreadMessageA(id, WM_QUIT, 4, 0));
    ASSERT_TRUE(Finished(thread));
    EXPECT_EQ(got, 11u);
    EXPECT_EQ(quitCode, 4u);
    // Its queue ended with it.
    EXPECT_TRUE(Eventually([&] { return !win::PostThreadMessageA(id, WM_USER, 0, 0); }));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));

    // A thread that never made a queue cannot receive thread messages.
    HANDLE idle = handles.Add(win::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    DWORD plainId = 0;
    HANDLE plain = handles.Add(win::StartThread(
        [&] {
            // Keeps the thread alive during the post, so the failure is due to the queue it never
            // made and not to its having ended.
            win::WaitForSingleObject(idle, kDeadlineMs);
            return DWORD{0};
        },
        0, &plainId));
    EXPECT_FALSE(win::PostThreadMessageA(plainId, WM_USER, 0, 0));
    win::SetEvent(idle);
    ASSERT_TRUE(Finished(plain));
}

// A timer callback is a plain function without a context argument, so it can report only through a
// global.
bool g_forgedCalled = false;
void Forged(HWND, UINT, UINT_PTR, DWORD) {
    g_forgedCalled = true;
}

TEST_F(MessageTest, DispatchCallsOnlyCallbacksOfRealTimers) {
    Handler none;
    Windows windows;
    HWND w = windows.Make(&none);
    // WM_TIMER carries the callback's address in lParam. No timer was set on this window, so
    // dispatching the message must not call that address.
    MSG forged{w, WM_TIMER, 1, reinterpret_cast<LPARAM>(&Forged), 0, {}};
    win::DispatchMessageA(&forged);
    EXPECT_FALSE(g_forgedCalled);
}

} // namespace
