/*
 * Checks that the last-error value is kept per thread, by setting a different code on a second
 * thread that is joined before either value is compared, and that errno values turn into the
 * matching Windows codes.
 */
#include "platform/win/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(LastError, IsPerThread) {
    win::SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 0;
    std::thread([&] {
        win::SetLastError(ERROR_FILE_NOT_FOUND);
        other = win::GetLastError();
    }).join();
    EXPECT_EQ(other, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(LastError, MapsErrno) {
    EXPECT_EQ(win::ErrorFromErrno(ENOENT), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(win::ErrorFromErrno(EEXIST), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(win::ErrorFromErrno(EACCES), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}
