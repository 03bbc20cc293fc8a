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

TEST(FileTime, KnownPointsOfTheTwoEpochs) {
    EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(0)), win::kUnixEpochTicks);
    // 2001-09-09 01:46:40 UTC
    EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(1000000000)), 126444736000000000ULL);
    // Before 1601 there is nothing to give.
    EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(-11644473601LL)), 0u);
    EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(-11644473600LL)), 0u);

    const FILETIME split = win::FileTimeFromTicks(0x0123456789ABCDEFULL);
    EXPECT_EQ(split.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(split.dwLowDateTime, 0x89ABCDEFu);
}

TEST(FileTime, RoundTripsThroughTimespec) {
    const ULONGLONG samples[] = {0,
                                 1,
                                 9999999,
                                 win::kUnixEpochTicks - 1,
                                 win::kUnixEpochTicks,
                                 win::kUnixEpochTicks + 12345678901ULL,
                                 0x01D9000000000007ULL};
    for (const ULONGLONG ticks : samples) {
        SCOPED_TRACE(ticks);
        const timespec ts = win::TimespecFromFileTime(win::FileTimeFromTicks(ticks));
        EXPECT_GE(ts.tv_nsec, 0);
        EXPECT_LT(ts.tv_nsec, 1000000000L);
        EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromTimespec(ts)), ticks);
    }
    timespec ts{};
    ts.tv_sec = 1700000000;
    ts.tv_nsec = 123456789;
    const timespec back = win::TimespecFromFileTime(win::FileTimeFromTimespec(ts));
    EXPECT_EQ(back.tv_sec, ts.tv_sec);
    EXPECT_EQ(back.tv_nsec, 123456700L); // whole 100 ns ticks
}

TEST(FileTime, TimesPastTheLastFileTimeAreClamped) {
    const ULONGLONG last = static_cast<ULONGLONG>(INT64_MAX);
    for (const time_t seconds :
         {static_cast<time_t>(INT64_MAX), static_cast<time_t>(INT64_MAX - 11644473600LL),
          static_cast<time_t>(922337203685LL)}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(seconds)), last);
    }
    EXPECT_EQ(win::FileTimeToTicks(win::FileTimeFromUnixTime(static_cast<time_t>(INT64_MIN))), 0u);

    // tmpfs keeps any 64-bit time a file is given; reading it back must not overflow.
    std::string file = "/dev/shm/zarnik-filetime-XXXXXX";
    const int fd = mkstemp(file.data());
    if (fd < 0)
        GTEST_SKIP() << "no /dev/shm";
    close(fd);
    const timespec times[2] = {{INT64_MAX - 5, 0}, {INT64_MAX - 5, 0}};
    struct stat st {};
    if (utimensat(AT_FDCWD, file.c_str(), times, 0) == 0 && stat(file.c_str(), &st) == 0 &&
        st.st_mtim.tv_sec == INT64_MAX - 5) {
        FILETIME write{};
        EXPECT_TRUE(win::GetFileTimes(file.c_str(), nullptr, nullptr, &write));
        EXPECT_EQ(win::FileTimeToTicks(write), last);
    }
    unlink(file.c_str());
}

TEST(FileTime, CompareOrdersByBothHalves) {
    const FILETIME low = win::FileTimeFromTicks(0x00000001FFFFFFFFULL);
    const FILETIME high = win::FileTimeFromTicks(0x0000000200000000ULL);
    EXPECT_EQ(win::CompareFileTime(&low, &high), -1);
    EXPECT_EQ(win::CompareFileTime(&high, &low), 1);
    EXPECT_EQ(win::CompareFileTime(&low, &low), 0);
}

TEST(FileTime, SetAndGetOnAFile) {
    ScratchDir dir;
    const std::string file = dir.Path("f.txt");
    WriteFile(file, "x");
    FILETIME access = win::FileTimeFromTicks(win::kUnixEpochTicks + 1111111111111ULL);
    FILETIME write = win::FileTimeFromTicks(win::kUnixEpochTicks + 2222222222222ULL);
    ASSERT_TRUE(win::SetFileTimes(file.c_str(), nullptr, &access, &write));

    FILETIME gotAccess{}, gotWrite{};
    ASSERT_TRUE(win::GetFileTimes(file.c_str(), nullptr, &gotAccess, &gotWrite));
    EXPECT_EQ(win::CompareFileTime(&gotAccess, &access), 0);
    EXPECT_EQ(win::CompareFileTime(&gotWrite, &write), 0);

    // A null time is left as it was.
    const FILETIME later = win::FileTimeFromTicks(win::kUnixEpochTicks + 3333333333333ULL);
    ASSERT_TRUE(win::SetFileTimes(file.c_str(), nullptr, nullptr, &later));
    ASSERT_TRUE(win::GetFileTimes(file.c_str(), nullptr, &gotAccess, &gotWrite));
    EXPECT_EQ(win::CompareFileTime(&gotAccess, &access), 0);
    EXPECT_EQ(win::CompareFileTime(&gotWrite, &later), 0);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(win::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(win::CompareFileTime(&data.ftLastWriteTime, &later), 0);

    FILETIME now{};
    win::GetSystemTimeAsFileTime(&now);
    EXPECT_EQ(win::CompareFileTime(&later, &now), -1);
    EXPECT_FALSE(win::GetFileTimes(dir.Path("none").c_str(), nullptr, nullptr, &gotWrite));
}

} // namespace
