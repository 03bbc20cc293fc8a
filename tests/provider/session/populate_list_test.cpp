// SccPopulateList end to end: the environment's file list for a command, from the status flags of
// the files of the named files' folders.
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/recorded.h"

#include <map>

namespace providertest {
namespace {

// The folder holds two unchanged files, a modified one and one that was never added, so each
// command has files to keep and files to drop.
class PopulateListTest : public HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"mod.txt", "m\n"}});
        wc().Write("mod.txt", "m2\n");
        wc().Write("unversioned.txt", "u\n");
        OpenProject();
        // Taken after the project is open, so that Told leaves out whatever was recorded during
        // the set-up.
        from_ = env().recorder().RecordCount();
    }
    // What the callback was told, by file: "+" or "-" and the flags.
    std::map<std::string, std::string> Told() {
        // Keyed by file, so the order of the callbacks does not matter to the tests.
        std::map<std::string, std::string> told;
        for (const host::PopulateEntry& entry : Recorded<host::PopulateEntry>(env().recorder(), from_))
            told[entry.file] = (entry.add ? "+" : "-") + std::to_string(entry.status);
        return told;
    }

    size_t from_ = 0;
};

// The named a.txt is not offered again and unversioned.txt is not offered at all. The 6147 of
// mod.txt is 0x1803: controlled, checked out, modified and out by the user, so a local change
// counts as a check-out.
TEST_F(PopulateListTest, CheckOutOffersEveryOtherControlledFileOfTheFolder) {
    host::StatusResult result =
        env().PopulateList(SCC_COMMAND_CHECKOUT, {wc().Path("a.txt").string()}, 0, true);
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{SCC_STATUS_CONTROLLED}));
    EXPECT_EQ(Told(), (std::map<std::string, std::string>{{wc().Path("b.txt").string(), "+1"},
                                                          {wc().Path("mod.txt").string(), "+6147"}}));
}

// The callback reports changes to the list only: a.txt, merely controlled, is taken off with "-1",
// while mod.txt stays without a call.
TEST_F(PopulateListTest, CheckInKeepsOnlyTheFilesCheckedOutByTheUser) {
    host::StatusResult result = env().PopulateList(
        SCC_COMMAND_CHECKIN, {wc().Path("a.txt").string(), wc().Path("mod.txt").string()}, 0, true);
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1, 0x1803}));
    EXPECT_EQ(Told(), (std::map<std::string, std::string>{{wc().Path("a.txt").string(), "-1"}}));
}

// The reverse of check-in: flags of 0 keep unversioned.txt on the list silently, and the
// controlled b.txt is taken off.
TEST_F(PopulateListTest, AddKeepsOnlyFilesOutsideVersionControl) {
    host::StatusResult result = env().PopulateList(
        SCC_COMMAND_ADD, {wc().Path("b.txt").string(), wc().Path("unversioned.txt").string()}, 0, true);
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1, 0}));
    EXPECT_EQ(Told(), (std::map<std::string, std::string>{{wc().Path("b.txt").string(), "-1"}}));
}

} // namespace
} // namespace providertest
