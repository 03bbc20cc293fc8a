// What single controls show in the real windows and tell their dialog: list columns at the widths
// the dialog gave, a combo box's list filled by the dialog as it opens, the program's icon and a
// running animation.
#include "tests/support/ui/test_driver.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/controls/listview.h"
#include "platform/ui/headless.h"
#include "platform/ui/invoke.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using qttest::QtTest;

// Identifies the panel wherever it is used: the template is registered under it, CPanelDlg is
// built from it, and the tests wait for its window or script its dialog by it.
constexpr UINT kPanel = 5402;
constexpr int kList = 1201, kVersions = 1202, kIcon = 1203, kSpinner = 1204, kStrip = 1205;
// Resource ids of the icon and the clip, as opposed to the control ids above. Both animations open
// the same clip.
constexpr int kProgramIcon = 128, kClip = 208;

// Has to run before a CPanelDlg is shown, because the dialog is built from this template by its id
// alone.
void RegisterPanelTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kPanel;
    t.caption = "Panel";
    t.cx = 260;
    t.cy = 190;
    // The two animations differ in style on purpose: the spinner has ACS_AUTOPLAY, the strip has
    // no style, so one moves and the other rests after the same open message. The icon's entry
    // gives a position but no size.
    t.controls = {
        Control("", kList, WC_LISTVIEWA, LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 7, 246, 70),
        ComboBox(kVersions, 7, 84, 150, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        GroupBox("", -1, 7, 102, 60, 50),
        Icon(kProgramIcon, kIcon, 20, 112),
        Control("", kSpinner, ANIMATE_CLASSA, ACS_CENTER | ACS_AUTOPLAY, 80, 102, 50, 42),
        Control("", kStrip, ANIMATE_CLASSA, 0, 140, 130, 113, 15),
        DefPushButton("OK", IDOK, 203, 170, 50, 14),
    };
    ui::RegisterTemplate(t);
}

// Columns of the history's lists; the version list is filled when it first opens, as the
// difference dialog fills its own; both animations get a clip.
class CPanelDlg : public CDialog {
public:
    CPanelDlg() : CDialog(kPanel, nullptr) {}

    // Fills the list and opens the clips, but leaves the version list empty: its items come from
    // OnDropDown, which the combo box test relies on when it first finds a count of 0.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* list = static_cast<CListCtrl*>(GetDlgItem(kList));
        int column = 0;
        for (const auto& [heading, width] : kColumns)
            list->InsertColumn(column++, heading, LVCFMT_LEFT, width);
        // The columns are in place before the row, since the date goes to subitem 3, the fourth
        // entry of kColumns.
        const int row = list->InsertItem(0, "42");
        list->SetItemText(row, 3, "2026-12-15 00:00:00");
        SendDlgItemMessage(kSpinner, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(kClip)));
        SendDlgItemMessage(kStrip, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(kClip)));
        return TRUE;
    }

    // Hands out a copy under the lock, because the test's thread reads while the dialog, run on
    // the worker thread, may still be adding entries.
    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> hold(lock_);
        return heard_;
    }

    // Public so that the width test can compare against the same numbers the dialog used. The
    // position in the array is the column's index: 1 is Actions, 2 is Author, 3 is Date.
    static constexpr std::pair<const char*, int> kColumns[] = {
        {"Revision", 75}, {"Actions", 100}, {"Author", 150}, {"Date", 200}, {"Message", 200}};

protected:
    // Notes each opening but fills the list at the first one only. Without that guard a second
    // opening would leave 8 items instead of 4.
    void OnDropDown() {
        Note("drop-down");
        if (filled_)
            return;
        filled_ = true;
        for (const char* item : {"LOCAL", "HEAD", "r30", "r20"})
            SendDlgItemMessage(kVersions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Notes the zero-based index of the selection, so picking "HEAD", the second item, is heard as
    // "pick 1".
    void OnSelChange() {
        Note("pick " + std::to_string(static_cast<int>(SendDlgItemMessage(kVersions, CB_GETCURSEL, 0, 0))));
    }
    void OnCloseUp() { Note("close-up"); }
    void OnSelEndCancel() { Note("cancel"); }

private:
    void Note(std::string what) {
        std::lock_guard<std::mutex> hold(lock_);
        heard_.push_back(std::move(what));
    }
    bool filled_ = false;
    // Guards heard_, which Note writes and Heard reads. filled_ needs no lock, as only OnDropDown
    // touches it.
    std::mutex lock_;
    std::vector<std::string> heard_;
    DECLARE_MESSAGE_MAP()
};

// What Heard reports depends on these entries: a notification of the combo box without one leaves
// no trace in the list the tests compare.
BEGIN_MESSAGE_MAP(CPanelDlg, CDialog)
ON_CBN_DROPDOWN(kVersions, &CPanelDlg::OnDropDown)
ON_CBN_SELCHANGE(kVersions, &CPanelDlg::OnSelChange)
ON_CBN_CLOSEUP(kVersions, &CPanelDlg::OnCloseUp)
ON_CONTROL(CBN_SELENDCANCEL, kVersions, &CPanelDlg::OnSelEndCancel)
END_MESSAGE_MAP()

using qttest::Widget;

// The control's width as the layer laid it out, in its pixels.
int LayerWidth(HWND dialog, int id) {
    // Written by the lambda on the window's thread and read here afterwards, so this relies on
    // RunOnWindowThread returning only once the lambda has run. A rectangle that could not be read
    // stays zero and gives the width 0.
    int width = 0;
    ui::RunOnWindowThread(dialog, [&] {
        RECT r{};
        win::GetWindowRect(win::GetDlgItem(dialog, id), &r);
        width = r.right - r.left;
    });
    return width;
}

// How many pixels of the widget's picture differ from its top-left corner, a measure of what it
// draws on its background.
int DrawnPixels(const QImage& picture) {
    int drawn = 0;
    // The corner pixel stands for the background, so the picture must have at least one pixel and
    // the drawing should leave that corner free.
    const QRgb background = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            drawn += picture.pixel(x, y) != background ? 1 : 0;
    }
    return drawn;
}

// Must run on the GUI thread, as grabbing renders the widget; the tests call it inside OnWindow.
// One fixed format without alpha lets two pictures be compared directly with == and !=.
QImage Picture(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each test gets a fresh dialog_, so what it heard starts empty. A test calls Open, works on the
// window through OnWindow, and calls Close last, which joins the worker.
class ControlsTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        RegisterPanelTemplate();
    }

    // Opens the panel on a worker thread; the test ends it with its OK button.
    HWND Open() {
        // DoModal blocks until the dialog ends, so it has the worker to itself while the test goes
        // on as the person at the window.
        worker_ = std::thread([this] { result_ = dialog_.DoModal(); });
        return WaitForWindow(kPanel);
    }

    // With a null window nothing is clicked, and the call still waits for the worker to finish.
    void Close(HWND shown) {
        if (shown != nullptr) {
            OnWindow(shown, [](ui::qt::DialogWindow& window) {
                QTest::mouseClick(Widget<QWidget>(window, IDOK), Qt::LeftButton);
            });
        }
        // The join comes before result_ is read, since the worker writes it as its last step. Its
        // initial 0 differs from IDOK, so the check passes only when DoModal really returned IDOK.
        worker_.join();
        EXPECT_EQ(result_, IDOK);
    }

    CPanelDlg dialog_;

private:
    std::thread worker_;
    INT_PTR result_ = 0;
};

TEST_F(ControlsTest, ListColumnsKeepTheWidthsTheDialogGivesAndAWidthAPersonDraggedUntilTheDialogSetsAnother) {
    HWND shown = Open();
    ASSERT_NE(shown, nullptr);
    const int layerWidth = LayerWidth(shown, kList);
    ASSERT_GT(layerWidth, 0);
    double scale = 0;
    OnWindow(shown, [&](ui::qt::DialogWindow& window) {
        auto* list = Widget<QTreeWidget>(window, kList);
        // Turns the layer's pixels into those of the Qt widget. If the list were 400 wide in the
        // layer and 500 in Qt, the scale would be 1.25 and the 75 of "Revision" would be expected
        // as 93.75, give or take one pixel for rounding.
        scale = static_cast<double>(list->width()) / layerWidth;
        QHeaderView* header = list->header();
        ASSERT_EQ(header->count(), 5);
        for (int c = 0; c < 5; ++c) {
            EXPECT_NEAR(header->sectionSize(c), CPanelDlg::kColumns[c].second * scale, 1.0) << "column " << c;
        }
        QFontMetrics metrics(list->font());
        EXPECT_GT(header->sectionSize(3), metrics.horizontalAdvance(list->topLevelItem(0)->text(3)))
            << "the date shows whole";
        header->resizeSection(1, 30); // a person drags the edge
    });
    // Gives the layer time to bring the widget up to date, so that a refresh that put the old
    // width back over the dragged one would be caught below.
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        EXPECT_EQ(Widget<QTreeWidget>(window, kList)->header()->sectionSize(1), 30);
    });
    ui::WithControl<ui::ListViewControl>(win::GetDlgItem(shown, kList),
                                         [](ui::ListViewControl& list) { list.SetColumnWidth(2, 60); });
    Driver().Settle(shown);
    OnWindow(shown, [&](ui::qt::DialogWindow& window) {
        QHeaderView* header = Widget<QTreeWidget>(window, kList)->header();
        EXPECT_NEAR(header->sectionSize(2), 60 * scale, 1.0);
        // Setting column 2 must leave the dragged column 1 alone. Its 30 is not scaled, because
        // the drag was made in the widget's own pixels.
        EXPECT_EQ(header->sectionSize(1), 30);
    });
    Close(shown);
}

TEST_F(ControlsTest, AComboBoxListOpensWithWhatTheDialogPutInItWhenToldItOpens) {
    // What the dialog hears when the headless driver's script picks the second item.
    std::vector<std::string> scripted;
    {
        // The headless run supplies the reference: the real window must later tell its dialog
        // exactly the same. SetDriver returns the driver it replaces, which is put back before
        // Open needs the Qt one.
        auto headless = std::make_shared<testui::HeadlessDriver>();
        headless->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        auto qt = ui::SetDriver(headless);
        headless->OnDialog(kPanel, testui::Script().Select(kVersions, 1).Click(IDOK));
        // A dialog of its own, so that its notes and its filled list do not mix with those of
        // dialog_.
        CPanelDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        scripted = dialog.Heard();
        ui::SetDriver(qt);
    }
    EXPECT_EQ(scripted, (std::vector<std::string>{"drop-down", "pick 1", "close-up"}));

    HWND shown = Open();
    ASSERT_NE(shown, nullptr);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        auto* combo = Widget<QComboBox>(window, kVersions);
        EXPECT_EQ(combo->count(), 0);
        QTest::mouseClick(combo, Qt::LeftButton);
    });
    // The click and the look at the result are separate calls with a Settle between them, so that
    // the dialog can handle the drop-down and fill the list first.
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        auto* combo = Widget<QComboBox>(window, kVersions);
        ASSERT_TRUE(combo->view()->isVisible()) << "the list opened";
        EXPECT_EQ(combo->count(), 4) << "with the versions the dialog put in it as it opened";
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
    });
    Driver().Settle(shown);
    EXPECT_EQ(dialog_.Heard(), scripted) << "one drop-down for one opening, then the pick";
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        auto* combo = Widget<QComboBox>(window, kVersions);
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentText().toStdString(), "HEAD");
        QTest::mouseClick(combo, Qt::LeftButton); // opens again ...
    });
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        auto* combo = Widget<QComboBox>(window, kVersions);
        ASSERT_TRUE(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Escape); // ... and closes without a pick
    });
    // The list's closing is told once Qt has said no item was picked.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    // Waits for six entries, three from the first opening and three from the second. If they do
    // not all come in time, the loop ends and the comparison below shows what was heard.
    std::vector<std::string> heard;
    do {
        Driver().Settle(shown);
        heard = dialog_.Heard();
    } while (heard.size() < 6 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(heard, (std::vector<std::string>{"drop-down", "pick 1", "close-up", "drop-down", "close-up",
                                               "cancel"}));
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        auto* combo = Widget<QComboBox>(window, kVersions);
        EXPECT_FALSE(combo->view()->isVisible());
        // Still 4 after two openings, and the text is still the earlier pick, since Escape chose
        // nothing.
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentText().toStdString(), "HEAD");
    });
    Close(shown);
}

TEST_F(ControlsTest, AnIconStaticShowsTheProgramsIconAtTheIconsSize) {
    HWND shown = Open();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LayerWidth(shown, kIcon), 32) << "the static takes the icon's size";
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        QWidget* icon = qttest::ControlWidget(window, kIcon);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_GE(icon->width(), 24);
        EXPECT_GE(icon->height(), 24);
        // At least a quarter of the area must differ from the corner: for a 32 by 32 widget, more
        // than 256 of its 1024 pixels.
        EXPECT_GT(DrawnPixels(Picture(icon)), icon->width() * icon->height() / 4) << "a picture is drawn";
    });
    Close(shown);
}

TEST_F(ControlsTest, AnAnimationThatPlaysMovesAndOneThatIsStoppedStandsStill) {
    HWND shown = Open();
    ASSERT_NE(shown, nullptr);
    // The spinner plays as its clip opens (its style); the strip's clip is opened only.
    QImage first, still;
    OnWindow(shown, [&](ui::qt::DialogWindow& window) {
        first = Picture(qttest::ControlWidget(window, kSpinner));
        still = Picture(qttest::ControlWidget(window, kStrip));
    });
    EXPECT_GT(DrawnPixels(first), 20) << "the playing animation shows a picture";
    EXPECT_GT(DrawnPixels(still), 20) << "a stopped clip shows its picture";
    bool moved = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    // Compares with the first picture every 20 milliseconds and stops at the first difference, so
    // a clip that comes round to its first frame again does no harm.
    while (!moved && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        OnWindow(shown, [&](ui::qt::DialogWindow& window) {
            moved = Picture(qttest::ControlWidget(window, kSpinner)) != first;
        });
    }
    EXPECT_TRUE(moved) << "the playing animation moves";

    // Played, the strip moves too; stopped, the spinner stands.
    win::SendMessageA(win::GetDlgItem(shown, kStrip), ACM_PLAY, static_cast<WPARAM>(-1),
                      MAKELPARAM(0, 0xFFFF));
    win::SendMessageA(win::GetDlgItem(shown, kSpinner), ACM_STOP, 0, 0);
    Driver().Settle(shown);
    // The strip was told to repeat its whole clip without end (-1, frames 0 to 0xFFFF), so it
    // cannot run out before this loop looks.
    moved = false;
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (!moved && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        OnWindow(shown, [&](ui::qt::DialogWindow& window) {
            moved = Picture(qttest::ControlWidget(window, kStrip)) != still;
        });
    }
    EXPECT_TRUE(moved) << "the strip moves once it plays";
    // Taken after the stop has settled, because the spinner may rest at another frame than the one
    // in first.
    QImage stopped;
    OnWindow(shown, [&](ui::qt::DialogWindow& window) {
        stopped = Picture(qttest::ControlWidget(window, kSpinner));
    });
    // Several frames' time on the GUI thread: the stopped picture stays as it is.
    ui::qt::GuiThread::Call([] { QTest::qWait(400); });
    OnWindow(shown, [&](ui::qt::DialogWindow& window) {
        EXPECT_EQ(Picture(qttest::ControlWidget(window, kSpinner)), stopped)
            << "the stopped animation stands still";
    });
    Close(shown);
}

} // namespace
