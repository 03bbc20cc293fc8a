// A window on a user-interface thread of its own, driven from other threads with synchronous
// messages while its thread runs its own loop and timers: the shape of the progress window.
#include "tests/platform/ui/ui_fixture.h"

#include <atomic>
#include <thread>

namespace {

using uitest::Eventually;
using uitest::UiTest;

// Puts a dialog on a thread of its own and drives it from the test's thread and others with
// SendMessageA, which returns only once the window's thread has handled the message. Text travels
// as a plain pointer and stays valid because the sender is blocked meanwhile. The fixture starts
// the thread, waits for the window pointer to be published, and at the end posts WM_QUIT so that
// the thread destroys its own window. Showing and hiding hang on two timers, which the tests fire
// by moving a manual clock. State read directly by other threads is atomic; the rest is fetched on
// the window's thread.
constexpr UINT kProgressDialog = 5201;
constexpr UINT WM_PROGRESS_ATTACH = WM_USER + 1;
constexpr UINT WM_PROGRESS_DETACH = WM_USER + 2;
constexpr UINT WM_PROGRESS_SET = WM_USER + 3;
constexpr UINT WM_PROGRESS_LOG = WM_USER + 4;
// Goes the other way from the four above: the progress window sends it to the listener named by
// ReplyTo.
constexpr UINT WM_PROGRESS_SEEN = WM_USER + 30;
constexpr int kLog = 1018, kAnimation = 1017, kBar = 1125, kText = 1310;

void RegisterProgressTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kProgressDialog;
    t.caption = "Progress...";
    t.fontFace = "MS Sans Serif";
    // WS_VISIBLE is left out, so the window is made hidden and appears only when its show timer
    // fires.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.cx = 298;
    t.cy = 84;
    t.controls = {
        EditText(kLog, 3, 3, 237, 60, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
        Control("Animate1", kAnimation, ANIMATE_CLASSA, ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, 245, 3,
                50, 42),
        PushButton("Cancel", IDCANCEL, 245, 49, 50, 14),
        Control("Progress1", kBar, PROGRESS_CLASSA, WS_DISABLED, 3, 67, 211, 14),
        LText("Progress", kText, 218, 70, 77, 8),
    };
    ui::RegisterTemplate(t);
}

// Sends back to the thread that asked, to show that two threads sending to each other go on.
HWND ReplyTo = nullptr;

class CProgressWnd : public CDialog {
public:
    CProgressWnd() : CDialog(kProgressDialog) {}

    std::vector<std::string> Lines; // on the window's thread only
    // The number of the last line handled from sender 0 and from sender 1. It starts at -1 because
    // 0 is a real line number, and is atomic because the senders read it from their own threads.
    std::atomic<int> LastBySender[2] = {{-1}, {-1}};
    std::atomic<int> Attached{0};
    std::atomic<int> Cancels{0};

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_bar.SetRange32(0, 100);
        m_animation.Open(1007);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kBar, m_bar);
        DDX_Control(dx, kLog, m_log);
        DDX_Control(dx, kAnimation, m_animation);
    }
    LRESULT OnAttach(WPARAM, LPARAM) {
        // The old count is tested, so only the step from 0 to 1 starts the show timer; a second
        // attach while the first holds would not start it again.
        if (Attached++ == 0)
            SetTimer(1, 2000);
        return 0;
    }
    LRESULT OnDetach(WPARAM, LPARAM) {
        // Here the new count is tested, so the hide timer starts when the last attached sender
        // leaves.
        if (--Attached == 0)
            SetTimer(2, 2000);
        return 0;
    }
    LRESULT OnSetProgress(WPARAM text, LPARAM percent) {
        SetDlgItemText(kText, reinterpret_cast<const char*>(text));
        m_bar.SetPos(static_cast<int>(percent));
        // The bar is enabled only between the ends: 50 enables it, 0 and 100 disable it.
        m_bar.EnableWindow(percent >= 1 && percent <= 99);
        // Sent while the asking thread is still blocked in its own send. It works only if that
        // thread goes on handling incoming messages while it waits.
        if (ReplyTo != nullptr)
            win::SendMessageA(ReplyTo, WM_PROGRESS_SEEN, static_cast<WPARAM>(percent), 0);
        return 0;
    }
    // Expects a letter followed by a number, as in "a12", since std::stoi throws on anything else;
    // sender indexes LastBySender and so must be 0 or 1.
    LRESULT OnLog(WPARAM text, LPARAM sender) {
        std::string line = reinterpret_cast<const char*>(text);
        Lines.push_back(line);
        CString all;
        m_log.GetWindowText(all);
        m_log.SetWindowText((all + line + "\r\n").c_str());
        // Far more lines than the log holds, so the scroll stops at the end of the text.
        m_log.LineScroll(32000);
        // Stored last, so a sender that sees its own number knows the line has been logged and
        // shown.
        LastBySender[sender].store(std::stoi(line.substr(1)));
        return 0;
    }
    void OnTimer(UINT_PTR id) {
        // A window timer repeats until killed; left running, this one would show or hide the
        // window again every 2000 ms.
        KillTimer(id);
        if (id == 1) {
            ShowWindow(SW_SHOWNOACTIVATE);
        } else if (id == 2) {
            ShowWindow(SW_HIDE);
            // Empties the control only; Lines keeps what was logged.
            m_log.SetWindowText("");
        }
    }
    // Counts without calling the base, which would end the dialog, so the window outlives both
    // Escape and the button.
    void OnCancel() override { ++Cancels; }

    DECLARE_MESSAGE_MAP()

private:
    CProgressCtrl m_bar;
    CEdit m_log;
    CAnimateCtrl m_animation;
};

// clang-format off
BEGIN_MESSAGE_MAP(CProgressWnd, CDialog)
    ON_MESSAGE(WM_PROGRESS_ATTACH, &CProgressWnd::OnAttach)
    ON_MESSAGE(WM_PROGRESS_DETACH, &CProgressWnd::OnDetach)
    ON_MESSAGE(WM_PROGRESS_SET, &CProgressWnd::OnSetProgress)
    ON_MESSAGE(WM_PROGRESS_LOG, &CProgressWnd::OnLog)
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

std::atomic<CProgressWnd*> Window{nullptr};

class CProgressThread : public CWinThread {
    DECLARE_DYNCREATE(CProgressThread)
public:
    // Runs on the new thread, which makes that thread the window's owner and the one that handles
    // its messages. Returning FALSE ends the thread without entering its message loop.
    BOOL InitInstance() override {
        auto* window = new CProgressWnd();
        if (!window->Create(kProgressDialog)) {
            delete window;
            return FALSE;
        }
        // Published only after Create succeeded, so whoever sees the pointer can also use its
        // m_hWnd.
        Window.store(window);
        return TRUE;
    }
    int ExitInstance() override {
        // Taking the pointer out of Window leaves nothing for others to load while it is deleted.
        // The window is destroyed here because Windows lets only the owning thread do it.
        if (CProgressWnd* window = Window.exchange(nullptr)) {
            window->DestroyWindow();
            delete window;
        }
        return CWinThread::ExitInstance();
    }
};

IMPLEMENT_DYNCREATE(CProgressThread, CWinThread)

// The window of the thread that drives the progress window.
class CListener : public CWnd {
public:
    // Needs no lock: the listener belongs to the test's thread, so OnSeen runs there too.
    std::vector<int> Seen;
    BOOL Make() { return CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }

protected:
    LRESULT OnSeen(WPARAM percent, LPARAM) {
        Seen.push_back(static_cast<int>(percent));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CListener, CWnd)
    ON_MESSAGE(WM_PROGRESS_SEEN, &CListener::OnSeen)
END_MESSAGE_MAP()
// clang-format on

class UiThreadTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterProgressTemplate();
        clock_ = Driver().Clock();
        // Started suspended so that m_bAutoDelete is cleared before the thread can run. Otherwise
        // the object would delete itself when the thread ended, and TearDown still needs its
        // handle.
        thread_ = AfxBeginThread(RUNTIME_CLASS(CProgressThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(thread_, nullptr);
        thread_->m_bAutoDelete = FALSE;
        thread_->ResumeThread();
        ASSERT_TRUE(Eventually([] { return Window.load() != nullptr; }));
        window_ = Window.load();
        dialog_ = window_->m_hWnd;
    }

    void TearDown() override {
        if (thread_ != nullptr) {
            // Ends the thread's message loop, after which ExitInstance destroys the window. The
            // thread must be finished before its object is deleted and the driver is put back.
            thread_->PostThreadMessage(WM_QUIT, 0, 0);
            EXPECT_EQ(win::WaitForSingleObject(thread_->m_hThread, uitest::kDeadlineMs), WAIT_OBJECT_0);
            delete thread_;
        }
        // Also covers a test that stopped at a failed assertion before clearing it.
        ReplyTo = nullptr;
        UiTest::TearDown();
    }

    ui::WindowState Shown() { return ui::Snapshot(dialog_); }

    void Advance(ULONGLONG ms) {
        clock_->Advance(ms);
        // Moving the manual clock doesn't by itself rouse a thread waiting for a timer; this makes
        // it look at the clock again.
        win::WakeTimerWaitersForTesting();
    }

    std::shared_ptr<testsupport::ManualTimerClock> clock_;
    CWinThread* thread_ = nullptr;
    CProgressWnd* window_ = nullptr;
    HWND dialog_ = nullptr;
};

TEST_F(UiThreadTest, TheWindowLivesOnItsOwnThreadAndShowsByItsTimerWithoutActivating) {
    EXPECT_EQ(win::GetWindowThreadProcessId(dialog_, nullptr), thread_->m_nThreadID);
    EXPECT_NE(thread_->m_nThreadID, win::GetCurrentThreadId());
    ui::DialogRecord record = Driver().LastDialog(kProgressDialog);
    EXPECT_FALSE(record.modal);
    EXPECT_EQ(record.thread, thread_->m_nThreadID);
    EXPECT_FALSE(record.shown) << "made hidden";
    EXPECT_EQ(record.opened.Find(kAnimation)->detail, "clip #1007, playing");

    EXPECT_EQ(win::SendMessageA(dialog_, WM_PROGRESS_ATTACH, 7, 0), 0);
    EXPECT_EQ(window_->Attached.load(), 1) << "the sender waited until it was handled";
    // The timer is set for 2000 ms, so 1999 must leave the window hidden and one more makes it
    // due. It then fires on the other thread, hence the polling.
    Advance(1999);
    EXPECT_FALSE(Shown().visible) << "the show timer is not due yet";
    Advance(1);
    ASSERT_TRUE(Eventually([&] { return Shown().visible; }));
    EXPECT_FALSE(Shown().active) << "shown without activating";

    EXPECT_EQ(win::SendMessageA(dialog_, WM_PROGRESS_DETACH, 7, 0), 0);
    EXPECT_EQ(win::SendMessageA(dialog_, WM_PROGRESS_LOG, reinterpret_cast<WPARAM>("a1"), 0), 0);
    Advance(2000);
    ASSERT_TRUE(Eventually([&] { return !Shown().visible; }));
    EXPECT_EQ(Shown().Find(kLog)->text, "") << "the close timer empties the log";
}

TEST_F(UiThreadTest, SendersAreBlockedUntilHandledAndEachSendersOrderIsKept) {
    constexpr int kLines = 40;
    std::atomic<int> notYetHandled{0};
    auto sender = [&](int who) {
        for (int i = 0; i < kLines; ++i) {
            std::string line = std::string(1, static_cast<char>('a' + who)) + std::to_string(i);
            win::SendMessageA(dialog_, WM_PROGRESS_LOG, reinterpret_cast<WPARAM>(line.c_str()), who);
            // Checked straight after the send returns: any value but i would mean the sender was
            // let go before its line was handled.
            if (window_->LastBySender[who].load() != i)
                ++notYetHandled;
        }
    };
    std::thread first(sender, 0);
    std::thread second(sender, 1);
    first.join();
    second.join();
    EXPECT_EQ(notYetHandled.load(), 0);

    std::vector<std::string> lines;
    // Lines belongs to the window's thread, so it is copied there.
    ui::RunOnWindowThread(dialog_, [&] { lines = window_->Lines; });
    ASSERT_EQ(lines.size(), 2u * kLines);
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        int who = line[0] - 'a';
        // The two senders may interleave freely, as in a0, b0, b1, a1, but each one's numbers must
        // run 0, 1, 2 without gaps.
        EXPECT_EQ(std::stoi(line.substr(1)), next[who]) << line;
        ++next[who];
    }
    ui::ControlState log = ui::SnapshotControl(win::GetDlgItem(dialog_, kLog));
    // Each of the 80 lines ends with a line break, so the last line is the empty one after them,
    // at index 80 counting from 0.
    EXPECT_EQ(log.position, 2 * kLines) << "scrolled to the last line";
}

TEST_F(UiThreadTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    CListener listener;
    ASSERT_TRUE(listener.Make());
    ReplyTo = listener.m_hWnd;
    for (int percent : {0, 50, 100}) {
        std::string text = "step " + std::to_string(percent);
        EXPECT_EQ(
            win::SendMessageA(dialog_, WM_PROGRESS_SET, reinterpret_cast<WPARAM>(text.c_str()), percent), 0);
        ui::WindowState shown = Shown();
        EXPECT_EQ(shown.Find(kText)->text, text);
        EXPECT_EQ(shown.Find(kBar)->position, percent);
        EXPECT_EQ(shown.Find(kBar)->enabled, percent == 50);
    }
    // The progress thread's sends were handled here while this thread waited for it.
    EXPECT_EQ(listener.Seen, (std::vector<int>{0, 50, 100}));
    // Cleared before the listener goes, so the progress thread can't send to a destroyed window.
    ReplyTo = nullptr;
    listener.DestroyWindow();
}

TEST_F(UiThreadTest, AScriptFromAnotherThreadRunsOnTheWindowsThread) {
    win::SendMessageA(dialog_, WM_PROGRESS_ATTACH, 1, 0);
    Advance(2000);
    ASSERT_TRUE(Eventually([&] { return Shown().visible; }));

    DWORD ranOn = 0;
    ASSERT_TRUE(Driver().Drive(dialog_, testui::Script()
                                            .Do([&](HWND) { ranOn = win::GetCurrentThreadId(); })
                                            .Key(VK_ESCAPE)
                                            .Click(IDCANCEL)));
    EXPECT_EQ(ranOn, thread_->m_nThreadID);
    EXPECT_EQ(window_->Cancels.load(), 2) << "Escape and the button reach the cancel operation";
    EXPECT_TRUE(Shown().visible) << "cancelling does not close the progress window";

    // A hidden window's button cannot be clicked: the script fails and says why.
    win::SendMessageA(dialog_, WM_PROGRESS_DETACH, 1, 0);
    Advance(2000);
    ASSERT_TRUE(Eventually([&] { return !Shown().visible; }));
    // Called only now, so a failure in the first half still fails the test.
    ExpectFailures();
    EXPECT_FALSE(Driver().Drive(dialog_, testui::Script().Click(IDCANCEL)));
    std::vector<std::string> failures = CollectedFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("\"Progress...\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("hidden"), std::string::npos) << failures[0];
    // Still the two from before: the refused click never reached OnCancel.
    EXPECT_EQ(window_->Cancels.load(), 2);
}

// A program in the framework's shape: its application object shows a wizard and ends.
class CWizardApp : public CWinApp {
public:
    CWizardApp() : CWinApp("Brask") {}
    INT_PTR Shown = 0;
    BOOL InitInstance() override {
        CDialog dlg(kProgressDialog);
        Shown = dlg.DoModal();
        // FALSE tells the framework not to run a message loop: the dialog was the whole program.
        return FALSE;
    }
};

TEST_F(UiThreadTest, AnApplicationRunsItsInitInstanceAndEnds) {
    std::string saved = ui::AppName();
    {
        // The inner block destroys the application object, after which AfxGetApp has to return
        // null. Its constructor also changes the global application name, so the old one is saved
        // before and put back after.
        CWizardApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        Driver().OnDialog(kProgressDialog, testui::Script().Click(IDCANCEL));
        EXPECT_EQ(AfxWinMain(), 0);
        EXPECT_EQ(app.Shown, IDCANCEL);
        EXPECT_EQ(ui::AppName(), "Brask");
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    ui::SetAppName(saved);
}

} // namespace
