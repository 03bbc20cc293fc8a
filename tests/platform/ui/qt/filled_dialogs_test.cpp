// The main dialogs as a person meets them: opened by the code that opens them, on real working
// copies, after their initialisation has filled them (a file's history with a long message and
// dates, the difference dialog, the commit message dialog with its issue field, every options page,
// Brask's log after a clean-up), drawn into dialog-pictures/ of the build folder and checked for
// text that does not fit where it shows.
#include "tests/platform/ui/qt/cut_text.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#include "cleanup/resource.h"
#include "cleanup/wizard.h"
#include "platform/com/com.h"
#include "provider/compare/history_dlg.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/dialog_seams.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/support/components/libsvn_process.h"
#include "tests/support/provider/session_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using qttest::OnWindow;

constexpr const char* kLongMessage =
    "Make the parser accept nested comments and report the line where an unclosed comment starts; "
    "before this change a comment left open at the end of a file turned the rest of the file into one "
    "comment and the error named the last line instead of the first (issue #4711).\n"
    "The old behaviour is kept behind the --flat-comments switch for the build scripts that need it.";

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

using qttest::CloseEveryWindow;

class FilledDialogTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (qttest::RunsAlone(qttest::kInMemory))
            return;
        qt_.emplace();
        svn_.emplace(sandbox());
        QDir().mkpath(QStringLiteral(DIALOG_PICTURES));
    }
    void TearDown() override {
        qt_.reset();
        SessionTest::TearDown();
    }

    // A project on a working copy of the repository folder `module`; the session stays open.
    COrbelCvs& OpenProject(const testsupport::Repository& repo, const testsupport::WorkingCopy& wc,
                           const std::string& module) {
        COrbelCvs& session = NewSession();
        EXPECT_TRUE(session.SetUserName("tester"));
        EXPECT_TRUE(session.SetProject(wc.Root().c_str(), repo.Url(module).c_str()));
        return session;
    }

    // Opens a dialog as its caller does, on a thread of its own with COM, inside one of the
    // session's calls when a session is given; `look` gets the dialog once its window shows, and
    // the window's close box ends it afterwards.
    void Show(UINT templateId, COrbelCvs* session, const std::function<void()>& open,
              const std::function<void(HWND)>& look) {
        std::thread opener([&] {
            com::CoInitialize(nullptr);
            if (session != nullptr)
                session->BeginCall();
            open();
            if (session != nullptr)
                session->EndCall();
            com::CoUninitialize();
        });
        HWND dialog = qt_->WaitForWindow(templateId);
        EXPECT_NE(dialog, nullptr) << "dialog " << templateId << " showed no window";
        if (dialog != nullptr) {
            look(dialog);
            OnWindow(dialog, [](ui::qt::DialogWindow& window) { window.close(); });
        } else {
            CloseEveryWindow();
        }
        opener.join();
    }

    // Brings the window up to what the dialog shows, checks that no text of a control a person
    // sees is cut, and draws it into the named picture.
    void Look(HWND dialog, const std::string& picture) {
        qt_->Driver().Settle(dialog);
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
            std::vector<std::string> cut = qttest::CutTexts(window);
            EXPECT_TRUE(cut.empty()) << picture << " cuts texts off:" << Joined(cut);
            QString file = QStringLiteral(DIALOG_PICTURES "/%1.png").arg(QString::fromStdString(picture));
            EXPECT_TRUE(window.grab().save(file)) << "cannot write " << file.toStdString();
        });
    }

    // What the dialog shows once `done` holds of it (the last state after the deadline), its window
    // brought up to it.
    ui::WindowState SettleUntil(HWND dialog, const std::function<bool(const ui::WindowState&)>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        for (;;) {
            qt_->Driver().Settle(dialog);
            ui::WindowState shown = ui::Snapshot(dialog);
            if (done(shown) || std::chrono::steady_clock::now() >= deadline)
                return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Selects a tab of the dialog's tab control as a person's click does.
    void ClickTab(HWND dialog, int tabControl, int index) {
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
            QWidget* tabs = qttest::ControlWidget(window, tabControl);
            ASSERT_NE(tabs, nullptr);
            auto* bar = tabs->findChild<QTabBar*>(QStringLiteral("tabs"));
            ASSERT_NE(bar, nullptr);
            ASSERT_LT(index, bar->count());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        });
        qt_->Driver().Settle(dialog);
    }

    // The history of a file on a branch: an import, an edit with a long message naming an issue,
    // the branch's copy and an edit on the branch. The project is the branch's working copy.
    struct History {
        testsupport::Repository repo;
        testsupport::WorkingCopy wc;
        std::string file;
    };
    History MakeHistory() {
        testsupport::Repository repo =
            testsupport::Repository::Create(*svn_, Path("repo"), {testsupport::Layout::Standard, false});
        repo.Import({{"src/parser.c", "int parse() { return 0; }\n"}, {"readme.txt", "read me\n"}}, "trunk",
                    "Import the parser and its notes");
        testsupport::WorkingCopy trunk = repo.Checkout(Path("trunk-wc"), "trunk");
        trunk.Write("src/parser.c", "int parse() { return 1; }\n");
        trunk.Commit(kLongMessage);
        svn_->Run({"copy", repo.Url("trunk"), repo.Url("branches/release-1.0"), "-m", "Branch for 1.0"});
        testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "branches/release-1.0");
        wc.Write("src/parser.c", "int parse() { return 2; }\n");
        wc.Commit("Fix the crash on an empty file");
        wc.Update();
        std::string file = wc.Path("src/parser.c").string();
        return History{std::move(repo), std::move(wc), std::move(file)};
    }

    testsupport::Svn& svn() { return *svn_; }
    qttest::QtDriverScope& qt() { return *qt_; }

private:
    std::optional<qttest::QtDriverScope> qt_;
    std::optional<testsupport::Svn> svn_;
};

TEST_F(FilledDialogTest, TheHistoryDialogShowsALongMessageAndTheDatesOfEachPageWithNoTextCutOff) {
    History history = MakeHistory();
    COrbelCvs& session = OpenProject(history.repo, history.wc, "branches/release-1.0");
    Show(
        IDD_HISTORY, &session, [&] { ShowHistoryDialog(nullptr, session, history.file.c_str(), nullptr); },
        [&](HWND dialog) {
            // The older revision, with the long message, chosen as a person would.
            OnWindow(dialog, [](ui::qt::DialogWindow& window) {
                auto* list = qobject_cast<QTreeWidget*>(qttest::ControlWidget(window, IDC_HISTORY_REVISIONS));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->topLevelItemCount(), 4) << "the file's four revisions are listed";
                list->setCurrentItem(list->topLevelItem(2));
            });
            qt().Driver().Settle(dialog);
            ui::WindowState shown = ui::Snapshot(dialog);
            EXPECT_NE(shown.Find(IDC_HISTORY_LOG_TEXT)->text.find("unclosed comment"), std::string::npos)
                << "the long message shows: " << ui::Describe(shown);
            Look(dialog, "filled-history-file-log");
            ClickTab(dialog, IDC_HISTORY_TABS, 1);
            EXPECT_FALSE(ui::Snapshot(dialog).Find(IDC_HISTORY_REVISIONS)->rows.empty());
            Look(dialog, "filled-history-project-history");
            ClickTab(dialog, IDC_HISTORY_TABS, 2);
            EXPECT_TRUE(ui::Snapshot(dialog).Find(IDC_HISTORY_GRAPH)->visible);
            Look(dialog, "filled-history-repository-graph");
        });
}

TEST_F(FilledDialogTest, TheHistoryListsShowRevisionsActionsAuthorsAndDatesWhole) {
    History history = MakeHistory();
    COrbelCvs& session = OpenProject(history.repo, history.wc, "branches/release-1.0");
    bool widthsShown = true;
    Show(
        IDD_HISTORY, &session, [&] { ShowHistoryDialog(nullptr, session, history.file.c_str(), nullptr); },
        [&](HWND dialog) {
            OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
                // A message or a path is as long as its author made it: its column may cut it,
                // and the log text and the repository graph show it whole.
                const std::map<int, std::set<int>> lists = {{IDC_HISTORY_REVISIONS, {4}},
                                                            {IDC_HISTORY_PATHS, {1, 2}}};
                for (const auto& [id, freeText] : lists) {
                    auto* list = qobject_cast<QTreeWidget*>(qttest::ControlWidget(window, id));
                    ASSERT_NE(list, nullptr);
                    ASSERT_GT(list->topLevelItemCount(), 0);
                    if (!qttest::ShowsColumnWidths(list)) {
                        widthsShown = false;
                        continue;
                    }
                    std::vector<std::string> elided = qttest::ElidedCells(list, freeText);
                    EXPECT_TRUE(elided.empty()) << "list " << id << " cuts texts off:" << Joined(elided);
                }
            });
        });
    if (!widthsShown)
        GTEST_SKIP() << "the window shows every list column at one width, not the widths the dialog sets";
}

TEST_F(FilledDialogTest, TheDifferenceDialogShowsTheFilesVersionsAndToolsWithNoTextCutOff) {
    History history = MakeHistory();
    COrbelCvs& session = OpenProject(history.repo, history.wc, "branches/release-1.0");
    Show(
        IDD_SCC_DIFF, &session, [&] { ShowDiffDialog(nullptr, session, history.file.c_str()); },
        [&](HWND dialog) {
            ui::WindowState shown = ui::Snapshot(dialog);
            EXPECT_FALSE(shown.Find(IDC_DIFF_FIRST_VERSION)->items.empty()) << ui::Describe(shown);
            Look(dialog, "filled-difference");
        });
}

TEST_F(FilledDialogTest, TheCommitMessageDialogOfAnIssueTrackersWorkingCopyShowsItsIssueFieldWhole) {
    testsupport::Repository repo = testsupport::Repository::Create(svn(), Path("repo"));
    repo.Import({{"a.txt", "a\n"}});
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"));
    wc.PropSet("bugtraq:message", "Issue: %BUGID%");
    wc.PropSet("bugtraq:logregex", "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+\n(\\d+)");
    wc.Commit("Connect the issue tracker");
    wc.Update();
    COrbelCvs& session = OpenProject(repo, wc, "");
    Show(
        IDD_ASK_MESSAGE, &session,
        [&] {
            // A comment that names no issue: the dialog asks for one.
            CStr message = "Make the parser accept nested comments";
            session.GetCommitMessage(message);
        },
        [&](HWND dialog) {
            ui::WindowState shown = ui::Snapshot(dialog);
            ASSERT_NE(shown.Find(IDC_ASK_MESSAGE_BUGID), nullptr) << ui::Describe(shown);
            EXPECT_EQ(shown.Find(IDC_ASK_MESSAGE_BUGID_LABEL)->text, "Bug-ID / Issue-Number :");
            EXPECT_EQ(shown.Find(IDC_ASK_MESSAGE_TEXT)->text, "Make the parser accept nested comments");
            Look(dialog, "filled-commit-message");
        });
}

TEST_F(FilledDialogTest, EveryOptionsPageOpenedForAFileShowsItsSettingsWithNoTextCutOff) {
    History history = MakeHistory();
    COrbelCvs& session = OpenProject(history.repo, history.wc, "branches/release-1.0");
    session.SetOptionList("/SVN/KNOWNROOTS", {history.repo.Url(), "svn://svn.example.org/projects"});
    Show(
        IDD_PROPERTIES_SHEET, &session, [&] { ShowPropertiesSheet(nullptr, &session, history.file.c_str()); },
        [&](HWND dialog) {
            const std::vector<std::string> pages = ui::Snapshot(dialog).Find(AFX_IDC_TAB_CONTROL)->items;
            ASSERT_EQ(pages.size(), 5u) << "the file's page and the four options pages";
            for (size_t i = 0; i < pages.size(); ++i) {
                SCOPED_TRACE(pages[i]);
                ClickTab(dialog, AFX_IDC_TAB_CONTROL, static_cast<int>(i));
                Look(dialog, "filled-options-" + std::to_string(i + 1));
            }
        });
}

TEST_F(FilledDialogTest, BrasksLogPageAfterACleanUpShowsTheLongLogWithNoTextCutOff) {
    testsupport::Repository repo = testsupport::Repository::Create(svn(), Path("repo"));
    repo.Import({{"src/main.c", "int main;\n"}, {"docs/notes.txt", "notes\n"}});
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"));
    // Each file and folder at the top is a line of the log, and so is each folder walked.
    for (int i = 0; i < 12; ++i) {
        testsupport::WriteFile(wc.Path("object-file-of-the-parser-" + std::to_string(i) + ".obj"), "x\n");
        testsupport::WriteFile(wc.Path("draft of the chapter " + std::to_string(i) + ".txt"), "x\n");
    }
    testsupport::WriteFile(wc.Path("src/generated-by-the-build/parser.obj"), "x\n");
    const std::string root = wc.Root().string();
    brask::RegisterTemplates();
    HWND shownDialog = nullptr;
    Show(
        IDD_BRASK_WIZARD, nullptr,
        [] {
            CpsWizard wizard;
            wizard.SetWizardMode();
            wizard.DoModal();
        },
        [&](HWND dialog) {
            shownDialog = dialog;
            OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
                auto* folder = qobject_cast<QLineEdit*>(qttest::ControlWidget(window, IDC_FOLDER));
                ASSERT_NE(folder, nullptr);
                folder->setFocus();
                QTest::keyClicks(folder, QString::fromStdString(root));
            });
            qt().Driver().Settle(dialog);
            OnWindow(dialog, [](ui::qt::DialogWindow& window) {
                auto* next = qobject_cast<QPushButton*>(qttest::ControlWidget(window, ID_WIZNEXT));
                ASSERT_NE(next, nullptr);
                QTest::mouseClick(next, Qt::LeftButton);
            });
            // The clean-up ends with a box that says the work is finished.
            bool answered = false;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
            while (!answered && std::chrono::steady_clock::now() < deadline) {
                ui::qt::GuiThread::Call([&] {
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        auto* box = qobject_cast<QMessageBox*>(w);
                        if (box == nullptr || !box->isVisible())
                            continue;
                        EXPECT_EQ(box->text().toStdString(), " Work finished.");
                        auto* ok = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(IDOK));
                        ASSERT_NE(ok, nullptr);
                        QTest::mouseClick(ok, Qt::LeftButton);
                        answered = true;
                    }
                });
                if (!answered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(answered) << "no box said the work was finished";
            // The wizard turns to its second page once the box is gone.
            ui::WindowState shown = SettleUntil(dialog, [](const ui::WindowState& s) {
                const ui::ControlState* log = s.Find(IDC_LOG);
                return log != nullptr && log->visible;
            });
            const ui::ControlState* log = shown.Find(IDC_LOG);
            ASSERT_TRUE(log != nullptr && log->visible) << "no log page: " << ui::Describe(shown);
            EXPECT_NE(log->text.find("object-file-of-the-parser-11.obj"), std::string::npos) << log->text;
            Look(dialog, "filled-brask-log");
        });
    EXPECT_NE(shownDialog, nullptr);
}

} // namespace
