#include "platform/win/filetime.h"

namespace win {

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
}

FILETIME FileTimeFromTicks(ULONGLONG ticks) {
    FILETIME out;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return out;
}

FILETIME FileTimeFromTimespec(const timespec& time) {
    // Seconds since 1601 fit an int64 of ticks until the year 30828. Compared before adding:
    // a file system may hold any 64-bit time.
    constexpr int64_t kEpochSeconds = static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
    constexpr int64_t kLastSecond = INT64_MAX / kTicksPerSecond - 1;
    const auto seconds = static_cast<int64_t>(time.tv_sec);
    if (seconds < -kEpochSeconds)
        return FileTimeFromTicks(0);
    if (seconds > kLastSecond - kEpochSeconds)
        return FileTimeFromTicks(static_cast<ULONGLONG>(INT64_MAX));
    const int64_t ticks = (seconds + kEpochSeconds) * kTicksPerSecond + time.tv_nsec / 100;
    return FileTimeFromTicks(static_cast<ULONGLONG>(ticks < 0 ? 0 : ticks));
}

} // namespace win
