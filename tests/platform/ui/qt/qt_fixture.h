// The real-window driver for a test, on Qt's offscreen platform, in a sandbox of its own; and
// ways to reach the widgets of a dialog's window from the test's thread.
#pragma once

#include "platform/ui/invoke.h"
#include "platform/ui/mfc.h"
#include "platform/ui/qt/dialog_window.h"
#include "platform/ui/qt/gui_thread.h"
#include "platform/ui/qt/qt.h"
#include "platform/win/process.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ui::qt {

// What the tests read of a dialog's window (GUI thread only).
struct WindowProbe {
    static QWidget* Client(const DialogWindow& window) { return window.client_; }
    // The widget of the control with the id (a visible one first); null when none.
    static QWidget* ControlWidget(const DialogWindow& window, int id) {
        QWidget* hidden = nullptr;
        for (const auto& [hwnd, entry] : window.entries_) {
            if (entry.id != id || entry.kind == WidgetKind::Page)
                continue;
            if (entry.widget->isVisibleTo(window.client_))
                return entry.widget;
            hidden = hidden != nullptr ? hidden : entry.widget;
        }
        return hidden;
    }
    // Every control widget (pages included) with its control id.
    static std::vector<std::pair<int, QWidget*>> ControlWidgets(const DialogWindow& window) {
        std::vector<std::pair<int, QWidget*>> out;
        for (const auto& [hwnd, entry] : window.entries_)
            out.push_back({entry.id, entry.widget});
        return out;
    }
};

} // namespace ui::qt

namespace qttest {

constexpr int kDeadlineMs = 30000;

// The window's client area, where the control widgets sit.
inline QWidget* Client(const ui::qt::DialogWindow& window) {
    return ui::qt::WindowProbe::Client(window);
}
// The widget of the control with the id (a visible one first); null when none.
inline QWidget* ControlWidget(const ui::qt::DialogWindow& window, int id) {
    return ui::qt::WindowProbe::ControlWidget(window, id);
}
// Every control widget with its control id.
inline std::vector<std::pair<int, QWidget*>> ControlWidgets(const ui::qt::DialogWindow& window) {
    return ui::qt::WindowProbe::ControlWidgets(window);
}
// The widget of the control with the id as the kind the test expects; a failure of the test when it
// is not one.
template <class W> W* Widget(const ui::qt::DialogWindow& window, int id) {
    auto* widget = qobject_cast<W*>(ControlWidget(window, id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

// Every window of the GUI thread a person could still answer is closed (a dialog or box that
// showed where none was expected), so that a failed test ends instead of waiting for a person.
inline void CloseEveryWindow() {
    ui::qt::GuiThread::Call([] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
                box->reject();
            else if (w->isVisible())
                w->close();
        }
    });
}

// The real-window driver with the steps only tests take: waiting for a dialog's window, and
// settling it.
class QtDriver : public ui::qt::QtDriver {
public:
    // Waits (up to the time) until a window shows a dialog of the template; the dialog, or null.
    HWND WaitForWindow(UINT templateId, int timeoutMs) {
        ui::qt::ShownWindows& s = ui::qt::Shown();
        std::unique_lock<std::mutex> hold(s.lock);
        HWND found = nullptr;
        s.changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& [hwnd, id] : s.windows) {
                if (id == templateId)
                    found = hwnd;
            }
            return found != nullptr;
        });
        return found;
    }
    // Does the actions a person took in the dialog's window so far and brings the window up to
    // what the dialog shows then (call from any thread but the GUI thread); on return the GUI
    // thread has shown it.
    void Settle(HWND dialog) {
        std::shared_ptr<ui::qt::Session> session = Find(dialog);
        // The actions a person took so far are done first.
        if (session)
            ui::RunOnWindowThread(dialog, [&] {
                RunActions(*session);
                Publish(session);
            });
        ui::qt::GuiThread::Call([] {});
    }
    // Reads what the dialog shows now and hands it to the GUI thread, without waiting for the
    // window to show it (call from any thread but the GUI thread).
    void Read(HWND dialog) {
        std::shared_ptr<ui::qt::Session> session = Find(dialog);
        if (session)
            ui::RunOnWindowThread(dialog, [&] { Publish(session); });
    }
};

// Windows drawn in memory, on a screen of 1280 x 800.
constexpr const char* kInMemory = "offscreen:configfile=" OFFSCREEN_SCREEN;

// Qt takes its platform (and with xcb its display) once in a process, when the GUI thread makes the
// application: the platform, with the display for xcb, of the first driver scope made in this process.
inline std::optional<std::string>& TakenPlatform() {
    static std::optional<std::string> taken;
    return taken;
}

inline std::string PlatformOf(const std::string& platform) {
    const char* display = std::getenv("DISPLAY");
    return platform == "xcb" ? platform + " on " + (display != nullptr ? display : "") : platform;
}

inline void SkipHere(const std::string& why) {
    GTEST_SKIP() << why;
}

// Whether the test's windows need another platform than the one this process took (a desktop of the
// test's own when `platform` is empty, which no process took before). The test then runs alone in a
// process of its own, this program with only it, whose failures are the test's, and is skipped here:
// tests run one to a process (as ctest runs them) never do.
inline bool RunsAlone(const std::string& platform = {}) {
    if (!TakenPlatform() || (!platform.empty() && *TakenPlatform() == PlatformOf(platform)))
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    win::CapturedRun run;
    if (!win::RunAndCapture(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name}, run))
        ADD_FAILURE() << "cannot run " << name << " in a process of its own";
    else if (run.exitCode != 0 || run.output.find("[ RUN      ] " + name + "\n") == std::string::npos)
        ADD_FAILURE() << name << " failed in a process of its own:\n"
                      << run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 8000))
                      << run.error.substr(run.error.size() - std::min<size_t>(run.error.size(), 4000));
    SkipHere("ran in a process of its own, since this one shows windows on " + *TakenPlatform());
    return true;
}

// The real-window driver as the dialog layer's driver while it lives; the one before comes back after.
class QtDriverScope {
public:
    // The platform Qt shows windows on, set before the GUI thread makes the application: by
    // default they are drawn in memory.
    explicit QtDriverScope(const char* platform = kInMemory) {
        setenv("QT_QPA_PLATFORM", platform, 1);
        if (!TakenPlatform())
            TakenPlatform() = PlatformOf(platform);
        driver_ = std::make_shared<QtDriver>();
        previous_ = ui::SetDriver(driver_);
    }
    ~QtDriverScope() { ui::SetDriver(previous_); }
    QtDriverScope(const QtDriverScope&) = delete;
    QtDriverScope& operator=(const QtDriverScope&) = delete;

    QtDriver& Driver() { return *driver_; }

    // The dialog's window once it shows (null after the deadline), brought up to its state.
    HWND WaitForWindow(UINT templateId) {
        HWND dialog = driver_->WaitForWindow(templateId, kDeadlineMs);
        if (dialog != nullptr)
            driver_->Settle(dialog);
        return dialog;
    }

private:
    std::shared_ptr<QtDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
};

// Runs the work on the GUI thread with the dialog's window.
inline void OnWindow(HWND dialog, const std::function<void(ui::qt::DialogWindow&)>& work) {
    ui::qt::GuiThread::Call([&] {
        ui::qt::DialogWindow* window = ui::qt::DialogWindow::Of(dialog);
        ASSERT_NE(window, nullptr) << "no window shows the dialog";
        work(*window);
    });
}

class QtTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RunsAlone(kInMemory))
            scope_.emplace();
    }
    void TearDown() override { scope_.reset(); }

    QtDriver& Driver() { return scope_->Driver(); }
    HWND WaitForWindow(UINT templateId) { return scope_->WaitForWindow(templateId); }
    static void OnWindow(HWND dialog, const std::function<void(ui::qt::DialogWindow&)>& work) {
        qttest::OnWindow(dialog, work);
    }

    testsupport::Sandbox sandbox_{"qt"};

private:
    std::optional<QtDriverScope> scope_;
};

// A modal dialog of the test's own shown on a thread of its own, its window found before the test
// starts and OK pressed when it ends. `Register` makes the dialog's template known.
template <class Dialog, UINT TemplateId, void (*Register)()> class ShownDialogTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        if (IsSkipped())
            return;
        Register();
        worker_ = std::thread([this] { dialog_.DoModal(); });
        shown_ = WaitForWindow(TemplateId);
        ASSERT_NE(shown_, nullptr);
    }
    void TearDown() override {
        if (shown_ != nullptr)
            win::PostMessageA(shown_, WM_COMMAND, IDOK, 0);
        if (worker_.joinable())
            worker_.join();
        QtTest::TearDown();
    }

    Dialog dialog_;
    std::thread worker_;
    HWND shown_ = nullptr;
};

} // namespace qttest
