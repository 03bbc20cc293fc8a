// Modal dialogs run on a worker thread with no parent window (as the monitor worker shows its
// chooser dialogs), and what happens when nothing was scripted: every dialog and box fails at
// once with its caption and text instead of waiting for a person.
#include "tests/platform/ui/ui_fixture.h"

#include <thread>

namespace {

using uitest::UiTest;

constexpr UINT kChooser = 5301;
constexpr int kComment = 1042, kDisable = 1049;

// Control ids here must match those CChooserDlg exchanges data with; the scripts find the controls
// by the same ids.
void RegisterChooserTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kChooser;
    t.caption = "Remove file(s)";
    t.cx = 200;
    t.cy = 100;
    // ES_WANTRETURN makes Return in the edit box start a new line instead of pressing the default
    // Ok button. The first test depends on it when it sends VK_RETURN between two pieces of text.
    t.controls = {
        LText("Comment :", -1, 7, 7, 100, 8),
        EditText(kComment, 7, 17, 186, 40, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL),
        AutoCheckBox("Disable file remove monitoring", kDisable, 7, 62, 186, 10),
        DefPushButton("Ok", IDOK, 88, 80, 50, 14),
        PushButton("Cancel", IDCANCEL, 143, 80, 50, 14),
    };
    ui::RegisterTemplate(t);
}

class CChooserDlg : public CDialog {
public:
    // The null parent is the case under test: on a worker thread there is no main window to fall
    // back on.
    CChooserDlg() : CDialog(kChooser, nullptr) {}
    CString Comment;
    int Disable = 0;
    // Counts the times the question was put, raised before the box opens, so a refused or
    // unanswered question counts too.
    int Asked = 0;

protected:
    // Used in both directions: the members fill the controls when the dialog opens, and
    // UpdateData(TRUE) in OnOK reads the controls back. Values set before DoModal therefore show
    // in the dialog.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kComment, Comment);
        DDX_Check(dx, kDisable, Disable);
    }
    // Ends the dialog only on IDYES. Any other answer, including the IDCANCEL that an unscripted
    // box gives, returns with the dialog still open and the members already updated. CDialog::OnOK
    // is not called, since it would close the dialog whatever the answer.
    void OnOK() override {
        UpdateData(TRUE);
        ++Asked;
        if (MessageBox("Remove the files from the repository?", "Question", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return;
        EndDialog(IDOK);
    }
};

class WorkerModalTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // CChooserDlg names its template only by id, so the template has to be registered before a
        // test body opens the dialog.
        RegisterChooserTemplate();
    }
};

TEST_F(WorkerModalTest, AModalDialogOnAWorkerThreadWithNoParentRunsThere) {
    // The first Ok is answered No, so the script can go on to tick the box and press Ok again. The
    // text grows across the steps: Type adds to what is there, and Return adds a line break
    // between "second" and "third".
    Driver().OnDialog(kChooser, testui::Script()
                                    .Type(kComment, "first line\nsecond")
                                    .Key(VK_RETURN)
                                    .Type(kComment, "third")
                                    .Click(IDOK)
                                    .Expect([](const ui::WindowState& s) { return s.visible; },
                                            "the dialog still open after No")
                                    .Check(kDisable)
                                    .Click(IDOK));
    // The two answers share a caption and are used up in the order queued: No for the first
    // question, Yes for the second.
    Driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Question"));
    Driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));

    INT_PTR result = 0;
    DWORD workerId = 0;
    HWND activeBefore = win::GetActiveWindow();
    CString comment;
    int disable = 0, asked = 0;
    // The lambda writes the test's locals by reference without a lock; they are read only after
    // join, which orders those writes before the reads.
    std::thread worker([&] {
        workerId = win::GetCurrentThreadId();
        CChooserDlg dlg;
        result = dlg.DoModal();
        comment = dlg.Comment;
        disable = dlg.Disable;
        asked = dlg.Asked;
    });
    worker.join();

    EXPECT_EQ(result, IDOK);
    // The edit box keeps line breaks as CR LF, so both the typed "\n" and the Return key come back
    // as "\r\n".
    EXPECT_EQ(comment, CString("first line\r\nsecond\r\nthird"));
    EXPECT_EQ(disable, BST_CHECKED);
    EXPECT_EQ(asked, 2);
    ui::DialogRecord record = Driver().LastDialog(kChooser);
    EXPECT_EQ(record.thread, workerId);
    EXPECT_EQ(record.opened.owner, nullptr) << "no parent and no active window on that thread";
    EXPECT_TRUE(record.opened.active);
    for (const ui::BoxRecord& box : Driver().Boxes()) {
        EXPECT_EQ(box.thread, workerId);
        // OnOK calls the dialog's own MessageBox, so the dialog is the owner of both boxes.
        EXPECT_EQ(box.request.owner, record.hwnd);
    }
    EXPECT_EQ(win::GetActiveWindow(), activeBefore) << "the calling thread's windows are not touched";
}

TEST_F(WorkerModalTest, TwoWorkersShowTheirDialogsAtOnce) {
    // One script serves both dialogs, whichever worker opens first.
    Driver().OnEveryDialog(kChooser, testui::Script().SetText(kComment, "from a worker").Click(IDCANCEL));
    std::vector<std::thread> workers;
    // Atomic because both workers may raise it at the same time.
    std::atomic<int> cancelled{0};
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back([&] {
            CChooserDlg dlg;
            // Cancel bypasses OnOK, so UpdateData(TRUE) does not run and Comment stays empty
            // although the script put text in the control.
            if (dlg.DoModal() == IDCANCEL && dlg.Comment.IsEmpty())
                ++cancelled;
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(cancelled.load(), 2);
    EXPECT_EQ(Driver().Dialogs().size(), 2u);
}

TEST_F(WorkerModalTest, AnUnscriptedDialogFailsAtOnceWithItsCaptionAndWhatItShows) {
    ExpectFailures();
    std::thread worker([] {
        CChooserDlg dlg;
        // Set before DoModal so that the edit box shows it; the failure message is expected to
        // quote the control's text.
        dlg.Comment = CString("left as it was");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    });
    worker.join();
    std::vector<std::string> failures = CollectedFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("dialog 5301"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"Remove file(s)\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("no script"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"left as it was\""), std::string::npos) << failures[0];
}

TEST_F(WorkerModalTest, AnUnscriptedBoxFailsAtOnceAndAnswersCancel) {
    ExpectFailures();
    // Ok raises the question, which has no answer queued and so comes back as IDCANCEL. OnOK then
    // leaves the dialog open, and the second click is what ends it.
    Driver().OnDialog(kChooser, testui::Script().Click(IDOK).Click(IDCANCEL));
    CChooserDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.Asked, 1);

    std::vector<ui::BoxRecord> boxes = Driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The response id alone cannot tell a scripted Cancel from a missing answer; the answered flag
    // does.
    EXPECT_FALSE(boxes[0].answered);
    EXPECT_EQ(boxes[0].response.id, IDCANCEL);
    std::vector<std::string> failures = CollectedFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("\"Question\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"Remove the files from the repository?\""), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find("no answer"), std::string::npos) << failures[0];
}

TEST_F(WorkerModalTest, AScriptThatCannotBeDoneOrEndsTooSoonFailsTheDialog) {
    ExpectFailures();
    struct Case {
        const char* what;
        testui::Script script;
        const char* said;
    };
    // Steps in the messages count from 1: in "ended early" the Cancel click is step 1 and closes
    // the dialog, so the Ok click is the step 2 that finds it gone.
    std::vector<Case> cases = {
        {"missing control", testui::Script().Click(4242), "has no control 4242"},
        {"disabled control",
         testui::Script().Do([](HWND d) { win::EnableWindow(win::GetDlgItem(d, IDOK), FALSE); }).Click(IDOK),
         "disabled"},
        {"still open", testui::Script().Type(kComment, "x"), "still open after its script"},
        {"ended early", testui::Script().Click(IDCANCEL).Click(IDOK), "ended before step 2"},
        {"box answer with no such button", testui::Script().Click(IDOK), "has no button"},
    };
    // Queued once and meant for the last case, the only one whose Ok click gets as far as the
    // question. That box is MB_YESNO, so it has no Retry button to press.
    Driver().AnswerBox(testui::BoxAnswer::Press(IDRETRY).ForCaption("Question"));
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Failures pile up over the cases, so only those added since this index are searched;
        // otherwise an earlier case's message could satisfy a later one.
        size_t before = CollectedFailures().size();
        Driver().OnDialog(kChooser, c.script);
        CChooserDlg dlg;
        dlg.DoModal();
        std::vector<std::string> failures = CollectedFailures();
        ASSERT_GT(failures.size(), before);
        bool found = false;
        for (size_t i = before; i < failures.size(); ++i)
            found = found || failures[i].find(c.said) != std::string::npos;
        EXPECT_TRUE(found) << failures.back();
    }
}

} // namespace
