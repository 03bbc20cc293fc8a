// The script runner in process, against the fake provider: every statement reaches its export, what the
// environment sees is printed in order, expectations stop a run, and the host's own rename moves files.
#include "host/script_runner.h"
#include "platform/ui/mfc.h"
#include "tests/host/host_fixture.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::RecorderTest;

// Runs scripts inside the test process and checks them from two sides: the text the runner prints
// and the calls the provider notes in Log(). Run parses, runs and then finishes, in that order, as
// Finish closes what the script left open and prints those results as well. RunnerTest does this
// on a single thread. RunnerThreadsTest further down puts a UI driver in force and lets a second
// thread open boxes and dialogs while the script rests, with WatchedText as the stream that thread
// can wait on.
class RunnerTest : public RecorderTest {
protected:
    // Parses (failing the test on a syntax error), runs and finishes; the printed text.
    std::string Run(const std::string& script, bool* completed = nullptr) {
        // ProcessEnvironment supplies the variables, so a test that uses $WC has to set it before
        // calling Run.
        host::script::ParseResult parsed = host::script::Parse(script, &host::script::ProcessEnvironment);
        // Syntax errors fail the test without leaving the function, and the statements that were
        // parsed still run.
        for (const auto& error : parsed.errors)
            ADD_FAILURE() << error.what();
        std::ostringstream out;
        host::script::Runner runner(env(), out);
        // This hands the driver to the runner only; Run does not put it in force for dialogs, so a
        // test that opens one calls ui::SetDriver itself.
        runner.SetUiDriver(&ui_);
        bool ran = runner.Run(parsed.statements);
        // Also called when an expectation stopped the run, which is why the closing results appear
        // in the text of a failed script.
        runner.Finish();
        if (completed != nullptr)
            *completed = ran;
        return out.str();
    }

    // Belongs to the fixture and not to Run, so it outlives each runner that holds its address,
    // and what it saw before Run is still known during the script.
    host::UiDriver ui_;
};

// A dialog with a check box, OK and Cancel, registered under the id; gives the id.
UINT AskDialog(UINT id) {
    // IDOK is 1 and IDCANCEL is 2, so a script's "click 1" presses OK; the check box answers to
    // 11.
    ui::DialogTemplate t;
    t.id = id;
    t.caption = "Ask";
    t.cx = 120;
    t.cy = 50;
    t.controls = {ui::rc::AutoCheckBox("Again", 11, 4, 4, 100, 10),
                  ui::rc::DefPushButton("OK", IDOK, 10, 30, 50, 14),
                  ui::rc::PushButton("Cancel", IDCANCEL, 64, 30, 50, 14)};
    // Has to happen before a CDialog is built for the id. Returning the id lets a caller do both
    // in one expression, as in CDialog dialog(AskDialog(1036)).
    ui::RegisterTemplate(t);
    return id;
}

// One line for every statement of the language.
const char kTour[] = R"(initialize "Host Test"
get-version
open-project u proj /w "" --comment "open it" --flags SCC_OP_SILENTOPEN
set-option SCC_OPT_HASCANCELMODE SCC_OPT_HCM_YES
get-command-options get
query-info /w/a.c
query-info-ex /w/a.c
dir-query-info /w
get-events
query-changes /w/a.c
populate-list checkin /w/a.c
populate-dir-list --flags SCC_PDL_INCLUDEFILES /w
enum-changed-files /w/a.c
checkout /w/a.c
checkin --comment done /w/a.c
uncheckout /w/a.c
get /w/a.c
background-get --id 9 /w/a.c
add /w/n.c
remove /w/n.c
remove-dir /w/d
rename --no-move /w/a.c /w/b.c
diff /w/b.c
dir-diff /w
history /w/b.c
properties /w/b.c
run-scc
add-from-scc
add-files-from-scc u aux /w /r/x.c
get-extended-capabilities 1
get-user-option 1
is-multi-checkout-enabled
will-create-scc-file /w/a.c
get-proj-path u p /w a
create-sub-project u App Lib a
get-parent-project-path u App/Lib a
begin-batch
end-batch
p-scc-properties
test-set-test-mode
test-set-options set /SVN/A 1
test-clear-glob-settings
expect 1
host-set cancel off
answer-boxes yes no --check
answer-dialog 1036 ok
dialog 1036 type 1121 "never shown" click 1
pause 1
wait-dialog 1036 1
echo tour done
close-project
uninitialize
)";

TEST_F(RunnerTest, EveryStatementReachesItsExport) {
    host::script::ParseResult parsed = host::script::Parse(kTour, &host::script::ProcessEnvironment);
    // A line that failed to parse would be missing from the statements, and the comparison below
    // would blame the wrong thing.
    ASSERT_TRUE(parsed.errors.empty());
    std::set<std::string> toured;
    for (const auto& statement : parsed.statements)
        toured.insert(statement.name);
    // Usage has a line per statement, its name first.
    std::istringstream usage(host::script::Usage());
    // This guards the tour itself: a statement that is added to the language and its usage text,
    // but not to kTour, fails here by name.
    for (std::string line; std::getline(usage, line);) {
        // The name ends at the first space; on a line without one, find gives npos and the whole
        // line is taken.
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_TRUE(toured.count(name)) << name << " is missing from the tour";
    }

    // The tour's wait-dialog takes an opening that ended before it.
    {
        // A shared_ptr built on an empty owner holds the address without owning it, so dropping it
        // never deletes ui_, which is a plain member.
        std::shared_ptr<ui::Driver> previous =
            ui::SetDriver(std::shared_ptr<ui::Driver>(std::shared_ptr<ui::Driver>(), &ui_));
        // The lines of this opening are dropped, as they are no part of the tour's text.
        ui_.SetSink([](const std::string&) {});
        CDialog dialog(AskDialog(1036));
        dialog.DoModal();
        // The driver in force does not keep ui_ alive, so the previous one has to be back before
        // the fixture is destroyed.
        ui::SetDriver(previous);
    }
    bool completed = false;
    // The tour allows its wait-dialog just 1 ms and nothing opens 1036 meanwhile, so it completes
    // only because the opening above counts.
    std::string out = Run(kTour, &completed);
    EXPECT_TRUE(completed) << out;
    // A statement whose export is missing prints a line with this word and does not stop the run
    // by itself, so completed alone would not show it.
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("  tour done\n"), std::string::npos) << out;
    // Every export of the header was called once, in the tour's order.
    std::vector<std::string> calls;
    // A log line is the export's name, an opening bracket and the arguments; only the name is
    // kept.
    for (const std::string& line : Log())
        calls.push_back(line.substr(0, line.find('(')));
    // Comparing whole vectors catches a missing, doubled or misplaced call alike. Statements such
    // as expect, host-set, pause and echo have no entry because they stay within the host. The
    // tour closes the project and the session itself, so Finish adds no second SccCloseProject or
    // SccUninitialize.
    EXPECT_EQ(calls, (std::vector<std::string>{"SccInitialize",
                                               "SccGetVersion",
                                               "SccOpenProject",
                                               "SccSetOption",
                                               "SccGetCommandOptions",
                                               "SccQueryInfo",
                                               "SccQueryInfoEx",
                                               "SccDirQueryInfo",
                                               "SccGetEvents",
                                               "SccQueryChanges",
                                               "SccPopulateList",
                                               "SccPopulateDirList",
                                               "SccEnumChangedFiles",
                                               "SccCheckout",
                                               "SccCheckin",
                                               "SccUncheckout",
                                               "SccGet",
                                               "SccBackgroundGet",
                                               "SccAdd",
                                               "SccRemove",
                                               "SccRemoveDir",
                                               "SccRename",
                                               "SccDiff",
                                               "SccDirDiff",
                                               "SccHistory",
                                               "SccProperties",
                                               "SccRunScc",
                                               "SccAddFromScc",
                                               "SccAddFilesFromSCC",
                                               "SccGetExtendedCapabilities",
                                               "SccGetUserOption",
                                               "SccIsMultiCheckoutEnabled",
                                               "SccWillCreateSccFile",
                                               "SccGetProjPath",
                                               "SccCreateSubProject",
                                               "SccGetParentProjectPath",
                                               "SccBeginBatch",
                                               "SccEndBatch",
                                               "PSccProperties",
                                               "TestSetTestMode",
                                               "TestSetOptions",
                                               "TestClearGlobSettings",
                                               "SccCloseProject",
                                               "SccUninitialize"}));
}

TEST_F(RunnerTest, PrintsWhatTheEnvironmentSees) {
    // Makes the fake provider return -15 from SccCheckin; the other calls keep their usual
    // results.
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccCheckin=-15");
    // A number after # in a path is the status handed over with that file: 0x1003 is 0x1, 0x2 and
    // 0x1000, which print as three names, and 0 prints as not controlled. A path without one shows
    // up as 0x1, controlled. The script leaves project and session open on purpose, so that the
    // closing lines are covered too.
    std::string out = Run("initialize \"Host Test\"  # the caller\n"
                          "open-project \"\" proj /w \"\"\n"
                          "query-info /w/a.c#0x1003 /w/b.c#0\n"
                          "get /w/a.c\n"
                          "checkin --comment \"two\\nlines\" /w/a.c\n"
                          "populate-list add /w/a.c /w/new.c#0\n"
                          "query-info-ex /w/a.c\n"
                          "query-changes /w/b.c#8\n");
    // The text is compared as a whole, so any change to wording, indentation or order shows up
    // here. What the provider reports during a call stands between the echoed statement and its
    // result. The statement is echoed as written, so the comment of the check-in appears with its
    // escape and the transcript cannot tell whether it was decoded.
    EXPECT_EQ(out, "> initialize \"Host Test\"  # the caller\n"
                   "  provider name: \"Recorder\"\n"
                   "  capabilities: 0x80008001 SCC_CAP_REMOVE|SCC_CAP_TEXTOUT|SCC_CAP_SCCFILE\n"
                   "  aux path label: \"Recorder label\"\n"
                   "  check-out comment length: 4096\n"
                   "  comment length: 8192\n"
                   "  context: received\n"
                   "  result: 0 SCC_OK\n"
                   "> open-project \"\" proj /w \"\"\n"
                   "  output SCC_MSG_STATUS: project opened\n"
                   "  user: \"rec\"\n"
                   "  project name: \"proj\"\n"
                   "  aux project path: \"file:///recorded|user:rec|rev:7\"\n"
                   "  result: 0 SCC_OK\n"
                   "> query-info /w/a.c#0x1003 /w/b.c#0\n"
                   "  status /w/a.c#0x1003: 0x00001003 "
                   "SCC_STATUS_CONTROLLED|SCC_STATUS_CHECKEDOUT|SCC_STATUS_OUTBYUSER\n"
                   "  status /w/b.c#0: 0x00000000 SCC_STATUS_NOTCONTROLLED\n"
                   "  result: 0 SCC_OK\n"
                   "> get /w/a.c\n"
                   "  output SCC_MSG_STARTCANCEL (no text)\n"
                   "  output SCC_MSG_INFO: get /w/a.c\n"
                   "  output SCC_MSG_DOCANCEL (no text)\n"
                   "  output SCC_MSG_WARNING: a warning\n"
                   "  output SCC_MSG_ERROR: an error\n"
                   "  output SCC_MSG_STATUS: a status\n"
                   "  output SCC_MSG_STOPCANCEL (no text)\n"
                   "  result: 0 SCC_OK\n"
                   "> checkin --comment \"two\\nlines\" /w/a.c\n"
                   "  result: -15 SCC_E_NONSPECIFICERROR\n"
                   "> populate-list add /w/a.c /w/new.c#0\n"
                   "  populate add /w/a.c: 0x00000001 SCC_STATUS_CONTROLLED\n"
                   "  populate remove /w/new.c#0: 0x00000000 SCC_STATUS_NOTCONTROLLED\n"
                   "  status /w/a.c: 0x00000001 SCC_STATUS_CONTROLLED\n"
                   "  status /w/new.c#0: 0x00000000 SCC_STATUS_NOTCONTROLLED\n"
                   "  result: 0 SCC_OK\n"
                   "> query-info-ex /w/a.c\n"
                   "  info-ex /w/a.c: \"ext:/w/a.c\"\n"
                   "  status /w/a.c: 0x00000001 SCC_STATUS_CONTROLLED\n"
                   "  result: 0 SCC_OK\n"
                   "> query-changes /w/b.c#8\n"
                   "  change /w/b.c#8: SCC_CHANGE_RENAMED_TO, latest name latest:/w/b.c#8\n"
                   "  result: 0 SCC_OK\n"
                   "> (end of script: the host closes what is still open)\n"
                   "  close-project result: 0 SCC_OK\n"
                   "  uninitialize result: 0 SCC_OK\n");
    // The comment crossed with its real line end.
    bool found = false;
    // The raw string holds a backslash and an n, not a line end: it is the escaped form in which
    // the log writes the decoded comment.
    for (const std::string& line : Log())
        found = found || line.find(R"("two\nlines")") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(RunnerTest, ResultsThatAreNoSccCodesArePrintedWithoutAName) {
    std::string out = Run("get-version\ntest-set-test-mode\ntest-clear-glob-settings\n");
    // 65539 is 0x00010003, or 1 * 65536 + 3, the same 1.3 in one number. The newline right after
    // the number is what proves that no name follows; the two checks below rely on it as well.
    EXPECT_NE(out.find("  version: 1.3\n  result: 65539\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  version text: \"REC 1.3\"\n  result: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("> test-clear-glob-settings\n  result: 1\n"), std::string::npos) << out;
}

TEST_F(RunnerTest, AFailedExpectationStopsTheRun) {
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccGet=-15");
    // Starts as true, so the false expected below can only come from the run.
    bool completed = true;
    // The first expect passes on the 0 of initialize; the second meets the forced -15 of get and
    // ends the run before echo.
    std::string out = Run("initialize x\n"
                          "expect SCC_OK\n"
                          "get /w/a.c\n"
                          "expect SCC_OK\n"
                          "echo not reached\n",
                          &completed);
    EXPECT_FALSE(completed);
    EXPECT_NE(out.find("  expect failed: wanted 0 SCC_OK, got -15 SCC_E_NONSPECIFICERROR\n"),
              std::string::npos)
        << out;
    // A statement is echoed when it is run, so even the echo statement's own line must be absent.
    EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
    // What was left open is still ended.
    EXPECT_NE(out.find("  uninitialize result: 0 SCC_OK\n"), std::string::npos) << out;
}

TEST_F(RunnerTest, AMissingExportIsReportedAndLeavesNoResult) {
    // Run is tied to the fixture's environment, so this test builds its own chain. Provider,
    // environment and runner are declared in the order in which they use each other and are
    // destroyed in reverse.
    host::Provider partial(hosttest::PartialProviderPath());
    host::Environment environment(partial);
    std::ostringstream out;
    host::script::Runner runner(environment, out);
    auto parsed = host::script::Parse("get-version\nexpect 0\nquery-info a\n", nullptr);
    ASSERT_TRUE(parsed.errors.empty());
    // The missing export does not end the run: expect is still reached and is what stops it, so
    // query-info leaves no line. Finish is not called, and the text ends there.
    EXPECT_FALSE(runner.Run(parsed.statements));
    // "got no result" matters because the script expects 0: a result that merely defaulted to 0
    // would let a call that never happened pass.
    EXPECT_EQ(out.str(), "> get-version\n"
                         "  error: the provider " +
                             hosttest::PartialProviderPath().string() +
                             " has no export SccGetVersion\n"
                             "> expect 0\n"
                             "  expect failed: wanted 0 SCC_OK, got no result\n");
}

TEST_F(RunnerTest, RenameMovesTheFileFirstAndNeverReplacesOne) {
    auto folder = sandbox().MakeDir("wc");
    testsupport::WriteFile(folder / "old.c", "old\n");
    testsupport::WriteFile(folder / "taken.c", "taken\n");
    testsupport::WriteFile(folder / "other.c", "other\n");
    // Set before Run, which replaces $WC while parsing.
    sandbox().Env().Set("WC", folder.string());
    // One rename for each case: a free target, a target that exists and a source that does not. No
    // session is started, so Finish has nothing to close and the log holds just the three renames.
    std::string out = Run("rename $WC/old.c $WC/new.c\n"
                          "rename $WC/other.c $WC/taken.c\n"
                          "rename $WC/gone.c $WC/x.c\n");
    EXPECT_NE(out.find("  host: moved " + (folder / "old.c").string() + " to " + (folder / "new.c").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  host: " + (folder / "taken.c").string() + " exists already; nothing moved"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  host: " + (folder / "gone.c").string() + " does not exist; nothing moved"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(folder / "old.c"));
    EXPECT_EQ(testsupport::ReadFile(folder / "new.c"), "old\n");
    // Both files of the refused rename must keep their content, the target here and the source
    // below.
    EXPECT_EQ(testsupport::ReadFile(folder / "taken.c"), "taken\n");
    EXPECT_EQ(testsupport::ReadFile(folder / "other.c"), "other\n");
    // The provider is told of every rename, moved or not.
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(RunnerTest, HostSettingsChangeTheAnswers) {
    // Cancelling is switched off again before query-info-ex, so its cancelled result can only come
    // from the stop after one file. The get before it is cancelled through the answer to
    // SCC_MSG_DOCANCEL.
    std::string out = Run("initialize x\n"
                          "open-project u p /w a\n"
                          "host-set cancel on\n"
                          "get /w/a.c /w/b.c\n"
                          "expect SCC_I_OPERATIONCANCELED\n"
                          "host-set cancel off\n"
                          "host-set stop-query-info-ex 1\n"
                          "query-info-ex /w/a.c /w/b.c\n"
                          "expect SCC_I_OPERATIONCANCELED\n");
    EXPECT_NE(out.find("  output SCC_MSG_DOCANCEL (no text) -> answered SCC_MSG_RTN_CANCEL\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  info-ex /w/a.c: \"ext:/w/a.c\" -> answered stop\n"), std::string::npos) << out;
    // Run is not asked here whether it completed, so this line is what checks both expect
    // statements.
    EXPECT_EQ(out.find("expect failed"), std::string::npos) << out;
}

} // namespace

namespace {

// Text that another thread can wait for while it is being written.
class WatchedText : public std::streambuf {
public:
    // Searches all the text written so far, and the condition is tested before the first wait, so
    // a part that came earlier is found at once. After 60 seconds without it the result is false,
    // which callers have to check.
    bool WaitFor(const std::string& part) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(60),
                                 [&] { return text_.find(part) != std::string::npos; });
    }
    // Gives a copy made under the lock, as the writing thread may still be appending.
    std::string Text() {
        std::lock_guard hold(lock_);
        return text_;
    }

protected:
    // No put area is ever set, so single characters arrive here one by one. They go through xsputn
    // to share its locking and its wake-up, and waiters see text without a flush.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            char one = traits_type::to_char_type(c);
            xsputn(&one, 1);
        }
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        {
            std::lock_guard hold(lock_);
            text_.append(text, static_cast<size_t>(count));
        }
        // Called after the inner block has released the lock, so a woken waiter can take it
        // straight away.
        changed_.notify_all();
        return count;
    }

private:
    // Guards text_, which the script's thread writes while another one searches it.
    std::mutex lock_;
    std::condition_variable changed_;
    std::string text_;
};

// The host's driver in force, its lines recorded as scc-host records them.
class RunnerThreadsTest : public RecorderTest {
protected:
    void SetUp() override {
        // Comes first, because the sink below reaches for env().
        RecorderTest::SetUp();
        ui_ = std::make_shared<host::UiDriver>();
        // Driver lines go through the same recorder as the provider's output, which is how they
        // end up among the script's own lines. The sink is set before the driver is in force, so
        // no line is lost.
        ui_->SetSink([this](const std::string& line) { env().recorder().OnUi(line); });
        previous_ = ui::SetDriver(ui_);
    }
    void TearDown() override {
        // Undone in reverse: the driver goes out of force while env(), which its sink uses, is
        // still there.
        ui::SetDriver(previous_);
        RecorderTest::TearDown();
    }

    // Runs the script, printing into out, while `other` runs on a thread of its own.
    bool Run(const std::string& script, std::ostream& out, const std::function<void()>& other) {
        // With no variable lookup given, these scripts do not use $ names.
        host::script::ParseResult parsed = host::script::Parse(script, nullptr);
        for (const auto& error : parsed.errors)
            ADD_FAILURE() << error.what();
        host::script::Runner runner(env(), out);
        runner.SetUiDriver(ui_.get());
        // The thread starts before the first statement, so `other` may be ahead of the script and
        // has to wait for the text it depends on.
        std::thread thread(other);
        bool completed = runner.Run(parsed.statements);
        runner.Finish();
        // `other` refers to the caller's locals, so it must have ended before this returns.
        // Joining also lets the caller read what it stored without a lock.
        thread.join();
        return completed;
    }

    // Shared with ui::SetDriver, which keeps it alive for as long as it is in force.
    std::shared_ptr<host::UiDriver> ui_;

private:
    std::shared_ptr<ui::Driver> previous_;
};

TEST_F(RunnerThreadsTest, WhatAnotherThreadShowsWhileTheScriptRestsIsPrintedAndAnsweredByTheScript) {
    WatchedText watched;
    std::ostream out(&watched);
    // Neither 0 below nor here equals IDNO or IDOK, so a thread that gave up early fails the
    // checks.
    int box = 0;
    INT_PTR result = 0;
    // The answers are queued before the pause, since the box and the dialog may open at any moment
    // after it. The wait then holds the script for up to 60 seconds until the dialog has ended.
    bool completed = Run("answer-boxes no\n"
                         "dialog 4740 check 11 click 1\n"
                         "pause 20\n"
                         "wait-dialog 4740 60000\n"
                         "echo after\n",
                         out, [&] {
                             // Once the pause is echoed, the two statements before it have run and
                             // their answers are in place.
                             if (!watched.WaitFor("> pause 20\n"))
                                 return;
                             // The default button is Yes, so IDNO shows that the script's answer
                             // was used. The dialog opens on the same thread only after the box
                             // returns, which fixes the order of their lines.
                             box = ui::MessageBox(nullptr, "Go on?", "Question", MB_YESNO);
                             CDialog dialog(AskDialog(4740));
                             result = dialog.DoModal();
                         });
    const std::string text = watched.Text();
    EXPECT_TRUE(completed) << text;
    EXPECT_EQ(box, IDNO);
    EXPECT_EQ(result, IDOK);
    // Each line once, in order, between the pause and the next statement after the wait.
    size_t at = text.find("> pause 20\n");
    // The check box line follows the end of the dialog and shows the state that the step left
    // behind. The last entry spans two lines, so nothing may be printed between the dialog's end
    // and the next statement.
    for (const std::string line :
         {"  box \"Question\": \"Go on?\"; buttons \"Yes\" (default) \"No\" -> no \"No\"\n",
          "  dialog 4740 \"Ask\" opened -> steps\n", "  dialog 4740 step: check 11\n",
          "  dialog 4740 step: click 1\n", "  dialog 4740 \"Ask\" ended with 1\n",
          "    11 check box \"Again\" [x]\n", "  dialog 4740 ended\n> echo after\n"}) {
        // Fails in the first round if the pause was never printed, and in a later one if the line
        // before was not found.
        ASSERT_NE(at, std::string::npos) << text;
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in\n" << text;
        // Looks for a second copy from one character past the first.
        EXPECT_EQ(text.find(line, found + 1), std::string::npos) << line << " twice in\n" << text;
        at = found;
    }
}

TEST_F(RunnerThreadsTest, AWaitForADialogThatDoesNotEndInTimeStopsTheRun) {
    std::ostringstream out;
    // Nothing opens 4740, and a dialog that never opened counts as one that did not end. The
    // driver is new for each test, so an opening from another test cannot satisfy the wait, and 50
    // ms keep the failure quick.
    bool completed = Run("wait-dialog 4740 50\necho not reached\n", out, [] {});
    EXPECT_FALSE(completed);
    EXPECT_NE(
        out.str().find("> wait-dialog 4740 50\n  wait-dialog failed: dialog 4740 did not end within 50 ms\n"),
        std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("not reached"), std::string::npos) << out.str();
}

} // namespace
