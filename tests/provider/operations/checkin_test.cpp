// SccCheckin end to end: one commit with the message as the person gave it (from the environment
// or typed in the commit message dialog), issue-tracker ids, locks kept or released, the check-out
// list, and a commit the repository refuses.
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

// Runs check-ins through the host environment and checks the result in the repository, the working
// copy and the check-out list. The tests share one course: make a working copy, set properties or
// settings, open the project, then let CheckOutAndChange check out and edit two files in different
// folders. Dialog and message box answers are registered before the call that shows them, since
// the call does not return until they are answered. Where a commit is expected to fail, the test
// also checks that the local edit is still there.
class CheckinTest : public FileOpsTest {
protected:
    // Checks out a.txt (and sub/b.txt) and changes both.
    void CheckOutAndChange() {
        ASSERT_EQ(env().Checkout({P("a.txt"), P("sub/b.txt")}, host::Comment::None(), 0), SCC_OK);
        wc().Write("a.txt", "a2\n");
        wc().Write("sub/b.txt", "b2\n");
    }
};

TEST_F(CheckinTest, FilesOfTwoFoldersGoInOneCommitWithTheEnvironmentsComment) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    Open();
    CheckOutAndChange();
    // Read after the setup commits, so the difference counts the check-in alone. One commit per
    // folder would give before + 2.
    const long before = repo().Head();
    ASSERT_EQ(env().Checkin({P("a.txt"), P("sub/b.txt")}, host::Comment::Of("Both files\r\nin one go"), 0),
              SCC_OK);
    EXPECT_EQ(repo().Head(), before + 1);
    // The line break arrives as "\r\n" and is stored as "\n", the line ending Subversion requires
    // in log messages.
    EXPECT_EQ(YoungestMessage(), "Both files\nin one go");
    EXPECT_EQ(wc().Status(), "");
    // Checked in: out of the list.
    EXPECT_EQ(CheckoutList(), "");
}

TEST_F(CheckinTest, TheTypedMessageArrivesExactlyAsTyped) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    Open();
    CheckOutAndChange();
    // Holds quotes, backslashes, an empty line and a backslash followed by a quote. Passing it
    // through a shell or an escape decoder would alter it; for example, the \t in C:\temp would
    // turn into a tab.
    const std::string typed = "Say \"hello\" to C:\\temp\\x\nsecond line\n\nthird \\\" line";
    ConfirmMessage(ui(), typed);
    ASSERT_EQ(env().Checkin({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    EXPECT_EQ(YoungestMessage(), typed);
    ui::DialogRecord shown = ui().driver().LastDialog(kCommitMessageDialog);
    EXPECT_EQ(shown.opened.caption, "Please provide or confirm commit message");
    // The session remembers the message: the next check-in of the burst takes it without asking.
    ASSERT_EQ(env().Checkin({P("sub/b.txt")}, host::Comment::None(), 0), SCC_OK);
    EXPECT_EQ(YoungestMessage(), typed);
}

TEST_F(CheckinTest, CancellingTheDialogCommitsNothing) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    Open();
    CheckOutAndChange();
    const long before = repo().Head();
    // Closing the window without pressing OK counts as cancelling, which the provider reports in
    // an error box that needs its own answer.
    ui().driver().OnDialog(kCommitMessageDialog, testui::Script().Close());
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Checkin({P("a.txt")}, host::Comment::None(), 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled");
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(wc().Read("a.txt"), "a2\n");
}

TEST_F(CheckinTest, TheIssueLineFollowsTheMessageWithTheTypedBugId) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    wc().PropSet("bugtraq:message", "Issue: %BUGID%");
    wc().PropSet("bugtraq:label", "Ticket:");
    wc().Commit("tracker");
    // After the commit the folder is at the new revision while its files are still at the older
    // one. The update brings them all to the same revision before the project opens.
    wc().Update();
    Open();
    CheckOutAndChange();
    // The id is typed with a blank on either side. The expected log has "Issue: 12,34", so the
    // blanks are trimmed and the comma list is put into the template as one value.
    ui().driver().OnDialog(kCommitMessageDialog, testui::Script()
                                                     .SetText(kMessageEdit, "Fix the parser\nand its tests")
                                                     .SetText(kBugIdEdit, " 12,34 ")
                                                     .Click(IDOK));
    ASSERT_EQ(env().Checkin({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    // The message keeps its line break; the issue line is a line of its own.
    EXPECT_EQ(YoungestMessage(), "Fix the parser\nand its tests\nIssue: 12,34\n");
    const ui::DialogRecord shown = ui().driver().LastDialog(kCommitMessageDialog);
    // Control 3000 is the label that takes its text from the bugtraq:label property set above.
    const ui::ControlState* label = shown.opened.Find(3000);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Ticket:");
}

TEST_F(CheckinTest, AMessageWithTheIdsOfATwoStepExpressionIsCommittedWithoutAQuestion) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    // The property holds two expressions, one per line. In "Fixes issues #12 and #34" the first
    // finds "issues #12 and #34", and the second picks out 12 and 34. "No id here" does not match
    // the first, so the second check-in leads to the dialog.
    wc().PropSet("bugtraq:logregex", "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+\n(\\d+)");
    wc().Commit("tracker");
    wc().Update();
    Open();
    CheckOutAndChange();
    ASSERT_EQ(env().Checkin({P("a.txt")}, host::Comment::Of("Fixes issues #12 and #34"), 0), SCC_OK);
    EXPECT_EQ(YoungestMessage(), "Fixes issues #12 and #34");
    // Without an id the person is asked.
    ui().driver().OnDialog(kCommitMessageDialog,
                           testui::Script().SetText(kMessageEdit, "Issue #7 too").Click(IDOK));
    ASSERT_EQ(env().Checkin({P("sub/b.txt")}, host::Comment::Of("No id here"), 0), SCC_OK);
    EXPECT_EQ(YoungestMessage(), "Issue #7 too");
}

TEST_F(CheckinTest, KeepCheckedOutLocksTheReservedFileAgain) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
    Open();
    CheckOutAndChange();
    // Column 5 of the status text is the lock column; 'K' means this working copy holds the lock.
    // It is checked before the check-in so that the 'K' afterwards has something to be compared
    // with.
    ASSERT_EQ(StatusColumn("a.txt", 5), 'K');
    // A Subversion commit releases the locks of the files it commits unless told otherwise, so a
    // check-in that keeps the file checked out has to end with a lock in place.
    ASSERT_EQ(env().Checkin({P("a.txt")}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT), SCC_OK);
    EXPECT_EQ(StatusColumn("a.txt", 5), 'K');
    // svn info prints the lock's comment, which is where this text is expected.
    EXPECT_NE(svn().Run({"info", P("a.txt")}).find("Keep checked out"), std::string::npos);
    EXPECT_NE(CheckoutList().find("a.txt"), std::string::npos);
    // Without keeping, the lock goes with the check-in.
    ASSERT_EQ(env().Checkin({P("sub/b.txt")}, host::Comment::Of("released"), 0), SCC_OK);
    EXPECT_EQ(StatusColumn("sub/b.txt", 5), ' ');
}

TEST_F(CheckinTest, ACommitTheRepositoryRefusesLeavesTheFilesCheckedOutAndChanged) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    // A pre-commit hook that exits with a nonzero code makes Subversion reject the commit, and
    // what it wrote to stderr is passed to the client. The hook is installed after MakeWorkingCopy
    // so that it cannot block the setup.
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    // Subversion runs the hook only if it is executable; without this the commit would go through.
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    WriteSetting("SVN", "CHECKOUTREADONLY", "0");
    Open();
    CheckOutAndChange();
    const std::string listBefore = CheckoutList();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Checkin({P("a.txt")}, host::Comment::Of("refused"), 0), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos);
    EXPECT_EQ(wc().Read("a.txt"), "a2\n");
    EXPECT_EQ(StatusColumn("a.txt", 0), 'M');
    // Compared with the list taken before the attempt, so a refused check-in may neither drop
    // a.txt nor disturb the entry of sub/b.txt.
    EXPECT_EQ(CheckoutList(), listBefore);
    EXPECT_TRUE(Writable("a.txt"));
}

} // namespace
} // namespace providertest
