// FILETIME: 100-nanosecond ticks since 1601-01-01 UTC, split in two halves.
#pragma once

#include "platform/win/types.h"

#include <ctime>

namespace win {

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ULL;

ULONGLONG FileTimeToTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(ULONGLONG ticks);

// Times before 1601 become 0; nanoseconds are cut to whole ticks.
FILETIME FileTimeFromTimespec(const timespec& time);
timespec TimespecFromFileTime(const FILETIME& time);
FILETIME FileTimeFromUnixTime(time_t seconds);

// -1, 0 or 1 as the first time is earlier, equal or later.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

void GetSystemTimeAsFileTime(LPFILETIME time);

// The times of the item at path itself (a link's own times). Any pointer may
// be null. Creation is the birth time where the file system keeps one, else
// the last-write time.
BOOL GetFileTimes(LPCSTR path, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);

// Sets the given times of the item at path (a null pointer leaves that time as
// it is). Linux cannot set a birth time, so `creation` is accepted and ignored.
BOOL SetFileTimes(LPCSTR path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite);

} // namespace win
