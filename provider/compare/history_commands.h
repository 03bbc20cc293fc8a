// The commands of the history dialog's file log page, filled into the dialog's hooks.
#pragma once

#include "platform/ui/mfc.h"
#include "platform/ui/resources.h"

class CHistoryDlg;

// "View", "Annotate" and "Get (overwrite)", by the button's id.
void HistoryVersionCommand(CHistoryDlg& dialog, UINT id);

// Disables the dialog and shows the wait cursor while a command works.
class HistoryBusyGuard {
public:
    explicit HistoryBusyGuard(CWnd& dialog) : dialog_(dialog) {
        dialog_.EnableWindow(FALSE);
        previous_ = ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
    }
    ~HistoryBusyGuard() {
        dialog_.EnableWindow(TRUE);
        ui::SetCursor(previous_);
    }
    HistoryBusyGuard(const HistoryBusyGuard&) = delete;
    HistoryBusyGuard& operator=(const HistoryBusyGuard&) = delete;

private:
    CWnd& dialog_;
    HCURSOR previous_ = nullptr;
};
