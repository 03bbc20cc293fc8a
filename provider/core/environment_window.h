// The calls the session makes on the environment's window and the calling thread's messages.
#pragma once

#include "platform/win/types.h"

// Nothing for a null window.
void EnableParentWindow(HWND window, bool enable);
void GiveFocusTo(HWND window);
// Takes every waiting message off the calling thread's queue and dispatches it.
void PumpThreadMessages();
