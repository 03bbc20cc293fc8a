// The provider's own dialogs in the real windows, a person typing key by key and clicking rows: the
// property names typed into the property dialog and a URL typed into the connect dialog are what
// reaches the repository and the dialog, and the File info page's property list takes a click on
// the row standing where the removed or edited row was.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/com/com.h"
#include "provider/core/dialog_seams.h"
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/prop_add_dlg.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/support/components/libsvn_process.h"
#include "tests/support/provider/session_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using qttest::OnWindow;

using qttest::Widget;

class TypedAndClickedDialogsTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (qttest::RunsAlone(qttest::kInMemory))
            return;
        qt_.emplace();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "a\n"}});
        wc_.emplace(repo_->Checkout(Path("wc")));
    }
    void TearDown() override {
        // Whatever a failed test left open ends, so that the test ends.
        if (qt_)
            qttest::CloseEveryWindow();
        if (opener_.joinable())
            opener_.join();
        qt_.reset();
        SessionTest::TearDown();
    }

    COrbelCvs& OpenProject() {
        COrbelCvs& session = NewSession();
        EXPECT_TRUE(session.SetUserName("tester"));
        EXPECT_TRUE(session.SetProject(wc_->Root().c_str(), repo_->Url().c_str()));
        return session;
    }

    // Runs `open` inside one of the session's calls on a thread of its own, as its caller does; the
    // dialog's window once it shows.
    HWND Open(COrbelCvs& session, UINT templateId, std::function<void()> open) {
        opener_ = std::thread([&session, open = std::move(open)] {
            com::CoInitialize(nullptr);
            session.BeginCall();
            open();
            session.EndCall();
            com::CoUninitialize();
        });
        return qt_->WaitForWindow(templateId);
    }
    HWND OpenFileInfo(COrbelCvs& session) {
        const std::string file = wc_->Path("a.txt").string();
        return Open(session, IDD_PROPERTIES_SHEET,
                    [&session, file] { ShowPropertiesSheet(nullptr, &session, file.c_str()); });
    }
    void Close(HWND dialog) {
        OnWindow(dialog, [](ui::qt::DialogWindow& window) { window.close(); });
        opener_.join();
    }

    void Settle(HWND dialog) { qt_->Driver().Settle(dialog); }
    HWND WaitForWindow(UINT templateId) { return qt_->WaitForWindow(templateId); }

    // Types the text into the control key by key, the window showing what the dialog made of each
    // key before the next, as a person types at a tenth of a second a key.
    void TypeKeys(HWND dialog, int id, const std::string& text) {
        OnWindow(dialog,
                 [&](ui::qt::DialogWindow& window) { qttest::ControlWidget(window, id)->setFocus(); });
        Settle(dialog);
        for (char key : text) {
            OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
                QWidget* widget = qttest::ControlWidget(window, id);
                if (auto* combo = qobject_cast<QComboBox*>(widget))
                    widget = combo->lineEdit();
                QTest::keyClick(widget, key);
            });
            Settle(dialog);
        }
    }
    // What the combo box's field shows in the window.
    std::string Shown(HWND dialog, int id) {
        std::string text;
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
            text = Widget<QComboBox>(window, id)->lineEdit()->text().toStdString();
        });
        return text;
    }
    void ClickButton(HWND dialog, int id) {
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
            QTest::mouseClick(Widget<QPushButton>(window, id), Qt::LeftButton);
        });
    }
    void ClickRow(HWND dialog, int id, int row) {
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
            auto* list = Widget<QListWidget>(window, id);
            ASSERT_LT(row, list->count());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
        });
        Settle(dialog);
    }

    // What the dialog shows once `done` holds of it (the last state after the deadline), the window
    // brought up to it.
    ui::WindowState SettleUntil(HWND dialog, const std::function<bool(const ui::WindowState&)>& done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        for (;;) {
            ui::WindowState shown = ui::Snapshot(dialog);
            Settle(dialog);
            if (done(shown) || std::chrono::steady_clock::now() >= deadline)
                return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ui::WindowState UntilProperties(HWND sheet, const std::vector<std::string>& names) {
        return SettleUntil(
            sheet, [&](const ui::WindowState& s) { return s.Find(IDC_FILE_PROPERTIES)->items == names; });
    }

    // The property names of the file, in the working copy or in HEAD, one a line.
    std::string PropertyNames(const std::string& target) { return svn_->Run({"proplist", "-q", target}); }

    testsupport::Svn& svn() { return *svn_; }
    testsupport::WorkingCopy& wc() { return *wc_; }
    const testsupport::Repository& repo() { return *repo_; }

private:
    std::optional<qttest::QtDriverScope> qt_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::thread opener_;
};

TEST_F(TypedAndClickedDialogsTest, PropertyNamesTypedIntoThePropertyDialogAreCommittedAsTyped) {
    COrbelCvs& session = OpenProject();
    HWND sheet = OpenFileInfo(session);
    ASSERT_NE(sheet, nullptr);
    const std::pair<std::string, std::string> typed[] = {
        {"size", "12"}, {"svn:keywords", "Id"}, {"svn:eol-style", "native"}, {"sv", "x"}};
    std::vector<std::string> listed;
    for (const auto& [name, value] : typed) {
        SCOPED_TRACE(name);
        ClickButton(sheet, IDC_FILE_ADD);
        HWND property = WaitForWindow(IDD_PROP_ADD);
        ASSERT_NE(property, nullptr);
        TypeKeys(property, IDC_PROP_NAME, name);
        EXPECT_EQ(Shown(property, IDC_PROP_NAME), name) << "what the window shows";
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(property, IDC_PROP_NAME)), name)
            << "what the dialog has";
        TypeKeys(property, IDC_PROP_VALUE, value);
        ClickButton(property, IDOK);
        listed.push_back(name);
        std::sort(listed.begin(), listed.end());
        const ui::WindowState shown = UntilProperties(sheet, listed);
        ASSERT_EQ(shown.Find(IDC_FILE_PROPERTIES)->items, listed) << ui::Describe(shown);
    }
    Close(sheet);
    const std::string names = "  size\n  sv\n  svn:eol-style\n  svn:keywords\n";
    EXPECT_EQ(PropertyNames(repo().Url("a.txt")), names);
    EXPECT_EQ(PropertyNames(wc().Path("a.txt").string()), names);
}

TEST_F(TypedAndClickedDialogsTest, TheFileInfoPageTakesAClickOnTheRowWhereTheEditedOrRemovedRowStood) {
    wc().PropSet("alpha", "first", "a.txt");
    wc().PropSet("color", "blue", "a.txt");
    wc().Commit("Two properties");
    wc().Update();
    COrbelCvs& session = OpenProject();
    HWND sheet = OpenFileInfo(session);
    ASSERT_NE(sheet, nullptr);
    auto value = [&] { return ui::Snapshot(sheet).Find(IDC_FILE_VALUE)->text; };

    ClickRow(sheet, IDC_FILE_PROPERTIES, 1);
    ASSERT_EQ(value(), "blue");
    ClickButton(sheet, IDC_FILE_EDIT);
    HWND property = WaitForWindow(IDD_PROP_ADD);
    ASSERT_NE(property, nullptr);
    OnWindow(property, [](ui::qt::DialogWindow& window) {
        QWidget* field = qttest::ControlWidget(window, IDC_PROP_VALUE);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    });
    TypeKeys(property, IDC_PROP_VALUE, "green");
    ClickButton(property, IDOK);
    // The page reads the properties again once the edit is committed, and shows no value then.
    SettleUntil(sheet, [](const ui::WindowState& s) { return s.Find(IDC_FILE_VALUE)->text.empty(); });
    ClickRow(sheet, IDC_FILE_PROPERTIES, 1);
    EXPECT_EQ(value(), "green") << "the edited row, clicked again";

    ClickRow(sheet, IDC_FILE_PROPERTIES, 0);
    EXPECT_EQ(value(), "first");
    ClickButton(sheet, IDC_FILE_REMOVE);
    ui::WindowState shown = UntilProperties(sheet, {"color"});
    ASSERT_EQ(shown.Find(IDC_FILE_PROPERTIES)->items, std::vector<std::string>{"color"})
        << ui::Describe(shown);
    ClickRow(sheet, IDC_FILE_PROPERTIES, 0);
    EXPECT_EQ(ui::Snapshot(sheet).Find(IDC_FILE_PROPERTIES)->selection, std::vector<int>{0});
    EXPECT_EQ(value(), "green") << "the row where the removed one stood, clicked";
    ClickButton(sheet, IDC_FILE_REMOVE);
    shown = UntilProperties(sheet, {});
    EXPECT_TRUE(shown.Find(IDC_FILE_PROPERTIES)->items.empty()) << ui::Describe(shown);
    Close(sheet);
    EXPECT_EQ(PropertyNames(repo().Url("a.txt")), "");
    EXPECT_EQ(PropertyNames(wc().Path("a.txt").string()), "");
    EXPECT_EQ(wc().Status("a.txt"), "") << "nothing left uncommitted";
}

TEST_F(TypedAndClickedDialogsTest, AUrlTypedIntoTheConnectDialogBesideKnownRootsStaysAsTyped) {
    COrbelCvs& session = OpenProject();
    session.SetOptionList("/SVN/KNOWNROOTS", {"svn://h/a", "svn://h/c"});
    CConnect2CVS connect;
    connect.SetContext(&session);
    HWND dialog = Open(session, IDD_CONNECT, [&connect] { connect.DoModal(); });
    ASSERT_NE(dialog, nullptr);
    // The field starts with the first known root: the person selects it all and types over it.
    OnWindow(dialog, [](ui::qt::DialogWindow& window) {
        QLineEdit* field = Widget<QComboBox>(window, IDC_CONNECT_URL)->lineEdit();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    });
    TypeKeys(dialog, IDC_CONNECT_URL, "svn://h/abc");
    EXPECT_EQ(Shown(dialog, IDC_CONNECT_URL), "svn://h/abc") << "what the window shows";
    EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(dialog, IDC_CONNECT_URL)), "svn://h/abc")
        << "what the dialog has";
    Close(dialog);
    connect.SetContext(nullptr);
}

} // namespace
