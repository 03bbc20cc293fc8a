// The frame every export runs in: the context check, failures of operations that are not built
// yet, faults in the work, and when boxes are shown.
#include "tests/provider/core/host_window.h"
#include "tests/provider/core/orbel_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace orbeltest {
namespace {

// Calls the exports of the loaded library as an environment would, and checks what the frame
// around them returns, shows and leaves behind. ContextExports pairs export names with calls that
// leave only the context open, so the two refusal tests run one list over a null, a released and
// an unknown context. The other tests mostly take a live context from Initialize and compare the
// return code with the boxes the driver recorded. Answers for boxes and dialogs have to be
// scripted, or test mode set, before the export is called.
class ExportFrame : public OrbelTest {
protected:
    // Every export that takes a context, called with context as an environment would.
    std::vector<std::pair<const char*, std::function<SCCRTN(LPVOID)>>> ContextExports() {
        // The lambdas capture the object that o refers to, not this local name, so they stay valid
        // after the method returns for as long as that object lives.
        LoadedOrbel& o = orbel();
        // These arguments are static because the returned lambdas run after this method has ended;
        // statics also need no capture. Every entry shares them, so whatever one export writes is
        // still there for the next.
        static LPCSTR names[] = {"/w/a.c"};
        // The cast only satisfies the writable parameter type of SccCheckin. The text is a string
        // literal, so writing through this pointer would be undefined behaviour.
        static LPSTR editableNames[] = {const_cast<LPSTR>("/w/a.c")};
        static LONG status[1];
        static LONG flags[1];
        // Static storage starts zeroed, so user and aux are passed as empty strings.
        static char user[SCC_USER_SIZE], project[SCC_PRJPATH_SIZE], local[SCC_PRJPATH_SIZE],
            aux[SCC_AUXPATH_SIZE];
        static BOOL answers[1];
        static LPCMDOPTS options;
        return {
            {"SccUninitialize", [&o](LPVOID c) { return o.SccUninitialize(c); }},
            {"SccOpenProject",
             [&o](LPVOID c) { return o.SccOpenProject(c, nullptr, user, "p", "/w", aux, "", nullptr, 0); }},
            {"SccCloseProject", [&o](LPVOID c) { return o.SccCloseProject(c); }},
            {"SccGetCommandOptions",
             [&o](LPVOID c) { return o.SccGetCommandOptions(c, nullptr, SCC_COMMAND_GET, &options); }},
            {"SccSetOption", [&o](LPVOID c) { return o.SccSetOption(c, SCC_OPT_HASCANCELMODE, 1); }},
            {"SccAdd", [&o](LPVOID c) { return o.SccAdd(c, nullptr, 1, names, "", flags, nullptr); }},
            {"SccCheckin",
             [&o](LPVOID c) { return o.SccCheckin(c, nullptr, 1, editableNames, "", 0, nullptr); }},
            {"SccCheckout", [&o](LPVOID c) { return o.SccCheckout(c, nullptr, 1, names, "", 0, nullptr); }},
            {"SccUncheckout", [&o](LPVOID c) { return o.SccUncheckout(c, nullptr, 1, names, 0, nullptr); }},
            {"SccDiff", [&o](LPVOID c) { return o.SccDiff(c, nullptr, "/w/a.c", 0, nullptr); }},
            {"SccGet", [&o](LPVOID c) { return o.SccGet(c, nullptr, 1, names, 0, nullptr); }},
            {"SccGetEvents", [&o](LPVOID c) { return o.SccGetEvents(c, local, &status[0], &status[0]); }},
            {"SccGetProjPath",
             [&o](LPVOID c) {
                 return o.SccGetProjPath(c, nullptr, user, project, local, aux, FALSE, &answers[0]);
             }},
            {"SccHistory", [&o](LPVOID c) { return o.SccHistory(c, nullptr, 1, names, 0, nullptr); }},
            {"SccPopulateList",
             [&o](LPVOID c) {
                 return o.SccPopulateList(c, SCC_COMMAND_GET, 1, names, nullptr, nullptr, status, 0);
             }},
            {"SccProperties", [&o](LPVOID c) { return o.SccProperties(c, nullptr, "/w/a.c"); }},
            {"SccQueryInfo", [&o](LPVOID c) { return o.SccQueryInfo(c, 1, names, status); }},
            {"SccRemove", [&o](LPVOID c) { return o.SccRemove(c, nullptr, 1, names, "", 0, nullptr); }},
            {"SccRename", [&o](LPVOID c) { return o.SccRename(c, nullptr, "/w/a.c", "/w/b.c"); }},
            {"SccRunScc", [&o](LPVOID c) { return o.SccRunScc(c, nullptr, 1, names); }},
            {"SccCreateSubProject",
             [&o](LPVOID c) { return o.SccCreateSubProject(c, nullptr, user, "/p", "s", aux, project); }},
            {"SccDirQueryInfo", [&o](LPVOID c) { return o.SccDirQueryInfo(c, 1, names, status); }},
            {"SccGetParentProjectPath",
             [&o](LPVOID c) { return o.SccGetParentProjectPath(c, nullptr, user, "/p/q", aux, project); }},
            {"SccIsMultiCheckoutEnabled",
             [&o](LPVOID c) { return o.SccIsMultiCheckoutEnabled(c, &answers[0]); }},
            {"SccWillCreateSccFile", [&o](LPVOID c) { return o.SccWillCreateSccFile(c, 1, names, answers); }},
            {"SccBackgroundGet", [&o](LPVOID c) { return o.SccBackgroundGet(c, 1, names, 0, 1); }},
            {"SccEnumChangedFiles",
             [&o](LPVOID c) { return o.SccEnumChangedFiles(c, nullptr, 1, names, status); }},
            {"SccGetExtendedCapabilities",
             [&o](LPVOID c) { return o.SccGetExtendedCapabilities(c, 1, &answers[0]); }},
            {"SccPopulateDirList",
             [&o](LPVOID c) { return o.SccPopulateDirList(c, 1, names, nullptr, nullptr, 0); }},
            {"SccQueryChanges", [&o](LPVOID c) { return o.SccQueryChanges(c, 1, names, nullptr, nullptr); }},
            {"SccQueryInfoEx",
             [&o](LPVOID c) { return o.SccQueryInfoEx(c, 1, names, status, nullptr, nullptr); }},
            {"SccRemoveDir", [&o](LPVOID c) { return o.SccRemoveDir(c, nullptr, 1, names, "", 0, nullptr); }},
        };
    }
};

TEST_F(ExportFrame, EveryExportThatTakesAContextRefusesAMissingOne) {
    for (auto& [name, call] : ContextExports()) {
        SCOPED_TRACE(name);
        // The same arguments are used with the non-null contexts in the next test, so the two
        // refusals differ in the context alone.
        EXPECT_EQ(call(nullptr), SCC_E_NONSPECIFICERROR);
    }
    // Refused before any work: nothing to show.
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(ExportFrame, EveryExportThatTakesAContextRefusesOneItDidNotHandOutOrHasTakenBack) {
    // Declared outside the block below because the stale value is the test's subject.
    // SccUninitialize receives the pointer by value, so the variable keeps the old address after
    // the release.
    LPVOID takenBack = nullptr;
    {
        LONG caps = 0, checkoutComment = 0, comment = 0;
        char name[SCC_NAME_SIZE], label[SCC_AUXLABEL_SIZE];
        ASSERT_EQ(orbel().SccInitialize(&takenBack, nullptr, "Zarnik Test Host", name, &caps, label,
                                        &checkoutComment, &comment),
                  SCC_OK);
        ASSERT_EQ(orbel().SccUninitialize(takenBack), SCC_OK);
    }
    // Memory that looks like nothing the provider made.
    alignas(16) unsigned char stranger[256];
    // No byte is zero, so nothing read from this memory could pass for a null pointer or an empty
    // field. The buffer itself is readable, so looking into it would not fault either.
    std::fill(std::begin(stranger), std::end(stranger), 0xA5);
    struct Case {
        const char* what;
        LPVOID context;
    } cases[] = {{"taken back by SccUninitialize", takenBack}, {"never handed out", stranger}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& [name, call] : ContextExports()) {
            SCOPED_TRACE(name);
            // SccUninitialize is in the list too, so this also covers releasing the same context
            // twice.
            EXPECT_EQ(call(c.context), SCC_E_NONSPECIFICERROR);
        }
    }
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(ExportFrame, EventsOutputsAreZeroEvenWithoutAContext) {
    char name[MAX_PATH] = "untouched";
    // The start values are neither zero nor equal, so the zeros expected below must have been
    // written by the call.
    LONG status = 5, remaining = 7;
    EXPECT_EQ(orbel().SccGetEvents(nullptr, name, &status, &remaining), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(remaining, 0);
    // The name is treated differently from the two numbers: a refused call leaves the caller's
    // text as it was.
    EXPECT_STREQ(name, "untouched");
}

TEST_F(ExportFrame, AFailedOperationShowsItsReasonInTheErrorBox) {
    LPVOID context = Initialize();
    LPCSTR names[] = {"/w/a.c"};
    // The answer has to be in place before the call, because the box is shown and answered while
    // SccCheckout is still running.
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(orbel().SccCheckout(context, nullptr, 1, names, nullptr, 0, nullptr), SCC_E_NONSPECIFICERROR);
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    // Fatal on purpose: the checks below read boxes[0], which does not exist if nothing was shown.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].request.kit);
    // MB_OK is 0, so equality with MB_ICONERROR alone also says that the box offers nothing but an
    // OK button.
    EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[0].request.text, "Trying to checkout files in not controlled folder");
}

TEST_F(ExportFrame, AFailingStatusQueryShowsNoBox) {
    LPVOID context = Initialize();
    // A value the test can recognise: finding -7 afterwards shows that the failed query wrote no
    // status.
    LONG status[] = {-7};
    // A count of names but no array: the query fails, and a status query fails without a box.
    EXPECT_EQ(orbel().SccQueryInfo(context, 1, nullptr, status), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(driver().Boxes().empty());
    EXPECT_EQ(status[0], -7);
}

TEST_F(ExportFrame, ExportsWithoutAnErrorBoxFailSilently) {
    LPVOID context = Initialize();
    // A list asked for a name the environment did not pass fails the export, as does a difference
    // asked for no file.
    EXPECT_EQ(orbel().SccPopulateList(context, SCC_COMMAND_GET, 1, nullptr, nullptr, nullptr, nullptr, 0),
              SCC_E_NONSPECIFICERROR);
    // The null here is the file name; the context is live, so this failure comes from the missing
    // file and not from the context check.
    EXPECT_EQ(orbel().SccDiff(context, nullptr, nullptr, 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(ExportFrame, InTestModeNoBoxIsShown) {
    LPVOID context = Initialize();
    // Set only after the session exists, so the mode is read at the time of the failure and not
    // fixed by SccInitialize.
    SetTestMode();
    LPSTR names[] = {const_cast<LPSTR>("/w/a.c")};
    EXPECT_EQ(orbel().SccCheckin(context, nullptr, 1, names, "fix", 0, nullptr), SCC_E_NONSPECIFICERROR);
    // These are the arguments that bring up the "SVN error" box in
    // AFailedOperationShowsItsReasonInTheErrorBox, so the empty list below is the work of test
    // mode alone.
    EXPECT_EQ(orbel().SccCheckout(context, nullptr, 1, const_cast<LPCSTR*>(names), nullptr, 0, nullptr),
              SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(ExportFrame, TheEnvironmentsWindowIsEnabledAndFocusedAfterTheCall) {
    LPVOID context = Initialize();
    SetTestMode();
    // Two windows are needed: the focus is put on other first, so finding it on host afterwards
    // can only be the result of the call.
    HostWindow host, other;
    win::SetFocus(other.Get());
    LPCSTR names[] = {"/w/a.c"};
    // The frame has to restore the window on the failing path too, and this call fails.
    EXPECT_EQ(orbel().SccGet(context, host.Get(), 1, names, 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(win::IsWindowEnabled(host.Get()));
    EXPECT_EQ(win::GetFocus(), host.Get());
    // A plain-frame export leaves the focus alone.
    win::SetFocus(other.Get());
    LONG status[1] = {};
    // SccQueryInfo is given no window at all, so there is none it could enable or focus.
    EXPECT_EQ(orbel().SccQueryInfo(context, 1, nullptr, status), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(win::GetFocus(), other.Get());
}

TEST_F(ExportFrame, AFaultInTheWorkBecomesAnUnexpectedExceptionAndTheHostGoesOn) {
    LPVOID context = Initialize();
    UnreadablePage page;
    ASSERT_TRUE(page.Ok());
    LONG status[2] = {};
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Unexpected exception"));
    // The address is not null and the count is 2, so the arguments look usable until the work
    // reads the first name; that read raises the access violation.
    EXPECT_EQ(orbel().SccQueryInfo(context, 2, page.As<LPCSTR>(), status), SCC_E_NONSPECIFICERROR);
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& shown = boxes[0].request.text;
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means that the text starts with this prefix. The digits after 0x are left out of the
    // comparison.
    EXPECT_EQ(shown.rfind("Access Violation\nFile \t- " + orbel().Path().string() + "\nOffset \t- 0x", 0), 0u)
        << shown;
    EXPECT_NE(shown.find(" \t Line 1537"), std::string::npos) << shown;
    EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_ICONERROR));

    // The session and the library work on.
    EXPECT_EQ(orbel().SccGetVersion(), 0x00010003);
    // Starts as FALSE so that the TRUE below must come from the call, which shows the same context
    // still answering after the fault.
    BOOL supported = FALSE;
    EXPECT_EQ(orbel().SccGetExtendedCapabilities(context, 1, &supported), SCC_OK);
    EXPECT_EQ(supported, TRUE);
    // And a second fault is caught as the first was.
    SetTestMode();
    // Another export gets the same page, so the recovery is not tied to SccQueryInfo.
    EXPECT_EQ(orbel().SccDirQueryInfo(context, 1, page.As<LPCSTR>(), status), SCC_E_NONSPECIFICERROR);
    // Still the single box of the first fault. Test mode kept the second one silent; otherwise the
    // count would be 2.
    EXPECT_EQ(driver().Boxes().size(), 1u);
}

TEST_F(ExportFrame, OpenProjectChecksItsArgumentsFirst) {
    LPVOID context = Initialize();
    char user[SCC_USER_SIZE] = "", aux[SCC_AUXPATH_SIZE] = "";
    auto open = orbel().SccOpenProject;
    // The first three calls each leave out one pointer: the auxiliary path, then the local path,
    // then the project name.
    EXPECT_EQ(open(context, nullptr, user, "p", "/w", nullptr, "", nullptr, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(open(context, nullptr, user, "p", nullptr, aux, "", nullptr, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(open(context, nullptr, user, nullptr, "/w", aux, "", nullptr, 0), SCC_E_NONSPECIFICERROR);
    // An empty local path is a valid pointer, so it gets past the null checks and is answered with
    // a different code.
    EXPECT_EQ(open(context, nullptr, user, "p", "", aux, "", nullptr, 0), SCC_E_UNKNOWNPROJECT);
}

TEST_F(ExportFrame, OpenProjectRemembersTheAuxiliaryPathForTheNextOpening) {
    LPVOID context = Initialize();
    char user[SCC_USER_SIZE] = "";
    char aux[SCC_AUXPATH_SIZE] = "svn://h/r|user:me|rev:5";
    // The server cannot be reached: the person cancels the connect dialog, which ends the opening.
    driver().OnEveryDialog(1000, testui::Script().Click(IDCANCEL));
    // This opening fails, yet its auxiliary path is kept; the second opening depends on that.
    EXPECT_EQ(orbel().SccOpenProject(context, nullptr, user, "app", "/w/app", aux, "", nullptr, 0),
              SCC_E_UNKNOWNPROJECT);

    SetTestMode();
    // Empty, but of full size: the export writes the remembered text back into this buffer, here
    // 23 characters and a terminator.
    char empty[SCC_AUXPATH_SIZE] = "";
    EXPECT_EQ(orbel().SccOpenProject(context, nullptr, user, "app", "/w/app", empty, "", nullptr, 0),
              SCC_E_UNKNOWNPROJECT);
    EXPECT_STREQ(empty, "svn://h/r|user:me|rev:5");
    EXPECT_TRUE(driver().Boxes().empty());
    // Closing succeeds although neither opening did, so an environment may close without keeping
    // track of the outcome.
    EXPECT_EQ(orbel().SccCloseProject(context), SCC_OK);
}

} // namespace
} // namespace orbeltest
