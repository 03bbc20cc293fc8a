// A top-level window of the test thread, standing for the environment's main window.
#pragma once

#include "platform/win/window.h"

#include <gtest/gtest.h>

namespace orbeltest {

class HostWindow {
public:
    HostWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpszClassName = "OrbelTestHost";
        win::RegisterClassA(&windowClass); // a second registration fails harmlessly
        window_ = win::CreateWindowExA(0, "OrbelTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                       400, 300, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window_, nullptr);
    }
    ~HostWindow() {
        if (window_ != nullptr)
            win::DestroyWindow(window_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Get() const { return window_; }

private:
    HWND window_ = nullptr;
};

} // namespace orbeltest
