// The history dialog's commands on its file end to end: SccHistory through the host on a fresh
// liborbel.so, the headless driver working the dialog, test tools recording what they are given,
// and the svn client checking what reached the repository and the working copy.
#include "tests/support/ui/test_driver.h"
#include "provider/compare/scc_diff_dialog.h"
#include "tests/provider/compare/history_dlg_fixture.h"
#include "tests/provider/compare/tool_fixture.h"
#include "tests/support/host/host_server_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

namespace comparetest {
namespace {

namespace fs = std::filesystem;
using historydlgtest::kHistoryDialog;

// Control numbers of the history dialog, by which the scripts below work it. The tests follow one
// path: they queue scripts and box answers with the driver, call History on the host, which
// returns once the dialog has closed, and then look at the recorded tool arguments, the boxes
// shown, the working file and the repository. Whatever the dialog will ask for must be queued
// before that call.
constexpr int kRevisions = 1026;
constexpr int kType = 1021;
constexpr int kChangeType = 1051;
constexpr int kGet = 1047;
constexpr int kSolveConflict = 1048;
constexpr int kDifference = 1044;
constexpr int kView = 1045;
constexpr int kAnnotate = 1046;

const std::string kLocalItem = "\"Local\" version (LOCAL)";

// A control-click on the row showing the revision, as a person adds a row to the selection.
testui::Script& AddRow(testui::Script& script, const std::string& revision) {
    // This adds a step that runs when the driver reaches it in the open dialog, not now. The
    // revision is therefore captured by value, as the caller's string may be gone by then.
    return script.Step(
        "add the row of revision " + revision, [revision](ui::ScriptContext& c, std::string& why) {
            // The cast gives null for a missing control as well as for one of another kind, and
            // both end the step with a reason.
            auto* list =
                dynamic_cast<ui::ListViewControl*>(ui::Control::From(ui::FindControl(c.dialog, kRevisions)));
            if (list == nullptr) {
                why = "no revision list";
                return false;
            }
            for (int i = 0; i < list->Count(); ++i)
                if (list->ItemText(i, 0) == revision)
                    return list->UserClick(i, true, why);
            why = "no row of revision " + revision;
            return false;
        });
}

// a.txt: "one" (r1), "two" (r2), "three" (r3, the base), and an unrelated local edit "local";
// b.txt: "b" (r1), "b two" (r2), unmodified (so not checked out) and read-only.
class HistoryCommandsTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        // Created after the base fixture is set up and, in TearDown, released after the base has
        // finished, so the driver is in place for as long as the base still tears down. The
        // optional makes this order possible.
        driver_.emplace();
        MakeWorkingCopy({{"a.txt", "one\n"}, {"b.txt", "b\n"}});
        const std::string log = wc().Log("a.txt", {"-q"});
        // Takes the digits between the first 'r' and the blank after it. The quiet log opens with
        // a line of dashes, which holds no 'r', so "r2 | ..." on the next line yields "2". The
        // number is read from the log because the commit was made by the fixture.
        first_ = log.substr(log.find('r') + 1, log.find(' ', log.find('r')) - log.find('r') - 1);
        wc().Write("a.txt", "two\n");
        wc().Write("b.txt", "b two\n");
        // One commit covers both files, while the next one touches a.txt alone. That leaves b.txt
        // with two revisions and a.txt with three.
        second_ = std::to_string(wc().Commit("two"));
        wc().Write("a.txt", "three\n");
        third_ = std::to_string(wc().Commit("three"));
        wc().Update();
        wc().Write("a.txt", "local\n");
        // Takes away the write bits and leaves the others as they are. The read-only state is what
        // makes the get test meet the extra checkout question.
        fs::permissions(wc().Path("b.txt"),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        OpenProject();
        // A tool that records its arguments and keeps a copy of each file it is given.
        fs::create_directories(Path("seen"));
        // The copies are numbered from 1 in argument order. They are taken while the tool runs,
        // because the dialog deletes its own temporary files afterwards.
        WriteTestTool(Path("tool"), Path("seen/arguments"),
                      "i=0; for a in \"$@\"; do i=$((i+1)); cp \"$a\" '" + Path("seen").string() +
                          "'/$i 2>/dev/null; done");
    }
    void TearDown() override {
        HostProjectTest::TearDown();
        driver_.reset();
    }

    std::string File() { return wc().Path("a.txt").string(); }
    // The line end is trimmed so that readings taken before and after a command compare as bare
    // numbers.
    std::string HeadRevision() {
        std::string head = svn().Run({"info", "--show-item", "revision", repo().Url()});
        while (!head.empty() && (head.back() == '\n' || head.back() == ' '))
            head.pop_back();
        return head;
    }
    std::vector<std::string> ToolArguments() { return RecordedArguments(Path("seen/arguments")); }
    // The index starts at 1, like the numbering in the tool's script. A missing copy yields a
    // marker text, so the comparison fails legibly instead of throwing.
    std::string ToolCopy(int index) {
        const fs::path copy = Path("seen") / std::to_string(index);
        return fs::exists(copy) ? testsupport::ReadFile(copy) : std::string("<none>");
    }
    // Lists the boxes since the start of the test, not since the last call. Tests that open the
    // dialog several times have to allow for the earlier ones.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::BoxRecord& box : driver().Boxes())
            texts.push_back(box.request.caption + ": " + box.request.text);
        return texts;
    }
    testui::HeadlessDriver& driver() { return driver_->driver(); }

    // The revisions of a.txt's contents "one", "two" and "three".
    std::string first_, second_, third_;

private:
    std::optional<providertest::DriverScope> driver_;
};

TEST_F(HistoryCommandsTest, DifferenceComparesAChosenRevisionWithTheWorkingFileThroughTheTool) {
    SetOption("/DIFF/DIFFTOOL", "1");
    SetOption("/DIFF/DIFFEXE", Path("tool").string());
    const std::string r1 = first_, r3 = third_;
    testui::Script history;
    history.Select(kRevisions, r3);
    // AddRow returns the same script it was given, so the clicks chained here land in history,
    // after the selection.
    AddRow(history, r1).Click(kDifference).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));
    // Filled in while the dialog runs and read after History returns, so it has to live in the
    // test. Keep comes first in the script and thus records the preselection before the second
    // side is changed.
    ui::WindowState preset;
    testui::Script diff;
    historydlgtest::Keep(diff, preset).Select(IDC_DIFF_SECOND_VERSION, kLocalItem).Click(IDOK);
    driver().OnDialog(IDD_SCC_DIFF, std::move(diff));

    // The difference dialog opens from within the history dialog, so this single call runs both
    // scripts.
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);

    EXPECT_EQ(driver().PendingScripts(IDD_SCC_DIFF), 0u) << "the difference dialog opened";
    EXPECT_EQ(preset.Find(IDC_DIFF_FIRST_VERSION)->text.rfind("V:" + r3 + " (", 0), 0u)
        << "the newest chosen revision first: " << preset.Find(IDC_DIFF_FIRST_VERSION)->text;
    EXPECT_EQ(preset.Find(IDC_DIFF_SECOND_VERSION)->text.rfind("V:" + r1 + " (", 0), 0u)
        << preset.Find(IDC_DIFF_SECOND_VERSION)->text;
    const std::vector<std::string> arguments = ToolArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(fs::path(arguments[0]).filename(), r3 + "_a.txt");
    // The fetched revision lies in a folder of its own below the temporary folder.
    EXPECT_EQ(fs::path(arguments[0]).parent_path().parent_path(), sandbox().Tmp());
    EXPECT_EQ(ToolCopy(1), "three\n");
    // The local side is handed over by its own path and not as a copy, so what the tool does to it
    // reaches the working file.
    EXPECT_EQ(arguments[1], File());
    EXPECT_EQ(ToolCopy(2), "local\n");
    EXPECT_EQ(wc().Read("a.txt"), "local\n");
}

TEST_F(HistoryCommandsTest, DifferenceWithOneRowChosenOnlyWarns) {
    driver().AnswerBox(IDOK);
    testui::Script history;
    history.Select(kRevisions, 0).Click(kDifference).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);
    // A template id of 0 is what the driver gives for a dialog that was not shown.
    EXPECT_EQ(driver().LastDialog(IDD_SCC_DIFF).templateId, 0u) << "no difference dialog";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Warning: Exactly two or three version must be checked for difference"}));
}

TEST_F(HistoryCommandsTest, SolveConflictStartsTheConflictToolOnAConflictedFile) {
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    // Changes the same single line that is edited locally, so the update below cannot merge the
    // two and must leave a conflict.
    other.Write("a.txt", "four\n");
    other.Commit("four");
    wc().Update(); // "local" against "four": a conflict
    ASSERT_EQ(wc().Status("a.txt").substr(0, 1), "C");
    // The person's tool writes the merged text over the file it is given.
    WriteTestTool(Path("merge tool"), Path("seen/arguments"), "printf 'merged\\n' > \"$1\"");
    SetOption("/DIFF/CONFTOOL", "1");
    SetOption("/DIFF/CONFEXE", Path("merge tool").string());

    testui::Script history;
    history.Click(kSolveConflict).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);

    const std::vector<std::string> arguments = ToolArguments();
    ASSERT_FALSE(arguments.empty()) << "the conflict tool never ran";
    EXPECT_EQ(arguments[0], File());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(wc().Read("a.txt"), "merged\n");
    // The merged text alone does not end the conflict: svn keeps the file in that state until it
    // is told that it is resolved.
    EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "C") << "marked resolved only by the person";
}

TEST_F(HistoryCommandsTest, SolveConflictWithNoToolToRunSaysWhyInTheDialog) {
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    other.Write("a.txt", "four\n");
    other.Commit("four");
    wc().Update(); // "local" against "four": a conflict
    ASSERT_EQ(wc().Status("a.txt").substr(0, 1), "C");
    // The text with the conflict markers, kept so that the file can be compared after each of the
    // three failing tools.
    const std::string marked = wc().Read("a.txt");
    const struct {
        const char* name;
        std::string program;
        const char* reason;
    } cases[] = {
        {"a tool that cannot be started", Path("absent tool").string(), "cannot be started"},
        {"a tool that fails at once", "/bin/false", "failed (exit code 1)"},
        // An editor that hands the file to its running instance and returns at once.
        {"a tool that returns at once", "/bin/true", "ended without changing"},
    };
    SetOption("/DIFF/CONFTOOL", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetOption("/DIFF/CONFEXE", c.program);
        // The boxes add up over the loop, so success is one more than before, not a count of one.
        const size_t boxesBefore = driver().Boxes().size();
        driver().AnswerBox(IDOK);
        testui::Script history;
        history.Click(kSolveConflict).Click(IDCANCEL);
        driver().OnDialog(kHistoryDialog, std::move(history));
        EXPECT_EQ(env().History({File()}, 0), SCC_OK);

        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), boxesBefore + 1) << "the reason is shown in the dialog";
        EXPECT_EQ(boxes.back().rfind("Error: ", 0), 0u) << boxes.back();
        EXPECT_NE(boxes.back().find(c.reason), std::string::npos) << boxes.back();
        EXPECT_EQ(wc().Read("a.txt"), marked) << "the file keeps both sides";
        EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "C");
        // The colleague's line is no change that a check-in would undo.
        const std::string diff = svn().Run({"diff", File()});
        // After the update the base is "four". A removed "four" in the diff would mean that the
        // working file had lost the colleague's line.
        EXPECT_EQ(diff.find("-four"), std::string::npos) << diff;
    }
}

TEST_F(HistoryCommandsTest, SolveConflictIsUsableOnAFileWithoutConflictsAndSaysSo) {
    SetOption("/DIFF/CONFTOOL", "1");
    SetOption("/DIFF/CONFEXE", Path("tool").string());
    driver().AnswerBox(IDOK);
    ui::WindowState opened;
    testui::Script history;
    historydlgtest::Keep(history, opened).Click(kSolveConflict).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);

    // The button is enabled for a file without conflicts too. The state is found out on the click,
    // which answers with a box and does not start the tool.
    EXPECT_TRUE(opened.Find(kSolveConflict)->enabled);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Information: File does not have any conflicts."}));
    EXPECT_TRUE(ToolArguments().empty());
    EXPECT_EQ(wc().Read("a.txt"), "local\n");
}

TEST_F(HistoryCommandsTest, ViewAndAnnotateOpenTheRevisionInTheViewToolAndDeleteTheCopyAfterwards) {
    SetOption("/DIFF/VIEWTOOL", "1");
    SetOption("/DIFF/VIEWEXE", Path("tool").string());
    const std::string r2 = second_;
    std::string blame;
    {
        // Rebuilds the expected annotation from svn's own blame: the revision right-aligned to
        // seven places, a blank, the author padded to eleven, a blank, the text and a CR LF.
        // Revision 2 by "joe" gives six blanks, "2 joe", nine blanks and "two". The substr(1)
        // drops the blank that svn puts between author and text.
        std::istringstream in(svn().Run({"blame", "-r", r2, repo().Url("project/a.txt")}));
        std::string revision, author, text;
        while (in >> revision >> author && std::getline(in, text)) {
            char number[32];
            std::snprintf(number, sizeof number, "%7s ", revision.c_str());
            blame += number + author + std::string(author.size() < 11 ? 11 - author.size() : 0, ' ') + " " +
                     text.substr(1) + "\r\n";
        }
    }
    const struct {
        const char* name;
        int button;
        std::string content;
    } cases[] = {{"view", kView, "two\n"}, {"annotate", kAnnotate, blame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the previous case, which would otherwise pass for this one if the
        // tool did not run.
        fs::remove(Path("seen/arguments"));
        testui::Script history;
        history.Select(kRevisions, r2).Click(c.button).Click(IDCANCEL);
        driver().OnDialog(kHistoryDialog, std::move(history));
        EXPECT_EQ(env().History({File()}, 0), SCC_OK);
        const std::vector<std::string> arguments = ToolArguments();
        ASSERT_EQ(arguments.size(), 1u);
        EXPECT_EQ(fs::path(arguments[0]).filename(), r2 + "_a.txt");
        EXPECT_EQ(ToolCopy(1), c.content);
        // The folder is already gone when History returns, so the content above is checked on the
        // copy that the tool made.
        EXPECT_FALSE(fs::exists(fs::path(arguments[0]).parent_path())) << "the copy's folder is deleted";
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(wc().Read("a.txt"), "local\n");
    }
}

TEST_F(HistoryCommandsTest, GetOverwritesTheWorkingFileOnlyWhenConfirmedAndThenAsksForAReload) {
    // The order of the cases matters: the declined one expects the local edit to be there still,
    // and the confirmed one then replaces it with the first revision. SCC_I_RELOADFILE is expected
    // where the file was really overwritten.
    const struct {
        const char* name;
        const char* file;
        int answer;
        SCCRTN result;
        std::string content;
        std::vector<std::string> questions;
    } cases[] = {
        {"declined", "a.txt", IDNO, SCC_OK, "local\n", {"overwritten"}},
        {"confirmed", "a.txt", IDYES, SCC_I_RELOADFILE, "one\n", {"overwritten"}},
        {"not checked out", "b.txt", IDYES, SCC_I_RELOADFILE, "b\n", {"overwritten", "Checkout it?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = wc().Path(c.file).string();
        driver().AnswerBox(testui::BoxAnswer::Press(c.answer).Containing("will be overwritten"));
        if (c.questions.size() > 1)
            driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("Checkout it?"));
        testui::Script history;
        history.Select(kRevisions, first_).Click(kGet).Click(IDCANCEL);
        driver().OnDialog(kHistoryDialog, std::move(history));
        // The boxes of earlier cases stay in the driver's list, so this one's start here.
        const size_t before = driver().Boxes().size();
        EXPECT_EQ(env().History({file}, 0), c.result);
        EXPECT_EQ(wc().Read(c.file), c.content);
        // Holds after all three cases: a.txt was writable from the start, and b.txt becomes so
        // through the confirmed checkout.
        EXPECT_TRUE((fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none);
        std::vector<std::string> asked;
        const std::vector<ui::BoxRecord> boxes = driver().Boxes();
        // Reduces each box to one of two labels, so that one comparison checks both the number of
        // questions and their order.
        for (size_t i = before; i < boxes.size(); ++i)
            asked.push_back(boxes[i].request.text.find("Checkout it?") != std::string::npos ? "Checkout it?"
                                                                                            : "overwritten");
        EXPECT_EQ(asked, c.questions);
    }
    std::vector<std::string> left;
    // Sorted because the order of a directory iteration is unspecified. The exact list would also
    // reveal a leftover from replacing the file.
    for (const auto& item : fs::directory_iterator(wc().Root()))
        left.push_back(item.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".svn", "a.txt", "b.txt"})) << "no temporary file beside it";
    // A get changes the working file alone: the newest versions in the repository are as they
    // were.
    EXPECT_EQ(svn().Cat(repo().Url("project/a.txt")), "three\n");
    EXPECT_EQ(svn().Cat(repo().Url("project/b.txt")), "b two\n");
}

TEST_F(HistoryCommandsTest, AGetWhoseRevisionCannotBeFetchedIsReportedAndLeavesTheFileAndNoReload) {
    const fs::path repository = Path("repo");
    const fs::path away = Path("repo-away");
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("will be overwritten"));
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
    testui::Script history;
    // The repository is moved away after the history has been listed, so the row can be selected
    // but its content cannot be fetched. It is moved back straight after the click. The captures
    // by reference hold because the script runs inside the History call below.
    history.Select(kRevisions, first_)
        .Do([&](HWND) { fs::rename(repository, away); })
        .Click(kGet)
        .Do([&](HWND) { fs::rename(away, repository); })
        .Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));

    EXPECT_EQ(env().History({File()}, 0), SCC_OK) << "no reload";
    // No script left over means that the dialog opened and took it up.
    EXPECT_EQ(driver().PendingScripts(kHistoryDialog), 0u);
    const std::vector<std::string> boxes = BoxTexts();
    // The question about overwriting comes first, then the error. The file keeps its text although
    // the question was answered with yes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Error: ", 0), 0u) << boxes[1];
    EXPECT_EQ(wc().Read("a.txt"), "local\n");
}

TEST_F(HistoryCommandsTest, ChangeTypeCommitsOnlyThePropertyAndNothingWhenTheChangeFails) {
    const std::string head = HeadRevision();
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
    testui::Script failing;
    // Typed into the box, as it is not one of the offered types.
    failing.SetText(kType, "not-a-type").Click(kChangeType).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(failing));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: Can not change file type\n\n", 0), 0u) << boxes[0];
    EXPECT_EQ(HeadRevision(), head) << "nothing committed";
    EXPECT_EQ(svn().Run({"proplist", File()}), "") << "the working file keeps no half-made change";

    testui::Script unassigned;
    unassigned.Select(kType, "_unassigned_").Click(kChangeType).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(unassigned));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);
    // Still the one box from the failing attempt above, so this run added none. The same count is
    // expected after the third run.
    EXPECT_EQ(BoxTexts().size(), 1u) << "removing a type the file does not have is no failure";
    EXPECT_EQ(HeadRevision(), head) << "nothing to commit";

    testui::Script history;
    // The item is selected by its full text, including the run of blanks before the extension. The
    // property then holds just the type in front of them.
    history.Select(kType, "text/plain                         txt").Click(kChangeType).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(history));
    EXPECT_EQ(env().History({File()}, 0), SCC_OK);
    EXPECT_EQ(BoxTexts().size(), 1u) << "no further box";
    // Read from the repository URL, so the property must have been committed and not merely set on
    // the working file.
    EXPECT_EQ(svn().PropGet("svn:mime-type", repo().Url("project/a.txt")), "text/plain");
    EXPECT_EQ(svn().Cat(repo().Url("project/a.txt")), "three\n") << "the local edit is not committed";
    EXPECT_NE(svn().Log(repo().Url("project/a.txt"), {"-l", "1"}).find("Commit property"), std::string::npos);
    // The diff covers the whole working copy: the local edit is still pending, while the property
    // no longer is, since it went in with the commit.
    const std::string diff = svn().Run({"diff", wc().Root().string()});
    EXPECT_NE(diff.find("+local"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("svn:mime-type"), std::string::npos) << diff;
}

} // namespace
} // namespace comparetest
