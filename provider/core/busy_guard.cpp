/*
 * Disables a window and shows the wait cursor for the life of a guard, and answers cursor requests
 * to match.
 */
#include "provider/core/busy_guard.h"

#include "platform/ui/resources.h"

CBusyGuard::CBusyGuard(CWnd& window)
    : window_(window), wasEnabled_(window.IsWindowEnabled() != FALSE),
      previous_(ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT))) {
    window_.EnableWindow(FALSE);
}

CBusyGuard::~CBusyGuard() {
    // A guard inside another leaves the window disabled for the outer one.
    window_.EnableWindow(wasEnabled_ ? TRUE : FALSE);
    ui::SetCursor(previous_ != nullptr ? previous_ : ui::LoadStandardCursor(IDC_ARROW));
}

BOOL OnBusySetCursor(CWnd& dialog) {
    // The active window may be another one than the dialog; if that one is enabled, its cursor is
    // left alone.
    CWnd* active = CWnd::GetActiveWindow();
    CWnd& asked = active != nullptr ? *active : dialog;
    if (asked.IsWindowEnabled())
        return FALSE;
    ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
    return TRUE;
}
