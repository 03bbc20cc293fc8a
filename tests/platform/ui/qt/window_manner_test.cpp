// Real windows stand, stack and take the activation as the window layer has them: the layer's
// screen is the real one; the progress window comes up beside the window a person types in
// without taking the activation, at the work area's corner, top-most and translucent as its
// settings say; and where a person moves it is where the layer, and the next window, has it.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/invoke.h"
#include "platform/ui/qt/screen.h"
#include "platform/win/geometry.h"
#include "provider/compare/history_dlg.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/settings.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/progress_thread.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <thread>

namespace {

using qttest::QtTest;
using ui::qt::DialogWindow;
using ui::qt::GuiThread;

// A window of a template that a person types in while an operation runs, as the environment's own
// window is: a modeless dialog on a thread of its own with its message loop. (While a modal dialog
// waits for the person, the progress window does not show at all.)
class WindowInUse {
public:
    explicit WindowInUse(UINT templateId) {
        std::promise<DWORD> started;
        std::future<DWORD> threadId = started.get_future();
        thread_ = std::thread([templateId, &started] {
            CDialog dialog(templateId, nullptr);
            const bool made = dialog.Create(templateId, nullptr) != FALSE;
            if (made)
                dialog.ShowWindow(SW_SHOW);
            started.set_value(win::GetCurrentThreadId());
            MSG msg{};
            while (win::GetMessageA(&msg, nullptr, 0, 0) > 0) {
                win::TranslateMessage(&msg);
                win::DispatchMessageA(&msg);
            }
            if (made && win::IsWindow(dialog.m_hWnd))
                dialog.DestroyWindow();
        });
        threadId_ = threadId.get();
    }
    ~WindowInUse() {
        win::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    WindowInUse(const WindowInUse&) = delete;
    WindowInUse& operator=(const WindowInUse&) = delete;

private:
    DWORD threadId_ = 0;
    std::thread thread_;
};

// A progress window of the test's own, made by its first call from an operation's thread; its
// thread ends with it, and its window goes.
class Progress {
public:
    Progress() {
        std::thread([this] { window_.AddLog("Sending a.txt"); }).join();
    }
    ~Progress() { window_.Stop(); }
    void Attach(HWND owner = nullptr) {
        std::thread([&] { window_.Attach(nullptr, owner); }).join();
    }
    void Detach() {
        std::thread([&] { window_.Detach(nullptr); }).join();
    }
    HWND Hwnd() { return window_.WindowHandle(); }

private:
    CProgressWindow window_;
};

const char* const kProgressValues[] = {"OLDSTYLE", "TRANSPARENT", "TRANSPARENCY", "X", "Y"};

class WindowMannerTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        // Shown soon after the attach, so that the test need not wait the two seconds a person does.
        ASSERT_TRUE(WriteSetting("/PROGRESS/SHOWDELAY", "20"));
        ProgressSettings({});
    }

    // The progress window's own values: those given, the others empty (their defaults).
    static void ProgressSettings(const std::map<std::string, std::string>& values) {
        for (const char* name : kProgressValues) {
            auto it = values.find(name);
            ASSERT_TRUE(WriteSetting(("/PROGRESS/" + std::string(name)).c_str(),
                                     it != values.end() ? it->second : ""));
        }
    }

    // Runs the check on the GUI thread until it holds the same answer three rounds in a row (the
    // window system's own events between them are handled), or the deadline passes; its last answer.
    static bool Settled(const std::function<bool()>& check) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        int inRow = 0;
        bool last = false;
        while (std::chrono::steady_clock::now() < deadline) {
            bool now = false;
            GuiThread::Call([&] { now = check(); });
            inRow = now == last ? inRow + 1 : 1;
            last = now;
            if (inRow >= 3 && now)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return last;
    }

    // The progress window showing, brought up to the layer's state.
    HWND ShownProgress(Progress& progress) {
        HWND shown = WaitForWindow(1004);
        EXPECT_EQ(shown, progress.Hwnd());
        return shown;
    }

    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowMannerTest, TheWindowLayerMeasuresTheRealScreenWhileRealWindowsShow) {
    RECT work{};
    ASSERT_TRUE(win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.top, 0);
    EXPECT_EQ(work.right, 1280);
    EXPECT_EQ(work.bottom, 800);
    EXPECT_EQ(win::GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(win::GetSystemMetrics(SM_CYSCREEN), 800);
}

TEST_F(WindowMannerTest, TheProgressWindowComesUpAtTheCornerBesideTheDialogInUseWithoutTakingItsActivation) {
    const struct {
        UINT id;
        const char* name;
    } dialogs[] = {
        // Each leaves the corner free on a 1280 x 800 screen.
        {IDD_ASK_MESSAGE, "commit message"},
        {IDD_HISTORY, "history"},
        {IDD_SCC_DIFF, "difference"},
        {IDD_CONNECT, "connect"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        WindowInUse inUseWindow(d.id);
        HWND dialog = WaitForWindow(d.id);
        ASSERT_NE(dialog, nullptr);
        DialogWindow* inUse = nullptr;
        QWidget* typingInto = nullptr;
        ASSERT_TRUE(Settled([&] {
            inUse = DialogWindow::Of(dialog);
            typingInto = QApplication::focusWidget();
            return QApplication::activeWindow() == inUse && inUse->isAncestorOf(typingInto);
        })) << "the dialog in use is active and has the focus";
        {
            Progress progress;
            progress.Attach();
            HWND shown = ShownProgress(progress);
            ASSERT_NE(shown, nullptr);
            DialogWindow* window = nullptr;
            EXPECT_TRUE(Settled([&] {
                window = DialogWindow::Of(shown);
                return window != nullptr && window->isVisible() && QApplication::activeWindow() == inUse &&
                       QApplication::focusWidget() == typingInto;
            })) << "the person's typing still goes into the dialog in use";
            GuiThread::Call([&] {
                EXPECT_FALSE(window->isActiveWindow());
                QRect frame = window->frameGeometry();
                EXPECT_EQ(frame.right(), WorkArea().right());
                EXPECT_EQ(frame.bottom(), WorkArea().bottom());
                EXPECT_FALSE(frame.intersects(inUse->frameGeometry()))
                    << "the dialog stands at " << inUse->frameGeometry().x() << ","
                    << inUse->frameGeometry().y() << " " << inUse->frameGeometry().width() << "x"
                    << inUse->frameGeometry().height();
                EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_NEAR(window->windowOpacity(), 191 / 255.0, 0.002) << "25% transparent";
            });
            progress.Detach();
        }
        OnWindow(dialog, [](DialogWindow& window) { window.close(); });
    }
}

TEST_F(WindowMannerTest, TheProgressWindowsSettingsGiveItsStackingOpacityAndPlace) {
    const struct {
        const char* name;
        std::map<std::string, std::string> values;
        bool topMost;
        double opacity;
        std::optional<POINT> at; // where the layer has it; none: the work area's corner
    } cases[] = {
        {"the defaults", {}, true, 191 / 255.0, std::nullopt},
        {"not transparent at all", {{"TRANSPARENCY", "0"}}, true, 1.0, std::nullopt},
        {"half transparent", {{"TRANSPARENCY", "50"}}, true, 127 / 255.0, std::nullopt},
        {"no transparency", {{"TRANSPARENT", "0"}}, false, 1.0, std::nullopt},
        {"a saved place", {{"X", "40"}, {"Y", "60"}}, true, 191 / 255.0, POINT{40, 60}},
        {"X without Y", {{"X", "40"}}, true, 191 / 255.0, std::nullopt},
    };
    WindowInUse inUseWindow(IDD_ASK_MESSAGE);
    HWND dialog = WaitForWindow(IDD_ASK_MESSAGE);
    ASSERT_NE(dialog, nullptr);
    DialogWindow* inUse = nullptr;
    ASSERT_TRUE(Settled([&] {
        inUse = DialogWindow::Of(dialog);
        return QApplication::activeWindow() == inUse;
    }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressSettings(c.values);
        Progress progress;
        progress.Attach();
        HWND shown = ShownProgress(progress);
        ASSERT_NE(shown, nullptr);
        DialogWindow* window = nullptr;
        EXPECT_TRUE(Settled([&] {
            window = DialogWindow::Of(shown);
            return window != nullptr && window->isVisible() && QApplication::activeWindow() == inUse;
        })) << "the dialog in use stays active";
        RECT layer{};
        win::GetWindowRect(shown, &layer);
        GuiThread::Call([&] {
            EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topMost);
            EXPECT_NEAR(window->windowOpacity(), c.opacity, 0.002);
            QRect frame = window->frameGeometry();
            if (c.at) {
                POINT back = ui::qt::LayerPlace(frame.topLeft(), frame.size(),
                                                SIZE{layer.right - layer.left, layer.bottom - layer.top});
                EXPECT_LE(std::abs(back.x - c.at->x), 1) << "the window stands where the layer has it";
                EXPECT_LE(std::abs(back.y - c.at->y), 1);
                EXPECT_LE(std::abs(frame.x() - c.at->x), 40) << "near the saved place on the screen";
                EXPECT_LE(std::abs(frame.y() - c.at->y), 40);
            } else {
                EXPECT_EQ(frame.right(), WorkArea().right());
                EXPECT_EQ(frame.bottom(), WorkArea().bottom());
            }
        });
        progress.Detach();
    }
    OnWindow(dialog, [](DialogWindow& window) { window.close(); });
}

TEST_F(WindowMannerTest,
       TheOldStyleProgressWindowIsCentredOverItsOwnerNeitherOnTopNorTranslucentNorActivated) {
    ProgressSettings({{"OLDSTYLE", "1"}, {"TRANSPARENCY", "50"}, {"X", "40"}, {"Y", "60"}});
    WindowInUse inUseWindow(IDD_HISTORY);
    HWND dialog = WaitForWindow(IDD_HISTORY);
    ASSERT_NE(dialog, nullptr);
    DialogWindow* inUse = nullptr;
    ASSERT_TRUE(Settled([&] {
        inUse = DialogWindow::Of(dialog);
        return QApplication::activeWindow() == inUse;
    }));
    {
        Progress progress;
        progress.Attach(dialog);
        HWND shown = ShownProgress(progress);
        ASSERT_NE(shown, nullptr);
        DialogWindow* window = nullptr;
        EXPECT_TRUE(Settled([&] {
            window = DialogWindow::Of(shown);
            return window != nullptr && window->isVisible() && QApplication::activeWindow() == inUse;
        })) << "the dialog in use stays active";
        GuiThread::Call([&] {
            EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_NEAR(window->windowOpacity(), 1.0, 0.002);
            QPoint centre = window->frameGeometry().center();
            QPoint ownerCentre = inUse->frameGeometry().center();
            EXPECT_LE((centre - ownerCentre).manhattanLength(), 4)
                << centre.x() << "," << centre.y() << " over " << ownerCentre.x() << "," << ownerCentre.y();
        });
        // Off its owner again before the owner goes, as at the end of an operation.
        progress.Detach();
    }
    OnWindow(dialog, [](DialogWindow& window) { window.close(); });
}

TEST_F(WindowMannerTest, WhereAPersonMovesTheProgressWindowIsWhereItIsSavedAndComesBack) {
    const QPoint moved(100, 120);
    {
        Progress progress;
        progress.Attach();
        HWND shown = ShownProgress(progress);
        ASSERT_NE(shown, nullptr);
        QSize frameSize;
        OnWindow(shown, [&](DialogWindow& window) {
            window.move(moved);
            frameSize = window.frameGeometry().size();
        });
        RECT layer{};
        POINT expected{};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            win::GetWindowRect(shown, &layer);
            expected = ui::qt::LayerPlace(moved, frameSize,
                                          SIZE{layer.right - layer.left, layer.bottom - layer.top});
        } while ((layer.left != expected.x || layer.top != expected.y) &&
                 std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(layer.left, expected.x) << "the window layer knows where the window stands";
        EXPECT_EQ(layer.top, expected.y);
        // The close box hides it and keeps its place.
        OnWindow(shown, [](DialogWindow& window) { window.close(); });
        EXPECT_TRUE(Settled([&] { return !win::IsWindowVisible(shown); }));
        // The window's thread has done with the close (it hides, then writes the place).
        ui::RunOnWindowThread(shown, [] {});
        CStr x, y;
        EXPECT_TRUE(PeekSetting("/PROGRESS/X", x));
        EXPECT_TRUE(PeekSetting("/PROGRESS/Y", y));
        EXPECT_EQ(x, std::to_string(expected.x));
        EXPECT_EQ(y, std::to_string(expected.y));
        progress.Detach();
    }
    Progress again;
    again.Attach();
    HWND shown = ShownProgress(again);
    ASSERT_NE(shown, nullptr);
    OnWindow(shown, [&](DialogWindow& window) {
        EXPECT_LE((window.frameGeometry().topLeft() - moved).manhattanLength(), 2)
            << "back where the person left it";
    });
    again.Detach();
}

} // namespace
