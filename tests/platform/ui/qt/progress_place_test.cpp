// Where the progress window stands each time it shows, on a desktop with a window manager (an X
// server and openbox of the test's own, when installed) and drawn in memory: wholly inside the work
// area, at its bottom-right corner, also when its size changes after the show; and the place that
// is saved when it hides is the layer's own, never one the window system gave it on the way.
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "platform/ui/invoke.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"
#include "provider/core/settings.h"
#include "provider/dialogs/progress_thread.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using ui::qt::DialogWindow;
using ui::qt::GuiThread;

constexpr int kRounds = 20;

std::string Describe(const QRect& r) {
    std::ostringstream text;
    text << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

// Runs the check on the GUI thread until it holds, or the deadline passes; its last answer.
bool Eventually(const std::function<bool()>& check) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    for (;;) {
        bool now = false;
        GuiThread::Call([&] { now = check(); });
        if (now || std::chrono::steady_clock::now() >= deadline)
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class ProgressPlaceTest : public ::testing::Test {
protected:
    // The driver on the platform, the progress window's settings fresh: shown and hidden soon
    // after the attach and the detach, so that twenty rounds take no long.
    void Begin(const char* platform) {
        scope_.emplace(platform);
        ASSERT_TRUE(WriteSetting("/PROGRESS/SHOWDELAY", "20"));
        ASSERT_TRUE(WriteSetting("/PROGRESS/CLOSEDELAY", "20"));
    }
    void TearDown() override { scope_.reset(); }

    // Shows and hides the window twenty times; every other time its size changes after the show.
    void ShowAndHideTwentyTimes() {
        CProgressWindow progress;
        std::thread([&] { progress.AddLog("Fetching 3000 files"); }).join();
        const HWND hwnd = progress.WindowHandle();
        ASSERT_NE(hwnd, nullptr);
        RECT made{};
        win::GetWindowRect(hwnd, &made);
        const SIZE size{made.right - made.left, made.bottom - made.top};
        QSize normal; // the frame at the template's size
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("showing " + std::to_string(round + 1));
            std::thread([&] { progress.Attach(nullptr, nullptr); }).join();
            ASSERT_EQ(scope_->Driver().WaitForWindow(1004, qttest::kDeadlineMs), hwnd);
            QWindow* handle = nullptr;
            GuiThread::Call([&] { handle = DialogWindow::Of(hwnd)->windowHandle(); });
            if (round % 2 == 1) {
                // Taller and wider, at the same top-left corner: past the work area's edges.
                ui::RunOnWindowThread(hwnd, [&] {
                    win::SetWindowPos(hwnd, nullptr, 0, 0, size.cx + 90, size.cy + 60,
                                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                });
            }
            QRect frame;
            QRect area;
            const bool cornered = Eventually([&] {
                DialogWindow* window = DialogWindow::Of(hwnd);
                if (window == nullptr || !window->isVisible() || !handle->isExposed())
                    return false;
                // The window system's account of the frame (the widget's may lag behind it).
                frame = handle->frameGeometry();
                area = QGuiApplication::primaryScreen()->availableGeometry();
                // The size the layer gave it after the show has reached the window.
                if (round == 0)
                    normal = frame.size();
                const bool sized = round % 2 == 1
                                       ? frame.width() > normal.width() && frame.height() > normal.height()
                                       : frame.size() == normal;
                return sized && frame.right() == area.right() && frame.bottom() == area.bottom();
            });
            EXPECT_TRUE(cornered) << "the frame " << Describe(frame)
                                  << " stands at the corner of the work area " << Describe(area);
            std::thread([&] { progress.Detach(nullptr); }).join();
            ASSERT_TRUE(Eventually(
                [&] { return DialogWindow::Of(hwnd) == nullptr || !DialogWindow::Of(hwnd)->isVisible(); }));
            // The window's thread has hidden it and saved its place.
            ASSERT_TRUE(Eventually([&] { return !win::IsWindowVisible(hwnd); }));
            ui::RunOnWindowThread(hwnd, [] {});
            CStr x, y;
            EXPECT_TRUE(PeekSetting("/PROGRESS/X", x));
            EXPECT_TRUE(PeekSetting("/PROGRESS/Y", y));
            EXPECT_EQ(x, std::to_string(made.left)) << "no place but the layer's own is saved";
            EXPECT_EQ(y, std::to_string(made.top));
            if (round % 2 == 1) {
                ui::RunOnWindowThread(hwnd, [&] {
                    win::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                });
            }
        }
        progress.Stop();
    }

    std::optional<qttest::QtDriverScope> scope_;
    testsupport::Sandbox sandbox_{"qt"};
};

TEST_F(ProgressPlaceTest, UnderAWindowManagerEveryShowingStandsWhollyInsideTheWorkAreaAtItsCorner) {
    if (qttest::RunsAlone())
        return;
    if (!qttest::WindowManagerDisplay::Available())
        GTEST_SKIP() << "Xvfb and openbox are not installed";
    std::optional<std::string> display = qttest::WindowManagerDisplay::Start(1400, 1100, qttest::kDeadlineMs);
    ASSERT_TRUE(display);
    sandbox_.Env().Set("DISPLAY", *display);
    Begin("xcb");
    EXPECT_TRUE(qttest::WindowManagerDisplay::WaitUntilManaged(qttest::kDeadlineMs))
        << "openbox manages no window";
    ShowAndHideTwentyTimes();
}

TEST_F(ProgressPlaceTest, DrawnInMemoryEveryShowingStandsWhollyInsideTheWorkAreaAtItsCorner) {
    if (qttest::RunsAlone(qttest::kInMemory))
        return;
    Begin(qttest::kInMemory);
    ShowAndHideTwentyTimes();
}

} // namespace
