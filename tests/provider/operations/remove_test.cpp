// SccRemove and SccRemoveDir end to end: files deleted in the repository with their local copies
// kept or gone, a failed commit that leaves everything as it was, and folders removed with the
// rename question answered either way, other local changes never swept into the commit.
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

namespace fs = std::filesystem;

class RemoveTest : public FileOpsTest {
protected:
    // Whether the repository's newest revision still has the project's rel.
    bool InRepository(const std::string& rel) {
        return svn().Run({"list", repo().Url("project")}).find(rel) != std::string::npos;
    }
};

TEST_F(RemoveTest, FilesLeaveTheRepositoryAndStayOnDiskUnversionedOrGoAsAsked) {
    struct Case {
        LONG options;
        bool keptOnDisk;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.options);
        MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
        Open(true);
        const long before = repo().Head();
        ASSERT_EQ(env().Remove({P("a.txt")}, host::Comment::Of("gone"), c.options), SCC_OK);
        EXPECT_EQ(repo().Head(), before + 1);
        EXPECT_EQ(YoungestMessage(), "gone");
        EXPECT_FALSE(InRepository("a.txt"));
        EXPECT_TRUE(InRepository("b.txt"));
        EXPECT_EQ(fs::exists(P("a.txt")), c.keptOnDisk);
        EXPECT_FALSE(fs::exists(P("a.txt_temp_removed_by_svn")));
        if (c.keptOnDisk) {
            EXPECT_EQ(wc().Read("a.txt"), "a\n");
            EXPECT_EQ(wc().Status("a.txt"), "?       " + P("a.txt") + "\n");
        }
        env().CloseProject();
        env().Uninitialize();
        fs::remove_all(wc().Root());
        svn().Run({"delete", "-m", "reset", repo().Url("project")});
    }
}

TEST_F(RemoveTest, AFileAlreadyMissingOnDiskIsDeletedInTheRepository) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open(true);
    fs::remove(P("a.txt"));
    ASSERT_EQ(env().Remove({P("a.txt")}, host::Comment::Of("gone"), 1), SCC_OK);
    EXPECT_FALSE(InRepository("a.txt"));
    EXPECT_FALSE(fs::exists(P("a.txt")));
}

TEST_F(RemoveTest, AFileThatCannotBeMovedAsideKeepsItsContentOnDisk) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open(true);
    // The aside name is taken, so the file cannot be moved there.
    wc().Write("a.txt_temp_removed_by_svn", "someone else's\n");
    ASSERT_EQ(env().Remove({P("a.txt")}, host::Comment::Of("gone"), 1), SCC_OK);
    EXPECT_FALSE(InRepository("a.txt"));
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(wc().Read("a.txt_temp_removed_by_svn"), "someone else's\n");
}

TEST_F(RemoveTest, ASecondFolderOutsideVersionControlPutsTheFirstFoldersFilesBack) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open(true);
    wc().Write("loose/c.txt", "c\n");
    wc().Write("a.txt", "edited\n");
    // The repository has no such folder: the person is asked for its binding and declines.
    ui().driver().OnDialog(1000, testui::Script().Click(IDCANCEL));
    const long before = repo().Head();
    EXPECT_EQ(env().Remove({P("a.txt"), P("loose/c.txt")}, host::Comment::Of("gone"), 0),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(wc().Read("a.txt"), "edited\n");
    EXPECT_EQ(wc().Status("a.txt"), "M       " + P("a.txt") + "\n");
}

class RemoveOfflineTest : public HostServerProjectTest {};

TEST_F(RemoveOfflineTest, ACommitThatFailsLeavesEveryFileAsItWasWithNothingScheduled) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}}, true);
    OpenServedProject(true);
    swc().Write("sub/b.txt", "edited\n");
    server().Stop();
    const long before = repo().Head();
    EXPECT_EQ(env().Remove({swc().Path("a.txt").string(), swc().Path("sub/b.txt").string()},
                           host::Comment::Of("gone"), 1),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(swc().Read("a.txt"), "a\n");
    EXPECT_EQ(swc().Read("sub/b.txt"), "edited\n");
    // Only the person's own edit is left; no deletion waits for a later commit.
    EXPECT_EQ(swc().Status(), "M       " + swc().Path("sub/b.txt").string() + "\n");
}

class RemoveDirTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        MakeWorkingCopy(
            {{"old/f.txt", "f\n"}, {"old/sub/g.txt", "g\n"}, {"side/s.txt", "s\n"}, {"other.txt", "o\n"}});
    }
    bool InRepository(const std::string& rel) {
        return svn().Run({"list", "-R", repo().Url("project")}).find(rel) != std::string::npos;
    }
    // The sibling "side" bound to the URL of "old", as a folder carrying old's binding.
    void BindSideToOld() { svn().Run({"switch", "--ignore-ancestry", repo().Url("project/old"), P("side")}); }
    // The changed paths of the repository's youngest revision, as `svn log -v` lists them.
    std::string YoungestChanges() { return svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()}); }
    std::string RenameQuestionFor(const std::string& found) {
        return "On attempt to remove folder plug-in has detected\npossible renaming of folders. "
               "Folder\n\n\"" +
               P("old") + "\"\nis renamed to\n\"" + found +
               "\"\n\nDoes this correct? You may answer:\n\nYES - to confirm renaming of folders in "
               "repository\nNO  - to confirm deleting and removing bindings\n\nNote, usually right "
               "answer is YES!";
    }
    // An edit of another file that the removal must leave a local change.
    void EditOther() { wc().Write("other.txt", "local edit\n"); }
    void ExpectOtherStillLocal() {
        EXPECT_EQ(svn().Run({"cat", repo().Url("project/other.txt")}), "o\n");
        EXPECT_EQ(wc().Status("other.txt"), "M       " + P("other.txt") + "\n");
    }
};

TEST_F(RemoveDirTest, AFolderRenamedOnDiskAnsweredNoIsDeletedAndTheRenamedFolderStaysUnversioned) {
    Open();
    EditOther();
    fs::rename(P("old"), P("renamed"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Question"));
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK);
    EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("renamed")));
    EXPECT_FALSE(InRepository("old/"));
    EXPECT_FALSE(InRepository("renamed"));
    EXPECT_EQ(YoungestMessage(), "drop old");
    EXPECT_EQ(YoungestChanges().find("   A "), std::string::npos);
    EXPECT_NE(YoungestChanges().find("   D /project/old\n"), std::string::npos);
    // The renamed folder is left exactly as the person had it, outside version control.
    EXPECT_EQ(wc().Read("renamed/f.txt"), "f\n");
    EXPECT_EQ(wc().Read("renamed/sub/g.txt"), "g\n");
    EXPECT_EQ(wc().Status("renamed"), "?       " + P("renamed") + "\n");
    EXPECT_FALSE(fs::exists(P("renamed/.svn")));
    EXPECT_FALSE(fs::exists(P("old")));
    ExpectOtherStillLocal();
}

TEST_F(RemoveDirTest, AFolderRenamedOnDiskAnsweredYesIsMovedWithItsHistoryAndEverythingChangedInItKept) {
    Open();
    EditOther();
    const long before = repo().Head();
    fs::rename(P("old"), P("renamed"));
    wc().Write("renamed/f.txt", "edited\n");
    wc().Write("renamed/new.txt", "new\n");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("rename old"), 0), SCC_OK);
    EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("renamed")));
    EXPECT_EQ(repo().Head(), before + 1);
    EXPECT_EQ(YoungestMessage(), "rename old");
    const std::string changes = YoungestChanges();
    EXPECT_NE(changes.find("   A /project/renamed (from /project/old:" + std::to_string(before) + ")\n"),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("   D /project/old\n"), std::string::npos) << changes;
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/renamed/sub/g.txt")}), "g\n");
    // The edit inside went along as a local change, not into the commit; the new file stays new.
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/renamed/f.txt")}), "f\n");
    EXPECT_EQ(wc().Read("renamed/f.txt"), "edited\n");
    EXPECT_NE(svn().Run({"diff", P("renamed/f.txt")}).find("+edited"), std::string::npos);
    EXPECT_EQ(wc().Status("renamed"),
              "M       " + P("renamed/f.txt") + "\n?       " + P("renamed/new.txt") + "\n");
    EXPECT_FALSE(fs::exists(P("old")));
    ExpectOtherStillLocal();
}

TEST_F(RemoveDirTest, AFolderRenamedOnDiskIsFoundWhenItsNamesDifferOnlyInLetterCase) {
    Open();
    fs::rename(P("old"), P("renamed"));
    fs::rename(P("renamed/f.txt"), P("renamed/F.TXT"));
    fs::rename(P("renamed/sub"), P("renamed/Sub"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Question"));
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK);
    EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("renamed")));
    EXPECT_FALSE(InRepository("old/"));
    EXPECT_EQ(wc().Read("renamed/F.TXT"), "f\n");
}

TEST_F(RemoveDirTest, TheRenameQuestionNamesBothFoldersAndEitherAnswerLosesNothingOnDisk) {
    // libsvn refuses to take a switched folder out of version control while keeping its files, so
    // both answers end in the client's error here; what matters is the question and that every
    // file stays where the person had it.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        BindSideToOld();
        Open();
        wc().Write("other.txt", "local edit\n");
        ui().driver().AnswerBox(testui::BoxAnswer::Press(answer).ForCaption("Question"));
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        const long before = repo().Head();
        env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0);
        EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("side")));
        EXPECT_EQ(repo().Head(), before);
        EXPECT_EQ(wc().Read("side/f.txt"), "f\n");
        EXPECT_EQ(wc().Read("old/f.txt"), "f\n");
        EXPECT_EQ(wc().Read("other.txt"), "local edit\n");
        EXPECT_EQ(svn().Run({"cat", repo().Url("project/other.txt")}), "o\n");
        env().CloseProject();
        env().Uninitialize();
        svn().Run({"revert", P("other.txt")});
    }
}

// "mine" is the person's own check-out of old's URL, with an edit of theirs in it: a working copy
// of its own inside the project's, which no answer may unbind or fold into the project's.
class RemoveDirSeparateCheckoutTest : public RemoveDirTest {
protected:
    void SetUp() override {
        RemoveDirTest::SetUp();
        svn().Checkout(repo().Url("project/old"), P("mine"));
        wc().Write("mine/f.txt", "edited in mine\n");
        Open();
        EditOther();
    }
    void ExpectMineAWorkingCopyOfItsOwnWithItsEdit(const std::string& url) {
        EXPECT_EQ(svn().InfoItem(P("mine"), "url"), url);
        EXPECT_EQ(svn().InfoItem(P("mine"), "wc-root"), P("mine"));
        EXPECT_EQ(svn().Status(P("mine")), "M       " + P("mine/f.txt") + "\n");
        EXPECT_EQ(wc().Read("mine/sub/g.txt"), "g\n");
        // The project's working copy sees a folder that is not its own.
        EXPECT_NE(wc().Status().find("?       " + P("mine") + "\n"), std::string::npos) << wc().Status();
    }
    // The removed folder left the project's working copy; its files stay on disk.
    void ExpectOldUnversionedOnDisk() {
        EXPECT_EQ(wc().Status("old"), "?       " + P("old") + "\n");
        EXPECT_EQ(wc().Read("old/f.txt"), "f\n");
        EXPECT_EQ(wc().Read("old/sub/g.txt"), "g\n");
    }
};

TEST_F(RemoveDirSeparateCheckoutTest, AnsweredYesTheFolderIsRenamedInTheRepositoryAndTheCheckOutFollowsIt) {
    const long before = repo().Head();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("rename old"), 0), SCC_OK)
        << LastBoxText("SVN error");
    EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("mine")));
    EXPECT_EQ(repo().Head(), before + 1);
    EXPECT_EQ(YoungestMessage(), "rename old");
    const std::string changes = YoungestChanges();
    EXPECT_NE(changes.find("   A /project/mine (from /project/old:" + std::to_string(before) + ")\n"),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("   D /project/old\n"), std::string::npos) << changes;
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/mine/f.txt")}), "f\n");
    ExpectMineAWorkingCopyOfItsOwnWithItsEdit(repo().Url("project/mine"));
    ExpectOldUnversionedOnDisk();
    ExpectOtherStillLocal();
}

TEST_F(RemoveDirSeparateCheckoutTest, AnsweredNoTheFolderIsDeletedAndTheCheckOutStaysAWorkingCopy) {
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Question"));
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK)
        << LastBoxText("SVN error");
    EXPECT_EQ(LastBoxText("Question"), RenameQuestionFor(P("mine")));
    EXPECT_FALSE(InRepository("old/"));
    EXPECT_EQ(YoungestChanges().find("   A "), std::string::npos);
    EXPECT_NE(YoungestChanges().find("   D /project/old\n"), std::string::npos);
    // Its binding cannot go without its administrative folder, so it stays, and the person is told.
    ExpectMineAWorkingCopyOfItsOwnWithItsEdit(repo().Url("project/old"));
    EXPECT_TRUE(OutputHas("The folder " + P("mine") +
                          " is a working copy of its own and stays bound to the removed folder."));
    ExpectOldUnversionedOnDisk();
    ExpectOtherStillLocal();
}

TEST_F(RemoveDirSeparateCheckoutTest, ARenameTheRepositoryRefusesChangesNothing) {
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    const long before = repo().Head();
    const std::string statusBefore = wc().Status();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("rename old"), 0), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(wc().Status(), statusBefore);
    EXPECT_EQ(wc().Read("old/f.txt"), "f\n");
    ExpectMineAWorkingCopyOfItsOwnWithItsEdit(repo().Url("project/old"));
}

// The repository refuses the commit: whatever the removal scheduled is taken back, so nothing waits
// for a later commit, and every file stays on disk as the person had it.
TEST_F(RemoveDirTest, ARemovalTheRepositoryRefusesLeavesNothingScheduledAndEveryFileOnDisk) {
    struct Row {
        const char* what;
        bool renamedOnDisk; // renamed to "renamed", confirmed as a rename
    } rows[] = {
        {"the folder still on disk", false},
        {"the folder renamed on disk", true},
    };
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    wc().Write("old/f.txt", "edited\n");
    Open();
    const long before = repo().Head();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = row.renamedOnDisk ? "renamed" : "old";
        if (row.renamedOnDisk) {
            fs::rename(P("old"), P("renamed"));
            ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
        }
        const std::string statusBefore = wc().Status();
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        EXPECT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_E_NONSPECIFICERROR);
        EXPECT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos);
        EXPECT_EQ(repo().Head(), before);
        EXPECT_EQ(wc().Status(), statusBefore);
        EXPECT_EQ(wc().Read(folder + "/f.txt"), "edited\n");
        EXPECT_EQ(wc().Read(folder + "/sub/g.txt"), "g\n");
    }
}

// Work the person scheduled below "old" before removing it, of every kind the folder can hold.
class RemoveDirScheduledWorkTest : public RemoveDirTest {
protected:
    void SetUp() override {
        RemoveDirTest::SetUp();
        wc().AddFile("old/r.txt", "r\n");
        wc().AddFile("old/locked.txt", "l\n");
        wc().Commit("more in old");
        wc().Update();
        wc().As(svn().WithUser("tester")).Lock("old/locked.txt");
        wc().AddFile("old/added.txt", "added\n");
        svn().Run({"rm", "-q", P("old/sub/g.txt")});
        wc().Write("old/newdir/inner.txt", "inner\n");
        wc().Write("old/newdir/deeper/x.txt", "x\n");
        svn().Run({"add", "-q", P("old/newdir")});
        wc().PropSet("review", "pending", "old/newdir/deeper/x.txt");
        wc().Write("old/f.txt", "edited\n");
        wc().PropSet("review", "pending", "old/f.txt");
        wc().PropSet("svn:ignore", "*.tmp", "old");
        svn().Run({"rm", "-q", P("old/r.txt")});
        wc().AddFile("old/r.txt", "replacement\n");
        svn().Run({"cp", "-q", P("other.txt"), P("old/copy.txt")});
        wc().PropSet("review", "copied", "old/copy.txt");
    }

    // What svn tells of the folder: its statuses, differences and properties.
    std::string Records() {
        return wc().Status("old") + "\n--\n" + svn().Run({"diff", P("old")}) + "\n--\n" +
               svn().Run({"proplist", "-v", "-R", P("old")});
    }
};

// A commit the repository refuses leaves every kind of scheduled work below the folder as it was.
TEST_F(RemoveDirScheduledWorkTest, ARefusedRemovalLeavesTheScheduledWorkBelowTheFolderAsItWas) {
    const std::string before = Records();
    for (const char* state :
         {"A       ", "D       ", "MM      ", "R       ", "A  +    ", " M      ", "     K  "})
        ASSERT_NE(wc().Status("old").find(state), std::string::npos) << state << "\n" << before;
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    Open();
    const long head = repo().Head();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

    EXPECT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos);
    EXPECT_EQ(repo().Head(), head);
    EXPECT_EQ(Records(), before);
}

// Accepted, the same folder leaves the repository in one revision (the lock held below it is no
// obstacle) and everything in it stays on disk, unversioned.
TEST_F(RemoveDirScheduledWorkTest, AnAcceptedRemovalKeepsEveryFileOnDiskUnversioned) {
    const testsupport::Tree onDisk = testsupport::ReadTree(P("old"));
    Open();
    const long head = repo().Head();
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK);
    EXPECT_EQ(repo().Head(), head + 1);
    EXPECT_FALSE(InRepository("old/"));
    const std::string changes = YoungestChanges();
    EXPECT_NE(changes.find("Changed paths:\n   D /project/old\n---"), std::string::npos) << changes;
    EXPECT_TRUE(testsupport::ReadTree(P("old")) == onDisk);
    EXPECT_EQ(wc().Status("old"), "?       " + P("old") + "\n");
    EXPECT_EQ(wc().Status("other.txt"), "");
}

TEST_F(RemoveDirTest, ASiblingThatIsNotUnderVersionControlIsNeverOffered) {
    Open();
    fs::create_directories(P("loose"));
    wc().Write("loose/f.txt", "f\n");
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK);
    EXPECT_TRUE(ui().Boxes().empty());
    EXPECT_FALSE(InRepository("old/"));
    EXPECT_EQ(wc().Read("loose/f.txt"), "f\n");
}

// Folders beside the removed one that must never be taken for it: each case arranges the disk, and
// the removal then asks nothing (an unscripted box fails the test), deletes the folder and leaves
// the sibling as it was.
enum class NotARename { SiblingLacksAName, SiblingIsALink, RemovedStillOnDisk, SiblingIsIgnored };

class RemoveDirNotARenameTest : public RemoveDirTest, public ::testing::WithParamInterface<NotARename> {};

TEST_P(RemoveDirNotARenameTest, NoQuestionIsAskedAndOnlyTheFolderIsDeleted) {
    // "copy" holds every name of "old" unless the case says otherwise.
    wc().Write("copy/f.txt", "f\n");
    wc().Write("copy/sub/g.txt", "g\n");
    std::string sibling = "copy";
    switch (GetParam()) {
    case NotARename::SiblingLacksAName:
        fs::remove_all(P("copy/sub"));
        fs::remove_all(P("old"));
        break;
    case NotARename::SiblingIsALink:
        // The folder went outside the working copy; only a link to it stands beside.
        fs::remove_all(P("copy"));
        fs::rename(P("old"), Path("away"));
        fs::create_directory_symlink(Path("away"), P("link"));
        sibling = "link";
        break;
    case NotARename::RemovedStillOnDisk:
        break;
    case NotARename::SiblingIsIgnored:
        svn().Run({"propset", "svn:ignore", "copy", wc().Root().string()});
        wc().Commit("ignore copy");
        fs::remove_all(P("old"));
        break;
    }
    Open();
    EditOther();
    const std::string siblingStatus = wc().Status(sibling, {"--no-ignore"});
    ASSERT_EQ(env().RemoveDir({P("old")}, host::Comment::Of("drop old"), 0), SCC_OK);
    EXPECT_TRUE(ui().Boxes().empty());
    EXPECT_FALSE(InRepository("old/"));
    EXPECT_EQ(YoungestChanges().find("   A "), std::string::npos);
    EXPECT_NE(YoungestChanges().find("   D /project/old\n"), std::string::npos);
    EXPECT_EQ(wc().Read(sibling + "/f.txt"), "f\n");
    EXPECT_EQ(wc().Status(sibling, {"--no-ignore"}), siblingStatus);
    ExpectOtherStillLocal();
}

void PrintTo(NotARename c, std::ostream* os) {
    switch (c) {
    case NotARename::SiblingLacksAName:
        *os << "WhenTheSiblingLacksOneOfItsNames";
        return;
    case NotARename::SiblingIsALink:
        *os << "WhenTheSiblingIsALinkToTheFolder";
        return;
    case NotARename::RemovedStillOnDisk:
        *os << "WhenTheRemovedFolderIsStillOnDisk";
        return;
    case NotARename::SiblingIsIgnored:
        *os << "WhenTheSiblingIsIgnored";
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDirNotARenameTest,
                         ::testing::Values(NotARename::SiblingLacksAName, NotARename::SiblingIsALink,
                                           NotARename::RemovedStillOnDisk, NotARename::SiblingIsIgnored),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace providertest
