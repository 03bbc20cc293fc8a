// SccAdd and SccGet end to end: new text and binary files committed (or kept checked out without a
// commit), the needs-lock setting, a colleague's changes brought in file by file and folder by
// folder, and conflicts an update leaves.
#include "tests/provider/operations/file_ops_fixture.h"

namespace providertest {
namespace {

class AddTest : public FileOpsTest {};

TEST_F(AddTest, TextAndBinaryFilesOfTwoFoldersAreAddedInOneCommit) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    testsupport::WriteFile(P("new.txt"), "new\n");
    // The length is passed because the content holds zero bytes: built from the literal alone, the
    // string would end at the first of them, after 8 of its 11 bytes.
    testsupport::WriteFile(P("sub/image.bin"), std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11));
    Open();
    const long before = repo().Head();
    ASSERT_EQ(env().Add({P("new.txt"), P("sub/image.bin")}, host::Comment::Of("two new files"), 0), SCC_OK);
    // One revision more for two files in two folders shows that they went in together; a commit
    // for each folder would give before + 2.
    EXPECT_EQ(repo().Head(), before + 1);
    EXPECT_EQ(YoungestMessage(), "two new files");
    EXPECT_EQ(wc().Status(), "");
    // Read back from the repository and compared byte for byte, so a line-end conversion or a cut
    // at a zero byte would show.
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/sub/image.bin")}),
              std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11));
    EXPECT_TRUE(OutputHas("Adding files in: " + wc().Root().string()));
    EXPECT_TRUE(OutputHas("Checking files in: " + P("sub")));
}

TEST_F(AddTest, AFileKeptCheckedOutIsScheduledButNotCommitted) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WriteFile(P("kept.txt"), "k\n");
    Open();
    // Taken after the set-up, so the comparison below covers the add alone.
    const long before = repo().Head();
    ASSERT_EQ(env().Add({P("kept.txt")}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT), SCC_OK);
    EXPECT_EQ(repo().Head(), before);
    // Column 0 of svn's status is the item's own state; A means scheduled for addition and not yet
    // committed.
    EXPECT_EQ(StatusColumn("kept.txt", 0), 'A');
    EXPECT_NE(CheckoutList().find("kept.txt"), std::string::npos);
}

// The setting overrides what SCC_KEEP_CHECKEDOUT does in the test above: the kept file is
// committed too, because a lock can only be taken on a file the repository already has.
TEST_F(AddTest, TheNeedsLockSettingMarksAndCommitsEveryAddedFile) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WriteFile(P("one.txt"), "1\n");
    testsupport::WriteFile(P("two.txt"), "2\n");
    WriteSetting("SVN", "SETNEEDSLOCK", "1");
    Open();
    ASSERT_EQ(env().Add({P("one.txt")}, host::Comment::Of("locked ones"), 0), SCC_OK);
    ASSERT_EQ(env().Add({P("two.txt")}, host::Comment::Of("locked ones"), SCC_KEEP_CHECKEDOUT), SCC_OK);
    for (const char* file : {"one.txt", "two.txt"}) {
        SCOPED_TRACE(file);
        // Asked at the repository's URL and not of the working copy, so the property must have
        // been committed. Subversion stores "*" for svn:needs-lock whatever value was set.
        EXPECT_EQ(svn().PropGet("svn:needs-lock", repo().Url(std::string("project/") + file)), "*");
    }
    // The kept file is checked out afterwards: reserved, since it needs a lock.
    EXPECT_EQ(StatusColumn("two.txt", 5), 'K');
    // Subversion keeps a needs-lock file read-only while the working copy holds no lock on it, so
    // being writable goes together with the K above.
    EXPECT_TRUE(Writable("two.txt"));
}

// A new file the settings would reserve has nothing in the repository to lock or update yet: it is
// checked out by its addition alone, and a later add of it is not needed.
TEST_F(AddTest, KeptFilesTheSettingsWouldReserveAreCheckedOutByBeingAdded) {
    struct Row {
        const char* what;
        const char* name;
        std::string content;
        const char* reservedCheckout; // /SVN/RESERVEDCHECKOUT
    } rows[] = {
        {"a binary file with the defaults", "image.bin", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), "0"},
        {"a text file with reserved check-out", "notes.txt", "n\n", "1"},
    };
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open();
    // Read once before the loop: the comparison at the end shows that neither row made a commit.
    const long before = repo().Head();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteSetting("SVN", "RESERVEDCHECKOUT", row.reservedCheckout);
        testsupport::WriteFile(P(row.name), row.content);
        // The file starts read-only, so the Writable check below passes only if the add changed
        // its mode.
        std::filesystem::permissions(P(row.name), std::filesystem::perms::owner_read);
        // EXPECT and not ASSERT, so a failure in the first row still lets the second one run.
        EXPECT_EQ(env().Add({P(row.name)}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT), SCC_OK);
        // The whole status line is compared: after the A come only blanks, so column 5 shows no
        // lock and the file is checked out by its addition alone.
        EXPECT_EQ(wc().Status(row.name), "A       " + P(row.name) + "\n");
        EXPECT_NE(CheckoutList().find(row.name), std::string::npos);
        EXPECT_TRUE(Writable(row.name));
        EXPECT_NE(FlagsOf(row.name) & SCC_STATUS_CHECKEDOUT, 0);
        EXPECT_EQ(wc().Read(row.name), row.content);
    }
    // Asked of the local path, since the file was never committed and has no URL in the
    // repository.
    EXPECT_EQ(svn().PropGet("svn:mime-type", P("image.bin")), "application/octet-stream");
    EXPECT_EQ(repo().Head(), before);
    // A lock or update tried on a file the repository does not know would fail and show up here as
    // an error box.
    EXPECT_TRUE(ui().Boxes().empty());
}

// A kept file that is committed first (it is to need a lock) is checked out like any other, and a
// check-out the repository refuses is still reported.
TEST_F(AddTest, ACheckOutThatFailsAfterTheAddIsStillReported) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    // Subversion runs this hook before it grants a lock. A non-zero exit refuses the lock, and
    // what the hook wrote to stderr is passed on to the client, which is how the text gets into
    // the box below.
    std::filesystem::path hook = repo().Path() / "hooks" / "pre-lock";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'No locks today' >&2\nexit 1\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    testsupport::WriteFile(P("kept.txt"), "k\n");
    // Makes the kept file go through a commit and then a lock, the step the hook refuses; without
    // the setting the add would only schedule the file and never meet the hook.
    WriteSetting("SVN", "SETNEEDSLOCK", "1");
    Open();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Add({P("kept.txt")}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT),
              SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("No locks today"), std::string::npos) << LastBoxText("SVN error");
    // The commit came before the refused lock and stands: the call answers an error, yet the file
    // is in the repository. Only the check-out is missing, in the status and in the list.
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/kept.txt")}), "k\n");
    EXPECT_EQ(StatusColumn("kept.txt", 5), ' ');
    EXPECT_EQ(CheckoutList().find("kept.txt"), std::string::npos);
}

class GetTest : public FileOpsTest {};

// A working copy whose a.txt conflicts with a colleague's change once it is updated.
class ConflictingGetTest : public GetTest {
protected:
    // The colleague commits "theirs" over the base "line", then the same line becomes "mine" here
    // without an update. The conflict does not exist yet: it arises when a.txt is next updated,
    // either by the Get under test or by the test's own wc().Update() when it needs an old
    // conflict.
    void MakeConflict() {
        MakeWorkingCopy({{"a.txt", "line\n"}});
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        other.Write("a.txt", "theirs\n");
        other.Commit("theirs");
        wc().Write("a.txt", "mine\n");
    }
};

TEST_F(GetTest, TheOutOfDateFilesOfTheListAreUpdated) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}, {"same.txt", "s\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("a.txt", "a from a colleague\n");
    other.Write("sub/b.txt", "b from a colleague\n");
    other.Commit("colleague");
    Open();
    // same.txt has nothing newer in the repository and must not turn the call into an error;
    // sub/b.txt is out of date but not on the list, so it has to keep its old text.
    ASSERT_EQ(env().Get({P("a.txt"), P("same.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a from a colleague\n");
    EXPECT_EQ(wc().Read("sub/b.txt"), "b\n");
    EXPECT_TRUE(OutputHas("Getting files in: " + wc().Root().string()));
}

TEST_F(GetTest, GetAllOnFoldersGoesDownOnlyWhenRecursive) {
    // Each row has a folder of its own, because files brought up to date by the first row would
    // prove nothing in the second.
    struct Row {
        const char* folder;
        LONG options;
        bool deepArrives;
    } rows[] = {
        {"one", SCC_GET_ALL, false},
        {"two", SCC_GET_ALL | SCC_GET_RECURSIVE, true},
    };
    MakeWorkingCopy({{"a.txt", "a\n"},
                     {"one/b.txt", "b\n"},
                     {"one/deep/c.txt", "c\n"},
                     {"two/b.txt", "b\n"},
                     {"two/deep/c.txt", "c\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    for (const char* file : {"a.txt", "one/b.txt", "one/deep/c.txt", "two/b.txt", "two/deep/c.txt"})
        other.Write(file, "changed\n");
    // One commit changes all five files, so which of them arrive depends only on the folder and
    // options given to Get.
    other.Commit("colleague");
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = row.folder;
        ASSERT_EQ(env().Get({P(folder)}, row.options), SCC_OK);
        EXPECT_EQ(wc().Read(folder + "/b.txt"), "changed\n");
        EXPECT_EQ(wc().Read(folder + "/deep/c.txt"), row.deepArrives ? "changed\n" : "c\n");
    }
    // The file above both folders is out of date as well, and neither call may reach up to it.
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
}

TEST_F(ConflictingGetTest, AnUpdateThatConflictsLeavesTheFileMarkedAndTheEnvironmentSeesIt) {
    MakeConflict();
    // With the launch switched off the person is asked nothing, so no box is scripted: the Get
    // succeeds and simply leaves the conflict behind.
    WriteSetting("SVN", "LAUNCHCONFLICT", "0");
    Open();
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(StatusColumn("a.txt", 0), 'C');
    EXPECT_NE(FlagsOf("a.txt") & SCC_STATUS_MERGED, 0);
}

TEST_F(ConflictingGetTest, ConflictsLeftFromBeforeAreMarkedResolvedWhenThePersonSaysSo) {
    MakeConflict();
    // The conflict is made by svn itself before the project is opened, so the Get finds it already
    // there.
    wc().Update();
    ASSERT_EQ(StatusColumn("a.txt", 0), 'C');
    wc().Write("a.txt", "merged by hand\n");
    Open();
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).Containing("Are you sure that conflicts resolved?"));
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    // M and not a clean status: the conflict mark is gone, but the hand-merged text still differs
    // from the repository's "theirs" and waits for a check-in.
    EXPECT_EQ(StatusColumn("a.txt", 0), 'M');
    EXPECT_EQ(wc().Read("a.txt"), "merged by hand\n");
}

TEST_F(ConflictingGetTest, DecliningToSettleOldConflictsCancelsTheGet) {
    MakeConflict();
    wc().Update();
    Open();
    // The answers follow the order of the questions: not resolved, do not reopen the editor, and
    // then the error box that reports the cancelled call.
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDNO).Containing("Are you sure that conflicts resolved?"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("reopen conflict editor"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled by user");
    // Cancelling must not settle anything: the file is as much in conflict as before the call.
    EXPECT_EQ(StatusColumn("a.txt", 0), 'C');
}

TEST_F(ConflictingGetTest, DecliningToResolveNowLeavesTheFileInConflictHoldingItsOwnSide) {
    MakeConflict();
    Open();
    // LAUNCHCONFLICT is not set here, so the question comes up, unlike in the test that writes 0.
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Conflicts warning"));
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(StatusColumn("a.txt", 0), 'C');
    // The file holds only the local line, without conflict markers, while the C above still keeps
    // it from being committed.
    EXPECT_EQ(wc().Read("a.txt"), "mine\n");
    EXPECT_TRUE(OutputHas("Launching conflict editor for :"));
    // A No ends the matter: the question whether the conflicts are resolved must not follow, since
    // no tool was run.
    ASSERT_EQ(ui().Boxes().size(), 1u);
    EXPECT_EQ(ui().Boxes()[0].request.text,
              "There are conflicts in the file " + P("a.txt") +
                  "\nDo you want to resolve the conflicts?\n\nNote, selecting 'no' you "
                  "can resolve the conflicts later.");
}

TEST_F(ConflictingGetTest, TheConflictToolsResultIsMarkedResolvedWhenThePersonConfirms) {
    MakeConflict();
    // The person's tool takes the repository's side: it is given the conflicted file and theirs.
    const std::filesystem::path tool = Path("take-theirs");
    testsupport::WriteFile(tool, "#!/bin/sh\ncp \"$2\" \"$1\"\n");
    // The script needs its execute bit, or the run would end in the cannot-start case that
    // NoConflictToolTest covers.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    WriteSetting("DIFF", "CONFTOOL", "1");
    WriteSetting("DIFF", "CONFEXE", tool.c_str());
    Open();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Conflicts warning"));
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).Containing("Are you sure that conflicts resolved?"));
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "theirs\n");
    // An empty status means neither conflict nor local change: the tool's result equals the
    // revision just fetched.
    EXPECT_EQ(wc().Status("a.txt"), "");
}

// No conflict tool can run, or one returns at once without touching the file (an editor that hands
// it to its running instance): the person must still see both sides, so nothing may take the file
// for resolved.
struct NoTool {
    const char* name;
    const char* kind;    // "/DIFF/CONFTOOL"
    const char* program; // "/DIFF/CONFEXE", below the sandbox unless absolute
    // A function and not a fixed text, because the message can name the program's full path, which
    // is known only once the sandbox exists.
    std::string (*reason)(const std::string& program);
};

// googletest finds this by argument-dependent lookup and prints the name in its messages; without
// it the struct would show as raw bytes.
void PrintTo(const NoTool& tool, std::ostream* out) {
    *out << tool.name;
}

class NoConflictToolTest : public ConflictingGetTest, public ::testing::WithParamInterface<NoTool> {
protected:
    void SetUpTool() {
        WriteSetting("DIFF", "CONFTOOL", GetParam().kind);
        WriteSetting("DIFF", "CONFEXE", Program().c_str());
    }
    // "no such tool" becomes a path inside the sandbox, where nothing has that name, while
    // "/bin/true" is used as it stands.
    std::string Program() {
        const std::string program = GetParam().program;
        return program.front() == '/' ? program : Path(program).string();
    }
    void ExpectStillInConflictWithBothSides() {
        EXPECT_EQ(StatusColumn("a.txt", 0), 'C');
        const std::string text = wc().Read("a.txt");
        EXPECT_NE(text.find("<<<<<<<"), std::string::npos) << text;
        EXPECT_NE(text.find("mine\n"), std::string::npos) << text;
        EXPECT_NE(text.find("theirs\n"), std::string::npos) << text;
        // The colleague's line is no change that a check-in would undo.
        const std::string diff = svn().Run({"diff", wc().Path("a.txt").string()});
        // A "-theirs" line in the diff would mean that the working file had dropped the
        // colleague's line from the new base, and committing it would delete that line.
        EXPECT_EQ(diff.find("-theirs"), std::string::npos) << diff;
    }
    std::string Reason() { return GetParam().reason(Program()); }
};

TEST_P(NoConflictToolTest, AfterAnUpdateTheFileKeepsBothSidesAndIsNotOfferedAsResolved) {
    MakeConflict();
    SetUpTool();
    Open();
    // The only box: "Are you sure that conflicts resolved?" would fail the test unscripted.
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Conflicts warning"));
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    ExpectStillInConflictWithBothSides();
    // The call itself answers SCC_OK, as the update worked, so the output is where the person
    // learns why no editor came up.
    EXPECT_TRUE(OutputHas(Reason())) << Reason();
}

// With an old conflict the missing tool is an error, not a note: the Get cannot go on over an
// unsettled file, so the reason arrives in the error box and not only in the output.
TEST_P(NoConflictToolTest, ReopeningTheToolForOldConflictsStopsTheGetWithTheReason) {
    MakeConflict();
    wc().Update();
    SetUpTool();
    Open();
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDNO).Containing("Are you sure that conflicts resolved?"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("reopen conflict editor"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find(Reason()), std::string::npos) << LastBoxText("SVN error");
    ExpectStillInConflictWithBothSides();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, NoConflictToolTest,
    ::testing::Values(NoTool{"TheBuiltInEditorIsNotInstalled", "0", "unused",
                             [](const std::string&) {
                                 // Only the start of the message; the checks look for it as a part
                                 // of the whole text.
                                 return std::string("The built-in editor is not installed: ");
                             }},
                      NoTool{"TheConfiguredProgramCannotStart", "1", "no such tool",
                             [](const std::string& program) {
                                 return "The program \"" + program + "\" cannot be started.";
                             }},
                      NoTool{"TheConfiguredProgramReturnsAtOnce", "1", "/bin/true",
                             [](const std::string& program) {
                                 // /bin/true starts and exits with success, so the exit code alone
                                 // cannot tell it from a tool that did its work; the unchanged
                                 // file has to.
                                 return "The conflict tool \"" + program + "\" ended without changing";
                             }}),
    [](const ::testing::TestParamInfo<NoTool>& info) { return std::string(info.param.name); });

} // namespace
} // namespace providertest
