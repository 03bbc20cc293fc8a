/*
 * Reads the steady clock in milliseconds and suspends the calling thread; the 32-bit counts are
 * the low half of GetTickCount64, so they share its starting point.
 */
#include "platform/win/timeapi.h"

#include <chrono>
#include <thread>

namespace win {

ULONGLONG GetTickCount64() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

DWORD timeGetTime() {
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == 0xFFFFFFFFu) {
        // One sleep has a finite length, so the loop is what keeps the call from returning.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace win
