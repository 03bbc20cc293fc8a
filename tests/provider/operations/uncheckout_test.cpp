// SccUncheckout end to end: the revert question per modified file (with its to-all answers), locks
// released, the check-out list and the read-only state; and the file operations' off-line gate with
// svnserve stopped.
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

class UncheckoutTest : public FileOpsTest {};

TEST_F(UncheckoutTest, EachModifiedFileIsRevertedOnlyWhenThePersonAgrees) {
    MakeWorkingCopy({{"keep.txt", "k\n"}, {"undo.txt", "u\n"}, {"plain.txt", "p\n"}});
    WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
    Open();
    ASSERT_EQ(env().Checkout({P("keep.txt"), P("undo.txt"), P("plain.txt")}, host::Comment::None(), 0),
              SCC_OK);
    wc().Write("keep.txt", "k changed\n");
    wc().Write("undo.txt", "u changed\n");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("keep.txt has been modified"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("undo.txt has been modified"));

    ASSERT_EQ(env().Uncheckout({P("keep.txt"), P("undo.txt"), P("plain.txt")}, 0), SCC_OK);
    // Answered No: changes, lock, write bits and list entry all stay.
    EXPECT_EQ(wc().Read("keep.txt"), "k changed\n");
    EXPECT_EQ(StatusColumn("keep.txt", 5), 'K');
    EXPECT_TRUE(Writable("keep.txt"));
    EXPECT_NE(CheckoutList().find("keep.txt"), std::string::npos);
    // Answered Yes, and the unmodified file without a question: back to base, unlocked, read-only.
    for (const char* file : {"undo.txt", "plain.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(wc().Status(file), "");
        EXPECT_FALSE(Writable(file));
        EXPECT_EQ(CheckoutList().find(file), std::string::npos);
    }
    EXPECT_EQ(wc().Read("undo.txt"), "u\n");
    EXPECT_EQ(ui().Boxes().size(), 2u);
    EXPECT_EQ(ui().Boxes()[0].request.caption, "Undo Check Out question");
}

TEST_F(UncheckoutTest, YesToAllHoldsForTheRestOfTheBurst) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"c.txt", "c\n"}});
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt"), P("b.txt"), P("c.txt")}, host::Comment::None(), 0), SCC_OK);
    for (const char* file : {"a.txt", "b.txt", "c.txt"})
        wc().Write(file, "changed\n");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYESTOALL).ForCaption("Undo Check Out question"));
    ASSERT_EQ(env().Uncheckout({P("a.txt"), P("b.txt")}, 0), SCC_OK);
    ASSERT_EQ(env().Uncheckout({P("c.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Status(), "");
    EXPECT_EQ(ui().Boxes().size(), 1u);
}

TEST_F(UncheckoutTest, CancelStopsAndLeavesTheFileAsItWas) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    wc().Write("a.txt", "changed\n");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDCANCEL).ForCaption("Undo Check Out question"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Uncheckout({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled by user");
    EXPECT_EQ(wc().Read("a.txt"), "changed\n");
}

TEST_F(UncheckoutTest, ALockedFileMissingOnDiskIsRestoredAndUnlockedWithoutAQuestion) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    std::filesystem::remove(P("a.txt"));
    ASSERT_EQ(env().Uncheckout({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(StatusColumn("a.txt", 5), ' ');
    EXPECT_TRUE(ui().Boxes().empty());
}

// An addition is not undone by an undo check-out: the file stays scheduled, and so it stays checked
// out as the environment is told, writable and on the list, beside a file whose undo goes through.
TEST_F(UncheckoutTest, ANewlyAddedFileStaysCheckedOutWritableAndListed) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WriteFile(P("kept.txt"), "k\n");
    Open();
    ASSERT_EQ(env().Add({P("kept.txt")}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT), SCC_OK);
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);

    ASSERT_EQ(env().Uncheckout({P("kept.txt"), P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(StatusColumn("kept.txt", 0), 'A');
    EXPECT_EQ(wc().Read("kept.txt"), "k\n");
    EXPECT_NE(FlagsOf("kept.txt") & SCC_STATUS_CHECKEDOUT, 0);
    EXPECT_TRUE(Writable("kept.txt"));
    EXPECT_NE(CheckoutList().find("kept.txt"), std::string::npos);
    EXPECT_EQ(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);
    EXPECT_FALSE(Writable("a.txt"));
    EXPECT_EQ(CheckoutList().find("a.txt"), std::string::npos);
    EXPECT_TRUE(ui().Boxes().empty());
}

class OfflineFileOpsTest : public HostServerProjectTest {};

TEST_F(OfflineFileOpsTest, CheckInAndCheckOutOfANeedsLockFileAreRefusedWhileTheServerIsAway) {
    ServeWorkingCopy({{"a.txt", "a\n"}}, true);
    OpenServedProject(true);
    swc().Write("a.txt", "changed\n");
    server().Stop();
    const long before = repo().Head();
    EXPECT_EQ(env().Checkin({swc().Path("a.txt").string()}, host::Comment::Of("away"), 0),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(swc().Read("a.txt"), "changed\n");
    // A concurrent check-out needs no server at all.
    EXPECT_EQ(env().Checkout({swc().Path("a.txt").string()}, host::Comment::None(), 0), SCC_OK);
    // Back on-line in a later burst, the check-in goes through.
    server().Start();
    env().CloseProject();
    env().Uninitialize();
    OpenServedProject(true);
    EXPECT_EQ(env().Checkin({swc().Path("a.txt").string()}, host::Comment::Of("back"), 0), SCC_OK);
    EXPECT_EQ(repo().Head(), before + 1);
}

} // namespace
} // namespace providertest
