// UniqueHandle: a handle is closed exactly once, by its last owner.
#include "platform/win/unique_handle.h"

#include "platform/win/sync.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Asks for the object behind the handle instead of the owner's own report, so a close is seen from
// outside the class under test.
bool IsOpen(HANDLE handle) {
    return win::ObjectFromHandle(handle) != nullptr;
}

// The event is manual-reset and starts unsignalled, so a wait on the open handle times out.
HANDLE NewEvent() {
    HANDLE event = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(IsOpen(event));
    return event;
}

TEST(UniqueHandleTest, TheOwnerClosesItsHandleWhenItGoesOrTakesAnother) {
    HANDLE first = NewEvent();
    HANDLE second = NewEvent();
    {
        win::UniqueHandle owner(first);
        EXPECT_TRUE(owner.Valid());
        EXPECT_EQ(owner.Get(), first);
        owner.Reset(second);
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
        // A timeout shows that the wait reached a live, unsignalled event.
        EXPECT_EQ(win::WaitForSingleObject(owner.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueHandleTest, AMovedOrReleasedHandleStaysOpenAndTheOldOwnerIsEmpty) {
    HANDLE event = NewEvent();
    win::UniqueHandle first(event);
    win::UniqueHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_TRUE(first == INVALID_HANDLE_VALUE);
    win::UniqueHandle third;
    third = std::move(second);
    EXPECT_TRUE(second == INVALID_HANDLE_VALUE);
    EXPECT_TRUE(third == event);
    EXPECT_TRUE(IsOpen(event));

    EXPECT_EQ(third.Release(), event);
    EXPECT_FALSE(third.Valid());
    // The owner is empty after Release, so this Reset has nothing to close and the event stays
    // open.
    third.Reset();
    EXPECT_TRUE(IsOpen(event)) << "a released handle is the caller's";
    EXPECT_TRUE(win::CloseHandle(event));
}

TEST(UniqueHandleTest, NullAndInvalidHandlesAreNoHandle) {
    for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        win::UniqueHandle owner(none);
        EXPECT_FALSE(owner.Valid());
        EXPECT_FALSE(owner);
        // Reset without an argument on an empty owner leaves it at INVALID_HANDLE_VALUE, also when
        // it was built from null.
        owner.Reset();
        EXPECT_TRUE(owner == INVALID_HANDLE_VALUE);
    }
}

} // namespace
