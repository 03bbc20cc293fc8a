// The revision graph for the history dialog and on its own: how a graph is drawn into a tree
// control, and a window that shows the graph of one file or URL.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

// The graph's icons, one per kind of node, in the order of the kinds: the tree's image list.
void LoadRevisionGraphImages(CImageList& images);

// Replaces every item of tree with the graph of the repository item at url, fully expanded; a
// single "Not available" item when the graph cannot be had (no repository root, a URL outside
// it, no creation in the log). Fetches the whole log of the repository root: slow, so the caller
// shows itself busy meanwhile.
void DrawRevisionGraph(IKwScc& session, CTreeCtrl& tree, const CStr& url);

// Shows the graph of a working file or a repository URL in a modal window owned by owner; the
// person may type another URL and refresh. The result of the window (IDCANCEL when closed).
int ShowRevisionGraph(HWND owner, IKwScc& session, const char* fileOrUrl);

// Registers the window's template with the dialog layer (once per process, by the dialogs part).
void RegisterRevisionGraphTemplate();
