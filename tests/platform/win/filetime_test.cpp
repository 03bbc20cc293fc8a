/*
 * Checks the conversion of Unix times to FILETIME, which counts 100-nanosecond ticks from 1601,
 * both directly and through the attributes of real files. The helpers join the two 32-bit halves
 * into one number, so that expectations can be written as kUnixEpochTicks plus an offset.
 */
#include "platform/win/files.h"
#include "platform/win/filetime.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

ULONGLONG Ticks(const FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ULONGLONG TicksOfSeconds(time_t seconds) {
    timespec ts{};
    ts.tv_sec = seconds;
    return Ticks(win::FileTimeFromTimespec(ts));
}

TEST(FileTime, KnownPointsOfTheTwoEpochs) {
    EXPECT_EQ(TicksOfSeconds(0), win::kUnixEpochTicks);
    // 2001-09-09 01:46:40 UTC
    EXPECT_EQ(TicksOfSeconds(1000000000), 126444736000000000ULL);
    // Before 1601 there is nothing to give.
    EXPECT_EQ(TicksOfSeconds(-11644473601LL), 0u);
    // This second is the start of 1601 itself, so its exact value is 0; the second before it is
    // clamped to the same result.
    EXPECT_EQ(TicksOfSeconds(-11644473600LL), 0u);

    const FILETIME split = win::FileTimeFromTicks(0x0123456789ABCDEFULL);
    EXPECT_EQ(split.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(split.dwLowDateTime, 0x89ABCDEFu);
}

TEST(FileTime, TimespecsBecomeWholeTicks) {
    timespec ts{};
    ts.tv_sec = 1700000000;
    ts.tv_nsec = 123456789;
    // The 123456789 ns become 1234567 ticks; the last 89 ns are dropped.
    EXPECT_EQ(Ticks(win::FileTimeFromTimespec(ts)), win::kUnixEpochTicks + 17000000001234567ULL);
    ts.tv_sec = -1;
    ts.tv_nsec = 999999999;
    // One second back plus 999999999 ns is 1 ns before 1970, which rounds down to the tick before
    // the epoch, not towards zero.
    EXPECT_EQ(Ticks(win::FileTimeFromTimespec(ts)), win::kUnixEpochTicks - 1);
}

TEST(FileTime, TimesPastTheLastFileTimeAreClamped) {
    const ULONGLONG last = static_cast<ULONGLONG>(INT64_MAX);
    // The three values overflow at different steps: adding the epoch offset in seconds,
    // multiplying by 10000000, and adding the epoch offset in ticks after a product that still
    // fits.
    for (const time_t seconds :
         {static_cast<time_t>(INT64_MAX), static_cast<time_t>(INT64_MAX - 11644473600LL),
          static_cast<time_t>(922337203685LL)}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(TicksOfSeconds(seconds), last);
    }
    EXPECT_EQ(TicksOfSeconds(static_cast<time_t>(INT64_MIN)), 0u);

    // tmpfs keeps any 64-bit time a file is given; reading it back must not overflow.
    std::string file = "/dev/shm/zarnik-filetime-XXXXXX";
    const int fd = mkstemp(file.data());
    if (fd < 0)
        GTEST_SKIP() << "no /dev/shm";
    close(fd);
    const timespec times[2] = {{INT64_MAX - 5, 0}, {INT64_MAX - 5, 0}};
    struct stat st {};
    // A file system may refuse or shorten such a time, so the check runs only where stat gives it
    // back unchanged.
    if (utimensat(AT_FDCWD, file.c_str(), times, 0) == 0 && stat(file.c_str(), &st) == 0 &&
        st.st_mtim.tv_sec == INT64_MAX - 5) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(win::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(Ticks(data.ftLastWriteTime), last);
    }
    unlink(file.c_str());
}

TEST(FileTime, AFilesTimesComeThroughItsAttributes) {
    ScratchDir dir;
    const std::string file = dir.Path("f.txt");
    WriteFile(file, "x");
    // The first entry is the access time and the second the modification time; 100 ns is exactly
    // one tick.
    const timespec times[2] = {{1111111, 100}, {2222222, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(win::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(Ticks(data.ftLastAccessTime), win::kUnixEpochTicks + 11111110000001ULL);
    EXPECT_EQ(Ticks(data.ftLastWriteTime), win::kUnixEpochTicks + 22222221234567ULL);
}

} // namespace
