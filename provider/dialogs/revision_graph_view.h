// The revision graph drawn into the history dialog's graph page: an indented tree of the item's
// creation, copies, replacements, deletions and the last change of each line.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/compare/history_dlg.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

// Replaces every item of tree with the graph of the repository item at url, fully expanded; a
// single "Not available" item when the graph cannot be had (no repository root, a URL outside
// it, no creation in the log). Fetches the whole log of the repository root: slow, so the caller
// shows itself busy meanwhile.
void DrawRevisionGraph(IKwScc& session, CTreeCtrl& tree, const CStr& url);

// The history dialog's graph page: builds the graph of its GraphUrl unless built, busy meanwhile.
void FillHistoryGraph(CHistoryDlg& dialog);
