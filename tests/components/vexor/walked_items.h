// The items of a status walk as a reader records them, and the same items as the recursive status
// of a tree reports them: what the walk tests compare.
#pragma once

#include "tests/components/vexor/vexor_fixture.h"

#include <string>
#include <vector>

namespace vexortest {

// Equality compares each field, defaults included, so both producers must leave the same defaults
// on an unversioned item: changedRevision -1, nodeKind 0 and depth 0. The order of the fields
// matters too, as WalkRecorder fills the first nine by position.
struct WalkedItem {
    std::string path, text;
    LONG nodeStatus = 0, kind = 0, revision = 0, changedRevision = -1, nodeKind = 0, depth = 0;
    bool versioned = false;
    LONG textStatus = 0;
    bool copied = false, treeConflicted = false;
    LONGLONG fileSize = -1;
    bool operator==(const WalkedItem&) const = default;
};

class WalkRecorder final : public IVexorStatusReader {
public:
    HRESULT Item(const VexorStatusItem& item) override {
        WalkedItem w{item.Path, item.Text, item.NodeStatus, item.Kind, item.Revision, -1,
                     0,         0,         item.Versioned};
        w.textStatus = item.TextStatus;
        w.copied = item.Copied;
        w.treeConflicted = item.TreeConflicted;
        w.fileSize = item.FileSize;
        if (item.Versioned) {
            w.changedRevision = item.ChangedRevision;
            w.nodeKind = item.NodeKind;
            w.depth = item.Depth;
        }
        items.push_back(std::move(w));
        // The item is stored before the count is compared, so with stopAfter 2 the second item is
        // recorded and then answered with E_ABORT. Zero never matches, since the count is at least
        // 1 here, and the walk runs to its end.
        return items.size() == stopAfter ? E_ABORT : S_OK;
    }
    std::vector<WalkedItem> items;
    std::size_t stopAfter = 0;
};

// The items IVexorClient::Status reports for root and everything below it, recorded as a walk
// would hand them over.
inline void StatusAsWalked(IVexorClient* client, const std::string& root, bool serverAsked,
                           bool ignoreExternals, std::vector<WalkedItem>& expected) {
    // Results go out through a parameter because VEXOR_OK needs a void function. Items are
    // appended without clearing the vector, and a failed check returns early with those gathered
    // so far.
    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), T, B(""), T, serverAsked ? T : F, F, ignoreExternals ? T : F, &status));
    IVexorStringListPtr paths;
    IVexorStatusTextMapPtr texts;
    IVexorStatusEntryMapPtr entries;
    com::check(status->Paths(&paths));
    com::check(status->Texts(&texts));
    com::check(status->Entries(&entries));
    for (const std::string& path : Items(paths)) {
        WalkedItem w;
        w.path = path;
        com::_bstr_t text;
        VEXOR_OK(texts->Item(B(path), text.GetAddress()));
        w.text = text.str();
        IVexorStatusEntryPtr entry;
        VEXOR_OK(entries->Item(B(path), &entry));
        VEXOR_OK(entry->NodeStatus(&w.nodeStatus));
        VEXOR_OK(entry->TextStatus(&w.textStatus));
        VARIANT_BOOL copied = F;
        VEXOR_OK(entry->Copied(&copied));
        w.copied = copied != F;
        // The seventh status column marks a tree conflict, as in svn's own output. The length
        // check keeps a shorter text from being read past its end.
        w.treeConflicted = w.text.size() > 6 && w.text[6] == 'C';
        VEXOR_OK(entry->Kind(&w.kind));
        IVexorStatusEntry2Ptr entry2(entry);
        VEXOR_OK(entry2->Revision(&w.revision));
        VEXOR_OK(entry2->FileSize(&w.fileSize));
        IVexorWcEntryPtr wcEntry;
        VEXOR_OK(entry->WcEntry(&wcEntry));
        // An empty entry from a successful call means the path is not versioned; the three fields
        // below then keep their defaults, just as WalkRecorder leaves them.
        w.versioned = static_cast<bool>(wcEntry);
        if (wcEntry) {
            VEXOR_OK(wcEntry->Revision2(&w.changedRevision));
            VEXOR_OK(wcEntry->Kind(&w.nodeKind));
            VEXOR_OK(wcEntry->Depth(&w.depth));
        }
        expected.push_back(std::move(w));
    }
}

} // namespace vexortest
