// The script runner in process, against the fake provider: every statement reaches its export, what the
// environment sees is printed in order, expectations stop a run, and the host's own rename moves files.
#include "host/script_runner.h"
#include "tests/host/host_fixture.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosttest::RecorderTest;

class RunnerTest : public RecorderTest {
protected:
    // Parses (failing the test on a syntax error), runs and finishes; the printed text.
    std::string Run(const std::string& script, bool* completed = nullptr) {
        host::script::ParseResult parsed = host::script::Parse(script, &host::script::ProcessEnvironment);
        for (const auto& error : parsed.errors)
            ADD_FAILURE() << error.what();
        std::ostringstream out;
        host::script::Runner runner(env(), out);
        runner.SetUiDriver(&ui_);
        bool ran = runner.Run(parsed.statements);
        runner.Finish();
        if (completed != nullptr)
            *completed = ran;
        return out.str();
    }

    host::UiDriver ui_;
};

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
echo tour done
close-project
uninitialize
)";

TEST_F(RunnerTest, EveryStatementReachesItsExport) {
    host::script::ParseResult parsed = host::script::Parse(kTour, &host::script::ProcessEnvironment);
    ASSERT_TRUE(parsed.errors.empty());
    std::set<std::string> toured;
    for (const auto& statement : parsed.statements)
        toured.insert(statement.name);
    for (const std::string& name : host::script::StatementNames())
        EXPECT_TRUE(toured.count(name)) << name << " is missing from the tour";

    bool completed = false;
    std::string out = Run(kTour, &completed);
    EXPECT_TRUE(completed) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("  tour done\n"), std::string::npos) << out;
    // Every export of the header was called once, in the tour's order.
    std::vector<std::string> calls;
    for (const std::string& line : Log())
        calls.push_back(line.substr(0, line.find('(')));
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
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccCheckin=-15");
    std::string out = Run("initialize \"Host Test\"  # the caller\n"
                          "open-project \"\" proj /w \"\"\n"
                          "query-info /w/a.c#0x1003 /w/b.c#0\n"
                          "get /w/a.c\n"
                          "checkin --comment \"two\\nlines\" /w/a.c\n"
                          "populate-list add /w/a.c /w/new.c#0\n"
                          "query-info-ex /w/a.c\n"
                          "query-changes /w/b.c#8\n");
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
    for (const std::string& line : Log())
        found = found || line.find(R"("two\nlines")") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(RunnerTest, ResultsThatAreNoSccCodesArePrintedWithoutAName) {
    std::string out = Run("get-version\ntest-set-test-mode\ntest-clear-glob-settings\n");
    EXPECT_NE(out.find("  version: 1.3\n  result: 65539\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  version text: \"REC 1.3\"\n  result: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("> test-clear-glob-settings\n  result: 1\n"), std::string::npos) << out;
}

TEST_F(RunnerTest, AFailedExpectationStopsTheRun) {
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccGet=-15");
    bool completed = true;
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
    EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
    // What was left open is still ended.
    EXPECT_NE(out.find("  uninitialize result: 0 SCC_OK\n"), std::string::npos) << out;
}

TEST_F(RunnerTest, AMissingExportIsReportedAndLeavesNoResult) {
    host::Provider partial(hosttest::PartialProviderPath());
    host::Environment environment(partial);
    std::ostringstream out;
    host::script::Runner runner(environment, out);
    auto parsed = host::script::Parse("get-version\nexpect 0\nquery-info a\n", nullptr);
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_FALSE(runner.Run(parsed.statements));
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
    sandbox().Env().Set("WC", folder.string());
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
    EXPECT_EQ(testsupport::ReadFile(folder / "taken.c"), "taken\n");
    EXPECT_EQ(testsupport::ReadFile(folder / "other.c"), "other\n");
    // The provider is told of every rename, moved or not.
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(RunnerTest, HostSettingsChangeTheAnswers) {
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
    EXPECT_EQ(out.find("expect failed"), std::string::npos) << out;
}

} // namespace
