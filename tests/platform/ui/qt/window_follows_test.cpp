// How a real window keeps up with its dialog: the progress window's long log arrives whole and in
// order and goes when the close timer empties it; a modal dialog busy with its own work shows the
// work as it goes; and what a person does in a window is never undone by an update read from the
// dialog before the dialog had done it.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/invoke.h"
#include "provider/dialogs/progress_dlg.h"
#include "provider/dialogs/progress_thread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qttest::OnWindow;
using qttest::QtTest;
using qttest::ShownDialogTest;
using ui::qt::DialogWindow;
using ui::qt::GuiThread;
using Clock = std::chrono::steady_clock;

constexpr UINT kWork = 5403;
constexpr int kName = 1301, kLog = 1302, kList = 1303;
// Both lie in the WM_APP range, which is left to an application's own messages. The test sends or
// posts them from its own thread, and their handlers run as part of the dialog's message handling,
// between or even inside its other work.
constexpr UINT kAddLines = WM_APP + 1, kAddItem = WM_APP + 2;

void RegisterWorkTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kWork;
    t.caption = "Work";
    t.cx = 260;
    t.cy = 200;
    // The log is read-only, so only the program writes its text, while the name field takes a
    // person's typing. The list has extended selection: a plain click leaves just the clicked row
    // selected.
    t.controls = {
        EditText(kName, 7, 7, 120, 14, ES_AUTOHSCROLL),
        EditText(kLog, 7, 27, 246, 80, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER),
        ListBox(kList, 7, 112, 120, 60, LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER),
        DefPushButton("OK", IDOK, 203, 179, 50, 14),
    };
    ui::RegisterTemplate(t);
}

std::string Numbered(const std::string& what, int i) {
    return what + " " + std::to_string(i);
}

// A dialog with a log the program adds lines to, a list it adds items to, and an OK whose work
// writes its log line by line, pumping the thread's messages as a repository call does, until the
// test lets it end.
class CWorkDlg : public CDialog {
public:
    // MayEnd is declared before mayEnd_ and so is constructed first. Members are built in order of
    // declaration, whatever this list says, so moving mayEnd_ above MayEnd would take the future
    // of a promise that does not exist yet.
    CWorkDlg() : CDialog(kWork, nullptr), mayEnd_(MayEnd.get_future().share()) {}

    // The tests count on these amounts: 8 items, so one more makes 9, and 40 log lines, so lines_
    // stands at 40 and the next line added is "Started file 41".
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (int i = 1; i <= 8; ++i)
            SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Numbered("item", i).c_str()));
        AddLines(40);
        return TRUE;
    }

    // The loop of OnOK reads this on every pass, so the test can set the length of the work before
    // it starts and cut it short while it runs.
    std::atomic<int> WorkLines{2000};
    // Set once the last line is in the log. The test polls it from its own thread, hence the
    // atomic.
    std::atomic<bool> Written{false};
    // Lets OnOK finish. It may be fulfilled only once, since a second set_value throws; TearDown
    // does it, so a test body must not.
    std::promise<void> MayEnd;

protected:
    // The whole text set again with the line added, as the file dialogs' logs do.
    void AddLine(const std::string& line) {
        // Every line costs a read and a write of the whole log, so the window is given a new full
        // text each time and not an appended piece. That is the case the busy dialog's test is
        // about.
        CString text;
        GetDlgItemText(kLog, text);
        SetDlgItemText(kLog, (std::string(text.c_str()) + line + "\r\n").c_str());
        // Far more lines than any test writes, so the view goes to the end of the log. The
        // scrolling tests need this start: a view at the top can then only come from the person.
        static_cast<CEdit*>(GetDlgItem(kLog))->LineScroll(32000);
    }
    void AddLines(int count) {
        // The number runs on from call to call: 40 lines at the start and 50 more later end with
        // "Started file 90", the line a test waits for.
        for (int i = 0; i < count; ++i)
            AddLine(Numbered("Started file", ++lines_));
    }
    LRESULT OnAddLines(WPARAM count, LPARAM) {
        AddLines(static_cast<int>(count));
        return 0;
    }
    LRESULT OnAddItem(WPARAM, LPARAM) {
        SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Numbered("item", 100).c_str()));
        return 0;
    }
    // Pumping after each line lets messages sent or posted to the dialog be handled in the middle
    // of the work, so OnAddLines can run while this method is still on the stack. The dialog
    // closes only after MayEnd is fulfilled, since CDialog::OnOK comes last.
    void OnOK() override {
        for (int i = 1; i <= WorkLines; ++i) {
            AddLine(Numbered("Removed file", i));
            Pump();
        }
        Written = true;
        // The wait of 5 ms doubles as the pause between two pumps: the thread keeps answering
        // messages without spinning, and leaves the loop soon after the promise is kept.
        while (mayEnd_.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            Pump();
        CDialog::OnOK();
    }

private:
    // Takes whatever is queued for any window of this thread and returns as soon as the queue is
    // empty. PeekMessage does not block, as GetMessage would, so the work goes on when nothing
    // waits.
    static void Pump() {
        MSG message{};
        while (win::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            win::TranslateMessage(&message);
            win::DispatchMessageA(&message);
        }
    }

    std::shared_future<void> mayEnd_;
    int lines_ = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkDlg, CDialog)
ON_MESSAGE(kAddLines, &CWorkDlg::OnAddLines)
ON_MESSAGE(kAddItem, &CWorkDlg::OnAddItem)
END_MESSAGE_MAP()

// The layer's text as a text widget shows it.
QString Shown(const std::string& layerText) {
    // The dialog's text ends its lines with "\r\n" while QTextEdit::toPlainText gives "\n". With
    // the carriage returns gone, "a\r\nb\r\n" becomes "a\nb\n" and the two can be compared as they
    // are.
    QString text = QString::fromStdString(layerText);
    text.remove(QLatin1Char('\r'));
    return text;
}

std::string LayerText(HWND control) {
    return ui::SnapshotControl(control).text;
}

// Runs the check on the GUI thread until it holds, or the time passes; its last answer.
bool Eventually(const std::function<bool()>& check) {
    // The check runs at least once, even if the time has already passed. The pause between two
    // tries is spent on the caller's thread, which leaves the GUI thread free to take the updates
    // being waited for. Expectations inside a check are tested on every try.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    for (;;) {
        bool now = false;
        GuiThread::Call([&] { now = check(); });
        if (now || Clock::now() >= deadline)
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Null when the dialog has no window or the control's widget is of another class. It reaches into
// live widgets, so it is called on the GUI thread, inside Eventually, GuiThread::Call or work
// posted there.
template <class W> W* Widget(HWND dialog, int id) {
    DialogWindow* window = DialogWindow::Of(dialog);
    return window != nullptr ? qobject_cast<W*>(qttest::ControlWidget(*window, id)) : nullptr;
}

using WindowFollowsTest = QtTest;

TEST_F(WindowFollowsTest, TheProgressWindowsLongLogArrivesWholeAndInOrderAndGoesWithTheCloseTimer) {
    constexpr int kLines = 6000;
    CProgressWindow progress;
    progress.EnsureStarted();
    const HWND window = progress.WindowHandle();
    ASSERT_NE(window, nullptr);
    const HWND log = win::GetDlgItem(window, IDC_PROGRESS_LOG);
    std::string expected;
    for (int i = 1; i <= kLines; ++i)
        expected += "Updated : src/d" + std::to_string(i % 20) + "/" + Numbered("file", i) + ".cpp\n";

    std::promise<void> mayDetach;
    // The call has a thread of its own, so the test can watch the window while lines are still
    // coming. It stays attached until mayDetach is fulfilled: detaching at once would let the
    // close timer empty the log before it was compared.
    std::thread call([&] {
        progress.Attach(nullptr, nullptr);
        for (int i = 1; i <= kLines; ++i)
            progress.AddLog(
                ("Updated : src/d" + std::to_string(i % 20) + "/" + Numbered("file", i) + ".cpp").c_str());
        mayDetach.get_future().wait();
        progress.Detach(nullptr);
    });

    // Whatever the window shows on the way is the start of the log, whole lines in order.
    QString last;
    // Each try looks at the text as it stands at that moment. An empty window passes the prefix
    // check, as nothing is a start of everything, but only the full text ends the wait.
    const bool whole = Eventually([&] {
        QTextEdit* edit = Widget<QTextEdit>(window, IDC_PROGRESS_LOG);
        if (edit == nullptr)
            return false;
        last = edit->toPlainText();
        EXPECT_TRUE(QString::fromStdString(expected).startsWith(last))
            << "the window shows " << last.count(QLatin1Char('\n')) << " lines that are no start of the log";
        return last == QString::fromStdString(expected);
    });
    EXPECT_TRUE(whole) << "the window shows " << last.count(QLatin1Char('\n')) << " lines of " << kLines;
    EXPECT_EQ(Shown(LayerText(log)), QString::fromStdString(expected)) << "the dialog holds the log";

    // The call ends: the close timer empties the log, in the dialog and in the window.
    mayDetach.set_value();
    // Once the thread has joined, Detach has returned, so the wait below covers only the closing
    // and not the rest of the call.
    call.join();
    // Both sides are looked at in the same try: a window emptied while the dialog still held the
    // text, or the other way round, does not count.
    const bool emptied = Eventually([&] {
        QTextEdit* edit = Widget<QTextEdit>(window, IDC_PROGRESS_LOG);
        return edit != nullptr && edit->toPlainText().isEmpty() && LayerText(log).empty();
    });
    EXPECT_TRUE(emptied);
    progress.Stop();
}

class WorkDialogTest : public ShownDialogTest<CWorkDlg, kWork, RegisterWorkTemplate> {
protected:
    // The promise is kept before the base class takes the dialog down, because a dialog still
    // inside OnOK cannot close until then. With WorkLines at 0 a loop still writing stops at its
    // next pass, and an OnOK begun later writes nothing and goes straight to its end.
    void TearDown() override {
        dialog_.MayEnd.set_value();
        dialog_.WorkLines = 0;
        ShownDialogTest::TearDown();
    }
};

TEST_F(WorkDialogTest, ADialogBusyWithItsOwnWorkShowsTheWorkAsItGoes) {
    dialog_.WorkLines = 2000;
    // Posted and not sent: OnOK returns only after TearDown fulfils MayEnd, so a SendMessage here
    // would wait for an answer that cannot come.
    win::PostMessageA(shown_, WM_COMMAND, IDOK, 0);
    // The work has written its log and waits: the window shows all of it before the work ends.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (!dialog_.Written && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dialog_.Written);
    const HWND log = win::GetDlgItem(shown_, kLog);
    // Written is set after the last line and nobody adds lines in this test afterwards, so the
    // text can be read once and used as the fixed goal of the wait.
    const QString expected = Shown(LayerText(log));
    ASSERT_TRUE(expected.endsWith(QStringLiteral("Removed file 2000\n")));
    QString last;
    EXPECT_TRUE(Eventually([&] {
        last = Widget<QTextEdit>(shown_, kLog)->toPlainText();
        return last == expected;
    })) << "the window shows "
        << last.count(QLatin1Char('\n')) << " lines of the busy dialog's "
        << expected.count(QLatin1Char('\n'));
}

// What a person does in the window while the GUI thread still holds an update read before it.
struct PersonsAction {
    // The name becomes part of the test's name, so it has to be letters, digits or underscores and
    // differ from the others. The act and shows functions get the window and run on the GUI
    // thread; holds asks the dialog through its handle. Each puts what it found in seen, for the
    // failure message.
    const char* name;
    std::function<void(DialogWindow&)> act;
    // Whether the window shows what the person did.
    std::function<bool(DialogWindow&, std::string& seen)> shows;
    // Whether the dialog holds what the person did.
    std::function<bool(HWND dialog, std::string& seen)> holds;
};

// GoogleTest finds this by its name and prints the parameter with it; without it a failure would
// show the bytes of the struct.
void PrintTo(const PersonsAction& a, std::ostream* os) {
    *os << a.name;
}

std::vector<int> SelectedRows(QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Each number is followed by a blank, so {3} gives "3 " and the messages read "rows 3 selected".
std::string Rows(const std::vector<int>& rows) {
    std::string out;
    for (int row : rows)
        out += std::to_string(row) + " ";
    return out;
}

const PersonsAction kActions[] = {
    {"TypingIntoAField",
     [](DialogWindow& w) {
         // The field is given the focus first, as a click would, and then gets real key events, so
         // the text goes through the widget's own editing and its signals.
         auto* name = qobject_cast<QLineEdit*>(qttest::ControlWidget(w, kName));
         name->setFocus();
         QTest::keyClicks(name, "abc");
     },
     [](DialogWindow& w, std::string& seen) {
         seen = qobject_cast<QLineEdit*>(qttest::ControlWidget(w, kName))->text().toStdString();
         return seen == "abc";
     },
     [](HWND dialog, std::string& seen) {
         seen = LayerText(win::GetDlgItem(dialog, kName));
         return seen == "abc";
     }},
    {"ScrollingTheLogBack",
     [](DialogWindow& w) {
         // Triggering the action stands for a person moving the bar, where setValue would be only
         // a change of the value. The log was at its end before, so a value of 0 afterwards is the
         // person's doing.
         qobject_cast<QTextEdit*>(qttest::ControlWidget(w, kLog))
             ->verticalScrollBar()
             ->triggerAction(QAbstractSlider::SliderToMinimum);
     },
     [](DialogWindow& w, std::string& seen) {
         const int value =
             qobject_cast<QTextEdit*>(qttest::ControlWidget(w, kLog))->verticalScrollBar()->value();
         seen = "scrolled to " + std::to_string(value);
         return value == 0;
     },
     [](HWND dialog, std::string& seen) {
         const auto first = win::SendMessageA(win::GetDlgItem(dialog, kLog), EM_GETFIRSTVISIBLELINE, 0, 0);
         seen = "first line " + std::to_string(first);
         return first == 0;
     }},
    {"SelectingARowOfAList",
     [](DialogWindow& w) {
         auto* list = qobject_cast<QListWidget*>(qttest::ControlWidget(w, kList));
         // Item rectangles are in the viewport's coordinates, so the click goes to the viewport
         // and not to the list itself. Row 3 counts from zero and is "item 4".
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(3)).center());
     },
     [](DialogWindow& w, std::string& seen) {
         const std::vector<int> rows =
             SelectedRows(qobject_cast<QListWidget*>(qttest::ControlWidget(w, kList)));
         seen = "rows " + Rows(rows) + "selected";
         return rows == std::vector<int>{3};
     },
     [](HWND dialog, std::string& seen) {
         const HWND list = win::GetDlgItem(dialog, kList);
         // The snapshot holds the selected rows as the dialog knows them, so this is true only
         // after the click has travelled from the window to the dialog.
         const std::vector<int> rows = ui::SnapshotControl(list).selection;
         seen = "rows " + Rows(rows) + "selected";
         return rows == std::vector<int>{3};
     }},
};

class PersonsActionTest : public WorkDialogTest, public ::testing::WithParamInterface<PersonsAction> {};

TEST_P(PersonsActionTest, IsNeverUndoneByAnUpdateReadBeforeTheDialogDidIt) {
    const PersonsAction& action = GetParam();
    // The GUI thread is busy while the dialog changes and an update is read.
    std::promise<void> held, release;
    // Posted, since a blocking Call would keep the test from making the changes below. The
    // person's action is part of this same piece of work, so no update queued meanwhile can slip
    // in between the release and the action.
    GuiThread::Post([&] {
        held.set_value();
        release.get_future().wait();
        DialogWindow* window = DialogWindow::Of(shown_);
        ASSERT_NE(window, nullptr);
        action.act(*window);
    });
    // From here on the GUI thread stands still inside the posted work. Without this wait the
    // dialog could change and the window take the update before the GUI thread was held, and the
    // test would not meet the case it is for.
    held.get_future().wait();
    // Sent and not posted: when these two return, the 30 lines and the item are in the dialog, so
    // the Read that follows finds them. The state it reads is therefore newer than the window's
    // and older than the person's action.
    win::SendMessageA(shown_, kAddLines, 30, 0);
    win::SendMessageA(shown_, kAddItem, 0, 0);
    Driver().Read(shown_);
    // The person acts before the GUI thread takes the update read before it.
    release.set_value();
    std::string seen;
    // The first look comes before Settle, when the stale update may have reached the window but
    // the dialog need not have answered yet. The look after Settle covers the other half, that
    // both sides end up agreeing.
    OnWindow(shown_, [&](DialogWindow& window) {
        EXPECT_TRUE(action.shows(window, seen)) << "the update read before undid it: " << seen;
    });
    // Once the dialog did it, the window and the dialog hold it, with what the program did since.
    Driver().Settle(shown_);
    EXPECT_TRUE(action.holds(shown_, seen)) << seen;
    OnWindow(shown_, [&](DialogWindow& window) {
        EXPECT_TRUE(action.shows(window, seen)) << seen;
        // The 8 items of OnInitDialog and the one sent while the GUI thread was held: keeping the
        // person's action must not cost the program's change.
        EXPECT_EQ(qobject_cast<QListWidget*>(qttest::ControlWidget(window, kList))->count(), 9);
        EXPECT_EQ(qobject_cast<QTextEdit*>(qttest::ControlWidget(window, kLog))->toPlainText(),
                  Shown(LayerText(win::GetDlgItem(shown_, kLog))));
    });
}

// Names each test after its action instead of a running number, as in "SelectingARowOfAList".
INSTANTIATE_TEST_SUITE_P(Actions, PersonsActionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<PersonsAction>& info) { return info.param.name; });

TEST_F(WorkDialogTest, ScrollingTheLogOfABusyDialogBackKeepsTheViewWhileNewLinesArrive) {
    dialog_.WorkLines = 300;
    win::PostMessageA(shown_, WM_COMMAND, IDOK, 0);
    const auto deadline = Clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (!dialog_.Written && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dialog_.Written);
    const HWND log = win::GetDlgItem(shown_, kLog);
    // Everything written so far has to be in the window before the person scrolls, so that the
    // only lines still to come are those added below.
    ASSERT_TRUE(
        Eventually([&] { return Widget<QTextEdit>(shown_, kLog)->toPlainText() == Shown(LayerText(log)); }));
    // The person scrolls the log back while the work still runs: the dialog does the action only
    // when its work ends, and writes more lines meanwhile.
    GuiThread::Call([&] {
        Widget<QTextEdit>(shown_, kLog)->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    });
    // OnOK is still in its waiting loop, whose Pump takes this message, so the lines are added
    // although the work has not ended. The counter goes from 40 to 90.
    win::PostMessageA(shown_, kAddLines, 50, 0);
    QString last;
    int value = -1;
    EXPECT_TRUE(Eventually([&] {
        QTextEdit* edit = Widget<QTextEdit>(shown_, kLog);
        last = edit->toPlainText();
        value = edit->verticalScrollBar()->value();
        // Checked on every try and not just at the end, so a view that jumps down with an update
        // and back again fails if a try catches it.
        EXPECT_EQ(value, 0) << "the view left where the person put it";
        // The last line is asked for by name because the window and the dialog are already equal
        // before the posted message is handled; equality alone could end the wait with no new line
        // shown.
        return last.endsWith(QStringLiteral("Started file 90\n")) && last == Shown(LayerText(log));
    })) << "the window shows "
        << last.count(QLatin1Char('\n')) << " lines of the dialog's "
        << Shown(LayerText(log)).count(QLatin1Char('\n'));
    EXPECT_EQ(value, 0);
}

// A dialog with lists of many rows the program changes a little at a time.
constexpr UINT kRowsDialog = 5404;
constexpr int kListBox = 1311, kListView = 1312, kTree = 1313, kCheckList = 1314, kCombo = 1315;
constexpr int kRowControls[] = {kListBox, kListView, kTree, kCheckList, kCombo};
// The edits below use fixed row numbers up to 2999, and the tree shares the rows among 30 folders,
// 100 each. A smaller number would put those edits out of range, and one that 30 does not divide
// would leave the tree short of rows.
constexpr int kRows = 3000;

void RegisterRowsTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kRowsDialog;
    t.caption = "Rows";
    t.cx = 300;
    t.cy = 320;
    t.controls = {
        ListBox(kListBox, 7, 7, 90, 180, LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER),
        Control("", kListView, WC_LISTVIEWA, LVS_REPORT | WS_BORDER | WS_TABSTOP, 100, 7, 100, 180),
        Control("", kTree, WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | WS_BORDER, 203, 7, 90, 180),
        ListBox(kCheckList, 7, 190, 90, 100, WS_VSCROLL | WS_BORDER),
        ComboBox(kCombo, 100, 190, 100, 100, CBS_DROPDOWNLIST | WS_VSCROLL),
        DefPushButton("OK", IDOK, 243, 299, 50, 14),
    };
    ui::RegisterTemplate(t);
}

class CRowsDlg : public CDialog {
public:
    CRowsDlg() : CDialog(kRowsDialog, nullptr) {}

    // Fills the controls directly, before the dialog is first compared with its window. Every row
    // has a text that tells its place, so a shifted row shows up in the comparison.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* list = ui::ControlOf<ui::ListBoxControl>(GetDlgItem(kListBox)->m_hWnd);
        auto* view = ui::ControlOf<ui::ListViewControl>(GetDlgItem(kListView)->m_hWnd);
        auto* tree = ui::ControlOf<ui::TreeViewControl>(GetDlgItem(kTree)->m_hWnd);
        auto* checks = ui::ControlOf<ui::ListBoxControl>(GetDlgItem(kCheckList)->m_hWnd);
        auto* combo = ui::ControlOf<ui::ComboControl>(GetDlgItem(kCombo)->m_hWnd);
        checks->SetCheckList(true);
        // The first value says which style bits to touch and the second what to set them to, so
        // the check boxes are turned on and other extended styles stay as they are.
        view->SetExtendedStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
        view->InsertColumn(0, "Path", LVCFMT_LEFT, 60);
        view->InsertColumn(1, "State", LVCFMT_LEFT, 40);
        for (int i = 0; i < kRows; ++i) {
            list->AddString(Numbered("file", i));
            AddRow(*view, i, Numbered("src/file", i));
            checks->AddString(Numbered("file", i));
            // Checks rows 0, 3, 6 and so on up to 2997, 1000 in all. Checks spread over the whole
            // list show whether they stay with their rows when rows before them come and go.
            checks->SetCheck(i, i % 3 == 0 ? 1 : 0);
            combo->AddString(Numbered("url", i));
        }
        for (int f = 0; f < 30; ++f) {
            HTREEITEM folder = AddTreeItem(*tree, TVI_ROOT, Numbered("folder", f));
            for (int i = 0; i < kRows / 30; ++i)
                AddTreeItem(*tree, folder, Numbered("file", i));
        }
        return TRUE;
    }

    // An index inside the list pushes the later rows down; an index equal to the count appends.
    // The second column is a separate step because inserting an item sets only the first.
    static void AddRow(ui::ListViewControl& view, int index, const std::string& path) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<char*>(path.c_str());
        view.InsertItem(item);
        view.SetItemText(index, 1, "deleted");
    }
    // TVI_LAST puts the item after its siblings, so the tree keeps the order of the calls. The
    // handle returned serves as the parent for items below it.
    static HTREEITEM AddTreeItem(ui::TreeViewControl& tree, HTREEITEM parent, const std::string& text) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<char*>(text.c_str());
        return tree.Insert(insert);
    }
};

// A control's rows as the dialog holds them and as its widget shows them, one line each.
std::string LayerRows(HWND dialog, int id) {
    const ui::ControlState s = ui::SnapshotControl(win::GetDlgItem(dialog, id));
    auto selected = [&](size_t i) {
        return std::find(s.selection.begin(), s.selection.end(), static_cast<int>(i)) != s.selection.end();
    };
    std::string out;
    if (id == kListBox || id == kCheckList || id == kCombo) {
        for (size_t i = 0; i < s.items.size(); ++i)
            out += s.items[i] + (i < s.checks.size() && s.checks[i] == 1 ? " [x]" : "") +
                   (selected(i) ? " *" : "") + "\n";
    } else if (id == kListView) {
        for (size_t i = 0; i < s.rows.size(); ++i) {
            for (const std::string& cell : s.rows[i])
                out += cell + "|";
            // One of the two marks has to be a std::string, since two C strings cannot be joined
            // with a plus.
            out += (i < s.checks.size() && s.checks[i] == 1 ? " [x]" : "") +
                   std::string(selected(i) ? " *" : "") + "\n";
        }
    } else {
        // Goes depth first, a parent before its children, with one blank per level, so a file in a
        // folder is " file 5". It is a std::function because a plain lambda cannot call itself by
        // name. A check state other than 0 or 1 gives no mark, which tells an item without a box
        // from an unchecked one.
        std::function<void(const std::vector<ui::TreeItemState>&, int)> level =
            [&](const std::vector<ui::TreeItemState>& items, int depth) {
                for (const ui::TreeItemState& item : items) {
                    out += std::string(static_cast<size_t>(depth), ' ') + item.text +
                           (item.checked == 1   ? " [x]"
                            : item.checked == 0 ? " [ ]"
                                                : "") +
                           (item.expanded ? " +" : "") + (item.selected ? " *" : "") + "\n";
                    level(item.children, depth + 1);
                }
            };
        level(s.tree, 0);
    }
    return out;
}

// The counterpart of LayerRows, read from the widgets, so it runs on the GUI thread. A widget that
// is missing or of another class gives an empty text, which then differs from the dialog's rows
// and fails the comparison.
std::string ShownRows(HWND dialog, int id) {
    std::string out;
    if (id == kListBox || id == kCheckList) {
        QListWidget* list = Widget<QListWidget>(dialog, id);
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const bool checked = id == kCheckList && item->checkState() == Qt::Checked;
            out += item->text().toStdString() + (checked ? " [x]" : "") + (item->isSelected() ? " *" : "") +
                   "\n";
        }
        return out;
    }
    if (id == kCombo) {
        QComboBox* combo = Widget<QComboBox>(dialog, id);
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            out += combo->itemText(i).toStdString() + (combo->currentIndex() == i ? " *" : "") + "\n";
        return out;
    }
    // The list view and the tree are both shown by a QTreeWidget: the list view uses only
    // top-level items and several columns, the tree one column and nesting.
    QTreeWidget* view = Widget<QTreeWidget>(dialog, id);
    if (view == nullptr)
        return out;
    if (id == kListView) {
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = view->topLevelItem(i);
            for (int c = 0; c < view->columnCount(); ++c)
                out += item->text(c).toStdString() + "|";
            out += std::string(item->checkState(0) == Qt::Checked ? " [x]" : "") +
                   (item->isSelected() ? " *" : "") + "\n";
        }
        return out;
    }
    std::function<void(QTreeWidgetItem*, int)> level = [&](QTreeWidgetItem* item, int depth) {
        // checkState reads Unchecked also for an item that has no box. Asking for the role's value
        // first tells the two apart, as LayerRows does with its own check state.
        const QVariant check = item->data(0, Qt::CheckStateRole);
        out += std::string(static_cast<size_t>(depth), ' ') + item->text(0).toStdString() +
               (!check.isValid()                     ? ""
                : item->checkState(0) == Qt::Checked ? " [x]"
                                                     : " [ ]") +
               (item->isExpanded() ? " +" : "") + (view->currentItem() == item ? " *" : "") + "\n";
        for (int i = 0; i < item->childCount(); ++i)
            level(item->child(i), depth + 1);
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        level(view->topLevelItem(i), 0);
    return out;
}

// The first line where two texts part, for a failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Searches backwards from the character before the difference, so that a line break at the
    // difference itself still counts as the end of the line in question. With "x\nab\n" and
    // "x\nac\n" the texts part at 3, the break found is at 1, and the lines shown are "ab" and
    // "ac". Up to that point both texts are the same, so the start found in one also fits the
    // other.
    const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return "dialog: \"" + a.substr(from, a.find('\n', from) - from) + "\" window: \"" +
           b.substr(from, b.find('\n', from) - from) + "\"";
}

// A small change the program makes to one of the lists, on the dialog's thread.
struct RowChange {
    const char* name;
    // The control whose rows must differ after the change. The others are compared as well, so an
    // update that spills into another list is noticed.
    int control;
    std::function<void(HWND dialog)> change;
};

HWND Item(HWND dialog, int id) {
    return win::GetDlgItem(dialog, id);
}

// Counts from zero along the top level: skip 3 gives "folder 3" as long as no folder before it has
// been added or removed.
HTREEITEM TreeRoot(HWND tree, int skip) {
    auto item = reinterpret_cast<HTREEITEM>(win::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int i = 0; i < skip; ++i)
        item = reinterpret_cast<HTREEITEM>(
            win::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    return item;
}

// The changes run in this order on one dialog and each starts from what the former left: the
// refills, for instance, follow the entries that empty their list. Row numbers therefore depend on
// the entries before them, and moving or removing an entry may put a later one out of range.
const RowChange kRowChanges[] = {
    {"AListBoxRowAdded", kListBox,
     [](HWND d) {
         win::SendMessageA(Item(d, kListBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("file new"));
     }},
    {"AListBoxRowSelected", kListBox,
     [](HWND d) { win::SendMessageA(Item(d, kListBox), LB_SETSEL, TRUE, 1500); }},
    {"AListBoxRowDeleted", kListBox,
     [](HWND d) { win::SendMessageA(Item(d, kListBox), LB_DELETESTRING, 7, 0); }},
    {"AListViewRowAdded", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(
             Item(d, kListView), [](ui::ListViewControl& v) { CRowsDlg::AddRow(v, 10, "src/added"); });
     }},
    {"AListViewRowsTextChanged", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(
             Item(d, kListView), [](ui::ListViewControl& v) { v.SetItemText(2500, 1, "restored"); });
     }},
    {"AListViewRowChecked", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(Item(d, kListView),
                                              [](ui::ListViewControl& v) { v.SetCheck(42, true); });
     }},
    {"AListViewRowSelectedByMessage", kListView,
     [](HWND d) {
         // For this message only the state and its mask count, and the row goes in the message's
         // first parameter. The row added at 10 made 3001 rows, so 2999 is the last but one.
         LVITEMA item{};
         item.stateMask = LVIS_SELECTED;
         item.state = LVIS_SELECTED;
         win::SendMessageA(Item(d, kListView), LVM_SETITEMSTATE, 2999, reinterpret_cast<LPARAM>(&item));
     }},
    {"ATreeItemExpanded", kTree,
     [](HWND d) {
         const HWND tree = Item(d, kTree);
         win::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(TreeRoot(tree, 3)));
     }},
    {"ATreeItemSelected", kTree,
     [](HWND d) {
         const HWND tree = Item(d, kTree);
         win::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeRoot(tree, 20)));
     }},
    {"ATreeItemAdded", kTree,
     [](HWND d) {
         ui::WithControl<ui::TreeViewControl>(Item(d, kTree), [&](ui::TreeViewControl& t) {
             CRowsDlg::AddTreeItem(t, TreeRoot(Item(d, kTree), 3), "file added");
         });
     }},
    {"ATreesCheckBoxesTurnedOnAndOneChecked", kTree,
     [](HWND d) {
         const HWND tree = Item(d, kTree);
         // The new style is joined to the present one, so the tree's buttons and lines stay. The
         // boxes are turned on before one of them is checked.
         win::SetWindowLongA(tree, GWL_STYLE, win::GetWindowLongA(tree, GWL_STYLE) | TVS_CHECKBOXES);
         ui::WithControl<ui::TreeViewControl>(
             tree, [&](ui::TreeViewControl& t) { t.SetCheck(TreeRoot(tree, 2), true); });
     }},
    // Each message is an update of its own: those the window has not taken yet join the next.
    {"ListBoxRowsAddedOneByOne", kListBox,
     [](HWND d) {
         for (int i = 0; i < 200; ++i)
             win::SendMessageA(Item(d, kListBox), LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(Numbered("file more", i).c_str()));
     }},
    {"ListBoxRowInTheMiddleChanged", kListBox,
     [](HWND d) {
         // The row goes and another takes its place inside one call, so the number of rows is the
         // same before and after and only the text tells that anything changed.
         ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [](ui::ListBoxControl& l) {
             l.DeleteString(1200);
             l.InsertString(1200, "file changed");
         });
     }},
    {"ListBoxRowsDeleted", kListBox,
     [](HWND d) {
         ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [](ui::ListBoxControl& l) {
             // Rows move up after each deletion, so the same index 40 times takes out the 40 rows
             // that stood at 100 to 139.
             for (int i = 0; i < 40; ++i)
                 l.DeleteString(100);
         });
     }},
    {"ListBoxRowsChangedFarApart", kListBox,
     [](HWND d) {
         // Each row is deleted and put back at the same index, so the count holds and the later
         // numbers still mean the rows they name. The order jumps back and forth so that the
         // changed places do not come sorted.
         for (int at : {5, 2900, 1400}) {
             win::SendMessageA(Item(d, kListBox), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
             win::SendMessageA(Item(d, kListBox), LB_INSERTSTRING, static_cast<WPARAM>(at),
                               reinterpret_cast<LPARAM>(Numbered("file moved", at).c_str()));
         }
         win::SendMessageA(Item(d, kListBox), LB_SETSEL, TRUE, 2900);
     }},
    {"ListBoxManyRowsAddedAtOnce", kListBox,
     [](HWND d) {
         // All 1000 rows go in under one call, unlike the 200 above, which are a message each.
         ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [](ui::ListBoxControl& l) {
             for (int i = 0; i < 1000; ++i)
                 l.AddString(Numbered("file late", i));
         });
     }},
    {"ListBoxEmptied", kListBox, [](HWND d) { win::SendMessageA(Item(d, kListBox), LB_RESETCONTENT, 0, 0); }},
    {"ListBoxRefilledWhole", kListBox,
     [](HWND d) {
         ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [](ui::ListBoxControl& l) {
             for (int i = 0; i < kRows; ++i)
                 l.AddString(Numbered("file again", i));
         });
     }},
    {"ListViewRowsChanged", kListView,
     [](HWND d) {
         for (int at : {1700, 3, 2990}) {
             ui::WithControl<ui::ListViewControl>(Item(d, kListView), [at](ui::ListViewControl& v) {
                 v.SetItemText(at, 0, "src/renamed");
                 // The check goes to the row after the renamed one, so the text and the check
                 // change on different rows. The highest is 2991, within the 3001 rows there are
                 // by now.
                 v.SetCheck(at + 1, true);
             });
         }
     }},
    {"ListViewRowsDeleted", kListView,
     [](HWND d) {
         // A call of its own for each deletion, again at a fixed index: the rows that stood at 500
         // to 529 go.
         for (int i = 0; i < 30; ++i) {
             ui::WithControl<ui::ListViewControl>(Item(d, kListView),
                                                  [](ui::ListViewControl& v) { v.DeleteItem(500); });
         }
     }},
    {"ListViewManyRowsAddedAtOnce", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(Item(d, kListView), [](ui::ListViewControl& v) {
             for (int i = 0; i < 1000; ++i)
                 CRowsDlg::AddRow(v, v.Count(), Numbered("src/late", i));
         });
     }},
    {"ListViewEmptied", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(Item(d, kListView),
                                              [](ui::ListViewControl& v) { v.DeleteAllItems(); });
     }},
    {"ListViewRefilledWhole", kListView,
     [](HWND d) {
         ui::WithControl<ui::ListViewControl>(Item(d, kListView), [](ui::ListViewControl& v) {
             for (int i = 0; i < kRows; ++i)
                 CRowsDlg::AddRow(v, i, Numbered("src/again", i));
             v.SetCheck(7, true);
         });
     }},
    {"CheckListRowsChecked", kCheckList,
     [](HWND d) {
         // None of the three is divisible by 3, so all were unchecked at the start and each
         // SetCheck is a real change, near the top, in the middle and on the last row.
         for (int at : {1, 1501, 2999}) {
             ui::WithControl<ui::ListBoxControl>(Item(d, kCheckList),
                                                 [at](ui::ListBoxControl& l) { l.SetCheck(at, 1); });
         }
     }},
    {"CheckListRowAddedAndDeleted", kCheckList,
     [](HWND d) {
         ui::WithControl<ui::ListBoxControl>(Item(d, kCheckList), [](ui::ListBoxControl& l) {
             // AddString gives the index of the new row, which is checked at once. Deleting row 10
             // then moves it up by one, and its check has to move with it.
             l.SetCheck(l.AddString("file new"), 1);
             l.DeleteString(10);
         });
     }},
    {"CheckListEmptied", kCheckList,
     [](HWND d) { win::SendMessageA(Item(d, kCheckList), LB_RESETCONTENT, 0, 0); }},
    {"ComboRowsChanged", kCombo,
     [](HWND d) {
         // Each index counts in the list as the step before left it. The selection is set last,
         // after the rows have stopped moving.
         win::SendMessageA(Item(d, kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("url new"));
         win::SendMessageA(Item(d, kCombo), CB_DELETESTRING, 1000, 0);
         win::SendMessageA(Item(d, kCombo), CB_INSERTSTRING, 20, reinterpret_cast<LPARAM>("url inserted"));
         win::SendMessageA(Item(d, kCombo), CB_SETCURSEL, 2000, 0);
     }},
    {"ComboEmptied", kCombo, [](HWND d) { win::SendMessageA(Item(d, kCombo), CB_RESETCONTENT, 0, 0); }},
    {"ComboRefilled", kCombo,
     [](HWND d) {
         for (int i = 0; i < 100; ++i)
             win::SendMessageA(Item(d, kCombo), CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(Numbered("url", i).c_str()));
         win::SendMessageA(Item(d, kCombo), CB_SETCURSEL, 50, 0);
     }},
};

using RowsDialogTest = ShownDialogTest<CRowsDlg, kRowsDialog, RegisterRowsTemplate>;

TEST_F(RowsDialogTest, EachSmallChangeOfAListOfThousandsOfRowsShowsInItsWindow) {
    for (int id : kRowControls) {
        const std::string held = LayerRows(shown_, id);
        std::string shown;
        GuiThread::Call([&] { shown = ShownRows(shown_, id); });
        // Compares two truth values and not the texts, so that a failure prints the first line
        // that differs and not thousands of rows.
        ASSERT_EQ(held == shown, true) << "control " << id << " at first: " << FirstDifference(held, shown);
    }
    for (const RowChange& c : kRowChanges) {
        const std::string before = LayerRows(shown_, c.control);
        c.change(shown_);
        Driver().Settle(shown_);
        for (int id : kRowControls) {
            const std::string held = LayerRows(shown_, id);
            if (id == c.control) {
                // Guards the test itself: a change that did nothing would leave both sides equal
                // and pass without showing anything.
                EXPECT_NE(held, before) << c.name << " changed nothing";
            }
            std::string shown;
            GuiThread::Call([&] { shown = ShownRows(shown_, id); });
            EXPECT_TRUE(held == shown)
                << c.name << ", control " << id << ": " << FirstDifference(held, shown);
        }
    }
}

} // namespace

namespace {

// The program's edits of every list in one round: rows inserted, deleted and changed in the middle
// of the lists, far apart.
void EditRound(HWND d, int r) {
    // The multipliers spread the edits over the list, and the remainder by the current count keeps
    // each index in range. With 3000 rows, round 1 inserts at 731 and round 5 at 655, as 3655 %
    // 3000 is 655. Two rows come and two go, so the list keeps its length however many rounds run
    // and the count stays above zero.
    ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [r](ui::ListBoxControl& l) {
        l.InsertString((r * 731) % l.Count(), Numbered("file inserted", r));
        l.DeleteString((r * 1319) % l.Count());
        l.DeleteString((r * 389) % l.Count());
        l.InsertString(l.Count() / 2, Numbered("file middle", r));
    });
    ui::WithControl<ui::ListViewControl>(Item(d, kListView), [r](ui::ListViewControl& v) {
        // One row goes and one comes, so the length holds here too. The check is set in even
        // rounds and cleared in odd ones.
        v.SetItemText((r * 977) % v.Count(), 1, Numbered("state", r));
        v.DeleteItem((r * 211) % v.Count());
        CRowsDlg::AddRow(v, (r * 1531) % v.Count(), Numbered("src/inserted", r));
        v.SetCheck((r * 613) % v.Count(), r % 2 == 0);
    });
    ui::WithControl<ui::ListBoxControl>(Item(d, kCheckList), [r](ui::ListBoxControl& l) {
        l.SetCheck((r * 557) % l.Count(), r % 3 == 0 ? 0 : 1);
        // InsertString gives the place of the new row, which is checked straight away; the
        // deletion after it may move that row and its check together.
        l.SetCheck(l.InsertString((r * 97) % l.Count(), Numbered("file checked", r)), 1);
        l.DeleteString((r * 1201) % l.Count());
    });
    ui::WithControl<ui::TreeViewControl>(Item(d, kTree), [r](ui::TreeViewControl& t) {
        const std::vector<HTREEITEM> folders = t.Children(TVI_ROOT);
        // Wraps any number round the folders there are, so that with 30 folders 37 means folder 7.
        // The handles were read at the start of the round.
        auto folder = [&](int k) { return folders[static_cast<size_t>(k) % folders.size()]; };
        CRowsDlg::AddTreeItem(t, folder(r * 7), Numbered("file added", r));
        const std::vector<HTREEITEM> files = t.Children(folder(r * 13));
        // Folders added by later rounds start out empty, and a remainder by zero must not be
        // taken. A folder with a single file keeps it.
        if (files.size() > 1) {
            t.Delete(files[static_cast<size_t>(r * 31) % files.size()]);
            t.Select(files.front(), TVGN_CARET);
        }
        t.Expand(folder(r * 3), TVE_TOGGLE);
        // Every tenth round a whole folder goes with its files and an empty one comes at the end,
        // so the top level keeps its number of folders.
        if (r % 10 == 0) {
            t.Delete(folder(r));
            CRowsDlg::AddTreeItem(t, TVI_ROOT, Numbered("folder added", r));
        }
    });
    ui::WithControl<ui::ComboControl>(Item(d, kCombo), [r](ui::ComboControl& c) {
        c.DeleteString((r * 443) % c.Count());
        c.InsertString((r * 1009) % c.Count(), Numbered("url inserted", r));
        c.SetCurSel((r * 71) % c.Count());
    });
}

// The list view's rows again, in the other order, as a program sorting them by another column.
void ResortListView(HWND d) {
    ui::WithControl<ui::ListViewControl>(Item(d, kListView), [](ui::ListViewControl& v) {
        // The paths are copied out first because the deletion that follows drops them. Only the
        // first column is kept: AddRow writes "deleted" in the second, and checks are not carried
        // over.
        std::vector<std::string> paths;
        for (int i = 0; i < v.Count(); ++i)
            paths.push_back(v.ItemText(i, 0));
        v.DeleteAllItems();
        // Counts down with an unsigned index: the test comes before the step, so with 3 paths it
        // takes 2, 1 and 0, and with none it does not run.
        for (size_t i = paths.size(); i-- > 0;)
            CRowsDlg::AddRow(v, v.Count(), paths[i]);
    });
}

void RefillListBox(HWND d) {
    win::SendMessageA(Item(d, kListBox), LB_RESETCONTENT, 0, 0);
    ui::WithControl<ui::ListBoxControl>(Item(d, kListBox), [](ui::ListBoxControl& l) {
        // Counts down from "file again 3000" to "file again 1", so the refilled list differs from
        // the one before in each row, though not in its usual length.
        for (int i = 0; i < kRows; ++i)
            l.AddString(Numbered("file again", kRows - i));
    });
}

// Holds the GUI thread until released: updates read meanwhile wait for it together.
class HeldGui {
public:
    // Returns only when the GUI thread is inside the posted work, so anything read afterwards is
    // sure to wait. The work uses this object's members, which is why the object must stay where
    // it is and outlive the work.
    HeldGui() {
        GuiThread::Post([this] {
            held_.set_value();
            release_.get_future().wait();
            if (then_)
                then_();
            done_.set_value();
        });
        held_.get_future().wait();
    }
    // Runs the work on the GUI thread when released, before the updates that waited.
    void Release(std::function<void()> then = nullptr) {
        // Stored before the promise is kept: the GUI thread looks at then_ only after its wait
        // ends, so it sees the finished function. Waiting for done_ at the end means the work, and
        // whatever it refers to in the caller, is finished with when this returns. Call it once
        // for each object, as the promises cannot be kept twice and the GUI thread waits until it
        // is called.
        then_ = std::move(then);
        release_.set_value();
        done_.get_future().wait();
    }

private:
    std::promise<void> held_, release_, done_;
    std::function<void()> then_;
};

TEST_F(RowsDialogTest, ManyEditsOfLongListsArriveAsTheDialogHoldsThemAndAPersonsSelectionStays) {
    // Compares every list with its widget. It is called only after Settle, since before that a
    // difference may just mean an update is on its way.
    auto same = [&](const char* when) {
        for (int id : kRowControls) {
            const std::string held = LayerRows(shown_, id);
            std::string shown;
            GuiThread::Call([&] { shown = ShownRows(shown_, id); });
            EXPECT_TRUE(held == shown) << when << ", control " << id << ": " << FirstDifference(held, shown);
        }
    };
    for (int r = 1; r <= 40; ++r) {
        // Every other round the window is busy while several updates are read: they join.
        std::optional<HeldGui> busy;
        // Built in place, because the posted work holds the object's address and a HeldGui could
        // not be moved into the optional.
        if (r % 2 == 0)
            busy.emplace();
        EditRound(shown_, r);
        Driver().Read(shown_);
        // Rounds 15 and 25 are odd, so the window is free to take the refill and the new order as
        // they come, between the two sets of edits.
        if (r == 15)
            RefillListBox(shown_);
        if (r == 25)
            ResortListView(shown_);
        // The second set uses another number, so its rows and texts differ from the first. In an
        // even round both reads now wait for the GUI thread.
        EditRound(shown_, r + 100);
        Driver().Read(shown_);
        if (busy)
            busy->Release();
        if (r % 5 == 0) {
            Driver().Settle(shown_);
            same(("round " + std::to_string(r)).c_str());
        }
    }

    // The person selects a row while an update the program's edits made waits for the window: the
    // update does not take the selection back, and the dialog does it.
    {
        HeldGui busy;
        // Gives the waiting update a selection of the program's own, which the person's click has
        // to replace and not join.
        win::SendMessageA(Item(shown_, kListBox), LB_SETSEL, TRUE, 2000);
        EditRound(shown_, 99);
        Driver().Read(shown_);
        busy.Release([&] {
            QListWidget* list = Widget<QListWidget>(shown_, kListBox);
            // Row 0 has to be in view for the click to land on it, and the list may have been
            // scrolled. A plain click selects that row alone, hence the {0} expected below.
            list->scrollToTop();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
    }
    std::vector<int> selected;
    // Read before Settle, so this asks about the window by itself; the check after Settle asks
    // whether the dialog took the click over.
    GuiThread::Call([&] { selected = SelectedRows(Widget<QListWidget>(shown_, kListBox)); });
    EXPECT_EQ(selected, std::vector<int>{0}) << "the update read before the click took the selection back";
    Driver().Settle(shown_);
    EXPECT_EQ(ui::SnapshotControl(Item(shown_, kListBox)).selection, std::vector<int>{0});
    same("after the person's click");
}

} // namespace
