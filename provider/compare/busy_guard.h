// While a dialog waits for the repository, the person sees it disabled with the wait cursor, and
// nothing they click reaches it.
#pragma once

#include "platform/ui/mfc.h"

// Disables the dialog and shows the wait cursor until it goes; the cursor and the dialog's
// enabled state are given back as they were.
class CBusyGuard {
public:
    explicit CBusyGuard(CWnd& dialog);
    ~CBusyGuard();
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

private:
    CWnd& Dialog;
    bool WasEnabled;
    HCURSOR Previous;
};

// The dialog's answer to a cursor request while it is busy: the wait cursor and true when the
// dialog is disabled, false (the framework's own handling) otherwise.
bool OnBusySetCursor(CWnd& dialog);
