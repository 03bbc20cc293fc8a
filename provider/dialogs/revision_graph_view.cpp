/*
 * Turns a repository's log into an indented tree. DrawRevisionGraph finds the repository root,
 * cuts the item's path out of the URL, builds the nodes from the log, then inserts and expands
 * them. FillHistoryGraph does this for the history dialog and returns at once while GraphBuilt is
 * set.
 */
#include "provider/dialogs/revision_graph_view.h"

#include "provider/core/busy_guard.h"
#include "provider/compare/revision_graph.h"
#include "provider/operations/history_records.h"
#include "provider/core/filepath.h"
#include "provider/core/translate.h"

#include <string>

namespace {

// Kind is the image index for both the normal and the selected state, so its values must match the
// order of the tree's image list.
void InsertGraphNode(CTreeCtrl& tree, HTREEITEM parent, const GraphNode& node) {
    const CStr text = "[" + std::to_string(node.Revision) + "] " + node.Path;
    HTREEITEM item = tree.InsertItem(text.c_str(), node.Kind, node.Kind, parent, TVI_LAST);
    for (const auto& child : node.Children)
        InsertGraphNode(tree, item, *child);
}

// Loops over siblings and recurses only into children, so the recursion is as deep as the tree,
// however long a level is.
void ExpandAll(CTreeCtrl& tree, HTREEITEM item) {
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        HTREEITEM child = tree.GetChildItem(item);
        if (child == nullptr)
            continue;
        tree.Expand(item, TVE_EXPAND);
        ExpandAll(tree, child);
    }
}

} // namespace

void DrawRevisionGraph(IKwScc& session, CTreeCtrl& tree, const CStr& url) {
    CStr root;
    session.GetRepositoryRoot(url.c_str(), root);
    tree.DeleteAllItems();
    std::unique_ptr<GraphNode> graph;
    CStr path;
    // A URL the root does not begin would be cut into another item's path: no graph then.
    if (RepositoryPathOf(url, root, path)) {
        HistoryMap log;
        session.GetFileHistory(root.c_str(), log, false, true, 0, "HEAD");
        graph = BuildGraph(log, path);
    }
    if (!graph) {
        tree.InsertItem(Tr("Not available"), 0, 0, TVI_ROOT, TVI_LAST);
        return;
    }
    InsertGraphNode(tree, TVI_ROOT, *graph);
    ExpandAll(tree, tree.GetRootItem());
}

void FillHistoryGraph(CHistoryDlg& dialog) {
    if (dialog.GraphBuilt || !dialog.Context)
        return;
    CBusyGuard busy(dialog);
    DrawRevisionGraph(*dialog.Context.get(), dialog.GraphTree, dialog.GraphUrl);
    // Set last, so an exception while drawing leaves the page to be tried again. A tree that shows
    // "Not available" counts as built.
    dialog.GraphBuilt = true;
}
