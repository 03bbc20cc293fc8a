#include "host/parent_window.h"

#include "platform/win/error.h"
#include "platform/win/window.h"

#include <mutex>

namespace host {
namespace {

constexpr char kClassName[] = "ZarnikHostMainWindow";

// Classes are process-wide; another module of the process may have registered ours already.
bool RegisterMainWindowClass() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &win::DefWindowProcA;
        wc.lpszClassName = kClassName;
        registered = win::RegisterClassA(&wc) != 0 || win::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    });
    return registered;
}

} // namespace

// The environment's main window: top-level, visible and active, as an environment's own window is when
// it calls the provider; the provider's dialogs and boxes take it as their owner and disable it.
HWND MakeParentWindow() {
    if (!RegisterMainWindowClass())
        return nullptr;
    return win::CreateWindowExA(0, kClassName, "Zarnik host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, nullptr);
}

void DestroyParentWindow(HWND window) {
    if (window != nullptr)
        win::DestroyWindow(window);
}

} // namespace host
