// A dialog busy with a repository call: disabled, with the wait cursor over it, until the call is
// done; and the cursor handler that keeps the wait cursor while a dialog is disabled.
#pragma once

#include "platform/ui/mfc.h"

// Disables the window and shows the wait cursor while it lives; gives both back as they were.
class CBusyGuard {
public:
    explicit CBusyGuard(CWnd& window);
    ~CBusyGuard();
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

private:
    CWnd& window_;
    bool wasEnabled_;
    HCURSOR previous_;
};

// The WM_SETCURSOR answer of a dialog: TRUE, with the wait cursor set, while the active window
// (the dialog itself when none is active) is disabled; FALSE leaves the request to the default.
BOOL OnBusySetCursor(CWnd& dialog);
