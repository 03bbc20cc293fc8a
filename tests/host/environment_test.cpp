// The host library against the fake provider: every export gets its arguments in the published order and
// form, what comes back in buffers and arrays is read correctly, and the callbacks are recorded.
#include "tests/host/host_fixture.h"
#include "tests/support/files.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using host::Comment;
using host::Environment;
using hosttest::RecorderTest;

// Puts the window of the run into an expected line: a {W} mark becomes hwnd, or null when window
// is null. The table can then be written without knowing whether the environment has a window.
// Text without the mark comes back unchanged.
std::string WithWindow(std::string expected, HWND window) {
    const std::string mark = "{W}";
    // The search starts again from the front after each replacement. It ends because neither hwnd
    // nor null contains the mark.
    for (size_t at = expected.find(mark); at != std::string::npos; at = expected.find(mark))
        expected.replace(at, mark.size(), window != nullptr ? "hwnd" : "null");
    return expected;
}

// One row of the table below. The call takes the environment as a parameter rather than capturing
// it, so the rows can be built apart from the environment they run against.
struct CallCase {
    const char* what;
    std::function<void(Environment&)> call;
    const char* expected; // the fake provider's line; {W} stands for the window
};

// Runs the rows in order against one environment with one open context, so state left by an
// earlier row is still there for a later one. The history row needs this: it expects the opts
// record that the get-command-options row fetched. Moving or removing rows can therefore change
// what another row should log.
TEST_F(RecorderTest, EveryCallPassesItsArgumentsInOrder) {
    Initialized();
    // One name has a blank in it, so a name that was split or quoted on the way would show in the
    // logged list.
    const std::vector<std::string> files = {"/w/a.c", "/w/b c.c"};
    // The rows that use files capture it by reference, which holds because files outlives the
    // loop. The expected lines with quotes are raw strings, so \r\n in them is backslashes and
    // letters, just as the log escapes a real line break.
    const std::vector<CallCase> cases = {
        {"get-version", [](Environment& e) { e.GetVersion(); }, "SccGetVersion()"},
        {"open-project",
         [](Environment& e) {
             // The four texts are logged in the order given here, and the flags value 3 as
             // 0x00000003. The fn in the expected line shows that the host passes a text-out
             // procedure of its own, since the caller gives none.
             e.OpenProject({"me", "proj", "/w", "file:///r|user:me"}, Comment::Of("c"), 3);
         },
         R"(SccOpenProject(ctx, {W}, "me", "proj", "/w", "file:///r|user:me", "c", fn, 0x00000003))"},
        {"open-project without comment",
         [](Environment& e) {
             // Comment::None() must arrive as a null pointer and not as an empty text. The remove
             // row shows the other case, where Comment::Of("") is logged as "".
             e.OpenProject({"me", "proj", "/w", "x"}, Comment::None(), 0);
         },
         R"(SccOpenProject(ctx, {W}, "me", "proj", "/w", "x", null, fn, 0x00000000))"},
        {"close-project", [](Environment& e) { e.CloseProject(); }, "SccCloseProject(ctx)"},
        {"set-option", [](Environment& e) { e.SetOption(SCC_OPT_HASCANCELMODE, SCC_OPT_HCM_YES); },
         "SccSetOption(ctx, 3, 1)"},
        {"get-command-options", [](Environment& e) { e.GetCommandOptions(SCC_COMMAND_HISTORY); },
         "SccGetCommandOptions(ctx, {W}, 7, out)"},
        {"add", [&](Environment& e) { e.Add(files, Comment::Of("new\r\nline"), SCC_FILETYPE_TEXT); },
         R"(SccAdd(ctx, {W}, 2, ["/w/a.c", "/w/b c.c"], "new\r\nline", [0x00000001, 0x00000001], null))"},
        {"add-from-scc", [](Environment& e) { e.AddFromScc(); }, "SccAddFromScc(ctx, {W}, out, out)"},
        {"checkin", [&](Environment& e) { e.Checkin(files, Comment::Of("say \"hi\""), SCC_KEEP_CHECKEDOUT); },
         R"(SccCheckin(ctx, {W}, 2, ["/w/a.c", "/w/b c.c"], "say \"hi\"", 0x00001000, null))"},
        {"checkout", [&](Environment& e) { e.Checkout(files, Comment::None(), SCC_GET_RECURSIVE); },
         R"(SccCheckout(ctx, {W}, 2, ["/w/a.c", "/w/b c.c"], null, 0x00000002, null))"},
        {"uncheckout", [&](Environment& e) { e.Uncheckout({"/w/a.c"}, 0); },
         R"(SccUncheckout(ctx, {W}, 1, ["/w/a.c"], 0x00000000, null))"},
        {"diff", [](Environment& e) { e.Diff("/w/a.c", SCC_DIFF_QD_CHECKSUM); },
         R"(SccDiff(ctx, {W}, "/w/a.c", 0x00000020, null))"},
        {"dir-diff", [](Environment& e) { e.DirDiff("/w", SCC_DIFF_IGNORECASE); },
         R"(SccDirDiff(ctx, {W}, "/w", 0x00000002, null))"},
        {"get", [&](Environment& e) { e.Get({"/w"}, SCC_GET_ALL | SCC_GET_RECURSIVE); },
         R"(SccGet(ctx, {W}, 1, ["/w"], 0x00000003, null))"},
        {"background-get", [&](Environment& e) { e.BackgroundGet({"/w/a.c"}, SCC_GET_ALL, 42); },
         R"(SccBackgroundGet(ctx, 1, ["/w/a.c"], 0x00000001, 42))"},
        {"history", [&](Environment& e) { e.History(files, 0); },
         // The record that get-command-options handed out for this command above goes back with it.
         R"(SccHistory(ctx, {W}, 2, ["/w/a.c", "/w/b c.c"], 0x00000000, opts))"},
        {"properties", [](Environment& e) { e.Properties("/w/a.c"); },
         R"(SccProperties(ctx, {W}, "/w/a.c"))"},
        {"remove", [&](Environment& e) { e.Remove({"/w/a.c"}, Comment::Of(""), 1); },
         R"(SccRemove(ctx, {W}, 1, ["/w/a.c"], "", 0x00000001, null))"},
        {"remove-dir", [&](Environment& e) { e.RemoveDir({"/w/d"}, Comment::Of("gone"), 0); },
         R"(SccRemoveDir(ctx, {W}, 1, ["/w/d"], "gone", 0x00000000, null))"},
        {"rename", [](Environment& e) { e.Rename("/w/old.c", "/w/new name.c"); },
         R"(SccRename(ctx, {W}, "/w/old.c", "/w/new name.c"))"},
        {"run-scc", [&](Environment& e) { e.RunScc({}); }, "SccRunScc(ctx, {W}, 0, [])"},
        {"add-files-from-scc",
         [&](Environment& e) { e.AddFilesFromScc("me", "file:///r", files, "/dest", Comment::None()); },
         R"(SccAddFilesFromSCC(ctx, {W}, "me", "file:///r", 2, ["/w/a.c", "/w/b c.c"], "/dest", null, out))"},
        {"query-info", [&](Environment& e) { e.QueryInfo(files); },
         R"(SccQueryInfo(ctx, 2, ["/w/a.c", "/w/b c.c"], out))"},
        {"query-info-ex", [&](Environment& e) { e.QueryInfoEx({"/w/a.c"}); },
         R"(SccQueryInfoEx(ctx, 1, ["/w/a.c"], out, fn, out))"},
        {"dir-query-info", [&](Environment& e) { e.DirQueryInfo({"/w"}); },
         R"(SccDirQueryInfo(ctx, 1, ["/w"], out))"},
        {"get-events", [](Environment& e) { e.GetEvents(); }, "SccGetEvents(ctx, out, out, out)"},
        {"query-changes", [&](Environment& e) { e.QueryChanges({"/w/a.c"}); },
         R"(SccQueryChanges(ctx, 1, ["/w/a.c"], fn, out))"},
        {"populate-list with status",
         [&](Environment& e) { e.PopulateList(SCC_COMMAND_CHECKIN, {"/w/a.c"}, SCC_PL_DIR, true); },
         R"(SccPopulateList(ctx, 2, 1, ["/w/a.c"], fn, out, out, 0x00000001))"},
        {"populate-list without status",
         [&](Environment& e) { e.PopulateList(SCC_COMMAND_GET, {"/w/a.c"}, 0, false); },
         R"(SccPopulateList(ctx, 0, 1, ["/w/a.c"], fn, out, null, 0x00000000))"},
        {"populate-dir-list", [&](Environment& e) { e.PopulateDirList({"/w"}, SCC_PDL_RECURSIVE); },
         R"(SccPopulateDirList(ctx, 1, ["/w"], fn, out, 0x00000001))"},
        {"enum-changed-files", [&](Environment& e) { e.EnumChangedFiles(files); },
         R"(SccEnumChangedFiles(ctx, {W}, 2, ["/w/a.c", "/w/b c.c"], out))"},
        {"get-extended-capabilities",
         [](Environment& e) { e.GetExtendedCapabilities(SCC_EXCAP_QUERYCHANGES); },
         "SccGetExtendedCapabilities(ctx, 5, out)"},
        {"get-user-option", [](Environment& e) { e.GetUserOption(SCC_USEROPT_CHECKOUT_LOCALVER); },
         "SccGetUserOption(ctx, 1, out)"},
        {"is-multi-checkout-enabled", [](Environment& e) { e.IsMultiCheckoutEnabled(); },
         "SccIsMultiCheckoutEnabled(ctx, out)"},
        {"will-create-scc-file", [&](Environment& e) { e.WillCreateSccFile(files); },
         R"(SccWillCreateSccFile(ctx, 2, ["/w/a.c", "/w/b c.c"], out))"},
        {"get-proj-path",
         [](Environment& e) {
             // The bool must arrive as the number 1, ahead of the output for the is-new answer.
             e.GetProjPath({"me", "p", "/w", "a"}, true);
         },
         R"(SccGetProjPath(ctx, {W}, "me", "p", "/w", "a", 1, out))"},
        {"create-sub-project", [](Environment& e) { e.CreateSubProject("me", "App", "Lib", "file:///r"); },
         R"(SccCreateSubProject(ctx, {W}, "me", "App", "Lib", "file:///r", out))"},
        {"get-parent-project-path",
         [](Environment& e) { e.GetParentProjectPath("me", "App/Lib", "file:///r"); },
         R"(SccGetParentProjectPath(ctx, {W}, "me", "App/Lib", "file:///r", out))"},
        {"begin-batch", [](Environment& e) { e.BeginBatch(); }, "SccBeginBatch()"},
        {"end-batch", [](Environment& e) { e.EndBatch(); }, "SccEndBatch()"},
        {"p-scc-properties", [](Environment& e) { e.ProviderProperties(); }, "PSccProperties()"},
        {"test-set-test-mode", [](Environment& e) { e.TestSetTestMode(); }, "TestSetTestMode(out)"},
        {"test-set-options",
         [](Environment& e) {
             // Two options of three parts each. The log gives the count 2 first and then number,
             // path and value for each option, with the empty value of the second one kept as "".
             e.TestSetOptions({{0, "/SVN/A", "1"}, {3, "/PROGRESS/SHOW", ""}});
         },
         R"(TestSetOptions(2, 0, "/SVN/A", "1", 3, "/PROGRESS/SHOW", ""))"},
        {"test-clear-glob-settings", [](Environment& e) { e.TestClearGlobSettings(); },
         "TestClearGlobSettings()"},
    };
    for (const CallCase& c : cases) {
        // Adds the row's label to a failure message, as the rows share the same assertion.
        SCOPED_TRACE(c.what);
        c.call(env());
        // Log() also empties the log, so a row sees just the lines of its own call. Comparing with
        // a list of one line checks the number of provider calls as well as the text: an extra or
        // missing call fails the row.
        EXPECT_EQ(Log(), std::vector<std::string>{WithWindow(c.expected, env().WindowForTesting())});
    }
}

// Checks that the window is a visible, enabled top-level window, that two environments do not
// share one, and that it goes away with its environment.
TEST_F(RecorderTest, TheEnvironmentHasAMainWindowForItsLifetime) {
    HWND window = env().WindowForTesting();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(win::IsWindow(window));
    EXPECT_TRUE(win::IsWindowVisible(window));
    EXPECT_TRUE(win::IsWindowEnabled(window));
    EXPECT_EQ(win::GetParent(window), nullptr);
    // A second environment on the same provider, alive together with the first, must have a window
    // of its own.
    host::Environment second(provider());
    EXPECT_NE(second.WindowForTesting(), window);
    // The handle was copied into window before this, so it can still be asked about once the
    // environment is gone. The reset in TearDown then finds an empty pointer and does nothing.
    env_.reset();
    EXPECT_FALSE(win::IsWindow(window));
}

// The counterpart of the partial provider below: the full one must leave the list of missing
// exports empty.
TEST_F(RecorderTest, LoaderFindsEveryExportOfTheHeader) {
    EXPECT_TRUE(provider().MissingExports().empty());
}

// A provider that lacks exports still loads and can carry an environment. The error comes when a
// missing export is called, not at load time.
TEST_F(RecorderTest, MissingExportsAreNamedAndCallingOneIsAClearError) {
    host::Provider partial(hosttest::PartialProviderPath());
    // The whole list is compared, so both its order, here alphabetical, and its length count.
    EXPECT_EQ(partial.MissingExports(),
              (std::vector<std::string>{"PSccProperties", "SccGetVersion", "SccInitialize", "SccQueryInfoEx",
                                        "TestSetOptions"}));
    Environment env(partial);
    try {
        env.Initialize("x");
        // Reached when Initialize returns normally. Without it the test would pass although
        // nothing was thrown.
        FAIL() << "no error for a missing export";
    } catch (const host::MissingExport& error) {
        EXPECT_NE(std::string(error.what()).find("has no export SccInitialize"), std::string::npos)
            << error.what();
        // The message must name the library file as well as the export, so that a user with
        // several providers can tell which one is meant.
        EXPECT_NE(std::string(error.what()).find(hosttest::PartialProviderPath().string()),
                  std::string::npos);
    }
    // The failed call must not leave a half-made context behind.
    EXPECT_EQ(env.OpenContexts(), 0u);
}

// Covers two ways a load can fail, a path with no file and a file that is not a library. Both must
// end in LoadError, and the first is also checked for the path in its message.
TEST_F(RecorderTest, LoadFailuresNameTheFile) {
    auto notThere = Path("missing/libnothing.so");
    try {
        host::Provider provider(notThere);
        FAIL();
    } catch (const host::LoadError& error) {
        EXPECT_NE(std::string(error.what()).find(notThere.string()), std::string::npos) << error.what();
    }
    auto text = Path("not-a-library.so");
    // The file has to exist for the second case, otherwise it would repeat the first one.
    testsupport::WriteFile(text, "just text\n");
    // The braces matter: with parentheses the statement would declare a variable named text
    // instead of constructing a provider from the path.
    EXPECT_THROW(host::Provider{text}, host::LoadError);
}

// Calls Initialize directly and not through Initialized(), because that helper empties the log and
// this test still needs the SccInitialize line.
TEST_F(RecorderTest, InitializeReadsEveryOutputAndKeepsTheContext) {
    host::InitializeResult r = env().Initialize("Microsoft Visual C++");
    EXPECT_EQ(r.result, SCC_OK);
    EXPECT_EQ(r.sccName, FAKE_SCC_NAME);
    EXPECT_EQ(r.auxPathLabel, FAKE_AUX_LABEL);
    EXPECT_EQ(r.caps, FAKE_CAPS);
    EXPECT_EQ(r.checkoutCommentLen, FAKE_CHECKOUT_COMMENT_LEN);
    EXPECT_EQ(r.commentLen, FAKE_COMMENT_LEN);
    // The caller name is the one text passed in. The five values read above, and the context,
    // appear as out because the provider fills them.
    EXPECT_EQ(Log(), std::vector<std::string>{WithWindow(
                         R"(SccInitialize(out, {W}, "Microsoft Visual C++", out, out, out, out, out))",
                         env().WindowForTesting())});
    ASSERT_EQ(env().OpenContexts(), 1u);
    EXPECT_NE(env().Context(), nullptr);
}

// Two contexts are opened and released one at a time, so the count goes 1, 2, 1, 0. After that a
// call without a context is still passed on to the provider.
TEST_F(RecorderTest, ContextsStackAndTheEnvironmentLetsGoOfEach) {
    Initialized();
    ASSERT_EQ(env().Initialize("second").result, SCC_OK);
    EXPECT_EQ(env().OpenContexts(), 2u);
    EXPECT_EQ(env().Uninitialize(), SCC_OK);
    EXPECT_EQ(env().OpenContexts(), 1u);
    EXPECT_EQ(env().Uninitialize(), SCC_OK);
    EXPECT_EQ(env().OpenContexts(), 0u);
    // Drops the lines of the initialize and uninitialize calls, so that the comparison below sees
    // the query alone.
    Log();
    // Without a context the provider is handed null, as it is before SccInitialize.
    env().QueryInfo({"/w/a.c"});
    EXPECT_EQ(Log(), std::vector<std::string>{R"(SccQueryInfo(null, 1, ["/w/a.c"], out))"});
}

// A context counts as open just when the provider reported success.
TEST_F(RecorderTest, AFailedInitializeKeepsNoContext) {
    // The setting holds name=number pairs and tells the provider what to answer. The -1 must come
    // back unchanged, here compared with its named constant.
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccInitialize=-1");
    EXPECT_EQ(env().Initialize("x").result, SCC_E_INITIALIZEFAILED);
    EXPECT_EQ(env().OpenContexts(), 0u);
}

// Destroying the environment is the shutdown. The project has to be closed while its context is
// still valid, so the order of the two lines is the point of the test.
TEST_F(RecorderTest, ShuttingDownClosesTheProjectThenUninitializes) {
    OpenedProject();
    env_.reset();
    // The log can still be read here because the provider is a separate object that stays loaded
    // until TearDown.
    EXPECT_EQ(Log(), (std::vector<std::string>{"SccCloseProject(ctx)", "SccUninitialize(ctx)"}));
}

// User and auxiliary path are passed in empty and come back filled by the provider, while the
// project name, which was given, comes back as it was.
TEST_F(RecorderTest, OpenProjectReadsBackTheRewrittenBuffers) {
    Initialized();
    host::OpenProjectResult r = env().OpenProject({"", "proj", "/w", ""}, Comment::None(), 0);
    EXPECT_EQ(r.result, SCC_OK);
    EXPECT_EQ(r.texts.user, "rec");
    EXPECT_EQ(r.texts.projName, "proj");
    EXPECT_EQ(r.texts.auxPath, "file:///recorded|user:rec|rev:7");
    EXPECT_TRUE(env().ProjectOpen());
}

// Tests both sides of the limit: a user name of SCC_USER_SIZE characters throws and one of
// SCC_USER_LEN is accepted.
TEST_F(RecorderTest, TextsLongerThanTheirPublishedBufferAreRefusedBeforeTheCall) {
    Initialized();
    std::string user(SCC_USER_SIZE, 'u'); // one more than SCC_USER_LEN
    EXPECT_THROW(env().OpenProject({user, "p", "/w", ""}, Comment::None(), 0), std::invalid_argument);
    // The empty log proves that the check comes before the provider call, so the overlong text did
    // not reach the provider.
    EXPECT_TRUE(Log().empty());
    std::string fits(SCC_USER_LEN, 'u');
    EXPECT_EQ(env().OpenProject({fits, "p", "/w", "a"}, Comment::None(), 0).result, SCC_OK);
}

// Status values belong to the names by position, and the result code of the call is passed on
// separately and unchanged.
TEST_F(RecorderTest, StatusArraysComeBackPerFileAndResultsAsGiven) {
    Initialized();
    // The number after # tells the provider which status to answer, in hex or decimal and also
    // negative. The last name has none and gets the default, the controlled status.
    host::StatusResult r = env().QueryInfo({"/w/a#0x1003", "/w/b#0", "/w/c#-1", "/w/d"});
    EXPECT_EQ(r.result, SCC_OK);
    EXPECT_EQ(r.status, (std::vector<LONG>{0x1003, 0, -1, SCC_STATUS_CONTROLLED}));

    // Sets results for two exports at once. The second is a number chosen to show that the host
    // hands on codes as they are.
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", "SccQueryInfo=-15,SccDirQueryInfo=0x7E570001");
    EXPECT_EQ(env().QueryInfo({"/w/a"}).result, SCC_E_NONSPECIFICERROR);
    // The statuses must be read even though the result is not SCC_OK. The #2 selects the
    // empty-project status and /v gets the directory default.
    host::StatusResult dirs = env().DirQueryInfo({"/w#2", "/v"});
    EXPECT_EQ(dirs.result, 0x7E570001);
    EXPECT_EQ(dirs.status, (std::vector<LONG>{SCC_DIRSTATUS_EMPTYPROJ, SCC_DIRSTATUS_CONTROLLED}));
}

// Goes through the calls with small outputs. The expected values follow simple patterns of the
// provider, such as 7 giving 107, so an answer read from the wrong place stands out.
TEST_F(RecorderTest, SmallQuestionsReadTheirAnswers) {
    Initialized();
    EXPECT_EQ(env().GetVersion(), SCC_VER_NUM);
    EXPECT_EQ(env().GetExtendedCapabilities(5).value, 1);
    EXPECT_EQ(env().GetExtendedCapabilities(4).value, 0);
    EXPECT_EQ(env().GetUserOption(7).value, 107);
    EXPECT_EQ(env().IsMultiCheckoutEnabled().value, TRUE);
    // The answers alternate by position, so a shifted or reversed array would not match.
    EXPECT_EQ(env().WillCreateSccFile({"a", "b", "c"}).values, (std::vector<LONG>{0, 1, 0}));
    EXPECT_EQ(env().EnumChangedFiles({"a", "b"}).values, (std::vector<LONG>{0, 1}));

    host::EventResult event = env().GetEvents();
    EXPECT_EQ(event.file, FAKE_EVENT_FILE);
    EXPECT_EQ(event.status, FAKE_EVENT_STATUS);
    EXPECT_EQ(event.remaining, FAKE_EVENTS_REMAINING);

    // Nothing is passed in here: both the number of files and their names come from the provider.
    host::AddFromSccResult fromScc = env().AddFromScc();
    EXPECT_EQ(fromScc.files, (std::vector<std::string>{"/recorded/from-scc/a.c", "/recorded/from-scc/b.c"}));

    host::AddFilesFromSccResult added =
        env().AddFilesFromScc("me", "aux", {"x", "y", "z"}, "/d", Comment::None());
    EXPECT_EQ(added.user, "added-by");
    // This array starts with TRUE where the two arrays above start with 0.
    EXPECT_EQ(added.results, (std::vector<BOOL>{TRUE, FALSE, TRUE}));

    host::TestModeResult mode = env().TestSetTestMode();
    EXPECT_EQ(mode.result, 1);
    EXPECT_EQ(mode.version, FAKE_VERSION_TEXT);
}

// The provider replaces the project name and auxiliary path but leaves the local path, so this
// checks both that changed buffers are read back and that an unchanged one survives.
TEST_F(RecorderTest, ProjectBindingTextsComeBack) {
    Initialized();
    host::ProjPathResult path = env().GetProjPath({"me", "p", "/w", "a"}, false);
    EXPECT_EQ(path.texts.projName, "chosen-project");
    EXPECT_EQ(path.texts.auxPath, "file:///chosen");
    EXPECT_EQ(path.texts.localPath, "/w");
    EXPECT_EQ(path.isNew, TRUE);
    EXPECT_EQ(env().CreateSubProject("me", "App", "Lib", "a").subProjPath, "App/Lib");
    EXPECT_EQ(env().GetParentProjectPath("me", "App/Lib", "a").parentProjPath, "App");
}

// The options record fetched for get must go out with Get and must not leak into Checkin, for
// which none was fetched.
TEST_F(RecorderTest, CommandOptionsGoBackToTheirOwnCommandOnly) {
    Initialized();
    EXPECT_EQ(env().GetCommandOptions(SCC_COMMAND_GET), SCC_OK);
    EXPECT_NE(env().CommandOptions(SCC_COMMAND_GET), nullptr);
    // Removes the SccGetCommandOptions line, so that log[0] is Get and log[1] is Checkin.
    Log();
    env().Get({"/w/a.c"}, 0);
    env().Checkin({"/w/a.c"}, Comment::None(), 0);
    auto log = Log();
    // An ASSERT and not an EXPECT, because the next lines index into the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(", opts)"), std::string::npos) << log[0];
    // The closing bracket in the searched text ties the null to the last argument. The missing
    // comment is also logged as null, but further to the left.
    EXPECT_NE(log[1].find(", null)"), std::string::npos) << log[1];
}

} // namespace
