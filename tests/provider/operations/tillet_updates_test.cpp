// The read-only flag monitor beside the environment: an update of a file checked out through the
// environment, by the provider's get or by `svn update`, ends its check-out only when the file
// holds none of the person's own changes.
#include "tests/monitor/program_fixture.h"
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

enum class Way { ProviderGet, SvnUpdate };
enum class Before {
    Edited,
    EditedOnTheSameLine,
    EditedAndReplaced,
    EditedThenDeletedByAColleague,
    EditedThenMovedByAColleague,
    EditedThenRemovedKeepingIt, // added again once the update has been acted on
    Unedited
};

struct UpdateCase {
    std::string name;
    Way way;
    Before before;
    char status;       // the file's first `svn status` column after the update
    bool treeConflict; // ... and its seventh
    bool kept;         // still writable and on the check-out list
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

    // A change the monitor acts on (a committed property of a file made writable by hand): once it
    // has, it has acted on what came before too.
    void Fence(const std::string& rel, const TilletProcess& tillet) {
        std::filesystem::permissions(P(rel), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        wc().PropSet("reviewed", std::to_string(++fences_), rel);
        wc().Commit("fence", std::vector<std::string>{rel});
        ASSERT_TRUE(WaitUntil([&] { return !Writable(rel); })) << tillet.Log();
    }

private:
    int fences_ = 0;
};

TEST_P(TilletUpdateTest, AnUpdateEndsTheCheckOutOfAFileOnlyWhenItHoldsNoChangesOfThePersons) {
    const UpdateCase& c = GetParam();
    MakeWorkingCopy({{"a.txt", "one\ntwo\nthree\n"}, {"fence.txt", "f\n"}, {"later-fence.txt", "l\n"}});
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
    } else if (c.before == Before::EditedThenRemovedKeepingIt) {
        // Scheduled for deletion, its text kept on disk: still the person's.
        wc().svn().Run({"rm", "--keep-local", P("a.txt")});
    }
    if (c.before == Before::EditedThenDeletedByAColleague) {
        other.svn().Run({"rm", other.Path("a.txt").string()});
        other.Commit("a colleague's deletion");
    } else if (c.before == Before::EditedThenMovedByAColleague) {
        other.svn().Run({"mv", other.Path("a.txt").string(), other.Path("a2.txt").string()});
        other.Commit("a colleague's move");
    } else if (c.before != Before::EditedAndReplaced) {
        other.Write("a.txt",
                    c.before == Before::EditedOnTheSameLine ? "One\ntwo\nthree\n" : "one\ntwo\nTHREE\n");
        other.Commit("a colleague's change");
    }
    if (c.way == Way::ProviderGet)
        ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    else
        wc().svn().Run({"update", "--non-interactive", "--accept", "postpone", wc().Root().string()});
    ASSERT_EQ(StatusColumn("a.txt", 0), c.status);
    ASSERT_EQ(StatusColumn("a.txt", 6), c.treeConflict ? 'C' : ' ');

    Fence("fence.txt", *tillet);
    EXPECT_EQ(Writable("a.txt"), c.kept);
    EXPECT_EQ(CheckoutList(), c.kept ? "a.txt\n\r" : "");
    if (c.kept) {
        EXPECT_NE(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);
    }
    if (c.before == Before::EditedThenRemovedKeepingIt) {
        // Seconds later the person takes the file up again.
        wc().svn().Run({"resolve", "--accept", "working", P("a.txt")});
        wc().svn().Run({"add", P("a.txt")});
        ASSERT_EQ(StatusColumn("a.txt", 0), 'R');
        Fence("later-fence.txt", *tillet);
        EXPECT_TRUE(Writable("a.txt"));
        EXPECT_EQ(CheckoutList(), "a.txt\n\r");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Updates, TilletUpdateTest,
    ::testing::Values(
        UpdateCase{"GetMergesIntoAnEditedFile", Way::ProviderGet, Before::Edited, 'M', false, true},
        UpdateCase{"GetConflictsWithAnEditedFile", Way::ProviderGet, Before::EditedOnTheSameLine, 'C', false,
                   true},
        UpdateCase{"GetOfAReplacedFile", Way::ProviderGet, Before::EditedAndReplaced, 'R', false, true},
        UpdateCase{"GetOfAnEditedFileAColleagueDeleted", Way::ProviderGet,
                   Before::EditedThenDeletedByAColleague, 'A', true, true},
        UpdateCase{"GetOfAnEditedFileAColleagueMoved", Way::ProviderGet, Before::EditedThenMovedByAColleague,
                   'A', true, true},
        UpdateCase{"GetChangesAnUneditedFile", Way::ProviderGet, Before::Unedited, ' ', false, false},
        UpdateCase{"SvnUpdateMergesIntoAnEditedFile", Way::SvnUpdate, Before::Edited, 'M', false, true},
        UpdateCase{"SvnUpdateConflictsWithAnEditedFile", Way::SvnUpdate, Before::EditedOnTheSameLine, 'C',
                   false, true},
        UpdateCase{"SvnUpdateOfAReplacedFile", Way::SvnUpdate, Before::EditedAndReplaced, 'R', false, true},
        UpdateCase{"SvnUpdateOfAnEditedFileAColleagueDeleted", Way::SvnUpdate,
                   Before::EditedThenDeletedByAColleague, 'A', true, true},
        UpdateCase{"SvnUpdateOfAnEditedFileAColleagueMoved", Way::SvnUpdate,
                   Before::EditedThenMovedByAColleague, 'A', true, true},
        UpdateCase{"SvnUpdateOfAnEditedFileRemovedKeepingIt", Way::SvnUpdate,
                   Before::EditedThenRemovedKeepingIt, 'D', true, true},
        UpdateCase{"SvnUpdateChangesAnUneditedFile", Way::SvnUpdate, Before::Unedited, ' ', false, false}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace providertest
