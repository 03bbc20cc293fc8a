// The window a message box or chooser has while it shows. Drivers show boxes and choosers without
// a window of the layer's; this hidden stand-in, owned by the asker's top-level window, gives them
// one, so that destroying that window ends the box or chooser too, as on Windows: the driver is
// told (Driver::CloseShown) and the asker gets the cancel answer.
#pragma once

#include "platform/win/window.h"

namespace ui {

class ShownWindow {
public:
    // No window when the owner is null or belongs to another thread.
    explicit ShownWindow(HWND owner);
    ~ShownWindow();
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    HWND Window() const { return window_; }
    // True once the owner went while the box or chooser showed.
    bool Closed() const { return closed_; }

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    bool closed_ = false;
    bool ending_ = false;
};

} // namespace ui
