// The questions about renamed and removed files when what the watcher saw no longer holds, or the
// working copy or the repository refuses the change: nothing the person has on disk or in the
// repository is lost, the reason stands in the dialog's log, and what failed is asked about again.
#include "tests/support/ui/test_driver.h"
#include "tests/provider/dialogs/chooser_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace providertest {
namespace {

// A showing that lists `items` and is cancelled.
testui::Script ExpectListThenCancel(std::vector<std::string> items) {
    // `items` is captured by value because the step runs when the dialog is shown, after this
    // function has returned. The comparison is exact: a missing, extra or reordered entry fails
    // the step.
    return testui::Script()
        .Expect([items](const ui::WindowState& shown) { return TreeTexts(shown) == items; }, "offered again")
        .Click(IDCANCEL);
}

// The files trade places: a.txt goes to t.txt, b.txt to a.txt, then t.txt to b.txt, so a.txt ends
// with "b\n" and b.txt with "a\n". Both old names are occupied at the moment of asking, so neither
// pair can be the first one carried out, and the test expects both to be left alone.
TEST_F(ChooserTest, TwoNamesSwappedThroughAThirdNameKeepBothFilesAndCommitNothing) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt", "b.txt"});
    // Taken once the setup has made its own commits, so a later comparison counts just what the
    // question commits.
    const long before = repo().Head();

    std::string log;
    // The watcher follows a.txt on from t.txt to b.txt.
    ui().driver().OnDialog(kRenamedDialog,
                           ListedThenDone({Pair("a.txt", "b.txt"), Pair("b.txt", "a.txt")}, log));
    // Each old name still holds a file of the person's: a pair can be carried out once it is moved away.
    ui().driver().OnDialog(kRenamedDialog,
                           ExpectListThenCancel({Pair("a.txt", "b.txt"), Pair("b.txt", "a.txt")}));
    // The detour through t.txt is needed: renaming a.txt straight onto b.txt would replace b.txt
    // and lose its text.
    std::filesystem::rename(P("a.txt"), P("t.txt"));
    std::filesystem::rename(P("b.txt"), P("a.txt"));
    std::filesystem::rename(P("t.txt"), P("b.txt"));
    // The script fills `log` while the dialog is shown, so the test stops here if that never
    // happens instead of checking an empty log.
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_NE(log.find("the old name is taken:  " + P("a.txt")), std::string::npos) << log;
    EXPECT_NE(log.find("the old name is taken:  " + P("b.txt")), std::string::npos) << log;
    // An attempted rename is logged with this word even when the working copy refuses it, as the
    // refused rename further down shows. Its absence here means that neither pair was started.
    EXPECT_EQ(log.find("Renamed  "), std::string::npos) << log;
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(testsupport::ReadFile(P("a.txt")), "b\n");
    EXPECT_EQ(testsupport::ReadFile(P("b.txt")), "a\n");
    EXPECT_FALSE(std::filesystem::exists(P("t.txt")));
    // Subversion still tracks both names and finds the other file's text under each, so it reports
    // two edits. An 'A', 'D' or 'R' here would mean that half of a rename had been left scheduled.
    EXPECT_EQ(StatusColumn("a.txt", 0), 'M');
    EXPECT_EQ(StatusColumn("b.txt", 0), 'M');
    EXPECT_EQ(svn().Run({"ls", repo().Url("project")}), "a.txt\nb.txt\n");
    // Still queued: asked about again.
    HoldACallUntilShown(kRenamedDialog, 2);
    EXPECT_EQ(TimesShown(kRenamedDialog), 2u);
}

// The list has a.txt to b.txt first, yet b.txt must leave its name before a.txt can take it.
// Carrying the pairs out in the order listed would find b.txt still in the way, so the work has to
// begin at the free end of the chain, c.txt.
TEST_F(ChooserTest, AChainOfRenamesFreesEachNameBeforeItIsTakenAndCommitsAllInOne) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt", "b.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRenamedDialog,
                           ListedThenDone({Pair("a.txt", "b.txt"), Pair("b.txt", "c.txt")}, log));
    // On disk the order matters too: moving a.txt first would overwrite b.txt.
    std::filesystem::rename(P("b.txt"), P("c.txt"));
    std::filesystem::rename(P("a.txt"), P("b.txt"));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_EQ(repo().Head(), before + 1) << log;
    const std::string head = HeadLog();
    EXPECT_NE(head.find("D /project/a.txt"), std::string::npos) << head;
    // 'R' means replaced: within one revision the old b.txt goes and the copy of a.txt takes its
    // name. Two separate commits would show a deletion and an addition instead, and would raise
    // the head by two.
    EXPECT_NE(head.find("R /project/b.txt (from /project/a.txt:"), std::string::npos) << head;
    EXPECT_NE(head.find("A /project/c.txt (from /project/b.txt:"), std::string::npos) << head;
    EXPECT_FALSE(std::filesystem::exists(P("a.txt")));
    EXPECT_EQ(testsupport::ReadFile(P("b.txt")), "a\n");
    EXPECT_EQ(testsupport::ReadFile(P("c.txt")), "b\n");
    EXPECT_EQ(wc().Status(), "");
}

TEST_F(ChooserTest, AChainOfRenamesAcrossTwoFoldersFreesEachNameBeforeItIsTakenAndCommitsAllInOne) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"src/b.txt", "b\n"}});
    // An edit not yet committed when the file is renamed. It has to travel with the file, so
    // "edited\n" is expected under src/b.txt both on disk and in the repository.
    wc().Write("a.txt", "edited\n");
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt", "src/b.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRenamedDialog,
                           ListedThenDone({Pair("a.txt", "src/b.txt"), Pair("src/b.txt", "src/c.txt")}, log));
    std::filesystem::rename(P("src/b.txt"), P("src/c.txt"));
    std::filesystem::rename(P("a.txt"), P("src/b.txt"));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_EQ(repo().Head(), before + 1) << log;
    const std::string head = HeadLog();
    EXPECT_NE(head.find("D /project/a.txt"), std::string::npos) << head;
    EXPECT_NE(head.find("R /project/src/b.txt (from /project/a.txt:"), std::string::npos) << head;
    EXPECT_NE(head.find("A /project/src/c.txt (from /project/src/b.txt:"), std::string::npos) << head;
    EXPECT_NE(head.find("Changed outside"), std::string::npos) << head;
    EXPECT_EQ(log.find("Not renamed"), std::string::npos) << log;
    // A count of exactly one rules out a missing line as well as a path that is logged twice
    // because the commit spans two folders.
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_EQ(LinesFor(lines, "Deleted :", "a.txt"), 1u) << log;
    EXPECT_EQ(LinesFor(lines, "Added :", "c.txt"), 1u) << log;
    EXPECT_EQ(LinesFor(lines, "Added :", "b.txt"), 1u) << log;
    EXPECT_FALSE(std::filesystem::exists(P("a.txt")));
    EXPECT_EQ(testsupport::ReadFile(P("src/b.txt")), "edited\n");
    EXPECT_EQ(testsupport::ReadFile(P("src/c.txt")), "b\n");
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/src/b.txt")}), "edited\n");
    EXPECT_EQ(wc().Status(), "");
}

TEST_F(ChooserTest, ARenamedFileWhoseOldNameIsWrittenAgainIsNotRenamedAndIsOfferedAgain) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRenamedDialog, ListedThenDone({Pair("a.txt", "x.txt")}, log));
    // The scripts are used up in the order they are queued: the first showing does the work, the
    // second checks what is listed and cancels.
    ui().driver().OnDialog(kRenamedDialog, ExpectListThenCancel({Pair("a.txt", "x.txt")}));
    std::filesystem::rename(P("a.txt"), P("x.txt"));
    // The new a.txt has different text from the renamed one, so the checks below can tell if
    // either file was written over the other.
    testsupport::WriteFile(P("a.txt"), "new\n");
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_NE(log.find("the old name is taken:  " + P("a.txt")), std::string::npos) << log;
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(testsupport::ReadFile(P("a.txt")), "new\n");
    EXPECT_EQ(testsupport::ReadFile(P("x.txt")), "a\n");
    // Still queued: asked about again.
    HoldACallUntilShown(kRenamedDialog, 2);
    EXPECT_EQ(TimesShown(kRenamedDialog), 2u);
}

TEST_F(ChooserTest, ARenameTheWorkingCopyRefusesIsLoggedPutBackAndOfferedAgain) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    // A checkout of another repository inside the project: a file cannot move into it with history.
    testsupport::Repository other = testsupport::Repository::Create(svn(), Path("other-repo"));
    svn().Checkout(other.Url(), P("other"));
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt", "b.txt"});
    const long before = repo().Head();

    std::string log;
    // One pair that must fail stands beside one that must succeed, which shows that a refusal
    // neither stops the rest of the list nor takes the other rename back.
    ui().driver().OnDialog(kRenamedDialog,
                           ListedThenDone({Pair("a.txt", "other/x.txt"), Pair("b.txt", "b2.txt")}, log));
    ui().driver().OnDialog(kRenamedDialog, ExpectListThenCancel({Pair("a.txt", "other/x.txt")}));
    std::filesystem::rename(P("a.txt"), P("other/x.txt"));
    std::filesystem::rename(P("b.txt"), P("b2.txt"));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_NE(log.find("Renamed  " + P("a.txt")), std::string::npos) << log;
    EXPECT_NE(log.find("is not from repository"), std::string::npos) << log;
    // The refused file is where the person put it; the other rename went through alone.
    EXPECT_EQ(testsupport::ReadFile(P("other/x.txt")), "a\n");
    // The attempt must not leave the file, or a copy of it, under its old name. The repository
    // still lists a.txt below, since its rename was never committed.
    EXPECT_FALSE(std::filesystem::exists(P("a.txt")));
    EXPECT_EQ(repo().Head(), before + 1);
    const std::string head = HeadLog();
    EXPECT_NE(head.find("A /project/b2.txt (from /project/b.txt:"), std::string::npos) << head;
    EXPECT_EQ(head.find("a.txt"), std::string::npos) << head;
    EXPECT_EQ(svn().Run({"ls", repo().Url("project")}), "a.txt\nb2.txt\n");
    // Still queued: asked about again.
    HoldACallUntilShown(kRenamedDialog, 2);
    EXPECT_EQ(TimesShown(kRenamedDialog), 2u);
}

TEST_F(ChooserTest, ARemovalTheRepositoryRefusesIsLoggedAndOfferedAgain) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    // Subversion runs this hook before it accepts a commit. Exit code 1 refuses the commit, and
    // what the hook writes to stderr is passed on to the client, which is how the text gets into
    // the dialog's log. It is installed after MakeWorkingCopy because it would refuse the setup's
    // commits as well.
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    WriteSetting("SVN", "REMOVEMONITOR", "1");
    Open();
    Know({"a.txt", "b.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRemovedDialog, ListedThenDone({P("a.txt")}, log));
    ui().driver().OnDialog(kRemovedDialog, ExpectListThenCancel({P("a.txt")}));
    std::filesystem::remove(P("a.txt"));
    ASSERT_TRUE(WaitForDialogs(kRemovedDialog, 1));

    EXPECT_NE(log.find("Refused by policy"), std::string::npos) << log;
    EXPECT_EQ(repo().Head(), before);
    EXPECT_FALSE(std::filesystem::exists(P("a.txt"))) << "left as the person left it";
    // '!' is a versioned file missing from disk, the state before the question was answered. 'D'
    // would mean that the deletion scheduled for the refused commit had been left behind.
    EXPECT_EQ(StatusColumn("a.txt", 0), '!');
    EXPECT_EQ(StatusColumn("b.txt", 0), ' ');
    // Still queued: asked about again.
    HoldACallUntilShown(kRemovedDialog, 2);
    EXPECT_EQ(TimesShown(kRemovedDialog), 2u);
}

} // namespace
} // namespace providertest
