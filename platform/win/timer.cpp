#include "platform/win/timer.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"
#include "platform/win/timeapi.h"
#include "platform/win/user_internal.h"

#include <algorithm>

namespace win {

namespace {

using namespace user;

class SteadyClock : public TimerClock {
public:
    ULONGLONG Now() const override { return GetTickCount64(); }
    bool Realtime() const override { return true; }
};

struct ClockSlot {
    std::mutex lock;
    std::shared_ptr<TimerClock> clock = std::make_shared<SteadyClock>();
};

ClockSlot& Clock() {
    static ClockSlot* slot = new ClockSlot;
    return *slot;
}

// Every live queue, for the hooks that wake them or walk their timers.
std::vector<std::shared_ptr<ThreadQueue>> LiveQueuesForTesting() {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (auto& [id, weak] : state.queues)
        if (auto queue = weak.lock())
            queues.push_back(std::move(queue));
    return queues;
}

// The queue of a window of the calling thread, whose timers live there; null with the last
// error set for an invalid window or another thread's.
std::shared_ptr<ThreadQueue> QueueOfOwnWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = LookupOwn(hwnd);
    return w ? w->queue : nullptr;
}

} // namespace

TimerClock::~TimerClock() = default;

void SetTimerClockForTesting(std::shared_ptr<TimerClock> clock) {
    if (!clock)
        clock = std::make_shared<SteadyClock>();
    ULONGLONG now = clock->Now();
    {
        std::lock_guard<std::mutex> guard(Clock().lock);
        Clock().clock = std::move(clock);
    }
    for (auto& queue : LiveQueuesForTesting()) {
        std::lock_guard<std::mutex> guard(queue->lock);
        for (Timer& timer : queue->timers)
            timer.due = now + timer.elapse;
        queue->wake->Signal();
    }
}

std::shared_ptr<TimerClock> GetTimerClock() {
    std::lock_guard<std::mutex> guard(Clock().lock);
    return Clock().clock;
}

void WakeTimerWaitersForTesting() {
    // Under each queue's lock, where its owner reads the clock before it sleeps.
    for (auto& queue : LiveQueuesForTesting()) {
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->wake->Signal();
    }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> queue = hwnd ? QueueOfOwnWindow(hwnd) : CurrentQueue();
    if (!queue) {
        if (!hwnd)
            SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    UINT elapse = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    ULONGLONG now = TimerNow();

    std::lock_guard<std::mutex> guard(queue->lock);
    if (queue->dead) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (!hwnd && (id == 0 || existing == queue->timers.end())) {
        // A new thread timer gets an id of its own.
        do {
            id = queue->nextThreadTimerId++;
            if (queue->nextThreadTimerId == 0)
                queue->nextThreadTimerId = 1;
        } while (id == 0 || std::any_of(queue->timers.begin(), queue->timers.end(),
                                        [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        existing = queue->timers.end();
    }
    Timer timer;
    timer.hwnd = hwnd;
    timer.id = id;
    timer.elapse = elapse;
    timer.proc = proc;
    timer.due = now + elapse;
    timer.seq = queue->nextTimerSeq++;
    if (existing != queue->timers.end())
        *existing = timer; // replaced: a new period starts, nothing of the old one is pending
    else
        queue->timers.push_back(timer);
    queue->wake->Signal(); // a thread waiting on the real clock must wait for the new due time
    return (hwnd && id == 0) ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue = hwnd ? QueueOfOwnWindow(hwnd) : CurrentQueue();
    if (hwnd && !queue)
        return FALSE;
    if (queue) {
        std::lock_guard<std::mutex> guard(queue->lock);
        auto removed =
            std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (removed)
            return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace user {

ULONGLONG TimerNow(bool* realtime) {
    std::shared_ptr<TimerClock> clock = GetTimerClock();
    if (realtime)
        *realtime = clock->Realtime();
    return clock->Now();
}

void UpdateTimers(ThreadQueue& queue, ULONGLONG now) {
    for (Timer& timer : queue.timers) {
        if (timer.ready || now < timer.due)
            continue;
        // Coalesced: however many periods passed, one WM_TIMER, and the next due time is the
        // first one still ahead.
        timer.ready = true;
        timer.readyAt = timer.due;
        timer.due += ((now - timer.due) / timer.elapse + 1) * timer.elapse;
    }
}

Timer* NextReadyTimer(ThreadQueue& queue, const std::function<bool(const Timer&)>& accept) {
    Timer* best = nullptr;
    for (Timer& timer : queue.timers) {
        if (!timer.ready || !accept(timer))
            continue;
        if (!best || timer.readyAt < best->readyAt ||
            (timer.readyAt == best->readyAt && timer.seq < best->seq))
            best = &timer;
    }
    return best;
}

DWORD MsUntilNextTimer(ThreadQueue& queue, ULONGLONG now, bool realtime) {
    if (!realtime)
        return INFINITE;
    ULONGLONG soonest = ~0ull;
    for (const Timer& timer : queue.timers)
        if (!timer.ready)
            soonest = std::min(soonest, timer.due <= now ? 0 : timer.due - now);
    return soonest == ~0ull ? INFINITE : static_cast<DWORD>(std::min<ULONGLONG>(soonest, INFINITE - 1));
}

void PurgeWindowLocked(ThreadQueue& queue, HWND hwnd) {
    std::erase_if(queue.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(queue.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
}

} // namespace user

} // namespace win
