#include "platform/win/filetime.h"

#include "platform/win/error.h"
#include "platform/win/files_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace win {

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
}

ULONGLONG FileTimeToTicks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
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

timespec TimespecFromFileTime(const FILETIME& time) {
    const ULONGLONG ticks = FileTimeToTicks(time);
    const int64_t seconds = static_cast<int64_t>(ticks / kTicksPerSecond) -
                            static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
    timespec out{};
    out.tv_sec = static_cast<time_t>(seconds);
    out.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return out;
}

FILETIME FileTimeFromUnixTime(time_t seconds) {
    timespec ts{};
    ts.tv_sec = seconds;
    return FileTimeFromTimespec(ts);
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second) {
    const ULONGLONG a = FileTimeToTicks(*first);
    const ULONGLONG b = FileTimeToTicks(*second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *time = FileTimeFromTimespec(now);
}

BOOL GetFileTimes(LPCSTR path, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string p = detail::TrimSlashes(path);
    detail::NodeInfo info;
    if (const int err = detail::StatNode(AT_FDCWD, p.c_str(), info)) {
        SetLastError(detail::LookupError(err, p));
        return FALSE;
    }
    if (creation)
        *creation = info.creation;
    if (lastAccess)
        *lastAccess = info.access;
    if (lastWrite)
        *lastWrite = info.write;
    return TRUE;
}

BOOL SetFileTimes(LPCSTR path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite) {
    (void)creation;
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string p = detail::TrimSlashes(path);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lastAccess)
        times[0] = TimespecFromFileTime(*lastAccess);
    if (lastWrite)
        times[1] = TimespecFromFileTime(*lastWrite);
    if (utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastError(detail::LookupError(errno, p));
        return FALSE;
    }
    return TRUE;
}

} // namespace win
