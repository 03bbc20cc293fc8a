/*
 * Moves messages between threads and hands them to window procedures. Posting adds to the owner
 * thread's queue, while a send to another thread is queued separately and the sender waits for the
 * reply. The receiving side first delivers sent messages, then looks for posted ones, a pending
 * quit and due timers, in that order; TryTake does this without waiting and WaitForInput sleeps
 * until it is worth trying again. The state's lock guards windows and the lookup of queues, and
 * each queue has its own lock for its contents; neither is held here while a procedure or timer
 * callback runs.
 */
#include "platform/win/message.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"
#include "platform/win/timeapi.h"
#include "platform/win/user_internal.h"

#include <algorithm>
#include <chrono>

namespace win {

namespace {

using namespace user;

// The two posted bits are treated as one kind: TakeLocked looks at posted messages and the quit
// flag when either is set.
constexpr UINT kPostedKinds = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
constexpr UINT kAllKinds = kPostedKinds | QS_TIMER;

// Selects by window and by message number. It applies to posted messages and timers, but a pending
// quit passes whatever the filter says.
struct Filter {
    HWND hwnd = nullptr;     // one window only
    bool threadOnly = false; // messages without a window only
    UINT min = 0;
    UINT max = 0;

    // Only 0 and 0 together switch the range off; min 0 with max 5 takes just messages 0 to 5.
    bool InRange(UINT message) const { return (min == 0 && max == 0) || (message >= min && message <= max); }
    bool TakesWindow(HWND h) const { return threadOnly ? h == nullptr : (hwnd == nullptr || h == hwnd); }
};

// The window filter of GetMessageA / PeekMessageA: a window of the calling thread.
bool MakeFilter(HWND hwnd, UINT min, UINT max, Filter* filter) {
    filter->min = min;
    filter->max = max;
    // The window value -1 asks for messages posted to the thread itself, which carry a null
    // window. A null hwnd, in contrast, leaves the filter open to both kinds.
    if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        filter->threadOnly = true;
        return true;
    }
    if (hwnd) {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Find(hwnd);
        if (!w || w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        filter->hwnd = hwnd;
    }
    return true;
}

// Tells TryTake whether the message was stored with its cursor position (Posted) or put together
// on the spot with an empty one (Made).
enum class Source { None, Posted, Made };

// With the queue's lock held: the next message for the filter among posted messages, WM_QUIT
// and timers, taken out when `remove`.
Source TakeLocked(ThreadQueue& queue, const Filter& filter, UINT kinds, bool remove, MSG* out,
                  ULONGLONG now) {
    if (kinds & kPostedKinds) {
        // Scans from the front, so matching messages leave in the order they were posted; those
        // that do not match keep their places.
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (filter.TakesWindow(it->hwnd) && filter.InRange(it->message)) {
                if (out)
                    *out = *it;
                if (remove)
                    queue.posted.erase(it);
                return Source::Posted;
            }
        }
        // Reached only when no posted message matches, so messages the filter takes are handled
        // before the quit. Without remove the flag stays set and the next call reports the quit
        // again.
        if (queue.quitPending) {
            if (out)
                *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {}};
            if (remove)
                queue.quitPending = false;
            return Source::Made;
        }
    }
    if ((kinds & QS_TIMER) && filter.InRange(WM_TIMER)) {
        UpdateTimers(queue, now);
        Timer* timer = NextReadyTimer(queue, [&](const Timer& t) { return filter.TakesWindow(t.hwnd); });
        if (timer) {
            // The callback's address travels in lParam; DispatchMessageA compares it with the
            // thread's timers before calling it.
            if (out)
                *out = MSG{timer->hwnd,    WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc),
                           GetTickCount(), {}};
            if (remove)
                timer->ready = false;
            return Source::Made;
        }
    }
    return Source::None;
}

// Handles sent messages, then takes the next message for the filter, without waiting.
bool TryTake(ThreadQueue& queue, const Filter& filter, bool remove, MSG* out) {
    for (;;) {
        // Runs window procedures, so the queue's lock must be free here. Another send may arrive
        // before the lock is taken below, hence the second look at queue.sent and the new round.
        DeliverSentMessages(queue);
        Source source;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (!queue.sent.empty())
                continue;
            source = TakeLocked(queue, filter, kAllKinds, remove, out, TimerNow());
        }
        // Fills in the empty position of a made message, after the queue's lock is released. A
        // posted message keeps the cursor position from the time of posting.
        if (source == Source::Made)
            GetCursorPos(&out->pt);
        return source != Source::None;
    }
}

// Waits for input of `kinds` for the filter, or one of `objects`, handling sent messages
// meanwhile. WAIT_OBJECT_0 + i for object i, WAIT_OBJECT_0 + objects.size() for input,
// WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForInput(ThreadQueue& queue, const Filter& filter, UINT kinds,
                   std::vector<std::shared_ptr<Waitable>> objects, DWORD milliseconds) {
    const DWORD inputIndex = static_cast<DWORD>(objects.size());
    // The wake object goes last, so that the callers' objects keep their own indexes: with two
    // objects, input is reported as WAIT_OBJECT_0 + 2.
    objects.push_back(queue.wake);
    const bool limited = milliseconds != INFINITE;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? milliseconds : 0);
    for (;;) {
        DeliverSentMessages(queue);
        DWORD timerWait = INFINITE;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (!queue.sent.empty())
                continue;
            // Read under the queue's lock: a clock moved by hand signals the queue under the same
            // lock, so a move after this reading always finds the reset below done, and wakes us.
            bool realtime = true;
            ULONGLONG now = TimerNow(&realtime);
            // Only looks, taking nothing out. Input that is already there is reported before the
            // objects are tested, even if one of them is signalled.
            if (TakeLocked(queue, filter, kinds, false, nullptr, now) != Source::None)
                return WAIT_OBJECT_0 + inputIndex;
            // Reset only after the search found nothing, and under the same lock. PostQuitMessage
            // sets its flag and signals under this lock too, so it comes either before the search,
            // which sees it, or after the reset, which then leaves the signal standing.
            queue.wake->Unsignal();
            // Only timers the filter takes are worth waking up for: one it leaves out would
            // stay due and never let the wait sleep.
            if ((kinds & QS_TIMER) && filter.InRange(WM_TIMER))
                timerWait = MsUntilNextTimer(queue, now, realtime);
        }
        // Sleeps until the next timer or the caller's limit, whichever is nearer: a timer due in
        // 10 ms and 25 ms left give a slice of 10.
        DWORD slice = timerWait;
        if (limited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Clamped at 0, because a deadline already passed would turn into a huge unsigned
            // wait.
            slice = std::min<DWORD>(slice, static_cast<DWORD>(std::max<long long>(0, left.count())));
        }
        DWORD r = WaitForObjects(objects, false, slice);
        if (r == WAIT_FAILED)
            return r;
        if (r < inputIndex)
            return r;
        // A timeout before the deadline only means that a timer should be due, and a signalled
        // wake object only that something changed; both go round again to search the queue.
        if (r == WAIT_TIMEOUT && limited && std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
    }
}

std::shared_ptr<SentMessage> MakeSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    return sent;
}

// The owner's queue of a window, null (last error set) for an invalid one.
std::shared_ptr<ThreadQueue> OwnerQueue(HWND hwnd) {
    // The returned reference keeps the queue alive after the lock is released, even if the window
    // is destroyed meanwhile.
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    return w->queue;
}

} // namespace

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> queue = OwnerQueue(hwnd);
    if (!queue)
        return 0;
    // A window of this thread is called directly; queueing the message and waiting would leave the
    // thread waiting for itself.
    if (queue->threadId == GetCurrentThreadId())
        return CallProcedure(hwnd, message, wParam, lParam);
    auto sent = MakeSent(hwnd, message, wParam, lParam);
    if (!EnqueueSent(*queue, sent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    AwaitReply(sent);
    // A procedure may return 0 as well, so the return value alone does not tell a failed send from
    // a successful one.
    return sent->result;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    UserState& state = State();
    // Held over both lookup and posting, so the window cannot go away in between. Time and cursor
    // position are stamped now, not when the message is read.
    std::lock_guard<std::mutex> guard(state.lock);
    WindowData* w = Find(hwnd);
    if (!w || !PostLocked(*w->queue, MSG{hwnd, message, wParam, lParam, GetTickCount(), state.cursor})) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (threadId == GetCurrentThreadId())
        CurrentQueue();
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::shared_ptr<ThreadQueue> queue = QueueOfThreadLocked(threadId);
    if (!queue || !PostLocked(*queue, MSG{nullptr, message, wParam, lParam, GetTickCount(), state.cursor})) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return;
    std::lock_guard<std::mutex> guard(queue->lock);
    // Sets a flag instead of adding a message, so the quit comes after matching posted messages. A
    // second call before it is taken only replaces the exit code.
    queue->quitPending = true;
    queue->quitCode = exitCode;
    queue->wake->Signal();
}

// Returns -1 on an error, which a loop testing only for non-zero would take for a message. FALSE
// is returned for WM_QUIT, with msg filled in.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    Filter filter;
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!MakeFilter(hwnd, filterMin, filterMax, &filter))
        return -1;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return -1;
    }
    for (;;) {
        if (TryTake(*queue, filter, true, msg))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // The result is not needed: whatever ended the wait, TryTake decides whether there is a
        // message for the filter.
        WaitForInput(*queue, filter, kAllKinds, {}, INFINITE);
    }
}

// Never waits for a message, yet it delivers sent messages, so window procedures may run inside
// the call. Unlike GetMessageA it returns TRUE for WM_QUIT, so the caller has to check the message
// number.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    Filter filter;
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MakeFilter(hwnd, filterMin, filterMax, &filter))
        return FALSE;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return FALSE;
    return TryTake(*queue, filter, (removeFlags & PM_REMOVE) != 0, msg) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a callback that a timer of this thread really has is called: a posted WM_TIMER
        // must not be able to make us jump to any address.
        TIMERPROC proc = nullptr;
        if (std::shared_ptr<ThreadQueue> queue = CurrentQueue()) {
            std::lock_guard<std::mutex> guard(queue->lock);
            for (const Timer& timer : queue->timers) {
                // Window, id and callback must match together. If the timer was removed after its
                // message was taken, nothing matches and the message is dropped with result 0.
                if (timer.hwnd == msg->hwnd && timer.id == msg->wParam &&
                    reinterpret_cast<LPARAM>(timer.proc) == msg->lParam) {
                    proc = timer.proc;
                    break;
                }
            }
        }
        // Called after the queue's lock is released, since the callback may use the queue itself,
        // for instance through PostQuitMessage, which takes that lock.
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // A thread message has no window and so no procedure to go to. A WM_TIMER without a callback
    // passes this point and reaches its window's procedure.
    if (!msg->hwnd)
        return 0;
    return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Makes no character messages from key messages; FALSE says that nothing was translated.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

// Looks at the calling thread's own queue and leaves the sent messages undelivered.
bool SentMessageWaitingForTesting() {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return false;
    std::lock_guard<std::mutex> guard(queue->lock);
    return !queue->sent.empty();
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
    // One place of MAXIMUM_WAIT_OBJECTS is kept for the queue's wake object, so at most 63 handles
    // are accepted.
    if ((flags & MWMO_WAITALL) || count > MAXIMUM_WAIT_OBJECTS - 1 || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = ObjectFromHandleAs<Waitable>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    // Without a queue no input can arrive, so only the handles are waited on; with no handles
    // either, the call returns WAIT_TIMEOUT at once, whatever the time limit.
    if (!queue) {
        if (count == 0)
            return WAIT_TIMEOUT;
        return WaitForObjects(objects, false, milliseconds);
    }
    // Either posted bit selects both, and bits other than the posted and timer ones are dropped.
    // With a mask of 0 only the handles or the time limit end the wait, though sent messages are
    // still handled meanwhile.
    UINT kinds = ((wakeMask & kPostedKinds) ? kPostedKinds : 0) | (wakeMask & QS_TIMER);
    return WaitForInput(*queue, Filter{}, kinds, std::move(objects), milliseconds);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    // A non-zero waitAll becomes MWMO_WAITALL, which the called function refuses with WAIT_FAILED.
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

} // namespace win
