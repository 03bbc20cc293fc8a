// Whether a folder is controlled is learnt from its own status while it is fetched: a folder that
// becomes versioned, stops being versioned or is replaced by another working copy between two calls
// is seen as it now is by the next call after the session time.
#include "tests/provider/session/host_fixture_extra.h"

#include <filesystem>
#include <string>
#include <vector>

namespace providertest {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class ControlledFolderTest : public HostProjectTest {
protected:
    LONG FlagsAfterPause(const std::string& rel) {
        PauseLongerThan(lastCall_, milliseconds(10));
        LONG flags = FlagsOf(rel);
        lastCall_ = steady_clock::now();
        return flags;
    }
    steady_clock::time_point lastCall_;
};

TEST_F(ControlledFolderTest, AFolderIsSeenAsItNowIsInEachBurst) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/s.txt", "s\n"}, {"elsewhere/e.txt", "e\n"}});
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    ASSERT_EQ(FlagsAfterPause("sub/s.txt"), SCC_STATUS_CONTROLLED);

    // No longer versioned, its files left on disk.
    wc().svn().Run({"rm", "--keep-local", wc().Path("sub").string()});
    wc().Commit("unversion sub");
    ASSERT_TRUE(std::filesystem::exists(wc().Path("sub/s.txt")));
    EXPECT_EQ(FlagsAfterPause("sub/s.txt") & SCC_STATUS_CONTROLLED, 0);

    // Versioned again.
    wc().svn().Add(wc().Path("sub").string());
    EXPECT_NE(FlagsAfterPause("sub/s.txt") & SCC_STATUS_CONTROLLED, 0);
    wc().svn().Run({"revert", "-R", wc().Path("sub").string()});
    EXPECT_EQ(FlagsAfterPause("sub/s.txt") & SCC_STATUS_CONTROLLED, 0);

    // Replaced by a working copy of its own: a checkout of another folder of the repository.
    std::filesystem::remove_all(wc().Path("sub"));
    testsupport::WorkingCopy inner = repo().Checkout(wc().Path("sub"), "project/elsewhere");
    EXPECT_EQ(FlagsAfterPause("sub/e.txt"), SCC_STATUS_CONTROLLED);

    // Made anew as a plain folder.
    std::filesystem::remove_all(wc().Path("sub"));
    std::filesystem::create_directories(wc().Path("sub"));
    wc().Write("sub/s.txt", "s\n");
    EXPECT_EQ(FlagsAfterPause("sub/s.txt") & SCC_STATUS_CONTROLLED, 0);
}

TEST_F(ControlledFolderTest, AFolderMadeAndCommittedElsewhereIsControlledOnceUpdated) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    // A plain folder of the same name first: not controlled.
    std::filesystem::create_directories(wc().Path("fresh"));
    wc().Write("fresh/f.txt", "local\n");
    EXPECT_EQ(FlagsAfterPause("fresh/f.txt") & SCC_STATUS_CONTROLLED, 0);
    std::filesystem::remove_all(wc().Path("fresh"));

    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    std::filesystem::create_directories(other.Path("fresh"));
    other.Write("fresh/f.txt", "f\n");
    other.svn().Add(other.Path("fresh").string());
    other.Commit("fresh folder");
    wc().Update();
    EXPECT_EQ(FlagsAfterPause("fresh/f.txt"), SCC_STATUS_CONTROLLED);
}

} // namespace
} // namespace providertest
