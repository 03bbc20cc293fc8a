// A folder renamed outside the environment after a file added in it was checked in, so that the
// folder stands at more than one revision: the rename reaches the repository when bringing the
// folder up to date first can bring no conflict; otherwise, or when the commit fails, the working
// copy is left as the person left it, nothing scheduled, the reason in the log, and the rename is
// asked about again.
#include "tests/support/ui/test_driver.h"
#include "tests/provider/dialogs/chooser_fixture.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

struct FolderRevisionCase {
    const char* name;
    const char* editedHere;  // a file of the folder edited here and not checked in, or none
    const char* colleagues;  // a file of the folder a colleague changed in the repository, or none
    bool refusedByTheServer; // a pre-commit hook refuses every commit after the setup
    const char* reason;      // in the log when the rename does not land; none: it lands
};

void PrintTo(const FolderRevisionCase& row, std::ostream* out) {
    *out << row.name;
}

const FolderRevisionCase kCases[] = {
    {"TheFolderHoldsAFileCheckedInThroughTheEnvironment", nullptr, nullptr, false, nullptr},
    {"TheFolderHoldsOtherEditsToo", "b.txt", nullptr, false, nullptr},
    {"AColleagueChangedAFileOfTheFolder", "b.txt", "a.txt", false, nullptr},
    {"AColleagueChangedAFileEditedHere", "a.txt", "a.txt", false, "could not be brought to one revision"},
    {"TheRepositoryRefusesTheCommit", "b.txt", nullptr, true, "Refused by policy"},
};

class ChooserFolderRevisionTest : public ChooserTest,
                                  public ::testing::WithParamInterface<FolderRevisionCase> {
protected:
    std::vector<std::string> Scheduled() { return ScheduledLines(wc().Status()); }
};

TEST_P(ChooserFolderRevisionTest, TheRenameLandsOrTheWorkingCopyStaysAsThePersonLeftIt) {
    const FolderRevisionCase& row = GetParam();
    MakeWorkingCopy({{"src/a.txt", "a\n"}, {"src/b.txt", "b\n"}, {"keep.txt", "k\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    // The environment adds a file to the folder and checks it in: the folder holds two revisions.
    testsupport::WriteFile(P("src/d.txt"), "d\n");
    ASSERT_EQ(env().Add({P("src/d.txt")}, host::Comment::Of("d added"), 0), SCC_OK);
    ASSERT_EQ(StatusColumn("src/d.txt", 0), ' ');
    if (row.colleagues != nullptr) {
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        other.Write(std::string("src/") + row.colleagues, "from a colleague\n");
        other.Commit("colleague");
    }
    if (row.editedHere != nullptr)
        wc().Write(std::string("src/") + row.editedHere, "edited here\n");
    if (row.refusedByTheServer) {
        const std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
        testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
        std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    }
    Know({"src/a.txt", "src/b.txt", "src/d.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRenamedDialog, ListedThenDone({Pair("src", "src2")}, log));
    if (row.reason != nullptr)
        ui().driver().OnDialog(kRenamedDialog,
                               testui::Script()
                                   .Expect(
                                       [this](const ui::WindowState& shown) {
                                           return TreeTexts(shown) ==
                                                  std::vector<std::string>{Pair("src", "src2")};
                                       },
                                       "offered again")
                                   .Click(IDCANCEL));
    std::filesystem::rename(P("src"), P("src2"));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    // What the person has on disk is where they put it, whatever happened.
    EXPECT_FALSE(std::filesystem::exists(P("src")));
    EXPECT_EQ(testsupport::ReadFile(P("src2/d.txt")), "d\n");
    if (row.editedHere != nullptr)
        EXPECT_EQ(testsupport::ReadFile(P(std::string("src2/") + row.editedHere)), "edited here\n");
    EXPECT_EQ(Scheduled(), std::vector<std::string>{}) << log;

    if (row.reason == nullptr) {
        EXPECT_EQ(repo().Head(), before + 1) << log;
        const std::string head = HeadLog();
        EXPECT_NE(head.find("D /project/src\n"), std::string::npos) << head;
        EXPECT_NE(head.find("A /project/src2 (from /project/src:"), std::string::npos) << head;
        EXPECT_EQ(svn().Cat(repo().Url("project/src2/d.txt")), "d\n");
        if (row.colleagues != nullptr) {
            EXPECT_EQ(svn().Cat(repo().Url(std::string("project/src2/") + row.colleagues)),
                      "from a colleague\n");
            EXPECT_EQ(testsupport::ReadFile(P(std::string("src2/") + row.colleagues)), "from a colleague\n");
        }
        return;
    }
    EXPECT_NE(log.find(row.reason), std::string::npos) << log;
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(StatusColumn("src", 0), '!');
    EXPECT_EQ(StatusColumn("src2", 0), '?');
    // Still queued: asked about again.
    HoldACallUntilShown(kRenamedDialog, 2);
    EXPECT_EQ(TimesShown(kRenamedDialog), 2u);
}

INSTANTIATE_TEST_SUITE_P(RenamedFolder, ChooserFolderRevisionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FolderRevisionCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace providertest
