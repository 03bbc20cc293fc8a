// A timer clock that stands still until the test moves it, so window timers fire exactly when a
// test says.
#pragma once

#include "platform/win/timer.h"

#include <atomic>

namespace testsupport {

class ManualTimerClock : public win::TimerClock {
public:
    explicit ManualTimerClock(ULONGLONG start = 0) : now_(start) {}
    ULONGLONG Now() const override { return now_.load(); }
    bool Realtime() const override { return false; }

    void Advance(ULONGLONG milliseconds) {
        now_.fetch_add(milliseconds);
        win::WakeTimerWaitersForTesting();
    }

    // Moves to `milliseconds` unless that is earlier than now.
    void Set(ULONGLONG milliseconds) {
        ULONGLONG current = now_.load();
        while (milliseconds > current && !now_.compare_exchange_weak(current, milliseconds)) {
        }
        win::WakeTimerWaitersForTesting();
    }

private:
    std::atomic<ULONGLONG> now_;
};

} // namespace testsupport
