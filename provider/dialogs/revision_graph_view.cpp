#include "provider/dialogs/revision_graph_view.h"

#include "platform/ui/resources.h"
#include "provider/compare/revision_graph.h"
#include "provider/operations/history_records.h"
#include "provider/core/filepath.h"
#include "provider/core/translate.h"
#include "provider/dialogs/revision_graph_dlg.h"

#include <string>

namespace {

// Icon resources of the node kinds, in the order of the kinds.
constexpr int kGraphIcons[] = {1045, 1040, 1041, 1044, 1043, 1046};

void InsertGraphNode(CTreeCtrl& tree, HTREEITEM parent, const GraphNode& node) {
    const CStr text = "[" + std::to_string(node.Revision) + "] " + node.Path;
    HTREEITEM item = tree.InsertItem(text.c_str(), node.Kind, node.Kind, parent, TVI_LAST);
    for (const auto& child : node.Children)
        InsertGraphNode(tree, item, *child);
}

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

void LoadRevisionGraphImages(CImageList& images) {
    images.DeleteImageList();
    images.Create(16, 16, ILC_COLOR | ILC_MASK, 6, 4);
    for (int icon : kGraphIcons)
        images.Add(ui::LoadIconResource(icon));
}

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

int ShowRevisionGraph(HWND owner, IKwScc& session, const char* fileOrUrl) {
    const CStr target(fileOrUrl);
    CRevisionGraphDlg dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.SetSession(&session);
    if (IsUrl(target)) {
        dialog.GraphUrl = target;
    } else {
        // A working file's URL is its folder's and its name, as the history dialog takes it.
        const CFilePath file(target);
        CStr folderUrl;
        if (session.GetUrlOfPath(file.GetFolder().c_str(), folderUrl))
            dialog.GraphUrl = folderUrl + "/" + file.GetName();
    }
    return static_cast<int>(dialog.DoModal());
}

void RegisterRevisionGraphTemplate() {
    CRevisionGraphDlg::RegisterTemplate();
}
