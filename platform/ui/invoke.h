// Running code on the thread that owns a window.
//
// A window's state (a control's items, a dialog's members) belongs to its thread. Code on another
// thread hands a function over with RunOnWindowThread: it is sent as WM_UI_INVOKE to the window,
// which the layer's window procedures run on the owner thread; the caller blocks until it ran,
// handling messages sent to its own windows meanwhile (platform/win/message.h), so two threads
// doing this to each other do not deadlock. On the owner thread the function is simply called.
#pragma once

#include "platform/ui/defs.h"

#include <functional>

namespace ui {

// False when the window is invalid or its thread ended before the function ran.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& function);

// For window procedures: answers WM_UI_INVOKE. True when the message was one.
bool HandleInvoke(UINT message, LPARAM lParam);

} // namespace ui
