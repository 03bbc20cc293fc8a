// A person's clicks and typing in the real windows reach the dialog class as the same
// notifications the headless driver's scripts send; a modal dialog opened on a worker thread
// runs there, and its message box is answered in a window too.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "tests/support/ui/test_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <mutex>
#include <thread>

namespace {

using qttest::QtTest;

constexpr UINT kOrder = 5401;
constexpr int kName = 1101, kUrgent = 1102, kSize = 1103;

void RegisterOrderTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kOrder;
    t.caption = "Order";
    t.cx = 200;
    t.cy = 90;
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
        SendDlgItemMessage(kSize, CB_SETCURSEL, 0, 0);
        return TRUE;
    }

    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> hold(lock_);
        return heard_;
    }
    bool AskFirst = false;
    int Answer = 0;

protected:
    void OnOK() override {
        Note("OK");
        if (AskFirst) {
            Answer = MessageBox("Send the order now?", "Order", MB_YESNO | MB_ICONQUESTION);
            if (Answer != IDYES)
                return;
        }
        CDialog::OnOK();
    }
    void OnUrgent() { Note("urgent clicked, checked " + std::to_string(IsDlgButtonChecked(kUrgent))); }
    void OnNameChange() {
        CString name;
        GetDlgItemText(kName, name);
        Note("name \"" + std::string(name) + "\"");
    }
    void OnSizeChange() {
        Note("size " + std::to_string(static_cast<int>(SendDlgItemMessage(kSize, CB_GETCURSEL, 0, 0))));
    }

private:
    void Note(std::string what) {
        std::lock_guard<std::mutex> hold(lock_);
        heard_.push_back(std::move(what));
    }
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
    void SetUp() override {
        QtTest::SetUp();
        RegisterOrderTemplate();
    }
};

template <class W> W* Widget(ui::qt::DialogWindow& window, int id) {
    auto* widget = qobject_cast<W*>(window.ControlWidget(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

TEST_F(ActionsTest, ClicksAndTypingInTheWindowSendWhatTheHeadlessDriversScriptsSend) {
    // What the dialog hears when the headless driver plays the person.
    std::vector<std::string> scripted;
    {
        auto headless = std::make_shared<testui::HeadlessDriver>();
        headless->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        auto qt = ui::SetDriver(headless);
        headless->OnDialog(kOrder,
                           testui::Script().Click(kUrgent).Type(kName, "ab").Select(kSize, 1).Click(IDOK));
        COrderDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        scripted = dialog.Heard();
        ui::SetDriver(qt);
    }
    ASSERT_FALSE(scripted.empty());

    COrderDlg dialog;
    INT_PTR result = 0;
    std::thread worker([&] { result = dialog.DoModal(); });
    HWND shown = WaitForWindow(kOrder);
    ASSERT_NE(shown, nullptr);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        QCheckBox* urgent = Widget<QCheckBox>(window, kUrgent);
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
        QTest::keyClick(Widget<QComboBox>(window, kSize), Qt::Key_Down);
    });
    Driver().Settle(shown);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        EXPECT_EQ(Widget<QComboBox>(window, kSize)->currentText().toStdString(), "Large");
        QTest::mouseClick(Widget<QPushButton>(window, IDOK), Qt::LeftButton);
    });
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
        ranOn = win::GetCurrentThreadId();
        result = dialog.DoModal();
    });
    HWND shown = WaitForWindow(kOrder);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(win::GetWindowThreadProcessId(shown, nullptr), ranOn);
    OnWindow(shown, [](ui::qt::DialogWindow& window) {
        QTest::mouseClick(Widget<QPushButton>(window, IDOK), Qt::LeftButton);
    });
    // The box shows on the GUI thread while the worker waits for its answer.
    QMessageBox* box = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (box == nullptr && std::chrono::steady_clock::now() < deadline) {
        ui::qt::GuiThread::Call([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
                    box = b;
            }
            if (box != nullptr) {
                EXPECT_EQ(box->windowTitle().toStdString(), "Order");
                EXPECT_EQ(box->text().toStdString(), "Send the order now?");
                auto* yes = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(IDYES));
                ASSERT_NE(yes, nullptr);
                QTest::mouseClick(yes, Qt::LeftButton);
            }
        });
        if (box == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(box, nullptr) << "no message box showed";
    worker.join();
    EXPECT_EQ(dialog.Answer, IDYES);
    EXPECT_EQ(result, IDOK);
}

} // namespace
