/*
 * Marks a dialog busy by disabling it, the same state OnBusySetCursor tests to keep the wait
 * cursor.
 */
#include "provider/compare/busy_guard.h"

#include "platform/ui/resources.h"

// WasEnabled is false in a nested guard, so only the outermost one enables the dialog again.
CBusyGuard::CBusyGuard(CWnd& dialog)
    : Dialog(dialog), WasEnabled(dialog.IsWindowEnabled() != FALSE),
      Previous(ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT))) {
    Dialog.EnableWindow(FALSE);
}

CBusyGuard::~CBusyGuard() {
    Dialog.EnableWindow(WasEnabled ? TRUE : FALSE);
    ui::SetCursor(Previous);
}

bool OnBusySetCursor(CWnd& dialog) {
    if (dialog.IsWindowEnabled() != FALSE)
        return false;
    ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
    return true;
}
