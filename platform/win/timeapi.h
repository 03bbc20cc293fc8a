// Millisecond clocks and sleeping. Both tick counts read the same steady clock; the 32-bit
// ones wrap after about 49.7 days, so callers compare them as unsigned differences.
#pragma once

#include "platform/win/types.h"

namespace win {

DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Sleep(0) gives up the rest of the time slice; Sleep(INFINITE) never returns.
void Sleep(DWORD milliseconds);

} // namespace win
