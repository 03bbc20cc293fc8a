// The real-window driver for a test, on Qt's offscreen platform, in a sandbox of its own; and
// ways to reach the widgets of a dialog's window from the test's thread.
#pragma once

#include "platform/ui/mfc.h"
#include "platform/ui/qt/dialog_window.h"
#include "platform/ui/qt/gui_thread.h"
#include "platform/ui/qt/qt.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace qttest {

constexpr int kDeadlineMs = 30000;

// The real-window driver as the dialog layer's driver while it lives; the one before comes back after.
class QtDriverScope {
public:
    QtDriverScope() {
        // Before the GUI thread makes the application: windows are drawn in memory, on a screen
        // of 1280 x 800.
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_SCREEN, 1);
        driver_ = std::make_shared<ui::qt::QtDriver>();
        previous_ = ui::SetDriver(driver_);
    }
    ~QtDriverScope() { ui::SetDriver(previous_); }
    QtDriverScope(const QtDriverScope&) = delete;
    QtDriverScope& operator=(const QtDriverScope&) = delete;

    ui::qt::QtDriver& Driver() { return *driver_; }

    // The dialog's window once it shows (null after the deadline), brought up to its state.
    HWND WaitForWindow(UINT templateId) {
        HWND dialog = driver_->WaitForWindow(templateId, kDeadlineMs);
        if (dialog != nullptr)
            driver_->Settle(dialog);
        return dialog;
    }

private:
    std::shared_ptr<ui::qt::QtDriver> driver_;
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
    void SetUp() override { scope_.emplace(); }
    void TearDown() override { scope_.reset(); }

    ui::qt::QtDriver& Driver() { return scope_->Driver(); }
    HWND WaitForWindow(UINT templateId) { return scope_->WaitForWindow(templateId); }
    static void OnWindow(HWND dialog, const std::function<void(ui::qt::DialogWindow&)>& work) {
        qttest::OnWindow(dialog, work);
    }

    testsupport::Sandbox sandbox_{"qt"};

private:
    std::optional<QtDriverScope> scope_;
};

} // namespace qttest
