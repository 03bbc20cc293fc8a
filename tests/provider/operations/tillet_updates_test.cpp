// The read-only flag monitor beside the environment: an update of a file checked out through the
// environment, by the provider's get or by `svn update`, ends its check-out only when the file
// holds none of the person's own changes.
#include "tests/monitor/program_fixture.h"
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

enum class Way { ProviderGet, SvnUpdate };
enum class Before { Edited, EditedOnTheSameLine, EditedAndReplaced, Unedited };

struct UpdateCase {
    std::string name;
    Way way;
    Before before;
    char status; // the file's first `svn status` column after the update
    bool kept;   // still writable and on the check-out list
    friend void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }
};

class TilletUpdateTest : public FileOpsTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    // The monitor, as a person runs it, on the working copy.
    std::unique_ptr<TilletProcess> StartTillet() {
        WriteUserValue("Software\\Zarnik Software\\ZarnikTillet", "CheckDrivers",
                       (wc().Root().string() + "/;1;").c_str());
        auto tillet = std::make_unique<TilletProcess>(Path("tillet.log"), std::vector<std::string>{});
        // Changes are acted on once the states are learnt.
        EXPECT_TRUE(tillet->WaitForLog("tillet: full scan ended")) << tillet->Log();
        return tillet;
    }
};

TEST_P(TilletUpdateTest, AnUpdateEndsTheCheckOutOfAFileOnlyWhenItHoldsNoChangesOfThePersons) {
    const UpdateCase& c = GetParam();
    MakeWorkingCopy({{"a.txt", "one\ntwo\nthree\n"}, {"fence.txt", "f\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    Open(true);
    SetOption("/SVN/LAUNCHCONFLICT", "0");
    ASSERT_EQ(env().Checkout({P("a.txt"), P("fence.txt")}, host::Comment::None(), 0), SCC_OK);
    ASSERT_TRUE(Writable("a.txt"));
    ASSERT_EQ(CheckoutList(), "a.txt\n\rfence.txt\n\r");
    // Edited before the monitor starts: a write it saw in the last seconds would keep the
    // attribute on its own.
    if (c.before != Before::Unedited)
        wc().Write("a.txt", "ONE\ntwo\nthree\n");
    std::unique_ptr<TilletProcess> tillet = StartTillet();
    if (c.before == Before::EditedAndReplaced) {
        wc().svn().Run({"rm", "--keep-local", P("a.txt")});
        wc().svn().Run({"add", P("a.txt")});
    } else {
        other.Write("a.txt",
                    c.before == Before::EditedOnTheSameLine ? "One\ntwo\nthree\n" : "one\ntwo\nTHREE\n");
        other.Commit("a colleague's change");
    }
    if (c.way == Way::ProviderGet)
        ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    else
        wc().svn().Run({"update", "--non-interactive", "--accept", "postpone", wc().Root().string()});
    ASSERT_EQ(StatusColumn("a.txt", 0), c.status);

    // A later change the monitor acts on: once it has, it has acted on the update too.
    wc().PropSet("reviewed", "yes", "fence.txt");
    wc().Commit("fence", std::vector<std::string>{"fence.txt"});
    ASSERT_TRUE(WaitUntil([&] { return !Writable("fence.txt"); })) << tillet->Log();
    EXPECT_EQ(Writable("a.txt"), c.kept);
    EXPECT_EQ(CheckoutList(), c.kept ? "a.txt\n\r" : "");
    if (c.kept) {
        EXPECT_NE(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Updates, TilletUpdateTest,
    ::testing::Values(
        UpdateCase{"GetMergesIntoAnEditedFile", Way::ProviderGet, Before::Edited, 'M', true},
        UpdateCase{"GetConflictsWithAnEditedFile", Way::ProviderGet, Before::EditedOnTheSameLine, 'C', true},
        UpdateCase{"GetOfAReplacedFile", Way::ProviderGet, Before::EditedAndReplaced, 'R', true},
        UpdateCase{"GetChangesAnUneditedFile", Way::ProviderGet, Before::Unedited, ' ', false},
        UpdateCase{"SvnUpdateMergesIntoAnEditedFile", Way::SvnUpdate, Before::Edited, 'M', true},
        UpdateCase{"SvnUpdateConflictsWithAnEditedFile", Way::SvnUpdate, Before::EditedOnTheSameLine, 'C',
                   true},
        UpdateCase{"SvnUpdateOfAReplacedFile", Way::SvnUpdate, Before::EditedAndReplaced, 'R', true},
        UpdateCase{"SvnUpdateChangesAnUneditedFile", Way::SvnUpdate, Before::Unedited, ' ', false}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace providertest
