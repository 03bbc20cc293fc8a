// The environment's main window, which the host passes to every export that takes a window.
#pragma once

#include "scc/scc.h"

namespace host {

// Makes the window on the calling thread, which owns it from then on; null when it cannot be made (the SCC
// API allows a null window: the provider then has no owner for its dialogs).
HWND MakeParentWindow();
// Destroys a window that MakeParentWindow made, on the thread that made it; null is allowed.
void DestroyParentWindow(HWND window);

} // namespace host
