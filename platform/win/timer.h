// Window timers and the clock they run on.
//
// A timer belongs to a window (and so to the window's thread) and an id; setting the same id
// again replaces it. It does not post anything: when the owner thread looks at its queue
// (GetMessageA, PeekMessageA, the waits of platform/win/message.h) a due timer yields one
// WM_TIMER (wParam = id, lParam = the callback or 0), after sent and posted messages and
// WM_QUIT. A timer that came due several times before the thread looked gives one WM_TIMER
// only, and the next one comes a whole period after the last due time that was missed. Several
// due timers come out in the order they came due (equal times: in the order they were set).
// Killing a timer, or destroying its window, means no WM_TIMER of it is seen any more.
//
// Timers read a process-wide clock. It is the steady clock of GetTickCount64; tests install a
// clock of their own and move it by hand, waking every waiting thread after each move, so due
// timers fire on the next GetMessageA / PeekMessageA. The clock drives timers only: wait time
// limits (MsgWaitForMultipleObjects, ...) stay in real time.
#pragma once

#include "platform/win/message.h"
#include "platform/win/types.h"

#include <memory>

typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

namespace win {

class TimerClock {
public:
    virtual ~TimerClock();
    // Milliseconds, never going back.
    virtual ULONGLONG Now() const = 0;
    // True when real time moves the clock: a waiting thread then sleeps until its next timer is
    // due. A clock moved by hand must call WakeTimerWaitersForTesting after each move instead.
    virtual bool Realtime() const = 0;
};

// Installs the timer clock for the process (null: back to the steady clock). Timers running at
// the switch start a full period again on the new clock.
void SetTimerClockForTesting(std::shared_ptr<TimerClock> clock);
std::shared_ptr<TimerClock> GetTimerClock();

// Wakes every thread waiting for its queue so it looks at its timers again.
void WakeTimerWaitersForTesting();

// Sets (or replaces) timer `id` of a window of the calling thread (ERROR_ACCESS_DENIED for
// another thread's window). The period is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM.
// With hwnd NULL it is a thread timer: `id` replaces an existing thread timer of that id,
// otherwise a new id is chosen. Returns the id (1 for id 0 of a window), 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);

// FALSE (ERROR_INVALID_PARAMETER) when the window has no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

} // namespace win
