// The commands of the history dialog's file log page, filled into the dialog's hooks.
#pragma once

#include "platform/ui/mfc.h"

class CHistoryDlg;

// "View", "Annotate" and "Get (overwrite)", by the button's id.
void HistoryVersionCommand(CHistoryDlg& dialog, UINT id);
