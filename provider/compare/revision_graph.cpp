/*
 * Turns a repository log into a tree showing how one item spread through copies, replacements and
 * deletions. BuildGraph drives the work: FindCreation walks the log backwards to the item's
 * origin, AddEvents replays it forwards from there, and CollectHeads and AddLatestChanges then
 * finish the ends of the lines. The steps share only the tree, and FindNode locates the line an
 * event belongs to. Their order matters, because an event finds its place only among nodes added
 * before it.
 */
#include "provider/compare/revision_graph.h"

#include "provider/operations/history_records.h"
#include "provider/session/url_text.h"

#include <algorithm>
#include <cstdlib>

namespace {

int32_t RevisionOf(const CHistoryEntry& entry) {
    return static_cast<int32_t>(std::strtol(entry.Revision.c_str(), nullptr, 10));
}

// Every event of the log, oldest revision first, each revision's changed paths in stored order.
void AddEvents(GraphNode& root, const HistoryMap& log);
void AddEvent(GraphNode& root, int32_t kind, const CStr& path, int32_t revision, const CStr& copyFrom,
              int32_t copyFromRevision);
void CollectHeads(GraphNode& node, std::vector<GraphNode*>& heads);
void AddLatestChanges(GraphNode& root, const HistoryMap& log, std::vector<GraphNode*> heads);

void AddEvents(GraphNode& root, const HistoryMap& log) {
    for (const auto& [key, entry] : log) {
        const int32_t revision = RevisionOf(entry);
        for (const CChangedPath& changed : entry.ChangedPaths) {
            // A plain addition, an edit or a replacement without a copy source adds no node here;
            // AddLatestChanges later looks at changes of every kind.
            if (changed.Action == "D")
                AddEvent(root, kGraphDeletion, changed.Path, revision, CStr(), 0);
            else if (!changed.CopyFromPath.IsEmpty())
                AddEvent(root, changed.Action == "R" ? kGraphReplacement : kGraphCopy, changed.Path, revision,
                         changed.CopyFromPath, changed.CopyFromRevision);
        }
    }
}

void AddEvent(GraphNode& root, int32_t kind, const CStr& path, int32_t revision, const CStr& copyFrom,
              int32_t copyFromRevision) {
    if (kind == kGraphDeletion) {
        // The deleted path may be a folder above the item, so the node takes the line's own path:
        // deleting "/trunk" ends "/trunk/a.c".
        if (GraphNode* line = root.FindNode(path, revision))
            line->Children.push_back(std::make_unique<GraphNode>(kGraphDeletion, line->Path, revision));
        return;
    }
    // Null means that no line of the item lay at or below the copied path at that revision, so the
    // copy does not concern it.
    GraphNode* source = root.FindNode(copyFrom, copyFromRevision);
    if (source == nullptr)
        return;
    // With "/trunk/a.c" created at 2, a copy of "/trunk" at 6 to "/branches/b" in revision 7 first
    // puts a node for 6 below the one for 2, then hangs "/branches/b/a.c" at 7 on it. Mid(6) keeps
    // "/a.c", the part below the copied folder.
    if (source->Revision != copyFromRevision)
        source = source->AddChild(kGraphRevision, source->Path, copyFromRevision);
    // A copy of a folder holding the item is drawn at the item's new place.
    CStr copied = path + source->Path.Mid(copyFrom.GetLength());
    source->Children.push_back(std::make_unique<GraphNode>(kind, std::move(copied), revision));
}

// The nodes that end a line, deeper ends first; replacements never end one.
void CollectHeads(GraphNode& node, std::vector<GraphNode*>& heads) {
    // A child on another path starts a line of its own; only a child on the same path carries this
    // one on.
    bool continues = false;
    for (const auto& child : node.Children) {
        if (child->Path == node.Path)
            continues = true;
        CollectHeads(*child, heads);
    }
    if (!continues && node.Kind != kGraphReplacement)
        heads.push_back(&node);
}

// Each line ends in its latest change; a deleted line shows its last change before the deletion.
void AddLatestChanges(GraphNode& root, const HistoryMap& log, std::vector<GraphNode*> heads) {
    // Going newest first, the first change that matches a head settles it, and the head leaves the
    // list. The pointers survive added nodes because each node has its own allocation and AddChild
    // moves only the owning pointer.
    for (auto entry = log.rbegin(); entry != log.rend() && !heads.empty(); ++entry) {
        const int32_t revision = RevisionOf(entry->second);
        for (const CChangedPath& changed : entry->second.ChangedPaths) {
            for (auto head = heads.begin(); head != heads.end();) {
                GraphNode* h = *head;
                if (!IsPathAtOrUnder(h->Path, changed.Path)) {
                    ++head;
                    continue;
                }
                if (h->Kind == kGraphDeletion) {
                    // The deletion itself, and anything newer, is not the line's last change.
                    if (revision >= h->Revision) {
                        ++head;
                        continue;
                    }
                    // AddChild moves the deletion below the new node: a line created at 2, last
                    // changed at 5 and deleted at 9 becomes 2, 5, 9.
                    GraphNode* line = root.FindNode(h->Path, revision);
                    if (line != nullptr && line->Revision != revision)
                        line->AddChild(kGraphRevision, h->Path, revision);
                } else if (h->Revision < revision) {
                    h->Children.push_back(std::make_unique<GraphNode>(kGraphLatest, h->Path, revision));
                }
                head = heads.erase(head);
            }
        }
    }
}

} // namespace

bool IsPathAtOrUnder(const CStr& prefix, const CStr& path) {
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

GraphNode* GraphNode::FindNode(const CStr& path, int32_t revision) {
    for (const auto& child : Children)
        if (GraphNode* found = child->FindNode(path, revision))
            return found;
    if (IsPathAtOrUnder(path, Path) && Revision <= revision && Kind != kGraphReplacement &&
        Kind != kGraphDeletion)
        return this;
    return nullptr;
}

GraphNode* GraphNode::AddChild(int32_t kind, const CStr& path, int32_t revision) {
    std::unique_ptr<GraphNode> taken;
    auto same = std::find_if(Children.begin(), Children.end(),
                             [&](const auto& child) { return child->Path == path; });
    if (same != Children.end()) {
        // Ownership is taken out before the erase, which would otherwise destroy the child and its
        // whole subtree.
        taken = std::move(*same);
        Children.erase(same);
    }
    auto made = std::make_unique<GraphNode>(kind, path, revision);
    if (taken)
        made->Children.push_back(std::move(taken));
    Children.push_back(std::move(made));
    return Children.back().get();
}

bool FindCreation(const HistoryMap& log, const CStr& path, CStr& createdPath, int32_t& createdRevision) {
    // Looking for "/branches/b/a.c", an addition of "/branches/b" copied from "/trunk" turns
    // current into "/trunk/a.c", and the search goes on under that name. A parent folder added
    // without a copy source is passed over, since it does not name the item itself.
    CStr current = path;
    createdRevision = 0;
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        for (const CChangedPath& changed : entry->second.ChangedPaths) {
            if (changed.Action != "A" || !IsPathAtOrUnder(changed.Path, current))
                continue;
            if (!changed.CopyFromPath.IsEmpty()) {
                // The item existed before under the copy source.
                current = changed.CopyFromPath + current.Mid(changed.Path.GetLength());
            } else if (changed.Path == current) {
                createdPath = current;
                createdRevision = RevisionOf(entry->second);
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<GraphNode> BuildGraph(const HistoryMap& log, const CStr& path) {
    CStr createdPath;
    int32_t createdRevision = 0;
    if (!FindCreation(log, path, createdPath, createdRevision))
        return nullptr;
    auto root = std::make_unique<GraphNode>(kGraphCreation, createdPath, createdRevision);
    AddEvents(*root, log);
    // Heads are collected only when all events are in, since a later event can still continue a
    // line.
    std::vector<GraphNode*> heads;
    CollectHeads(*root, heads);
    AddLatestChanges(*root, log, std::move(heads));
    return root;
}

bool RepositoryPathOf(const CStr& url, const CStr& root, CStr& path) {
    if (root.IsEmpty())
        return false;
    const int prefix = RootPrefixLength(url, root);
    if (prefix < 0)
        return false;
    // The log names paths decoded; the URL may carry escapes.
    path = DecodedUrl(url.Mid(prefix));
    return true;
}
