// Conflicts made by two working copies of a real repository, resolved through a test tool put
// where the provider looks, and marked resolved after the user's answers.
#include "provider/core/message_box.h"
#include "tests/provider/compare/compare_fixture.h"
#include "tests/provider/compare/tool_fixture.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace comparetest {
namespace {

using Args = std::vector<std::string>;

// The boxes shown, and the answers given from a queue (a box with no answer left fails the test).
struct Boxes {
    // The handler is a plain function pointer and can carry no state, so the queue is a static
    // that the tests fill and Answer empties. It outlives a single test, which is why the fixture
    // clears it.
    static std::deque<int>& Answers() {
        static std::deque<int> answers;
        return answers;
    }
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }
    // Stands in for the user: each box is logged as "caption: text" before it is answered, so even
    // a box that fails the test can be read in Shown(). The style is checked here once for all
    // tests, since the expected boxes are Yes/No/Cancel questions.
    static int Answer(MessageBoxKind, HWND, const char* text, const char* caption, UINT style) {
        Shown().push_back(std::string(caption) + ": " + text);
        EXPECT_EQ(style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        // front() on an empty deque is undefined behaviour, and ADD_FAILURE does not stop the
        // caller, so the code under test still needs an answer. IDCANCEL makes it give up instead
        // of going on.
        if (Answers().empty()) {
            ADD_FAILURE() << "unexpected box: " << text;
            return IDCANCEL;
        }
        int answer = Answers().front();
        Answers().pop_front();
        return answer;
    }
};

class ConflictTest : public CompareTest {
protected:
    void SetUp() override {
        CompareTest::SetUp();
        tools_.emplace(Path("provider"));
        record_ = Path("record");
        // The statics may still hold what a failed earlier test left, and a stale answer would be
        // given to the wrong box.
        Boxes::Answers().clear();
        Boxes::Shown().clear();
        SetMessageBoxHandler(&Boxes::Answer);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        // A leftover answer means that a box the test counted on never came, which the other
        // checks of a test might not show.
        EXPECT_TRUE(Boxes::Answers().empty()) << "an answer no box took";
        tools_.reset();
        CompareTest::TearDown();
    }

    // Each file changed in another working copy and committed, and changed here to mine; the
    // update leaves them conflicted.
    void
    MakeConflicts(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& files) {
        // The second copy is checked out before anything is committed, so both start from revision
        // 1. Its commit makes revision 2, and the update then has to merge that into files already
        // changed here.
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        for (const auto& [rel, sides] : files) {
            // In each pair the first text is mine, written here, and the second is theirs, written
            // in the other copy. Swapping them would swap the two sides in every test.
            other.Write(rel, sides.second);
            wc().Write(rel, sides.first);
        }
        other.Commit("theirs");
        wc().Update();
        // The first column of the status is the state of the content. Without a real conflict the
        // tests would be exercising an ordinary modified file.
        for (const auto& file : files)
            ASSERT_EQ(wc().Status(file.first).substr(0, 1), "C") << wc().Status(file.first);
    }
    void MakeConflict(const std::string& mine, const std::string& theirs) {
        MakeConflicts({{"a.txt", {mine, theirs}}});
    }
    std::string Conflicted() { return wc().Path("a.txt").string(); }
    // Subversion puts the incoming version beside the conflicted file, named after its revision.
    // The number is 2 because MakeConflicts commits once on top of the import, however many files
    // it is given.
    std::string Repository() { return wc().Path("a.txt.r2").string(); }
    void Option(const char* path, const std::string& value) { ASSERT_TRUE(session().SetOption(path, value)); }
    // Where the provider looks for its built-in editor. A test has to write a tool here to have
    // the editor installed; otherwise starting it fails as "not installed".
    std::filesystem::path Editor() const { return tools_->Folder() / "VedOvevazorAzadur"; }
    // Empty as long as no test tool has run. After several runs it holds the arguments of the last
    // one.
    Args Recorded() const { return RecordedArguments(record_); }

    // Optional because the scope needs Path(), which is usable once the base SetUp has run, and
    // because TearDown has to end it before the base cleans up.
    std::optional<ToolFolderScope> tools_;
    std::filesystem::path record_;
};

// With false as second argument the conflict is reported but no editor starts. The editor is
// installed all the same, so an empty record proves that it was not started rather than that it
// was missing. The file no longer has markers afterwards: it reads as the working side.
TEST_F(ConflictTest, TheReportingPassLeavesTheWorkingSideAndStartsNothing) {
    MakeConflict("a mine\n\nend\n", "a theirs\n\nend\n");
    WriteTestTool(Editor(), record_);
    output().Clear();
    EXPECT_TRUE(session().ResolveConflict(Conflicted().c_str(), false)) << GetLastErrorText();
    EXPECT_EQ(output().Lines(), (std::vector<std::string>{"Launching conflict editor for :", Conflicted()}));
    EXPECT_EQ(wc().Read("a.txt"), "a mine\n\nend\n");
    EXPECT_TRUE(Recorded().empty());
}

// The two sides differ in the number of blanks, two against one. Subversion calls that a conflict,
// but ResolveConflict returns false for it, in the reporting pass and in the launching one, and
// starts no editor.
TEST_F(ConflictTest, AConflictOfBlanksOnlyIsNoRealDifference) {
    MakeConflict("a  mine\n", "a mine\n");
    WriteTestTool(Editor(), record_);
    output().Clear();
    EXPECT_FALSE(session().ResolveConflict(Conflicted().c_str(), false));
    EXPECT_EQ(output().Lines(), (std::vector<std::string>{"Launching conflict editor for :", Conflicted(),
                                                          "No real difference detected, skipping..."}));
    EXPECT_EQ(wc().Read("a.txt"), "a  mine\n");
    EXPECT_FALSE(session().ResolveConflict(Conflicted().c_str(), true));
    EXPECT_TRUE(Recorded().empty());
}

// The tool must write to the file: one that leaves it untouched is counted as not having run, and
// ResolveConflict would not return true. Unlike the reporting pass, a successful launch writes no
// output lines.
TEST_F(ConflictTest, TheBuiltInEditorGetsTheFileAndTheRepositoryVersion) {
    MakeConflict("a mine\n", "a theirs\n");
    WriteTestTool(Editor(), record_, "printf 'merged\\n' > \"$1\"");
    output().Clear();
    ASSERT_TRUE(session().ResolveConflict(Conflicted().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Recorded(), (Args{Conflicted(), Repository()}));
    EXPECT_TRUE(output().Lines().empty());
}

TEST_F(ConflictTest, TheConfiguredToolResolvesAndItsResultBecomesTheWorkingVersion) {
    MakeConflict("a mine\n", "a theirs\n");
    // The blank and the semicolon would split the command if the path went through a shell
    // unquoted, so this also checks that the program is started under its exact name.
    const std::filesystem::path program = Path("my tools/merge; tool");
    // The tool writes its resolution over the conflicted file, its second argument.
    WriteTestTool(program, record_, "printf 'resolved\\n' > \"$2\"");
    Option("/DIFF/CONFTOOL", "2");
    Option("/DIFF/CONFEXE", program.string());
    // The template becomes three arguments: the file name and base revision give "/title:a.txt@1",
    // %merged gives the path of the conflicted file, and %theirs_rev gives "/theirs:2". This is
    // why the tool writes to its second argument.
    Option("/DIFF/CONFPARAM", "/title:%file_name@%base_rev %merged /theirs:%theirs_rev");
    ASSERT_TRUE(session().ResolveConflict(Conflicted().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Recorded(), (Args{"/title:a.txt@1", Conflicted(), "/theirs:2"}));
    EXPECT_EQ(wc().Read("a.txt"), "resolved\n");
    // The result is copied to the .mine file too, while the repository version stays as it was
    // fetched.
    EXPECT_EQ(wc().Read("a.txt.mine"), "resolved\n");
    EXPECT_EQ(wc().Read("a.txt.r2"), "a theirs\n");
}

TEST_F(ConflictTest, RebuiltMarkersReachTheToolAndWhatItLeavesIsSplit) {
    MakeConflict("head\na mine\n", "head\na theirs\n");
    // The tool keeps what it was given and resolves none of it, adding a line below.
    WriteTestTool(Path("merge"), record_,
                  "cp \"$1\" '" + Path("given").string() + "'; printf 'tail\\n' >> \"$1\"");
    Option("/DIFF/CONFTOOL", "1");
    Option("/DIFF/CONFEXE", Path("merge").string());
    // With this option on, the tool gets a file with conflict markers in it, and the provider has
    // to take apart whatever markers the tool leaves.
    Option("/DIFF/CE_SUPPORTS_CM", "1");
    ASSERT_TRUE(session().ResolveConflict(Conflicted().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Recorded(), (Args{Conflicted(), Repository()}));
    const std::string given = testsupport::ReadFile(Path("given"));
    EXPECT_NE(given.find("<<<<<<<"), std::string::npos) << given;
    // Bars would head the ancestor's part of a block; the rebuilt block holds the two sides alone.
    EXPECT_EQ(given.find("|||||||"), std::string::npos) << given;
    // The block left unresolved is split: "a mine" stays in the working file and "a theirs" goes
    // to the repository version. Text outside the block, "head" and the added "tail", belongs to
    // both.
    EXPECT_EQ(wc().Read("a.txt"), "head\na mine\ntail\n");
    EXPECT_EQ(wc().Read("a.txt.r2"), "head\na theirs\ntail\n");
}

// Three ways to fail before any tool starts: kind 0 with no editor in the tool folder, kind 1 with
// a program that does not exist, and kind 3, which is no known kind.
TEST_F(ConflictTest, AToolThatCannotRunOrAnUnknownKindIsReported) {
    MakeConflict("a mine\n", "a theirs\n");
    struct Case {
        const char* kind;
        const char* error;
    } cases[] = {{"0", "not installed"}, {"1", "cannot be started"}, {"3", "Unknown compare tool"}};
    Option("/DIFF/CONFEXE", Path("absent tool").string());
    Option("/DIFF/CE_SUPPORTS_CM", "1");
    const std::string marked = wc().Read("a.txt");
    // Checked first, because comparing the file with this text later proves that both sides
    // survive only if the markers were there to begin with.
    ASSERT_NE(marked.find("<<<<<<<"), std::string::npos) << marked;
    for (const Case& c : cases) {
        Option("/DIFF/CONFTOOL", c.kind);
        // Cleared so that a match below cannot come from the error of the case before.
        SetLastErrorText("");
        output().Clear();
        bool noToolRan = false;
        EXPECT_FALSE(session().LaunchConflictTool(Conflicted().c_str(), noToolRan)) << c.kind;
        EXPECT_TRUE(noToolRan) << c.kind;
        EXPECT_NE(GetLastErrorText().Find(c.error), -1) << c.kind << ": " << GetLastErrorText();
        EXPECT_EQ(output().Lines(), (std::vector<std::string>{GetLastErrorText()})) << c.kind;
        // No tool ran: the file keeps its markers, both sides in it, whatever failed.
        EXPECT_EQ(wc().Read("a.txt"), marked) << c.kind;
        EXPECT_EQ(wc().Read("a.txt.r2"), "a theirs\n") << c.kind;
    }
}

// LaunchConflictTool judges a run by whether the file changed. The rows cross the built-in editor
// and a configured program with failing and succeeding exits, and with rebuilt markers on and off;
// all must give noToolRan and put the file back.
TEST_F(ConflictTest, AToolThatLeavesTheFileUntouchedCountsAsNotRunHoweverItEnded) {
    MakeConflict("a mine\n", "a theirs\n");
    const std::string marked = wc().Read("a.txt");
    const std::string mine = wc().Read("a.txt.mine");
    struct Case {
        const char* name;
        const char* kind;
        bool rebuildMarkers;
        // The editor is written anew for each row, but it is started in the first two, where the
        // kind is "0".
        int editorExit;      // the built-in editor's exit code
        const char* program; // the configured program; none: the built-in editor
        const char* reason;
    } cases[] = {
        {"the built-in editor that cannot open its window", "0", false, 1, nullptr, "failed (exit code 1)"},
        {"the built-in editor that hands the file on and returns at once", "0", false, 0, nullptr,
         "ended without changing"},
        {"a configured program that fails", "1", false, 0, "/bin/false", "failed (exit code 1)"},
        {"a configured program that fails on rebuilt markers", "1", true, 0, "/bin/false",
         "failed (exit code 1)"},
        {"a configured program that returns at once", "1", false, 0, "/bin/true", "ended without changing"},
        {"a configured program that returns at once on rebuilt markers", "1", true, 0, "/bin/true",
         "ended without changing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestTool(Editor(), record_, "", c.editorExit);
        Option("/DIFF/CONFEXE", c.program != nullptr ? c.program : "");
        Option("/DIFF/CONFTOOL", c.kind);
        Option("/DIFF/CE_SUPPORTS_CM", c.rebuildMarkers ? "1" : "0");
        output().Clear();
        bool noToolRan = false;
        EXPECT_FALSE(session().LaunchConflictTool(Conflicted().c_str(), noToolRan));
        EXPECT_TRUE(noToolRan);
        // The message quotes the program that was started, so the expected text is built from the
        // configured one or, with none, from the editor's path.
        const std::string program = c.program != nullptr ? c.program : Editor().string();
        EXPECT_NE(GetLastErrorText().Find(("\"" + program + "\" " + c.reason).c_str()), -1)
            << GetLastErrorText();
        EXPECT_EQ(output().Lines(), (std::vector<std::string>{GetLastErrorText()}));
        // Both sides are back in the file, and the versions beside it are as the update left them.
        EXPECT_EQ(wc().Read("a.txt"), marked);
        EXPECT_EQ(wc().Read("a.txt.r2"), "a theirs\n");
        EXPECT_EQ(wc().Read("a.txt.mine"), mine);
    }
    // The configured programs, /bin/false and /bin/true, record nothing, so what is left here
    // comes from the built-in editor's rows.
    EXPECT_EQ(Recorded(), (Args{Conflicted(), Repository()})) << "the built-in editor did start";
    // Still in conflict, and the colleague's line is no change that a check-in would undo.
    EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "C");
    // After the update the base is revision 2, "a theirs". Had the file been left with the working
    // side alone, the diff would show "-a theirs", and a commit would take the colleague's line
    // out.
    const std::string diff = wc().svn().Run({"diff", Conflicted()});
    EXPECT_EQ(diff.find("-a theirs"), std::string::npos) << diff;
}

TEST_F(ConflictTest, AToolThatChangedTheFileCountsAsRunHoweverItEnded) {
    MakeConflict("a mine\n", "a theirs\n");
    const std::filesystem::path program = Path("merge");
    // Exit code 1, the same as the failing rows of the test above, but this tool writes to the
    // file first. The change outweighs the exit code: the call succeeds, and the half-done text is
    // kept in the file and in .mine.
    WriteTestTool(program, record_, "printf 'half done\\n' > \"$1\"", 1);
    Option("/DIFF/CONFTOOL", "1");
    Option("/DIFF/CONFEXE", program.string());
    output().Clear();
    bool noToolRan = false;
    EXPECT_TRUE(session().LaunchConflictTool(Conflicted().c_str(), noToolRan)) << GetLastErrorText();
    EXPECT_FALSE(noToolRan);
    EXPECT_TRUE(output().Lines().empty());
    EXPECT_EQ(wc().Read("a.txt"), "half done\n");
    EXPECT_EQ(wc().Read("a.txt.mine"), "half done\n");
}

TEST_F(ConflictTest, AFileThatIsNotConflictedFailsWithTheClientsText) {
    SetLastErrorText("");
    EXPECT_FALSE(session().ResolveConflict(wc().Path("b.txt").c_str(), false));
    // Find returning 0 means the text begins with this prefix; the error number after it is left
    // open.
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
}

class UpdateConflictsTest : public ConflictTest {
protected:
    void SetUp() override {
        ConflictTest::SetUp();
        MakeConflicts({{"a.txt", {"a mine\n", "a theirs\n"}}, {"sub/c.txt", {"c mine\n", "c theirs\n"}}});
        // Appending changes each file, so that the run counts, while keeping what the provider
        // handed over. Both conflicts come from one commit, so both repository versions end in
        // .r2.
        WriteTestTool(Editor(), record_, "printf 'merged\\n' >> \"$1\"");
    }
    std::string StatusOf(const std::string& rel) { return wc().Status(rel).substr(0, 1); }
};

TEST_F(UpdateConflictsTest, ConflictedFilesAreListedInTheClientsOrder) {
    CStrList listed;
    ASSERT_TRUE(session().ListConflictedFiles(wc().Root().c_str(), true, listed));
    EXPECT_EQ(Texts(listed),
              (std::vector<std::string>{wc().Path("a.txt").string(), wc().Path("sub/c.txt").string()}));
    // The same list is passed again and ends with one entry, so the call replaces the contents
    // instead of adding to them. Without recursion the file in sub is left out.
    ASSERT_TRUE(session().ListConflictedFiles(wc().Root().c_str(), false, listed));
    EXPECT_EQ(Texts(listed), (std::vector<std::string>{wc().Path("a.txt").string()}));
    EXPECT_FALSE(session().ListConflictedFiles(Path("nowhere").c_str(), true, listed));
}

TEST_F(UpdateConflictsTest, OnlyTheFilesTheUserConfirmsAreMarkedResolved) {
    // In order: yes to resolving at all, yes to the confirmation for a.txt, no to the one for
    // sub/c.txt.
    Boxes::Answers() = {IDYES, IDYES, IDNO};
    ASSERT_TRUE(session().ResolveUpdateConflicts(wc().Root().c_str(), true)) << GetLastErrorText();
    ASSERT_EQ(Boxes::Shown().size(), 3u);
    EXPECT_EQ(Boxes::Shown()[0],
              "Question: SVN reports that some files (listed below) marked as conflicted:\n\n" +
                  wc().Path("a.txt").string() + "\n" + wc().Path("sub/c.txt").string() +
                  "\n\nDo you want to resolve the conflicts?\n\nNote, selecting 'no' you can "
                  "resolve the conflict later.");
    EXPECT_EQ(Boxes::Shown()[1], "Question: Are you sure that conflict resolved?");
    EXPECT_EQ(StatusOf("a.txt"), "M"); // resolved, keeping the working side
    EXPECT_EQ(StatusOf("sub/c.txt"), "C");
    // The editor ran for each file.
    EXPECT_EQ(Recorded(), (Args{wc().Path("sub/c.txt").string(), wc().Path("sub/c.txt.r2").string()}));
}

TEST_F(UpdateConflictsTest, CancelAtTheSecondFileKeepsTheFirstResolved) {
    Boxes::Answers() = {IDYES, IDYES, IDCANCEL};
    EXPECT_FALSE(session().ResolveUpdateConflicts(wc().Root().c_str(), true));
    EXPECT_EQ(GetLastErrorText(), "Operation canceled by user");
    EXPECT_EQ(StatusOf("a.txt"), "M"); // resolved, keeping the working side
    EXPECT_EQ(StatusOf("sub/c.txt"), "C");
}

TEST_F(UpdateConflictsTest, AFileNoToolRanOnIsNotOfferedAsResolved) {
    std::filesystem::remove(Editor());
    const std::string marked = wc().Read("a.txt");
    // Only the first question: no tool ran, so there is nothing to confirm for either file.
    Boxes::Answers() = {IDYES};
    // Succeeds even though neither file could be opened in a tool; the failure shows in the files
    // staying in conflict.
    ASSERT_TRUE(session().ResolveUpdateConflicts(wc().Root().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Boxes::Shown().size(), 1u);
    EXPECT_EQ(StatusOf("a.txt"), "C");
    EXPECT_EQ(StatusOf("sub/c.txt"), "C");
    EXPECT_EQ(wc().Read("a.txt"), marked);
}

TEST_F(UpdateConflictsTest, OnlyAFileTheFailingToolChangedIsOfferedAsResolved) {
    const std::filesystem::path program = Path("merge");
    // Fails on every file; it has written over sub/c.txt only.
    WriteTestTool(program, record_, "case \"$1\" in *c.txt) printf 'c merged\\n' > \"$1\";; esac", 3);
    Option("/DIFF/CONFTOOL", "1");
    Option("/DIFF/CONFEXE", program.string());
    const std::string marked = wc().Read("a.txt");
    // The question about the conflicts, then the confirmation for sub/c.txt alone.
    Boxes::Answers() = {IDYES, IDYES};
    ASSERT_TRUE(session().ResolveUpdateConflicts(wc().Root().c_str(), true)) << GetLastErrorText();
    ASSERT_EQ(Boxes::Shown().size(), 2u);
    EXPECT_EQ(Boxes::Shown()[1], "Question: Are you sure that conflict resolved?");
    EXPECT_EQ(StatusOf("a.txt"), "C");
    EXPECT_EQ(wc().Read("a.txt"), marked);
    EXPECT_EQ(StatusOf("sub/c.txt"), "M");
    EXPECT_EQ(wc().Read("sub/c.txt"), "c merged\n");
}

// No counts as success and Cancel as failure, though both leave the files alone. With the option
// off no box may appear: the queue is empty by then, so one would fail the test, and the count
// stays at two.
TEST_F(UpdateConflictsTest, DecliningOrSwitchedOffLeavesEveryConflict) {
    Boxes::Answers() = {IDNO};
    EXPECT_TRUE(session().ResolveUpdateConflicts(wc().Root().c_str(), true));
    Boxes::Answers() = {IDCANCEL};
    EXPECT_FALSE(session().ResolveUpdateConflicts(wc().Root().c_str(), true));
    EXPECT_EQ(GetLastErrorText(), "Operation canceled by user");
    Option("/SVN/LAUNCHCONFLICT", "0");
    EXPECT_TRUE(session().ResolveUpdateConflicts(wc().Root().c_str(), true));
    EXPECT_EQ(Boxes::Shown().size(), 2u);
    EXPECT_EQ(StatusOf("a.txt"), "C");
    EXPECT_EQ(StatusOf("sub/c.txt"), "C");
    EXPECT_TRUE(Recorded().empty());
}

} // namespace
} // namespace comparetest
