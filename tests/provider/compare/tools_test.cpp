// IKwScc::CompareFiles, IKwScc::ViewFile and IKwScc::QuickDiff with a test tool put where the
// provider looks for its tools, and the real diff.
#include "tests/provider/compare/compare_fixture.h"
#include "tests/provider/compare/tool_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace comparetest {
namespace {

using Args = std::vector<std::string>;

// Drives a session's compare, view and quick-diff calls against small shell scripts or the real
// diff, then checks the arguments the scripts wrote down. SetUp points the provider's module
// handle at a library copy in the sandbox, so a script written to Editor() stands where the
// provider looks for its built-in tool; other programs are named through options. A test writes
// its tool, sets options, makes the call and reads Recorded(). One record file serves a whole
// test, so it is removed between runs.
class ToolsTest : public CompareTest {
protected:
    void SetUp() override {
        CompareTest::SetUp();
        tools_.emplace(Path("provider"));
        record_ = Path("record");
        // The apostrophe, double quotes, semicolon and spaces would split or change the name if it
        // were put unquoted on a command line, and the recorded arguments would then differ.
        odd_ = Path("it's a \"quoted\" name; x.c").string();
        testsupport::WriteFile(odd_, "odd\n");
    }
    void TearDown() override {
        // Clears ModuleHandle and unloads the copy while the base fixture is still up. Left to the
        // member's destructor, this would happen only after CompareTest::TearDown.
        tools_.reset();
        CompareTest::TearDown();
    }
    // The assertion returns from this helper only: a refused option fails the test, but the test
    // body runs on.
    void Option(const char* path, const std::string& value) { ASSERT_TRUE(session().SetOption(path, value)); }
    std::filesystem::path Editor() const { return tools_->Folder() / "VedOvevazorAzadur"; }
    Args Recorded() const { return RecordedArguments(record_); }

    std::optional<ToolFolderScope> tools_;
    std::filesystem::path record_;
    std::string odd_;
};

TEST_F(ToolsTest, TheBuiltInEditorComparesTheFirstTwoFilesAndIsWaitedFor) {
    WriteTestTool(Editor(), record_);
    const std::string second = wc().Path("a.txt").string();
    // Kind 0 picks the tool at Editor(). The ancestor and the revision texts must not reach it:
    // the record holds the two files alone.
    ASSERT_TRUE(session().CompareFiles(odd_.c_str(), second.c_str(), "/w/ancestor", 0, "LOCAL", "HEAD", "1"))
        << GetLastErrorText();
    // Waited for: the tool had written its record before the call returned.
    EXPECT_EQ(Recorded(), (Args{odd_, second}));
}

TEST_F(ToolsTest, AConfiguredCompareProgramGetsItsTemplateFilledPerArgument) {
    const std::filesystem::path program = Path("my tools/cmp tool");
    WriteTestTool(program, record_);
    Option("/DIFF/DIFFEXE", program.string());
    // The quotes around %1 belong to the template and are dropped, while the blanks and quotes
    // inside odd_ stay within one argument. %file_name gives the name without its folder.
    Option("/DIFF/DIFF2PARAM", "-two %2 \"%1\" %file_name");
    Option("/DIFF/DIFF3PARAM", "-three /base:%ancestor /mine:%first %second_rev");
    const std::string second = wc().Path("a.txt").string();

    // An ancestor of "/" selects the two-file template. An empty one, as in the second call,
    // selects the three-file template, where %ancestor becomes nothing and leaves "/base:".
    ASSERT_TRUE(session().CompareFiles(odd_.c_str(), second.c_str(), "/", 1, "", "HEAD", ""));
    EXPECT_EQ(Recorded(), (Args{"-two", second, odd_, "it's a \"quoted\" name; x.c"}));
    // Otherwise a second tool that never ran would leave the first run's arguments to be read.
    std::filesystem::remove(record_);
    ASSERT_TRUE(session().CompareFiles(odd_.c_str(), second.c_str(), "", 1, "", "HEAD", ""));
    EXPECT_EQ(Recorded(), (Args{"-three", "/base:", "/mine:" + odd_, "HEAD"}));
}

TEST_F(ToolsTest, WithoutTemplatesTheFilesArePassedInOrder) {
    WriteTestTool(Path("cmp"), record_);
    Option("/DIFF/DIFFEXE", Path("cmp").string());
    ASSERT_TRUE(session().CompareFiles("/w/a", "/w/b", "/w/c", 1, "", "", ""));
    EXPECT_EQ(Recorded(), (Args{"/w/a", "/w/b", "/w/c"}));
}

TEST_F(ToolsTest, TheViewerGetsTheFile) {
    WriteTestTool(Editor(), record_);
    ASSERT_TRUE(session().ViewFile(odd_.c_str(), 0));
    EXPECT_EQ(Recorded(), Args{odd_});
    std::filesystem::remove(record_);
    WriteTestTool(Path("view er"), record_);
    Option("/DIFF/VIEWEXE", Path("view er").string());
    ASSERT_TRUE(session().ViewFile(odd_.c_str(), 1));
    EXPECT_EQ(Recorded(), Args{odd_});
}

TEST_F(ToolsTest, AToolThatIsNotWaitedForRunsOnAfterTheCall) {
    Option("/SVN/NONMODALVIEWCOMPARE", "1");
    // The script polls for this file at most 6000 times, 0.01 seconds apart, so it ends by itself
    // after about a minute. A call that wrongly waited would therefore fail the next check, not
    // hang.
    const std::filesystem::path go = Path("go");
    // The tool ends only once the test lets it, after the call has returned.
    WriteTestTool(Editor(), record_,
                  "i=0; while [ ! -e '" + go.string() +
                      "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; "
                      "touch '" +
                      Path("ended").string() + "'");
    ASSERT_TRUE(session().ViewFile(odd_.c_str(), 0));
    EXPECT_FALSE(std::filesystem::exists(Path("ended")));
    testsupport::WriteFile(go, "");
    EXPECT_TRUE(sessiontest::WaitUntil([&] { return std::filesystem::exists(Path("ended")); }));
}

TEST_F(ToolsTest, AToolThatCannotStartIsReportedNotAnsweredTrue) {
    struct Case {
        const char* what;
        int kind;
        bool view;
        const char* error;
    } cases[] = {
        {"compare, editor not installed", 0, false, "not installed"},
        {"view, editor not installed", 0, true, "not installed"},
        {"compare, program missing", 1, false, "cannot be started"},
        {"view, no program configured", 1, true, "cannot be started"},
        {"compare, unknown kind", 5, false, "Unknown compare tool"},
        {"view, unknown kind", 5, true, "Unknown view tool"},
    };
    Option("/DIFF/DIFFEXE", Path("absent tool").string());
    for (const Case& c : cases) {
        // A text left by the case before must not satisfy the search below.
        SetLastErrorText("");
        const bool started =
            c.view ? session().ViewFile(odd_.c_str(), c.kind)
                   : session().CompareFiles(odd_.c_str(), odd_.c_str(), "/", c.kind, "", "", "");
        EXPECT_FALSE(started) << c.what;
        EXPECT_NE(GetLastErrorText().Find(c.error), -1) << c.what << ": " << GetLastErrorText();
    }
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(ToolsTest, QuickDiffIgnoresBlanksAndBlankLinesOnly) {
    struct Case {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"a b\nc\n", "a b\nc\n", true},
        {"a   b\n\n\nc\n", "a b\nc\n", true},
        {"a b\nc\n", "a b\nC\n", false},
        {"a b\r\nc\r\n", "a b\nc\n", true},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(Path("one"), c.first);
        testsupport::WriteFile(Path("two; \"2\""), c.second);
        // Starts as the wrong answer, so a call that returns true without setting it is caught.
        bool same = !c.same;
        ASSERT_TRUE(session().QuickDiff(Path("one").c_str(), Path("two; \"2\"").c_str(), &same))
            << GetLastErrorText();
        EXPECT_EQ(same, c.same) << c.first;
    }
}

TEST_F(ToolsTest, QuickDiffOfAFileThatCannotBeReadIsNoAnswer) {
    testsupport::WriteFile(Path("one"), "x\n");
    bool same = true;
    SetLastErrorText("");
    EXPECT_FALSE(session().QuickDiff(Path("one").c_str(), Path("absent").c_str(), &same));
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    // A name that begins with "-" is a name, not an option.
    testsupport::WriteFile(Path("-b"), "x\n");
    const std::filesystem::path was = std::filesystem::current_path();
    // "-b" has to be passed as a bare relative name, which needs the sandbox as current folder.
    // That folder is process-wide, so the check after it is an EXPECT: an ASSERT could return
    // before it is restored.
    std::filesystem::current_path(sandbox().Root());
    EXPECT_TRUE(session().QuickDiff("-b", Path("one").c_str(), &same)) << GetLastErrorText();
    std::filesystem::current_path(was);
    EXPECT_TRUE(same);
}

TEST_F(ToolsTest, TheDiffBesideTheLibraryComesBeforeTheOneOnThePath) {
    // Exit code 1 is how diff reports differences. The file is compared with itself, so only this
    // script can make the answer false.
    WriteTestTool(tools_->Folder() / "diff", record_, "echo differs", 1);
    testsupport::WriteFile(Path("one"), "x\n");
    bool same = true;
    ASSERT_TRUE(session().QuickDiff(Path("one").c_str(), Path("one").c_str(), &same));
    EXPECT_FALSE(same);
    EXPECT_EQ(Recorded(), (Args{"-b", "-B", "-w", "--", Path("one").string(), Path("one").string()}));
}

} // namespace
} // namespace comparetest
