// The host's driver for the provider's boxes and dialogs: the answer rules of answer-boxes, the steps of
// dialog statements, and what the transcript shows of each box and dialog, through the dialog layer's own
// message box and dialogs.
#include "host/ui_driver.h"
#include "host/script.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mfc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/xmsgbox.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui/test_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The driver in force for one test, its transcript lines kept; settings stay in the sandbox.
class UiDriverTest : public testsupport::SandboxTest {
protected:
    // The sink is set before the driver is put in force, so no transcript line is lost. SetDriver
    // gives back the driver it replaces, which TearDown needs.
    void SetUp() override {
        SandboxTest::SetUp();
        driver_ = std::make_shared<host::UiDriver>();
        // The sink holds a pointer to this fixture, so the driver must not be in force any longer
        // than the test runs.
        driver_->SetSink([this](const std::string& line) { lines_.push_back(line); });
        previous_ = ui::SetDriver(driver_);
    }
    void TearDown() override {
        // The earlier driver goes back in force first, so the sandbox is taken down only after
        // this test's driver is out of use.
        ui::SetDriver(previous_);
        SandboxTest::TearDown();
    }

    host::UiDriver& driver() { return *driver_; }
    // One element for each transcript line. Tests that show several boxes or dialogs clear it in
    // between, so their indexes start again from 0.
    std::vector<std::string> lines_;

private:
    std::shared_ptr<host::UiDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
};

// Takes only words that ParseBoxAnswer knows, because the result is dereferenced without a check.
int Answer(const std::string& word) {
    return *host::ParseBoxAnswer(word);
}

TEST_F(UiDriverTest, AnswerRules) {
    struct Case {
        const char* name;
        std::vector<std::string> rule; // empty: none set
        UINT style;
        std::vector<int> answers; // of boxes shown one after another
    };
    // A rule is a queue whose last answer is not used up: yes, no over three boxes gives Yes, No,
    // No. An answer the box has no button for falls back to the default button, so cancel on a
    // Yes/No box with MB_DEFBUTTON2 gives IDNO.
    const Case cases[] = {
        {"no rule presses the default button", {}, MB_YESNO | MB_DEFBUTTON2, {IDNO, IDNO}},
        {"default presses the default button", {"default"}, MB_OKCANCEL, {IDOK}},
        {"a button of the box is pressed", {"cancel"}, MB_OKCANCEL, {IDCANCEL, IDCANCEL}},
        {"yes", {"yes"}, MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES}},
        {"a button the box lacks gives its default", {"cancel"}, MB_YESNO | MB_DEFBUTTON2, {IDNO}},
        {"a queue, its last answer standing", {"yes", "no"}, MB_YESNO, {IDYES, IDNO, IDNO}},
        {"retry", {"retry"}, MB_ABORTRETRYIGNORE, {IDRETRY}},
        {"default then a button", {"default", "cancel"}, MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rule;
        for (const std::string& word : c.rule)
            rule.push_back(Answer(word));
        // With an empty rule nothing is set at all, so the first row shows what a new driver does.
        if (!c.rule.empty())
            driver().SetBoxAnswers(rule);
        std::vector<int> got;
        // As many boxes are shown as the row has answers, all under the one rule set above.
        for (size_t i = 0; i < c.answers.size(); ++i)
            got.push_back(ui::MessageBox(nullptr, "Go on?", "Question", c.style));
        EXPECT_EQ(got, c.answers);
        driver().SetBoxAnswers({}); // back to the default button
    }
}

TEST_F(UiDriverTest, TheTranscriptShowsCaptionTextButtonsAndTheAnswer) {
    driver().SetBoxAnswers({IDNO});
    EXPECT_EQ(ui::MessageBox(nullptr, "Revert a.c?", "SVN", MB_YESNOCANCEL | MB_DEFBUTTON1), IDNO);
    ASSERT_EQ(lines_.size(), 1u);
    // The end of the line names the answer twice: first the script's word for it, then the label
    // of the button pressed.
    EXPECT_EQ(lines_[0],
              "box \"SVN\": \"Revert a.c?\"; buttons \"Yes\" (default) \"No\" \"Cancel\" -> no \"No\"");

    lines_.clear();
    // An MB_OK box has no Cancel button. Its default, OK, is pressed instead, and the line says
    // why the rule did not hold.
    driver().SetBoxAnswers({IDCANCEL});
    EXPECT_EQ(ui::MessageBox(nullptr, "It failed.", "SVN error", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0],
              "box \"SVN error\": \"It failed.\"; buttons \"OK\" (default) -> ok \"OK\" (the box has no "
              "button for cancel: its default answers)");
}

TEST_F(UiDriverTest, CheckTicksTheKitsCheckBoxOnlyWhenTheBoxHasOne) {
    // The kit remembers a ticked answer under the user's key: keep it in a key of this test's own.
    XMSGBOXPARAMS params;
    params.registryKey = "Software\\Zarnik Software\\HostUiDriverTest";
    params.valueName = "check-test";
    // The second argument asks for the check box to be ticked as well.
    driver().SetBoxAnswers({IDYES}, true);
    int answer = XMessageBox(nullptr, "Overwrite?", "SVN", MB_YESNO | MB_DONOTASKAGAIN, &params);
    // The button is in the low byte and the tick is a flag above it. So the masked answer equals
    // IDYES and the whole answer must not.
    EXPECT_EQ(answer & 0xFF, IDYES);
    EXPECT_NE(answer, IDYES) << "the check box's flag is missing";
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_[0].find("; check box "), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find("-> yes \"Yes\", check box ticked"), std::string::npos) << lines_[0];
    // The ticked answer has been stored. Left there, it could answer this box in a later run
    // before the driver sees it.
    testui::ForgetXMessageBoxAnswer(params.valueName, params.registryKey);

    lines_.clear();
    // The rule with the tick is still in force here, but a plain message box has no check box, so
    // the line must not speak of one.
    EXPECT_EQ(ui::MessageBox(nullptr, "Go on?", "Question", MB_YESNO), IDYES);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].find("check box"), std::string::npos) << lines_[0];
}

// Registers the template under its id; gives the id, which makes the dialog.
UINT Registered(ui::DialogTemplate t) {
    // The id is read before the template is moved from, since its content cannot be relied on
    // afterwards.
    UINT id = t.id;
    ui::RegisterTemplate(std::move(t));
    return id;
}

// A dialog with OK and Cancel; the OK button disabled when asked.
ui::DialogTemplate PickTemplate(bool okDisabled) {
    ui::DialogTemplate dialog;
    dialog.id = 4711;
    dialog.caption = "Pick";
    dialog.cx = 120;
    dialog.cy = 40;
    dialog.controls = {ui::rc::DefPushButton("OK", IDOK, 10, 20, 50, 14, okDisabled ? WS_DISABLED : 0),
                       ui::rc::PushButton("Cancel", IDCANCEL, 64, 20, 50, 14)};
    return dialog;
}

TEST_F(UiDriverTest, DialogsAreCancelledUntilTheScriptAnswersOk) {
    {
        // The inner block ends this dialog's life before the next one is made. Registering again
        // under the same id puts the new template in place of the old one, which the disabled OK
        // button further down depends on.
        CDialog dialog(Registered(PickTemplate(false)));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The controls are listed twice, once at the opening and once at the end, so a change made in
    // between can be seen. The 2 in the last heading is IDCANCEL, and in the next run the 1 is
    // IDOK.
    EXPECT_EQ(lines_,
              (std::vector<std::string>{
                  "dialog 4711 \"Pick\" opened -> cancel", "  1 push button \"OK\" (default) (focused)",
                  "  2 push button \"Cancel\"", "dialog 4711 \"Pick\" ended with 2",
                  "  1 push button \"OK\" (default) (focused)", "  2 push button \"Cancel\""}));

    lines_.clear();
    driver().SetDialogAnswer(4712, IDOK); // another dialog's rule changes nothing here
    driver().SetDialogAnswer(4711, IDOK);
    {
        CDialog dialog(Registered(PickTemplate(false)));
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(lines_, (std::vector<std::string>{
                          "dialog 4711 \"Pick\" opened -> ok", "  1 push button \"OK\" (default) (focused)",
                          "  2 push button \"Cancel\"", "dialog 4711 \"Pick\" ended with 1",
                          "  1 push button \"OK\" (default) (focused)", "  2 push button \"Cancel\""}));

    // A disabled OK button cannot be pressed: the transcript says why, and the dialog is cancelled.
    lines_.clear();
    {
        // The rule for this dialog is still IDOK, so the driver tries the click and finds the
        // button disabled.
        CDialog dialog(Registered(PickTemplate(true)));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // Seven lines: the opening, two controls, the report at index 3, the end at index 4 and the
    // two controls again.
    ASSERT_EQ(lines_.size(), 7u);
    EXPECT_EQ(lines_[1], "  1 push button \"OK\" (default) (disabled)");
    EXPECT_EQ(lines_[3],
              "dialog not answered: dialog 4711 \"Pick\": step 1 (click 1) failed: push button 1 is "
              "disabled");
    EXPECT_EQ(lines_[4], "dialog 4711 \"Pick\" ended with 2");

    lines_.clear();
    // A later rule for the same dialog replaces the earlier one.
    driver().SetDialogAnswer(4711, IDCANCEL);
    {
        CDialog dialog(Registered(PickTemplate(false)));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(lines_.front(), "dialog 4711 \"Pick\" opened -> cancel");
}

// A check-in dialog of the provider's shape: a message, a box to tick, a few lists, a button that fills a
// field and one that is never enabled. OK keeps what the dialog shows.
constexpr UINT kCheckIn = 4720;
// The script lines and the expected transcripts below write these ids as plain numbers, so a
// change here has to be made there as well.
constexpr int kMessage = 1121, kKeep = 1120, kIssue = 1122, kBranch = 1123, kFiles = 1124, kRevisions = 1125,
              kFill = 1126, kLocked = 1127;

// The transcript lists the controls in the order of this template. The order also settles the
// focus at opening: the message field is the first control that can take it.
ui::DialogTemplate CheckInTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kCheckIn;
    t.caption = "Check in";
    t.cx = 260;
    t.cy = 200;
    // The list box allows a single selection, which the failing select-rows 1124 step relies on,
    // while the list view lets several rows be selected. The Locked button is there to be clicked
    // in vain.
    t.controls = {
        LText("Message:", -1, 4, 4, 60, 8),
        Control("", kMessage, RICHEDIT_CLASS10A, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_TABSTOP, 4, 14,
                250, 40),
        AutoCheckBox("Keep checked out", kKeep, 4, 58, 100, 10),
        EditText(kIssue, 110, 58, 60, 12),
        ComboBox(kBranch, 4, 74, 80, 60, CBS_DROPDOWNLIST).Items({"trunk", "branches"}),
        ListBox(kFiles, 90, 74, 80, 40).Items({"alpha", "beta"}),
        Control("", kRevisions, WC_LISTVIEWA, LVS_REPORT | WS_BORDER | WS_TABSTOP, 4, 120, 200, 50),
        PushButton("Fill", kFill, 210, 120, 40, 14),
        PushButton("Locked", kLocked, 210, 140, 40, 14, WS_DISABLED),
        DefPushButton("OK", IDOK, 150, 180, 50, 14),
        PushButton("Cancel", IDCANCEL, 204, 180, 50, 14),
    };
    return t;
}

class CCheckInDlg : public CDialog {
public:
    // The template is registered anew for each dialog object, and its id goes on to the base
    // class.
    CCheckInDlg() : CDialog(Registered(CheckInTemplate())) {}

    std::string Message, Issue;
    UINT Keep = 0;
    // -2 marks a value that OnOK has not filled in. The controls give -1 when nothing is selected,
    // so the two cases can be told apart.
    int Branch = -2, File = -2, Revision = -2;
    std::vector<int> Revisions; // every selected row

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* revisions = static_cast<CListCtrl*>(GetDlgItem(kRevisions));
        revisions->InsertColumn(0, "Revision", LVCFMT_LEFT, 60);
        revisions->InsertColumn(1, "Author", LVCFMT_LEFT, 100);
        // Each row is added after the last one, so row 0 is revision 11 and row 1 is revision 10.
        // With the author in the second column the transcript shows them as "11 | ann" and "10 |
        // ann".
        for (const char* revision : {"11", "10"}) {
            int row = revisions->InsertItem(revisions->GetItemCount(), revision);
            revisions->SetItemText(row, 1, "ann");
        }
        // TRUE leaves the focus to the dialog, which sets it on the first control that takes it.
        return TRUE;
    }

    // Copies what the controls show into the members before the base class ends the dialog. A
    // cancelled dialog does not come through here, so its members keep their initial values.
    void OnOK() override {
        CString text;
        GetDlgItemText(kMessage, text);
        Message = text.c_str();
        GetDlgItemText(kIssue, text);
        Issue = text.c_str();
        Keep = IsDlgButtonChecked(kKeep);
        Branch = static_cast<CComboBox*>(GetDlgItem(kBranch))->GetCurSel();
        File = static_cast<CListBox*>(GetDlgItem(kFiles))->GetCurSel();
        auto* revisions = static_cast<CListCtrl*>(GetDlgItem(kRevisions));
        // The search starts before the first row and gives -1 when none is selected, so the loop
        // below then does nothing. Rows are found from the top down, whatever order they were
        // clicked in.
        Revision = revisions->GetNextItem(-1, LVNI_SELECTED);
        for (int row = Revision; row >= 0; row = revisions->GetNextItem(row, LVNI_SELECTED))
            Revisions.push_back(row);
        CDialog::OnOK();
    }

    // Reached through the message map when button 1126 is clicked. The text in the issue field is
    // the proof that a scripted click runs the dialog's own handler.
    void OnFill() { SetDlgItemText(kIssue, "filled"); }

    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CCheckInDlg, CDialog)
    ON_BN_CLICKED(kFill, &CCheckInDlg::OnFill)
END_MESSAGE_MAP()
// clang-format on

// The steps of a script line "dialog ID STEP...", read as scc-host reads them.
std::vector<host::DialogStep> StepsOf(const std::string& line) {
    // The lines used here hold no variables, so no lookup is given.
    host::script::ParseResult parsed = host::script::Parse(line, nullptr);
    EXPECT_TRUE(parsed.errors.empty()) << (parsed.errors.empty() ? "" : parsed.errors.front().what());
    // EXPECT_TRUE does not end the function, so this return keeps front() from being called on an
    // empty list.
    if (parsed.statements.empty())
        return {};
    const std::vector<std::string>& args = parsed.statements.front().args;
    std::string error;
    // The id in the line is skipped. QueueDialogSteps gets the dialog's id separately, so the two
    // have to agree in each test.
    auto steps = host::ParseDialogSteps({args.begin() + 1, args.end()}, error);
    EXPECT_TRUE(steps) << error;
    return steps.value_or(std::vector<host::DialogStep>{});
}

TEST_F(UiDriverTest, ScriptedStepsTypeTickPickAndClickAndTheTranscriptShowsEveryControl) {
    // The steps have to be queued before DoModal, which returns only once the dialog has ended:
    // the driver plays them while it is open. The two raw strings join into one script line.
    driver().QueueDialogSteps(
        kCheckIn, StepsOf(R"(dialog 4720 type 1121 "Fix \"quoted\" text\nC:\\w" check 1120 select 1123 1 )"
                          R"(select-text 1124 beta select 1125 1 click 1126 click 1)"));
    CCheckInDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The rich edit gives a line break back as CR LF, as the system's own does.
    EXPECT_EQ(dialog.Message, "Fix \"quoted\" text\r\nC:\\w");
    EXPECT_EQ(dialog.Keep, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(dialog.Branch, 1);
    EXPECT_EQ(dialog.File, 1);
    EXPECT_EQ(dialog.Revision, 1);
    // The field was empty at the opening and no step types into it. The text comes from the
    // handler of the Fill button.
    EXPECT_EQ(dialog.Issue, "filled");

    // First comes the dialog as it opened, then a line for each step, then the dialog as it ended.
    // The step line shows the typed break as \n, while the field's content shows \r\n. The focus
    // has moved to OK, the last button clicked.
    const std::vector<std::string> expected = {
        R"(dialog 4720 "Check in" opened -> steps)",
        R"(  -1 static "Message:")",
        R"(  1121 rich edit "" (focused))",
        R"(  1120 check box "Keep checked out" [ ])",
        R"(  1122 edit "")",
        R"(  1123 combo box (list only) ""; items "trunk" "branches"; selected none)",
        R"(  1124 list box; items "alpha" "beta"; selected none)",
        R"(  1125 list view; items "11 | ann" "10 | ann"; selected none)",
        R"(  1126 push button "Fill")",
        R"(  1127 push button "Locked" (disabled))",
        R"(  1 push button "OK" (default))",
        R"(  2 push button "Cancel")",
        R"(dialog 4720 step: type 1121 "Fix \"quoted\" text\nC:\\w")",
        R"(dialog 4720 step: check 1120)",
        R"(dialog 4720 step: select 1123 1)",
        R"(dialog 4720 step: select-text 1124 "beta")",
        R"(dialog 4720 step: select 1125 1)",
        R"(dialog 4720 step: click 1126)",
        R"(dialog 4720 step: click 1)",
        R"(dialog 4720 "Check in" ended with 1)",
        R"(  -1 static "Message:")",
        R"(  1121 rich edit "Fix \"quoted\" text\r\nC:\\w")",
        R"(  1120 check box "Keep checked out" [x])",
        R"(  1122 edit "filled")",
        R"(  1123 combo box (list only) "branches"; items "trunk" "branches"; selected 1)",
        R"(  1124 list box; items "alpha" "beta"; selected 1)",
        R"(  1125 list view; items "11 | ann" "10 | ann"; selected 1)",
        R"(  1126 push button "Fill")",
        R"(  1127 push button "Locked" (disabled))",
        R"(  1 push button "OK" (default) (focused))",
        R"(  2 push button "Cancel")",
    };
    EXPECT_EQ(lines_, expected);
}

// Two statements wait for the same dialog, and a rule stands behind them. Three openings show that
// each statement is used up by one, in the order queued, before the rule takes over.
TEST_F(UiDriverTest, EachDialogStatementServesOneOpeningThenTheAnswerRuleHolds) {
    driver().QueueDialogSteps(kCheckIn, StepsOf("dialog 4720 set-text 1122 first click 1"));
    driver().QueueDialogSteps(kCheckIn, StepsOf("dialog 4720 set-text 1122 second close"));
    driver().SetDialogAnswer(kCheckIn, IDOK);
    std::vector<INT_PTR> results;
    std::vector<std::string> issues;
    for (int i = 0; i < 3; ++i) {
        CCheckInDlg dialog;
        results.push_back(dialog.DoModal());
        issues.push_back(dialog.Issue);
    }
    // The second opening is closed, which counts as cancel, so OnOK does not run and the typed
    // "second" is not kept. The third is answered by the rule with its field left empty.
    EXPECT_EQ(results, (std::vector<INT_PTR>{IDOK, IDCANCEL, IDOK}));
    EXPECT_EQ(issues, (std::vector<std::string>{"first", "", ""}));
    std::vector<std::string> headings;
    // rfind with position 0 looks only at the start of the line, so this keeps the lines that
    // begin with the heading.
    for (const std::string& line : lines_)
        if (line.rfind("dialog 4720 \"Check in\" opened", 0) == 0)
            headings.push_back(line);
    EXPECT_EQ(headings, (std::vector<std::string>{"dialog 4720 \"Check in\" opened -> steps",
                                                  "dialog 4720 \"Check in\" opened -> steps",
                                                  "dialog 4720 \"Check in\" opened -> ok"}));
}

TEST_F(UiDriverTest, AStepThatCannotBeDoneIsReportedAndTheDialogCancelled) {
    struct Case {
        const char* line;
        // Only the start of the report is compared. Rows that end in "failed: " leave the reason
        // after it open.
        const char* report; // the transcript's line
    };
    // Steps are numbered from 1: in "check 1120 click 1127" the first is done and step 2 is
    // reported. Two rows fail without a faulty step: "check 1120" runs to its end but leaves the
    // dialog open, and "close click 1" ends it while a step is still waiting. On the list box
    // 1124, select-rows 0 1 fails because the second click takes the selection away from row 0.
    const Case cases[] = {
        {"dialog 4720 click 9999",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (click 9999) failed: the dialog has no control )"
         R"(9999)"},
        {"dialog 4720 check 1120 click 1127",
         R"(dialog not answered: dialog 4720 "Check in": step 2 (click 1127) failed: push button 1127 is )"
         R"(disabled)"},
        {"dialog 4720 select 1124 5",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (select 1124 5) failed: )"},
        {"dialog 4720 select-text 1123 tags",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (select-text 1123 "tags") failed: )"},
        {"dialog 4720 type 1120 \"x\"",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (type 1120 "x") failed: a check box takes no )"
         R"(typing)"},
        {"dialog 4720 check 1126",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (check 1126) failed: control 1126 is a push )"
         R"(button)"},
        {"dialog 4720 check 1120", R"(dialog not answered: dialog 4720 is still open after its script)"},
        {"dialog 4720 close click 1",
         R"(dialog not answered: dialog 4720 "Check in": the dialog ended before step 2 (click 1))"},
        {"dialog 4720 select-rows 1124 0 1",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (select-rows 1124 0 1) failed: row 0 is not )"
         R"(selected after the clicks)"},
        {"dialog 4720 select-rows 1122 0",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (select-rows 1122 0) failed: a edit has no rows )"
         R"(to select)"},
        {"dialog 4720 select-rows 1125 0 7",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (select-rows 1125 0 7) failed: )"},
        {"dialog 4720 click-link 1121 0",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (click-link 1121 0) failed: the rich edit )"
         R"(shows 0 link(s), no link 0)"},
        {"dialog 4720 click-link 1122 0",
         R"(dialog not answered: dialog 4720 "Check in": step 1 (click-link 1122 0) failed: control 1122 is a )"
         R"(edit, not a rich edit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // All rows share the fixture's lines, so the report of an earlier row has to go first.
        lines_.clear();
        driver().QueueDialogSteps(kCheckIn, StepsOf(c.line));
        CCheckInDlg dialog;
        // The dialog is cancelled whatever went wrong, so DoModal returns instead of waiting for
        // an answer that does not come.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        std::vector<std::string> reports;
        for (const std::string& line : lines_)
            if (line.rfind("dialog not answered: ", 0) == 0)
                reports.push_back(line);
        // Exactly one report for each dialog: playing stops at the first failure, and cancelling
        // adds no second one.
        ASSERT_EQ(reports.size(), 1u) << testing::PrintToString(lines_);
        EXPECT_EQ(reports[0].rfind(c.report, 0), 0u) << reports[0];
        // A report is one transcript entry and has to stay on one line, even where its reason is
        // left open above.
        EXPECT_EQ(reports[0].find('\n'), std::string::npos);
        ASSERT_FALSE(lines_.empty());
        // Cancel is the last control of the template. Finding it at the end shows that the closing
        // list of controls is written after a failure too.
        EXPECT_EQ(lines_.back(), "  2 push button \"Cancel\"");
        bool ended = false;
        for (const std::string& line : lines_)
            ended = ended || line == "dialog 4720 \"Check in\" ended with 2";
        EXPECT_TRUE(ended) << testing::PrintToString(lines_);
    }
}

TEST_F(UiDriverTest, SelectRowsPicksSeveralRowsOfAListView) {
    // Row 1 is clicked before row 0. The step line keeps that order, while the dialog and the
    // closing transcript give the selection by row, as 0 and 1.
    driver().QueueDialogSteps(kCheckIn, StepsOf("dialog 4720 select-rows 1125 1 0 click 1"));
    CCheckInDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Revisions, (std::vector<int>{0, 1}));
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "dialog 4720 step: select-rows 1125 1 0"), lines_.end())
        << testing::PrintToString(lines_);
    EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                        R"(  1125 list view; items "11 | ann" "10 | ann"; selected 0,1)"),
              lines_.end())
        << testing::PrintToString(lines_);
}

// A log text with two web addresses found by the control, and one range marked a link by the dialog; a
// click on a link is kept.
constexpr UINT kLinks = 4730;
constexpr int kLog = 1008;

class CLinksDlg : public CDialog {
public:
    // Template is static because it is called before the base class is constructed, when there is
    // no object to call it on.
    CLinksDlg() : CDialog(Registered(Template())) {}

    // The text of each link clicked, in the order of the clicks.
    std::vector<std::string> Clicked;

protected:
    static ui::DialogTemplate Template() {
        ui::DialogTemplate t;
        t.id = kLinks;
        t.caption = "Log";
        t.cx = 200;
        t.cy = 80;
        t.controls = {ui::rc::Control("", kLog, RICHEDIT_CLASS10A, ES_MULTILINE | ES_READONLY | WS_BORDER, 4,
                                      4, 190, 50),
                      ui::rc::DefPushButton("OK", IDOK, 90, 60, 50, 14),
                      ui::rc::PushButton("Cancel", IDCANCEL, 144, 60, 50, 14)};
        return t;
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* log = static_cast<CRichEditCtrl*>(GetDlgItem(kLog));
        // A rich edit sends EN_LINK only when this mask asks for it. Without it OnNotify would see
        // no click.
        log->SetEventMask(ENM_LINK);
        // Switched on before the text is set, so that the two addresses are found as the text
        // comes in.
        log->SetAutoURLDetect(TRUE);
        // "Fixes issue " is 12 characters long, so the number 12 takes up positions 12 and 13, the
        // range 12 to 14 marked below. A change to the start of this text moves that range.
        SetDlgItemText(kLog, "Fixes issue 12,\r\nsee http://example.com/a and https://example.com/b");
        // "12", marked as the issue link.
        log->SetSel(12, 14);
        CHARFORMAT format{};
        format.cbSize = sizeof(format);
        // The mask names the link effect alone, so the rest of the text's formatting stays as it
        // is.
        format.dwMask = CFM_LINK;
        format.dwEffects = CFE_LINK;
        log->SetSelectionCharFormat(format);
        // Takes the selection off the marked number again and puts the caret at the start.
        log->SetSel(0, 0);
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->code == EN_LINK) {
            // An ENLINK begins with the NMHDR already looked at. The cast holds only for this
            // notification code, so the code has to be checked first.
            const auto* link = reinterpret_cast<const ENLINK*>(lParam);
            // EN_LINK comes for other mouse messages too, such as the button going down. Counting
            // only its release gives one entry for each click.
            if (link->msg == WM_LBUTTONUP) {
                auto* log = static_cast<CRichEditCtrl*>(GetDlgItem(kLog));
                // The notification carries only the range of the link, so its text is read by
                // selecting that range.
                log->SetSel(link->chrg.cpMin, link->chrg.cpMax);
                Clicked.push_back(log->GetSelText().c_str());
            }
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }
};

TEST_F(UiDriverTest, ClickLinkClicksTheLinkOfItsNumberAndTheTranscriptShowsTheLinks) {
    // Links count from 0 in the order of the text, whether marked by the dialog or found by the
    // control: 0 is "12", 1 the first address and 2 the second. The clicks go backwards to show
    // that the number decides and not the order of the steps.
    driver().QueueDialogSteps(kLinks, StepsOf("dialog 4730 click-link 1008 2 click-link 1008 0 click 1"));
    CLinksDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Clicked, (std::vector<std::string>{"https://example.com/b", "12"}));
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[1],
              R"(  1008 rich edit "Fixes issue 12,\r\nsee http://example.com/a and https://example.com/b" )"
              R"((read-only); links "12" "http://example.com/a" "https://example.com/b")");
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "dialog 4730 step: click-link 1008 2"), lines_.end())
        << testing::PrintToString(lines_);
}

TEST(BoxAnswerWords, ReadBackAndUnknownWords) {
    // Each word is turned into an answer and back and has to come out the same, so the transcript
    // names answers with the words a script uses.
    for (const char* word : {"default", "ok", "cancel", "yes", "no", "yes-to-all", "custom4"})
        EXPECT_EQ(host::BoxAnswerName(*host::ParseBoxAnswer(word)), word);
    // An unknown word gives an empty optional instead of a default answer, so a caller has to
    // check before using it. Case counts: "ok" is known and "OK" is not.
    EXPECT_FALSE(host::ParseBoxAnswer("OK"));
    EXPECT_FALSE(host::ParseBoxAnswer(""));
    EXPECT_FALSE(host::ParseBoxAnswer("maybe"));
}

} // namespace
