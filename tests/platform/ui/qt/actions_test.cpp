// A person's clicks and typing in the real windows reach the dialog class as the same
// notifications the headless driver's scripts send; a modal dialog opened on a worker thread
// runs there, and its message box is answered in a window too.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/invoke.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "tests/support/ui/test_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

using qttest::QtTest;

// Plays a person at real Qt windows and compares what the dialog classes make of it. In each test
// DoModal blocks a worker thread while the test thread waits for the window, then works its
// widgets through OnWindow, since Qt widgets may be touched on the GUI thread alone. Settle
// between two actions lets the dialog catch up before the next one. Results written by the worker
// are read after join, and the dialog must have been closed by then or join would not return.
constexpr UINT kOrder = 5401;
constexpr int kName = 1101, kUrgent = 1102, kSize = 1103;

void RegisterOrderTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kOrder;
    t.caption = "Order";
    t.cx = 200;
    t.cy = 90;
    // The size box's height of 60 includes its drop-down list. Its items have the indexes 0 for
    // Small and 1 for Large, which is what the selection messages and the log use.
    t.controls = {
        LText("Name:", -1, 7, 9, 40, 8),
        EditText(kName, 50, 7, 143, 14, ES_AUTOHSCROLL),
        AutoCheckBox("Urgent", kUrgent, 7, 27, 100, 10),
        ComboBox(kSize, 50, 42, 143, 60, CBS_DROPDOWNLIST | WS_TABSTOP).Items({"Small", "Large"}),
        DefPushButton("OK", IDOK, 88, 70, 50, 14),
        PushButton("Cancel", IDCANCEL, 143, 70, 50, 14),
    };
    ui::RegisterTemplate(t);
}

// Writes down every notification it gets, in order.
class COrderDlg : public CDialog {
public:
    COrderDlg() : CDialog(kOrder, nullptr) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Starts on Small, so a single Down key leads to Large. A selection set by message sends
        // no CBN_SELCHANGE, so this leaves no entry in the log.
        SendDlgItemMessage(kSize, CB_SETCURSEL, 0, 0);
        return TRUE;
    }

    // Hands out a copy made under the lock, so the caller's list does not change while the
    // dialog's thread goes on adding to it.
    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> hold(lock_);
        return heard_;
    }
    // Has to be set before DoModal starts, as OnOK reads it on the dialog's thread without a lock.
    bool AskFirst = false;
    int Answer = 0;

protected:
    // Logs the click before asking, so a press of OK is heard even when the answer is No. With any
    // answer but Yes the base OnOK is skipped and the dialog stays open.
    void OnOK() override {
        Note("OK");
        if (AskFirst) {
            Answer = MessageBox("Send the order now?", "Order", MB_YESNO | MB_ICONQUESTION);
            if (Answer != IDYES)
                return;
        }
        CDialog::OnOK();
    }
    // An automatic check box changes its state before it notifies, so the first click logs
    // "checked 1".
    void OnUrgent() { Note("urgent clicked, checked " + std::to_string(IsDlgButtonChecked(kUrgent))); }
    // Logs the whole text at each change, so the log shows the steps of the typing and not just
    // its outcome. A driver that set "ab" in one go would differ from one that typed it key by
    // key.
    void OnNameChange() {
        CString name;
        GetDlgItemText(kName, name);
        Note("name \"" + std::string(name) + "\"");
    }
    // Logs the index, so choosing Large gives "size 1".
    void OnSizeChange() {
        Note("size " + std::to_string(static_cast<int>(SendDlgItemMessage(kSize, CB_GETCURSEL, 0, 0))));
    }

private:
    void Note(std::string what) {
        std::lock_guard<std::mutex> hold(lock_);
        heard_.push_back(std::move(what));
    }
    // Guards heard_, which the dialog's thread writes and the test thread can read.
    std::mutex lock_;
    std::vector<std::string> heard_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COrderDlg, CDialog)
ON_BN_CLICKED(kUrgent, &COrderDlg::OnUrgent)
ON_EN_CHANGE(kName, &COrderDlg::OnNameChange)
ON_CBN_SELCHANGE(kSize, &COrderDlg::OnSizeChange)
END_MESSAGE_MAP()

class ActionsTest : public QtTest {
protected:
    // Registers the template before a test body can open the dialog, since DoModal looks it up by
    // kOrder.
    void SetUp() override {
        QtTest::SetUp();
        RegisterOrderTemplate();
    }
};

using qttest::Widget;

TEST_F(ActionsTest, ClicksAndTypingInTheWindowSendWhatTheHeadlessDriversScriptsSend) {
    // What the dialog hears when the headless driver plays the person.
    std::vector<std::string> scripted;
    {
        // A headless driver stands in for the Qt one within this block. Its failures are passed to
        // the test framework, so a script step that goes wrong fails the test.
        auto headless = std::make_shared<testui::HeadlessDriver>();
        headless->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        // SetDriver returns the driver it replaces. It is kept here and put back at the end of the
        // block, since the second half needs real windows.
        auto qt = ui::SetDriver(headless);
        headless->OnDialog(kOrder,
                           testui::Script().Click(kUrgent).Type(kName, "ab").Select(kSize, 1).Click(IDOK));
        COrderDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        scripted = dialog.Heard();
        ui::SetDriver(qt);
    }
    // Without this, two empty logs would compare equal and the test would prove nothing.
    ASSERT_FALSE(scripted.empty());

    // A fresh dialog, so its log starts empty and holds just what the widgets cause.
    COrderDlg dialog;
    INT_PTR result = 0;
    std::thread worker([&] { result = dialog.DoModal(); });
    HWND shown = WaitForWindow(kOrder);
    ASSERT_NE(shown, nullptr);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        QCheckBox* urgent = Widget<QCheckBox>(window, kUrgent);
        // A click goes to the middle of the widget unless told otherwise, and that point may lie
        // beyond the box and its label.
        QTest::mouseClick(urgent, Qt::LeftButton, {}, QPoint(6, urgent->height() / 2)); // on its box
    });
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        EXPECT_TRUE(Widget<QCheckBox>(window, kUrgent)->isChecked())
            << "the window shows the control's state";
        QLineEdit* name = Widget<QLineEdit>(window, kName);
        name->setFocus();
        QTest::keyClicks(name, "ab");
    });
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        // Down on the closed combo box moves the selection from index 0 to 1 without opening the
        // list, the counterpart of Select(kSize, 1) in the script.
        QTest::keyClick(Widget<QComboBox>(window, kSize), Qt::Key_Down);
    });
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        EXPECT_EQ(Widget<QComboBox>(window, kSize)->currentText().toStdString(), "Large");
        QTest::mouseClick(Widget<QPushButton>(window, IDOK), Qt::LeftButton);
    });
    // OK closes the dialog and so ends the worker; join also makes its writes to result and to the
    // log visible here.
    worker.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.Heard(), scripted);
}

TEST_F(ActionsTest, AModalDialogOnAWorkerThreadRunsThereAndItsBoxIsAnsweredInAWindow) {
    COrderDlg dialog;
    dialog.AskFirst = true;
    INT_PTR result = 0;
    DWORD ranOn = 0;
    std::thread worker([&] {
        // Stored before DoModal, so it already has its value by the time the window has been found
        // and the test compares it.
        ranOn = win::GetCurrentThreadId();
        result = dialog.DoModal();
    });
    HWND shown = WaitForWindow(kOrder);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(win::GetWindowThreadProcessId(shown, nullptr), ranOn);
    // No Settle follows: the dialog's thread is now inside OnOK, waiting for the box to be
    // answered.
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        QTest::mouseClick(Widget<QPushButton>(window, IDOK), Qt::LeftButton);
    });
    // The box shows on the GUI thread while the worker waits for its answer.
    QMessageBox* box = nullptr;
    // The box appears some time after the click, so it is looked for every 5 milliseconds or so
    // until the deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (box == nullptr && std::chrono::steady_clock::now() < deadline) {
        // The widget list and the box belong to the GUI thread, so search, checks and click happen
        // there in one go.
        ui::qt::GuiThread::Call([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // A box that exists but is not yet visible is passed over and found in a later
                // round.
                if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
                    box = b;
            }
            if (box != nullptr) {
                EXPECT_EQ(box->windowTitle().toStdString(), "Order");
                EXPECT_EQ(box->text().toStdString(), "Send the order now?");
                // The buttons are found by an object name made from their command id; IDYES is 6,
                // so this looks for "button-6".
                auto* yes = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(IDYES));
                ASSERT_NE(yes, nullptr);
                QTest::mouseClick(yes, Qt::LeftButton);
            }
        });
        if (box == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The pointer is just compared with null here, as the click on Yes may already have ended the
    // box.
    ASSERT_NE(box, nullptr) << "no message box showed";
    worker.join();
    // Yes lets OnOK go on to the base class, which is why the dialog itself ends with IDOK.
    EXPECT_EQ(dialog.Answer, IDYES);
    EXPECT_EQ(result, IDOK);
}

// A message of its own has the person press Escape in its window while the dialog's loop pumps it:
// the key's wake-up is pumped with it, before the loop waits again.
constexpr UINT kPing = WM_APP + 17;

class CEscapeOnPingDlg : public COrderDlg {
protected:
    // Runs on the dialog's own thread. Messages other than kPing must go on to COrderDlg, or the
    // dialog would lose its normal handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kPing)
            return COrderDlg::WindowProc(message, wParam, lParam);
        // Holds up the dialog's thread until the GUI thread has pressed the key, so Escape is
        // already waiting when this handler returns to the loop.
        qttest::OnWindow(m_hWnd,
                         [](ui::qt::DialogWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); });
        return 0;
    }
};

TEST_F(ActionsTest, AKeyPressedWhileTheDialogsLoopPumpsItsMessagesIsDoneWithoutAnotherToWakeIt) {
    CEscapeOnPingDlg dialog;
    INT_PTR result = 0;
    // A thread's join has no time limit, so the end of the dialog is signalled through a promise
    // whose future can be waited on with a deadline.
    std::promise<void> ended;
    std::thread worker([&] {
        result = dialog.DoModal();
        ended.set_value();
    });
    HWND shown = WaitForWindow(kOrder);
    ASSERT_NE(shown, nullptr);
    // Posted, not sent, so that the message comes out of the queue and is handled by the dialog's
    // own loop, which is the situation under test.
    win::PostMessageA(shown, kPing, 0, 0);
    const bool done = ended.get_future().wait_for(std::chrono::milliseconds(qttest::kDeadlineMs)) ==
                      std::future_status::ready;
    // This is the check that counts: Escape and the Cancel click below both end in IDCANCEL, so
    // the result alone could not tell them apart.
    EXPECT_TRUE(done) << "the dialog waits with the person's Escape untaken";
    if (!done) // another action wakes the loop, which then takes both
        OnWindow(shown, [](ui::qt::DialogWindow& window) {
            QTest::mouseClick(Widget<QPushButton>(window, IDCANCEL), Qt::LeftButton);
        });
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
}

constexpr UINT kNote = 5402;
constexpr int kSubject = 1201, kBody = 1202, kLog = 1203, kTag = 1204;

// A subject line, a multi-line edit, a rich edit and another line after each, as the commit
// message and the history's log pane stand in their dialogs.
void RegisterNoteTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kNote;
    t.caption = "Note";
    t.cx = 200;
    t.cy = 150;
    // The order of the controls is the tab order: subject, body, log, tag, then the buttons.
    // ES_WANTRETURN makes Enter a new line in the two large edits instead of a press of OK.
    t.controls = {
        EditText(kSubject, 7, 7, 186, 14, ES_AUTOHSCROLL),
        EditText(kBody, 7, 25, 186, 40, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL),
        Control("", kLog, RICHEDIT_CLASS10A,
                ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 70, 186, 40),
        EditText(kTag, 7, 114, 186, 14, ES_AUTOHSCROLL),
        DefPushButton("OK", IDOK, 88, 132, 50, 14),
        PushButton("Cancel", IDCANCEL, 143, 132, 50, 14),
    };
    ui::RegisterTemplate(t);
}

TEST_F(ActionsTest, AKeyboardPersonTypesTheMessageTabAndTheIssueIdIntoTheCommitMessageDialog) {
    CAskMessageDlg dialog;
    // The test types into the issue id field and answers no message box, so the message and the id
    // together have to be enough for OK to close the dialog.
    dialog.Tracker.UseBugId = true;
    dialog.Tracker.WarnIfNoIssue = true;
    INT_PTR result = 0;
    std::thread worker([&] { result = dialog.DoModal(); });
    HWND shown = WaitForWindow(IDD_ASK_MESSAGE);
    ASSERT_NE(shown, nullptr);
    // Focus moves with some delay, so this asks up to 1000 times with pauses of 10 milliseconds,
    // about ten seconds at the least, and returns as soon as the control has it.
    auto focused = [&](int id) {
        bool there = false;
        for (int i = 0; i < 1000 && !there; ++i) {
            OnWindow(shown, [&](ui::qt::DialogWindow& window) {
                there = QApplication::focusWidget() == qttest::ControlWidget(window, id);
            });
            if (!there)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return there;
    };
    ASSERT_TRUE(focused(IDC_ASK_MESSAGE_TEXT)) << "the focus starts in the message";
    OnWindow(shown, [](ui::qt::DialogWindow&) {
        // The keys go to whatever widget has the focus, not to a control looked up by id, so they
        // land where a real keyboard's would.
        QTest::keyClicks(QApplication::focusWidget(), "Fix the build");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    });
    Driver().Settle(shown);
    ASSERT_TRUE(focused(IDC_ASK_MESSAGE_BUGID)) << "Tab from the message reaches the issue id";
    OnWindow(shown, [](ui::qt::DialogWindow&) {
        QTest::keyClicks(QApplication::focusWidget(), "42");
        // Return in the issue id field presses the default button and closes the dialog, so the
        // test goes straight to join.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    worker.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.Message, "Fix the build");
    EXPECT_EQ(dialog.BugId, "42");
}

TEST_F(ActionsTest, TabInAMultiLineOrRichEditMovesToTheNextControlAndCtrlTabTypesATab) {
    RegisterNoteTemplate();
    // The plain base class is enough, because the test reads the controls directly and needs no
    // handlers.
    CDialog dialog(kNote, nullptr);
    INT_PTR result = 0;
    std::thread worker([&] { result = dialog.DoModal(); });
    HWND shown = WaitForWindow(kNote);
    ASSERT_NE(shown, nullptr);
    struct Case {
        int edit;
        int next;
    };
    // The cases overlap: the log is next in the first and edit in the second. It must therefore be
    // empty again when the second starts, or its "ab" would follow the "cd" typed in the first.
    for (Case c : {Case{kBody, kLog}, Case{kLog, kTag}}) {
        SCOPED_TRACE("control " + std::to_string(c.edit));
        OnWindow(shown, [&](ui::qt::DialogWindow& window) {
            QWidget* edit = qttest::ControlWidget(window, c.edit);
            edit->setFocus();
            QTest::keyClicks(edit, "ab");
            QTest::keyClick(edit, Qt::Key_Tab);
        });
        // The dialog hears the typing and shows its state again: the focus stays where Tab put it.
        Driver().Settle(shown);
        OnWindow(shown, [&](ui::qt::DialogWindow& window) {
            ASSERT_EQ(QApplication::focusWidget(), qttest::ControlWidget(window, c.next));
            QTest::keyClicks(QApplication::focusWidget(), "cd");
        });
        Driver().Settle(shown);
        HWND focus = nullptr;
        // GetFocus answers for the calling thread, so it has to be asked on the thread that owns
        // the dialog.
        ui::RunOnWindowThread(shown, [&] { focus = win::GetFocus(); });
        EXPECT_EQ(focus, win::GetDlgItem(shown, c.next)) << "the dialog knows where the focus went";
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(shown, c.edit)), "ab");
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(shown, c.next)), "cd");
        OnWindow(shown, [&](ui::qt::DialogWindow& window) {
            QWidget* edit = qttest::ControlWidget(window, c.edit);
            edit->setFocus();
            // With Ctrl held, Tab is text: the focus stays, and the tab goes in after the earlier
            // "ab", giving "ab\t".
            QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), edit);
        });
        Driver().Settle(shown);
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(shown, c.edit)), "ab\t");
        // The next control starts empty for the next case.
        ui::RunOnWindowThread(shown, [&] { win::SetWindowTextA(win::GetDlgItem(shown, c.next), ""); });
        Driver().Settle(shown);
    }
    // Closing the window from its frame counts as Cancel, hence the IDCANCEL expected below.
    OnWindow(shown, [](ui::qt::DialogWindow& window) { window.close(); });
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
}

} // namespace
