// The listings a call's turns read are offered to that call's first load of its names' folders
// alone: taken once, and never left to a call after it on the thread.
#include "provider/session/folder_listings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(OfferedListings, AreTakenOnceAndOnlyWhileTheirCallRuns) {
    EXPECT_EQ(TakeOfferedListings(), nullptr);
    FolderListings outer;
    {
        OfferedListings offer(outer);
        FolderListings inner;
        {
            // A call nested on the thread offers its own and takes them.
            OfferedListings nested(inner);
            EXPECT_EQ(TakeOfferedListings(), &inner);
            EXPECT_EQ(TakeOfferedListings(), nullptr);
        }
        EXPECT_EQ(TakeOfferedListings(), &outer);
        EXPECT_EQ(TakeOfferedListings(), nullptr);
    }
    std::optional<OfferedListings> untaken;
    untaken.emplace(outer);
    untaken.reset();
    EXPECT_EQ(TakeOfferedListings(), nullptr);
}

} // namespace
