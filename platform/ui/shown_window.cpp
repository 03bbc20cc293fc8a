/*
 * A hidden popup is created under the owner, with this object's address in its user data. When the
 * owner is destroyed the popup goes too, and Procedure marks the object closed and tells the
 * driver. The destructor sets ending_ first, so its own teardown is not reported.
 */
#include "platform/ui/shown_window.h"

#include "platform/ui/driver.h"
#include "platform/win/thread.h"

namespace ui {

namespace {

constexpr const char* kClassName = "ZarnikShownWindow";

} // namespace

ShownWindow::ShownWindow(HWND owner) {
    if (owner == nullptr || win::GetWindowThreadProcessId(owner, nullptr) != win::GetCurrentThreadId())
        return;
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ShownWindow::Procedure;
        wc.lpszClassName = kClassName;
        win::RegisterClassA(&wc);
        return true;
    }();
    (void)registered;
    window_ = win::CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
    if (window_ != nullptr)
        win::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ShownWindow::~ShownWindow() {
    ending_ = true;
    // The window may already have gone with its owner.
    if (window_ != nullptr && win::IsWindow(window_))
        win::DestroyWindow(window_);
}

LRESULT ShownWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        // Null for a window destroyed before the constructor stored the pointer; nothing is
        // reported then.
        auto* self = reinterpret_cast<ShownWindow*>(win::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self != nullptr && !self->ending_) {
            self->closed_ = true;
            CurrentDriver()->CloseShown(hwnd);
        }
    }
    return win::DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace ui
