// SccRename end to end: the environment has renamed the file already; the provider records the move
// with its history and commits both names, and a failed commit loses nothing of the person's.
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

namespace fs = std::filesystem;

class RenameTest : public FileOpsTest {
protected:
    void ConfirmMessage(const std::string& text) {
        ui().driver().OnDialog(kCommitMessageDialog,
                               testui::Script().SetText(kMessageEdit, text).Click(IDOK));
    }
};

TEST_F(RenameTest, TheMoveIsCommittedWithHistoryWhateverStateTheFileWasIn) {
    struct Case {
        const char* name;
        bool checkedOut;
        bool edited;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"checked out", true, false},
                          Case{"with local changes", true, true}}) {
        SCOPED_TRACE(c.name);
        MakeWorkingCopy({{"a.txt", "a\n"}});
        Open();
        if (c.checkedOut) {
            ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
        }
        if (c.edited)
            wc().Write("a.txt", "edited\n");
        ConfirmMessage("renamed");
        fs::rename(P("a.txt"), P("b.txt"));
        const long before = repo().Head();
        ASSERT_EQ(env().Rename(P("a.txt"), P("b.txt")), SCC_OK);
        EXPECT_EQ(repo().Head(), before + 1);
        const std::string expected = c.edited ? "edited\n" : "a\n";
        EXPECT_EQ(svn().Run({"cat", repo().Url("project/b.txt")}), expected);
        EXPECT_EQ(wc().Read("b.txt"), expected);
        EXPECT_FALSE(fs::exists(P("a.txt")));
        const std::string log = svn().Run({"log", "-v", "-l1", repo().Url("project/b.txt")});
        EXPECT_NE(log.find("(from /project/a.txt:"), std::string::npos) << log;
        EXPECT_TRUE(OutputHas("Renamed  " + P("a.txt") + "  to  " + P("b.txt")));
        env().CloseProject();
        env().Uninitialize();
        fs::remove_all(wc().Root());
        svn().Run({"delete", "-m", "reset", repo().Url("project")});
    }
}

TEST_F(RenameTest, ACancelledCommitMessageLeavesTheFileWhereItWas) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open();
    ui().driver().OnDialog(kCommitMessageDialog, testui::Script().Close());
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    fs::rename(P("a.txt"), P("b.txt"));
    EXPECT_EQ(env().Rename(P("a.txt"), P("b.txt")), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled");
    // Back under its old name, where the working copy still has it.
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(wc().Status(), "");
}

class RenameOfflineTest : public HostServerProjectTest {};

TEST_F(RenameOfflineTest, ACommitThatFailsKeepsTheFileWithItsChangesUnderItsNewName) {
    ServeWorkingCopy({{"a.txt", "a\n"}}, true);
    OpenServedProject(true);
    SetOption("/SVN/ASKMESSAGE", "0");
    swc().Write("a.txt", "edited\n");
    fs::rename(swc().Path("a.txt"), swc().Path("b.txt"));
    server().Stop();
    const long before = repo().Head();
    EXPECT_EQ(env().Rename(swc().Path("a.txt").string(), swc().Path("b.txt").string()),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(swc().Read("b.txt"), "edited\n");
}

} // namespace
} // namespace providertest
