// The revision graph of one repository item: where it was created, every copy of it or of a folder
// holding it (branches and tags), replacements, deletions, the revisions copies were taken from,
// and the latest change of each line. Built from the whole log of the repository root; plain data,
// drawn by the dialogs.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a node stands for; also the index of its image.
enum GraphNodeKind : int32_t {
    kGraphRevision = 0,    // the source revision of a copy, or the last change before a deletion
    kGraphCreation = 1,    // added without a copy source: always the root
    kGraphCopy = 2,        // a branch or tag
    kGraphReplacement = 3, // copied over an existing path
    kGraphDeletion = 4,
    kGraphLatest = 5, // the latest change of a line whose last node is older
};

struct GraphNode {
    int32_t Kind = kGraphRevision;
    // From the repository root, such as "/trunk/a.c".
    CStr Path;
    int32_t Revision = 0;
    // A line continues in the child with the same path; newer revisions lie deeper.
    std::vector<std::unique_ptr<GraphNode>> Children;

    GraphNode(int32_t kind, CStr path, int32_t revision)
        : Kind(kind), Path(std::move(path)), Revision(revision) {}

    // The deepest, earliest-added node at or below path and not newer than revision; replacements
    // and deletions never start later events. Null when none.
    GraphNode* FindNode(const CStr& path, int32_t revision);
    // A new last child; a child already on path moves below it, so the line stays in revision order.
    GraphNode* AddChild(int32_t kind, const CStr& path, int32_t revision);
};

// True when path is prefix or lies below it ("/a" holds "/a/b", not "/ab"). Case-sensitive; an
// empty prefix holds every path from the root.
bool IsPathAtOrUnder(const CStr& prefix, const CStr& path);

// Where and when the item at path was added without a copy source, following copies back from
// the newest revision. False when the log never shows it.
bool FindCreation(const HistoryMap& log, const CStr& path, CStr& createdPath, int32_t& createdRevision);

// The graph of the item at path (from the repository root); null when its creation is not in the log.
std::unique_ptr<GraphNode> BuildGraph(const HistoryMap& log, const CStr& path);

// The path of url below the repository root (decoded, beginning with "/", or empty for the root
// itself). False when url does not lie below root: cutting root's length off would name another item.
bool RepositoryPathOf(const CStr& url, const CStr& root, CStr& path);
