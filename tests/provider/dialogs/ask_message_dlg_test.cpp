// The commit message dialog through the headless driver: what OK accepts and makes of the text, the
// issue id field and its checks, the question switched off for good, and ids underlined as typed.
#include "platform/win/window.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/dialogs.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"

#include <optional>
#include <vector>

namespace {

using providertest::DriverScope;

// Every test here works on one new session and one driver. Run plays a script against the dialog,
// and the driver's record of the window as it opened can still be read after DoModal has returned.
class AskMessageDlgTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        session_ = &NewSession();
    }
    // Undoes SetUp from the end: the session is released while the driver is still in place, and
    // the base class comes last.
    void TearDown() override {
        ReleaseSession(*session_);
        driver_.reset();
        SessionTest::TearDown();
    }

    // Runs the dialog with the script; the result of DoModal.
    INT_PTR Run(CAskMessageDlg& dialog, testui::Script script) {
        // The session and the script must both be in place before DoModal, because it returns only
        // when the dialog has ended and nothing can be handed over in between.
        dialog.SetSession(session_);
        driver_->driver().OnDialog(IDD_ASK_MESSAGE, std::move(script));
        return dialog.DoModal();
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    COrbelCvs& session() { return *session_; }

private:
    std::optional<DriverScope> driver_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(AskMessageDlgTest, OkGivesTheTrimmedMessageWithQuotesEscapedAndSingleLineBreaks) {
    CAskMessageDlg dialog;
    dialog.Message = "proposed";
    // The typed text shows each rule once: the outer blanks and the trailing line breaks go, CR LF
    // becomes a single LF, and each quote gains a backslash. The lone backslash before "all" is
    // not doubled.
    ASSERT_EQ(
        Run(dialog,
            testui::Script()
                .Expect([](const ui::WindowState& shown) { return shown.Find(1121)->text == "proposed"; },
                        "the proposed message is shown")
                .SetText(1121, "  Say \"hi\"\r\nto \\ all\n\r\n  ")
                .Click(IDOK)),
        IDOK);
    EXPECT_EQ(dialog.Message, "Say \\\"hi\\\"\nto \\ all");
    ui::DialogRecord record = driver().LastDialog(IDD_ASK_MESSAGE);
    EXPECT_EQ(record.opened.caption, "Please provide or confirm commit message");
    EXPECT_EQ(record.opened.Find(IDOK)->text, "Ok");
    EXPECT_EQ(record.opened.Find(1120)->text, "Do not show this window again (allow empty log messages)");
    // No tracker: no id field, and the message keeps its place.
    EXPECT_EQ(record.opened.Find(3001), nullptr);
}

TEST_F(AskMessageDlgTest, TheFocusStartsInTheMessageSoThatTypingAtOnceWritesIt) {
    CAskMessageDlg dialog;
    dialog.Message = "proposed";
    // The focus can only be read while the window is up, so the script notes it. Starting from 0
    // makes the test fail if that step never runs.
    int focused = 0;
    ASSERT_EQ(Run(dialog, testui::Script()
                              .Do([&focused](HWND) { focused = win::GetDlgCtrlID(win::GetFocus()); })
                              .Click(IDOK)),
              IDOK);
    EXPECT_EQ(focused, 1121);
}

TEST_F(AskMessageDlgTest, WithATrackerTabFromTheMessageReachesTheIssueIdThenTheCheckBoxAndOk) {
    CAskMessageDlg dialog;
    dialog.Tracker.UseBugId = true;
    // With this on, an empty id would raise a question. No answer is queued for one, so the typed
    // 42 has to reach the field before Return.
    dialog.Tracker.WarnIfNoIssue = true;
    std::vector<int> focusOrder;
    auto noteFocus = [&focusOrder](HWND) { focusOrder.push_back(win::GetDlgCtrlID(win::GetFocus())); };
    // A keyboard person: the message, Tab, the issue number; then once round every input and Return.
    testui::Script script;
    script.Do(noteFocus).Type(1121, "Fix the build").Key(VK_TAB).Do(noteFocus).Type(3001, "42");
    // The two notes above give 1121 and 3001. The four tabs then give 1120, IDOK, 1121 and 3001,
    // which shows that the order wraps round and skips no input.
    for (int i = 0; i < 4; ++i)
        script.Key(VK_TAB).Do(noteFocus);
    // The focus is in the issue id field at this point, so Return has to work as OK from an input
    // and not only from the button.
    script.Key(VK_RETURN);
    ASSERT_EQ(Run(dialog, script), IDOK) << "no warning about an empty issue id";
    EXPECT_EQ(focusOrder, (std::vector<int>{1121, 3001, 1120, IDOK, 1121, 3001}));
    EXPECT_EQ(dialog.Message, "Fix the build");
    EXPECT_EQ(dialog.BugId, "42");
}

TEST_F(AskMessageDlgTest, AnEmptyMessageNeedsAYesUnlessTheQuestionIsSwitchedOff) {
    CAskMessageDlg dialog;
    dialog.Message = "kept when cancelled";
    // Three blanks count as empty. Answering No leaves the dialog open, so the script needs its
    // Close to end it, and the cancelled dialog must not overwrite Message.
    driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("Commit message empty. Are you sure?"));
    EXPECT_EQ(Run(dialog, testui::Script().SetText(1121, "   ").Click(IDOK).Close()), IDCANCEL);
    EXPECT_EQ(dialog.Message, "kept when cancelled");

    // Makes sure that the option is not "0" beforehand, so that the "0" read at the end can only
    // come from the ticked check box.
    CStr before = "1";
    session().GetOption("/SVN/ASKMESSAGE", before);
    EXPECT_NE(before, "0");
    CAskMessageDlg again;
    // Ticking 1120 before OK is enough to let the empty message through: no box answer is queued
    // for this run.
    EXPECT_EQ(Run(again, testui::Script().SetText(1121, "").Check(1120).Click(IDOK)), IDOK);
    EXPECT_EQ(again.Message, "");
    CStr after = "1";
    session().GetOption("/SVN/ASKMESSAGE", after);
    EXPECT_EQ(after, "0");
}

TEST_F(AskMessageDlgTest, TheIssueIdFieldChecksWhatThePersonTyped) {
    struct Row {
        const char* what;
        bool numeric;
        bool warn;
        const char* typed;
        int warningAnswer; // 0: no box expected
        bool closes;
        const char* bugId;
    } rows[] = {
        {"digits and commas with blanks around", true, false, " 12,34 ", 0, true, "12,34"},
        {"a letter where only numbers may stand", true, false, "12a", IDOK, false, ""},
        {"any text when numbers are not required", false, false, "PRJ-12", 0, true, "PRJ-12"},
        {"an empty id confirmed", true, true, "", IDYES, true, ""},
        {"an empty id not confirmed", true, true, "", IDNO, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CAskMessageDlg dialog;
        dialog.Message = "message";
        dialog.Tracker.UseBugId = true;
        dialog.Tracker.NumericOnly = row.numeric;
        // The warning matters only for an empty id. The numeric check stands apart from it: "12a"
        // is refused in a row that has the warning off.
        dialog.Tracker.WarnIfNoIssue = row.warn;
        if (row.warningAnswer != 0)
            driver().AnswerBox(testui::BoxAnswer::Press(row.warningAnswer));
        testui::Script script = testui::Script().SetText(3001, row.typed).Click(IDOK);
        // A refused id keeps the dialog open, so only Close can end the run. It then gives
        // IDCANCEL, and BugId stays empty although text was typed.
        if (!row.closes)
            script.Close();
        // The driver keeps its boxes across the rows, so each row counts only what it added.
        const size_t boxesBefore = driver().Boxes().size();
        EXPECT_EQ(Run(dialog, script), row.closes ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.BugId, row.bugId);
        EXPECT_EQ(driver().Boxes().size() - boxesBefore, row.warningAnswer != 0 ? 1u : 0u);
    }
    ui::DialogRecord record = driver().LastDialog(IDD_ASK_MESSAGE);
    ASSERT_NE(record.opened.Find(3000), nullptr);
    EXPECT_EQ(record.opened.Find(3000)->text, "Bug-ID / Issue-Number :");
}

TEST_F(AskMessageDlgTest, IdsFoundByTheTrackersExpressionsAreUnderlinedAsThePersonTypes) {
    CAskMessageDlg dialog;
    // The expressions work in two steps: the first finds the whole phrase "issue #12 and #345",
    // the second picks the numbers out of it.
    dialog.Tracker.LogRegex1 = "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+";
    dialog.Tracker.LogRegex2 = "(\\d+)";
    std::vector<std::pair<int, int>> underlined;
    Run(dialog, testui::Script()
                    .Type(1121, "See issue #12 and #345")
                    .Expect(
                        [&](const ui::WindowState& shown) {
                            // This step only copies the ranges out while the window exists;
                            // returning true keeps it from judging them.
                            underlined = shown.Find(1121)->underlines;
                            return true;
                        },
                        "")
                    .Close());
    // Each pair is a start and an end just past the last digit. In the typed text "12" stands at
    // 11 and 12, and "345" at 19 to 21, so the # signs are not underlined.
    EXPECT_EQ(underlined, (std::vector<std::pair<int, int>>{{11, 13}, {19, 22}}));
}

} // namespace
