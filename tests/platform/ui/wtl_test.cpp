// Windows in the window library's shape: a modeless settings window in a message loop with a
// filter and an idle handler, ended by a message from another thread, and a modal about box.
#include "tests/platform/ui/ui_fixture.h"

#include "platform/ui/wtl/dialogimpl.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using uitest::UiTest;

constexpr UINT kSettings = 129, kAbout = 100;
constexpr int kCheckSvn = 1000, kStopAndExit = 1005, kAboutButton = 57664;

void RegisterTemplates() {
    using namespace ui::rc;
    ui::DialogTemplate settings;
    settings.id = kSettings;
    settings.caption = "Zarnik read-only flag file monitor";
    settings.fontFace = "MS Sans Serif";
    // WS_VISIBLE is left out, so Create makes the window hidden; the first test checks this and
    // the second has to call ShowWindow itself.
    settings.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;
    settings.cx = 312;
    settings.cy = 359;
    settings.controls = {
        PushButton("Apply", IDOK, 62, 338, 48, 14),
        PushButton("&About...", kAboutButton, 256, 338, 48, 14),
        AutoCheckBox("Monitor files controlled by Subversion.", kCheckSvn, 17, 86, 135, 10),
        PushButton("Stop and Exit", kStopAndExit, 202, 338, 48, 14),
    };
    ui::RegisterTemplate(settings);

    ui::DialogTemplate about;
    about.id = kAbout;
    about.caption = "About monitoring service";
    about.cx = 233;
    about.cy = 169;
    about.controls = {DefPushButton("OK", IDOK, 176, 11, 50, 14)};
    ui::RegisterTemplate(about);
}

class CAboutDlg : public CDialogImpl<CAboutDlg> {
public:
    enum { IDD = kAbout };
    bool Centred = false;

    // clang-format off
    BEGIN_MSG_MAP(CAboutDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnCloseCmd)
        COMMAND_ID_HANDLER(IDCANCEL, OnCloseCmd)
    END_MSG_MAP()
    // clang-format on

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        // GetParent gives the owner passed to DoModal, so the box is centred on the window that
        // opened it.
        Centred = CenterWindow(GetParent()) != FALSE;
        return TRUE;
    }
    // Serves both IDOK and IDCANCEL; passing the id on makes it the result of DoModal.
    LRESULT OnCloseCmd(WORD, WORD id, HWND, BOOL&) {
        EndDialog(id);
        return 0;
    }
};

// The window is its own message filter and idle handler. Loop must be set before Create, because
// OnInitDialog runs inside Create and registers the window there.
class CMainDlg : public CDialogImpl<CMainDlg>, public CMessageFilter, public CIdleHandler {
public:
    enum { IDD = kSettings };
    CMessageLoop* Loop = nullptr;
    int Applies = 0;
    // Atomic because the second thread polls it while the loop's thread raises it.
    std::atomic<int> Idles{0};
    INT_PTR AboutResult = 0;
    bool Destroyed = false;

    // A modeless dialog gets keyboard handling only if its loop offers it messages this way. It is
    // what turns Escape into the IDCANCEL command that reaches OnCancel.
    BOOL PreTranslateMessage(MSG* msg) override { return CWindow::IsDialogMessage(msg); }
    BOOL OnIdle() override {
        ++Idles;
        return FALSE;
    }

    // clang-format off
    BEGIN_MSG_MAP(CMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_MOVE, OnMove)
        COMMAND_ID_HANDLER(IDOK, OnApply)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        COMMAND_ID_HANDLER(kStopAndExit, OnStopAndExit)
        COMMAND_ID_HANDLER(kAboutButton, OnAbout)
    END_MSG_MAP()
    // clang-format on

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        Loop->AddMessageFilter(this);
        Loop->AddIdleHandler(this);
        CheckDlgButton(kCheckSvn, BST_CHECKED);
        return TRUE;
    }
    // A move to 666, 666 is the stop request. Other moves, such as the 1, 1 the test sends first,
    // set handled to FALSE and go on to default handling.
    LRESULT OnMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        if (wParam != 666 || lParam != 666) {
            handled = FALSE;
            return 0;
        }
        // A window can be destroyed only by the thread that made it. A message sent from another
        // thread is handled on this one, which is why the stop request comes as a message.
        DestroyWindow();
        // The quit code becomes the return value of Loop->Run, which tells this ending from the
        // Stop and Exit button's.
        win::PostQuitMessage(666);
        return 0;
    }
    LRESULT OnApply(WORD, WORD, HWND, BOOL&) {
        ++Applies;
        return 0;
    }
    // Only hides the window, so the loop keeps running and the window can be shown again.
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    LRESULT OnStopAndExit(WORD, WORD, HWND, BOOL&) {
        DestroyWindow();
        win::PostQuitMessage(kStopAndExit);
        return 0;
    }
    LRESULT OnAbout(WORD, WORD, HWND, BOOL&) {
        CAboutDlg about;
        // The active window becomes the owner. DoModal runs its own loop inside this handler, so
        // AboutResult is set only once the box has closed.
        AboutResult = about.DoModal(win::GetActiveWindow());
        return 0;
    }
    // Takes the window out of the loop's lists when its handle is gone, so the loop does not call
    // an object that may soon be destroyed.
    void OnFinalMessage(HWND) override {
        Destroyed = true;
        Loop->RemoveMessageFilter(this);
        Loop->RemoveIdleHandler(this);
    }
};

class WtlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterTemplates();
    }
};

TEST_F(WtlTest, TheLoopRunsUntilAnotherThreadAsksTheWindowToStop) {
    CAppModule module;
    module.Init(nullptr, nullptr);
    CMessageLoop loop;
    module.AddMessageLoop(&loop);
    CMainDlg main;
    main.Loop = &loop;
    ASSERT_NE(main.Create(nullptr), nullptr);
    EXPECT_FALSE(win::IsWindowVisible(main.m_hWnd)) << "made hidden";
    EXPECT_EQ(module.GetMessageLoop(), &loop);

    // The handle is copied for the other thread because m_hWnd is cleared when the window is
    // destroyed.
    HWND window = main.m_hWnd;
    // The wait is bounded at 5000 sleeps of 1 ms. If the loop does not idle by then, the stop
    // request still goes out and the test fails on its checks instead of hanging.
    std::thread second([window, &main] {
        // Sent once the loop has gone idle, so that idling is seen whatever the threads' timing.
        for (int i = 0; i < 5000 && main.Idles.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A second start of the program shows the window, then the stop request ends it.
        win::SendMessageA(window, WM_MOVE, 1, 1);
        win::SendMessageA(window, WM_MOVE, 666, 666);
    });
    // Must run while the second thread is sending: SendMessageA returns there only after this
    // thread has handled the message. Joining before Run would block both.
    int code = loop.Run();
    second.join();
    EXPECT_EQ(code, 666);
    EXPECT_TRUE(main.Destroyed);
    EXPECT_EQ(main.m_hWnd, nullptr);
    EXPECT_GT(main.Idles, 0) << "the loop idled while it waited";
    module.RemoveMessageLoop();
    module.Term();
}

TEST_F(WtlTest, TheSettingsWindowsButtonsAndEscapeAndAModalAboutBox) {
    CMessageLoop loop;
    CMainDlg main;
    main.Loop = &loop;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    // Set up before the button is pressed, because the about box opens in the middle of the
    // settings window's script. Return presses its default button, so AboutResult is IDOK.
    Driver().OnDialog(
        kAbout, testui::Script()
                    .Expect([](const ui::WindowState& s) { return s.caption == "About monitoring service"; },
                            "the about box")
                    .Key(VK_RETURN));
    // The settings window's buttons, pressed the way a person would; the loop runs them.
    ASSERT_TRUE(Driver().Drive(
        main.m_hWnd, testui::Script()
                         .Click(IDOK)
                         .Click(kAboutButton)
                         .Key(VK_ESCAPE)
                         .Expect([](const ui::WindowState& s) { return !s.visible; }, "Escape hid the window")
                         .Do([](HWND window) { win::ShowWindow(window, SW_SHOW); })
                         .Click(kStopAndExit)));
    // Run returns the id posted by OnStopAndExit, so this also shows that Escape did not end the
    // loop.
    EXPECT_EQ(loop.Run(), kStopAndExit);
    EXPECT_EQ(main.Applies, 1);
    EXPECT_EQ(main.AboutResult, IDOK);
    EXPECT_TRUE(main.Destroyed);
    ui::DialogRecord about = Driver().LastDialog(kAbout);
    EXPECT_EQ(about.opened.owner, Driver().LastDialog(kSettings).hwnd);
}

} // namespace
