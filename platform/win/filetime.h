// FILETIME: 100-nanosecond ticks since 1601-01-01 UTC, split in two halves.
#pragma once

#include "platform/win/types.h"

#include <ctime>

namespace win {

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ULL;

FILETIME FileTimeFromTicks(ULONGLONG ticks);

// Times before 1601 become 0; nanoseconds are cut to whole ticks.
FILETIME FileTimeFromTimespec(const timespec& time);

} // namespace win
