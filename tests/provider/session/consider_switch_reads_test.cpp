// The switches of what counts as checked out, read once for work that asks about many folders' files
// in one call, and read again by the queries after that work.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/status_flags.h"

#include "scc/scc.h"

#include <fstream>

namespace {

constexpr LONG kByUser = SCC_STATUS_CHECKEDOUT | SCC_STATUS_OUTBYUSER;

class ConsiderSwitchReadsTest : public sessiontest::OpenCallTest {
protected:
    // Two files in two folders, each modified and named in its folder's check-out list.
    void SetUp() override {
        OpenCallTest::SetUp();
        wc().Write("a.txt", "a2\n");
        wc().Write("sub/c.txt", "c2\n");
        std::ofstream(wc().Path(".svn/zarnik.halvyn"), std::ios::binary) << "a.txt\n\r";
        std::filesystem::create_directories(wc().Path(".svn/zarnik.halvyn.d/sub"));
        std::ofstream(wc().Path(".svn/zarnik.halvyn.d/sub/zarnik.halvyn"), std::ios::binary) << "c.txt\n\r";
    }

    bool ByUser(const std::string& rel) {
        LONG flags = 0;
        EXPECT_TRUE(session().QueryInfo(wc().Path(rel).c_str(), &flags, false));
        return (flags & kByUser) == kByUser;
    }
};

TEST_F(ConsiderSwitchReadsTest, ASwitchTurnedOffWhileItIsReadOnceCountsFromTheNextQueriesOn) {
    struct Case {
        const char* on;  // the switch that makes both files checked out
        const char* off; // the other switch that would
    };
    const Case cases[] = {{"/CONSIDER/MOD", "/CONSIDER/IDE"}, {"/CONSIDER/IDE", "/CONSIDER/MOD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        ASSERT_TRUE(WriteSetting(c.off, "0"));
        ASSERT_TRUE(WriteSetting(c.on, "1"));
        {
            ConsiderSwitchReads reads;
            EXPECT_TRUE(ByUser("a.txt"));
            ASSERT_TRUE(WriteSetting(c.on, "0"));
            EXPECT_TRUE(ByUser("sub/c.txt"));
        }
        EXPECT_FALSE(ByUser("sub/c.txt"));
        EXPECT_FALSE(ByUser("a.txt"));
    }
}

TEST_F(ConsiderSwitchReadsTest, WithoutThemEachQueryReadsTheSwitches) {
    ASSERT_TRUE(WriteSetting("/CONSIDER/IDE", "0"));
    ASSERT_TRUE(WriteSetting("/CONSIDER/MOD", "1"));
    EXPECT_TRUE(ByUser("a.txt"));
    ASSERT_TRUE(WriteSetting("/CONSIDER/MOD", "0"));
    EXPECT_FALSE(ByUser("sub/c.txt"));
    EXPECT_FALSE(ByUser("a.txt"));
}

TEST_F(ConsiderSwitchReadsTest, NestedReadsEndWithTheirOwnCall) {
    ASSERT_TRUE(WriteSetting("/CONSIDER/IDE", "0"));
    ASSERT_TRUE(WriteSetting("/CONSIDER/MOD", "1"));
    ConsiderSwitchReads outer;
    EXPECT_TRUE(ByUser("a.txt"));
    {
        ConsiderSwitchReads inner;
        ASSERT_TRUE(WriteSetting("/CONSIDER/MOD", "0"));
        EXPECT_FALSE(ByUser("a.txt"));
    }
    // The outer call keeps what it read.
    EXPECT_TRUE(ByUser("sub/c.txt"));
}

} // namespace
