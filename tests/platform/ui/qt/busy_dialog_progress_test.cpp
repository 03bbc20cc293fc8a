// On a desktop with a window manager (an X server and openbox of the test's own, when installed): the
// history dialog's "Get (overwrite)" of a large revision, both questions answered. Over a slow server
// the progress window shows for the transfer after its show delay, with its log; its Cancel ends the
// transfer early, the file keeps its text whole, the progress window goes while the dialog waits
// again, and the dialog answers the person, a second Get included. Over a fast server the Get
// completes.
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "platform/com/com.h"
#include "provider/compare/history_dlg.h"
#include "provider/core/dialog_seams.h"
#include "provider/dialogs/progress_thread.h"
#include "tests/support/provider/session_fixture.h"
#include "tests/support/throttled_relay.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace {

using ui::qt::DialogWindow;
using ui::qt::GuiThread;
using Clock = std::chrono::steady_clock;

// The server's side of a slow line: the large revision takes well over a minute to come.
constexpr size_t kSlowBytesPerSecond = 8 * 1024;
constexpr int kShowDelayMs = 2000;

const std::string kOldText = "the text of the latest revision\n";
const std::string kOverwriteQuestion = "Your existing file content will be overwritten.\nAre you sure?";
const std::string kCheckoutQuestion = "File not checked out to you. Checkout it?";

// A megabyte of text that packs badly, so that the line carries most of it.
std::string LargeText() {
    std::mt19937 random(4711);
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    while (text.size() < 1024 * 1024) {
        for (int i = 0; i < 63; ++i)
            text += letters[random() % (sizeof letters - 1)];
        text += '\n';
    }
    return text;
}

// The session's lines also go to the log of the test's progress window, as the output object of a
// call with progress writes them.
class LoggingOutput : public sessiontest::RecordingOutput {
public:
    CProgressWindow* Progress = nullptr;
    bool WriteStatus(const char* text) override {
        if (Progress != nullptr)
            Progress->AddLog(text);
        return RecordingOutput::WriteStatus(text);
    }
};

// Runs the check on the GUI thread until it holds, or the time passes; its last answer.
bool WithinMs(int ms, const std::function<bool()>& check) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        bool now = false;
        GuiThread::Call([&] { now = check(); });
        if (now || Clock::now() >= deadline)
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The message box that shows now, null when none.
QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            return box;
    return nullptr;
}

class BusyDialogProgressTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        qttest::StartDesktop(sandbox().Env(), 1024, 768, qt_);
        if (IsSkipped() || HasFatalFailure())
            return;
        svn_.emplace(sandbox());
        // r1 the large text, r2 a short one; the project's working copy holds r2.
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo"), {}));
        repo_->Import({{"large.txt", LargeText()}}, "", "The large text");
        testsupport::WorkingCopy setup = repo_->Checkout(Path("setup-wc"));
        setup.Write("large.txt", kOldText);
        setup.Commit("Shorten it");
        server_.emplace(*repo_, testsupport::SvnServeConfig{.anonAccess = testsupport::AnonAccess::Read});
        relay_.emplace(server_->Port(), kSlowBytesPerSecond);
    }
    void TearDown() override {
        if (opener_.joinable()) {
            // A test that failed midway ends its call at once.
            session_->Cancel();
            qttest::CloseEveryWindow();
            opener_.join();
        }
        if (progress_)
            progress_->Stop();
        if (session_ != nullptr)
            session_->Release();
        if (output_ != nullptr)
            output_->Release();
        relay_.reset();
        server_.reset();
        SessionTest::TearDown();
        qt_.reset();
    }

    // A working copy of the repository through url, the session's project on it.
    void OpenProject(const std::string& url) {
        wc_.emplace(testsupport::WorkingCopy(Path("wc"), *svn_));
        svn_->Checkout(url, Path("wc"));
        file_ = wc_->Path("large.txt").string();
        output_ = new CRoot<LoggingOutput>();
        output_->AddRef();
        progress_.emplace();
        output_->Progress = &*progress_;
        IKwScc* context = nullptr;
        ASSERT_TRUE(CreateProviderContextWithOutput(output_, &context));
        session_ = static_cast<COrbelCvs*>(context);
        ASSERT_TRUE(session_->SetUserName("tester"));
        ASSERT_TRUE(session_->SetProject(wc_->Root().c_str(), url.c_str()));
    }

    // The history call of the file on a thread of its own, in progress mode; the dialog's window
    // once it shows.
    HWND OpenHistory() {
        std::promise<void> ended;
        callEnded_ = ended.get_future();
        opener_ = std::thread([this, ended = std::move(ended)]() mutable {
            com::CoInitialize(nullptr);
            session_->BeginCall();
            session_->BeginUI();
            progress_->Attach(session_, nullptr);
            bool reload = false;
            ShowHistoryDialog(nullptr, *session_, file_.c_str(), &reload);
            reloaded_ = reload;
            progress_->Detach(session_);
            session_->EndUI();
            session_->EndCall();
            com::CoUninitialize();
            ended.set_value();
        });
        return qt_->WaitForWindow(IDD_HISTORY);
    }

    // The person picks the large revision.
    void PickLargeRevision(HWND dialog) {
        qttest::OnWindow(dialog, [](DialogWindow& window) {
            auto* list = qobject_cast<QTreeWidget*>(qttest::ControlWidget(window, IDC_HISTORY_REVISIONS));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 2) << "both revisions are listed";
            list->setCurrentItem(list->topLevelItem(1));
        });
        qt_->Driver().Settle(dialog);
    }

    // The person presses "Get (overwrite)" and answers Yes to the overwrite question.
    static void PressGet(HWND dialog) {
        qttest::OnWindow(dialog, [](DialogWindow& window) {
            auto* get = qobject_cast<QPushButton*>(qttest::ControlWidget(window, IDC_HISTORY_GET));
            ASSERT_NE(get, nullptr);
            QTest::mouseClick(get, Qt::LeftButton);
        });
        ASSERT_TRUE(Answer(kOverwriteQuestion, IDYES)) << "no question: " << kOverwriteQuestion;
    }

    // Presses the button of the box with the text once it shows; false when none did.
    static bool Answer(const std::string& text, int button) {
        return WithinMs(qttest::kDeadlineMs, [&] { return AnswerIfShown(text, button); });
    }
    // GUI thread: presses the button when the box with the text shows now.
    static bool AnswerIfShown(const std::string& text, int button) {
        QMessageBox* box = ShownBox();
        // A click reaches a box once the window system shows it.
        if (box == nullptr || box->text().toStdString().find(text) == std::string::npos ||
            box->windowHandle() == nullptr || !box->windowHandle()->isExposed())
            return false;
        auto* pressed = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(button));
        if (pressed == nullptr)
            return false;
        QTest::mouseClick(pressed, Qt::LeftButton);
        return true;
    }

    // The person presses Escape in the dialog; true once the history call has returned.
    bool DialogEndsOnEscape(HWND dialog) {
        qttest::OnWindow(dialog, [](DialogWindow& window) {
            window.activateWindow();
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        // A call that does not end fails the test here; the tear-down then ends it.
        if (callEnded_.wait_for(std::chrono::milliseconds(qttest::kDeadlineMs)) != std::future_status::ready)
            return false;
        opener_.join();
        return true;
    }

    // What the file's folder holds besides the administrative folder.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(wc_->Root()))
            if (entry.path().filename() != ".svn")
                names.push_back(entry.path().filename().string());
        return names;
    }

    HWND ProgressHwnd() { return progress_->WindowHandle(); }

    std::optional<qttest::QtDriverScope> qt_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::SvnServe> server_;
    std::optional<testsupport::ThrottledRelay> relay_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::optional<CProgressWindow> progress_;
    CRoot<LoggingOutput>* output_ = nullptr;
    COrbelCvs* session_ = nullptr;
    std::string file_;
    std::thread opener_;
    std::future<void> callEnded_;
    bool reloaded_ = false;
};

TEST_F(BusyDialogProgressTest,
       OverASlowServerTheProgressWindowShowsForTheGetAndItsCancelEndsItWithTheFileWhole) {
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenProject(relay_->Url("repo"));
    const HWND dialog = OpenHistory();
    ASSERT_NE(dialog, nullptr) << "no history dialog showed";
    PickLargeRevision(dialog);
    // The second time, a Cancel of the first Get ends nothing of the new one.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "the first Get" : "the Get again after the Cancel");
        PressGet(dialog);
        if (round == 1) {
            ASSERT_TRUE(Answer(kCheckoutQuestion, IDYES)) << "no question: " << kCheckoutQuestion;
        }

        // The transfer runs: the progress window shows after its delay, with the call's log. (The
        // check-out question comes again after a check-out that the first Cancel ended.)
        const auto asked = Clock::now();
        ASSERT_TRUE(WithinMs(kShowDelayMs + 8000, [&] {
            AnswerIfShown(kCheckoutQuestion, IDYES);
            return !qttest::ShownFrame(ProgressHwnd()).isEmpty();
        })) << "no progress window showed for the Get";
        EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(kShowDelayMs - 100))
            << "shown before its delay";
        const std::string log = ui::Snapshot(ProgressHwnd()).Find(1018)->text;
        EXPECT_EQ(Count(log, "Get file :"), round) << "the log shows each Get:\n" << log;

        // The person cancels; the Get ends long before the transfer would and says why.
        qttest::OnWindow(ProgressHwnd(), [](DialogWindow& window) {
            auto* cancel = qobject_cast<QPushButton*>(qttest::ControlWidget(window, IDCANCEL));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        std::string told;
        ASSERT_TRUE(WithinMs(qttest::kDeadlineMs, [&] {
            QMessageBox* box = ShownBox();
            if (box != nullptr)
                told = box->text().toStdString();
            return box != nullptr;
        })) << "the Cancel did not end the transfer early";
        EXPECT_NE(told.find("cancel"), std::string::npos) << told;
        EXPECT_EQ(testsupport::ReadFile(file_), kOldText) << "the file keeps its text whole";
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"large.txt"}) << "nothing is left beside it";
        ASSERT_TRUE(Answer(told, IDOK));

        // The dialog waits for the person again: the progress window goes (its window follows the
        // layer's a moment later) and stays away.
        ASSERT_TRUE(WithinMs(qttest::kDeadlineMs, [&] {
            return qttest::ShownFrame(ProgressHwnd()).isEmpty();
        })) << "the progress window stays over the waiting dialog";
        const auto waiting = Clock::now() + std::chrono::milliseconds(kShowDelayMs + 1000);
        while (Clock::now() < waiting) {
            bool shown = true;
            GuiThread::Call([&] { shown = !qttest::ShownFrame(ProgressHwnd()).isEmpty(); });
            ASSERT_FALSE(shown) << "the progress window shows over the waiting dialog";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(DialogEndsOnEscape(dialog)) << "the dialog does not answer";
    EXPECT_FALSE(reloaded_);
}

TEST_F(BusyDialogProgressTest, OverAFastServerTheGetCompletes) {
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenProject(server_->Url());
    const HWND dialog = OpenHistory();
    ASSERT_NE(dialog, nullptr) << "no history dialog showed";
    PickLargeRevision(dialog);
    PressGet(dialog);
    ASSERT_TRUE(Answer(kCheckoutQuestion, IDYES)) << "no question: " << kCheckoutQuestion;
    const std::string large = LargeText();
    const auto deadline = Clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (testsupport::ReadFile(file_) != large && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(testsupport::ReadFile(file_), large) << "the file does not hold the revision";
    ASSERT_TRUE(DialogEndsOnEscape(dialog)) << "the dialog does not answer after the Get";
    EXPECT_TRUE(reloaded_);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"large.txt"});
}

} // namespace
