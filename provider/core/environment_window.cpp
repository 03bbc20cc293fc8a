#include "provider/core/environment_window.h"

#include "platform/win/message.h"
#include "platform/win/window.h"

void EnableParentWindow(HWND window, bool enable) {
    if (window != nullptr)
        win::EnableWindow(window, enable ? TRUE : FALSE);
}

void GiveFocusTo(HWND window) {
    if (window != nullptr)
        win::SetFocus(window);
}

void PumpThreadMessages() {
    MSG message;
    while (win::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The environment's own loop is to see the quit request: put it back and stop.
            win::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        win::TranslateMessage(&message);
        win::DispatchMessageA(&message);
    }
}
