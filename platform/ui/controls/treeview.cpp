/*
 * Keeps a tree as nodes looked up by handle, with sibling order held in each node's child list and
 * in roots_ for the top level. Changes made by program or person run through Insert, Delete,
 * Select, Expand and SetCheck, which notify the parent where Windows does and log the item with
 * Touched for readers that refresh in part. Handlers run inside those calls and may change the
 * tree, so nodes are looked up again after a notification before they are written. The selection
 * lives in selected_ alone, not in the nodes' state bits.
 */
#include "platform/ui/controls/treeview.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeTreeView(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<TreeViewControl>(hwnd, create);
}

// A handle is a number in pointer form: it is used as a key and not dereferenced, so a handle
// whose node is gone simply finds nothing.
UINT_PTR Key(HTREEITEM item) {
    return reinterpret_cast<UINT_PTR>(item);
}

HTREEITEM ItemOf(UINT_PTR key) {
    return reinterpret_cast<HTREEITEM>(key);
}

// Null and TVI_ROOT both stand for the invisible parent of the top level, which has no node of its
// own.
bool IsRoot(HTREEITEM item) {
    return item == nullptr || item == TVI_ROOT;
}

// The check mark is a state image index kept from bit 12 up: 1 is the empty box, 2 the ticked one.
constexpr UINT kUnchecked = 1u << 12;
constexpr UINT kChecked = 2u << 12;

} // namespace

TreeViewControl::Node* TreeViewControl::Find(HTREEITEM item) {
    auto it = nodes_.find(Key(item));
    return it != nodes_.end() ? &it->second : nullptr;
}

const TreeViewControl::Node* TreeViewControl::Find(HTREEITEM item) const {
    auto it = nodes_.find(Key(item));
    return it != nodes_.end() ? &it->second : nullptr;
}

// The parent must be the root or an existing item, since the result of Find is used untested.
// Callers check with Exists or pass the parent of a node they have just found.
std::vector<HTREEITEM>& TreeViewControl::Siblings(HTREEITEM parent) {
    if (IsRoot(parent))
        return roots_;
    return Find(parent)->children;
}

const std::vector<HTREEITEM>& TreeViewControl::Siblings(HTREEITEM parent) const {
    if (IsRoot(parent))
        return roots_;
    return Find(parent)->children;
}

bool TreeViewControl::Exists(HTREEITEM item) const {
    return Find(item) != nullptr;
}

HTREEITEM TreeViewControl::Insert(const TVINSERTSTRUCTA& insert) {
    Changing change(*this);
    // Top-level nodes store a null parent even when TVI_ROOT was given; walks up the tree end on
    // that null.
    HTREEITEM parent = IsRoot(insert.hParent) ? nullptr : insert.hParent;
    if (parent != nullptr && !Exists(parent))
        return nullptr;
    const TVITEMA& item = insert.item;
    Node node;
    node.text = (item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr ? item.pszText : "";
    if ((item.mask & TVIF_IMAGE) != 0)
        node.image = item.iImage;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        node.selectedImage = item.iSelectedImage;
    if ((item.mask & TVIF_PARAM) != 0)
        node.data = item.lParam;
    // The selected bit is dropped because selected_ alone says which item is selected; readers of
    // the state add the bit back.
    if ((item.mask & TVIF_STATE) != 0)
        node.state = item.state & item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    if ((item.mask & TVIF_CHILDREN) != 0)
        node.childrenFlag = item.cChildren;
    // A tree with check boxes gives an item its empty box unless the caller chose a state image.
    if (HasCheckBoxes() && (node.state & TVIS_STATEIMAGEMASK) == 0)
        node.state |= kUnchecked;
    node.parent = parent;
    HTREEITEM made = ItemOf(nextId_++);

    std::vector<HTREEITEM>& level = Siblings(parent);
    // The end of the level is the default place; it also serves when hInsertAfter is not found
    // among these siblings.
    size_t at = level.size();
    if (insert.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (insert.hInsertAfter == TVI_SORT) {
        at = 0;
        // The walk passes equal texts, so a new "pear" lands after an existing "Pear". It stops at
        // the first greater text and so relies on the level being in order already.
        while (at < level.size() && CompareNoCase(Find(level[at])->text, node.text) <= 0)
            ++at;
    } else if (insert.hInsertAfter != TVI_LAST && insert.hInsertAfter != nullptr) {
        auto it = std::find(level.begin(), level.end(), insert.hInsertAfter);
        if (it != level.end())
            at = static_cast<size_t>(it - level.begin()) + 1;
    }
    level.insert(level.begin() + static_cast<long>(at), made);
    nodes_.emplace(Key(made), std::move(node));
    // The entry names the parent, whose child list changed; a null parent stands for the top
    // level.
    Touched(parent, true);
    return made;
}

// Removes an item and everything below it, children first, so the parent window hears of the
// leaves before their ancestors. The handle stays in its parent's child list; Delete takes it out
// afterwards.
void TreeViewControl::DeleteTree(HTREEITEM item) {
    Changing change(*this);
    Node* node = Find(item);
    if (node == nullptr)
        return;
    // A copy, because handlers of TVN_DELETEITEM may change the list while it is being walked.
    std::vector<HTREEITEM> children = node->children;
    for (HTREEITEM child : children)
        DeleteTree(child);
    // Sent while the node still exists, so the handler gets its text and data, for instance to
    // release what lParam refers to.
    NotifyTree(TVN_DELETEITEM, 0, item, nullptr);
    // The selection is cleared without a selection notification, and no neighbour takes it over.
    if (selected_ == item)
        selected_ = nullptr;
    // Looked up again because the handler may already have deleted the item; the erase below then
    // removes nothing.
    if (Node* gone = Find(item))
        Touched(gone->parent, true);
    nodes_.erase(Key(item));
}

bool TreeViewControl::Delete(HTREEITEM item) {
    Changing change(*this);
    if (IsRoot(item)) {
        std::vector<HTREEITEM> roots = roots_;
        for (HTREEITEM root : roots)
            DeleteTree(root);
        // The handles are still in roots_ at this point. Clearing both containers also drops
        // whatever handlers inserted during the loop.
        roots_.clear();
        nodes_.clear();
        selected_ = nullptr;
        Touched(nullptr, true);
        return true;
    }
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    // Read now, since the node is gone after DeleteTree.
    HTREEITEM parent = node->parent;
    DeleteTree(item);
    // A handler may have deleted the parent as well, in which case there is no child list left to
    // mend.
    if (parent == nullptr || Exists(parent)) {
        std::vector<HTREEITEM>& level = Siblings(parent);
        level.erase(std::remove(level.begin(), level.end(), item), level.end());
        Touched(parent, true);
    }
    return true;
}

std::vector<HTREEITEM> TreeViewControl::Children(HTREEITEM parentOrRoot) const {
    if (!IsRoot(parentOrRoot) && !Exists(parentOrRoot))
        return {};
    // Returned by value, so a caller can delete items while walking the result.
    return Siblings(IsRoot(parentOrRoot) ? nullptr : parentOrRoot);
}

// Walks the tree in the order it is drawn: into an expanded item's first child, else to the next
// sibling, else to the next sibling of the nearest ancestor that has one. With A expanded over A1
// and followed by B, the order is A, A1, B, then null. "Visible" depends on expansion, not on
// scrolling.
HTREEITEM TreeViewControl::NextVisible(HTREEITEM item) const {
    const Node* node = Find(item);
    if (node == nullptr)
        return nullptr;
    if ((node->state & TVIS_EXPANDED) != 0 && !node->children.empty())
        return node->children.front();
    for (HTREEITEM at = item; at != nullptr;) {
        const Node* n = Find(at);
        const std::vector<HTREEITEM>& level = Siblings(n->parent);
        auto it = std::find(level.begin(), level.end(), at);
        if (it != level.end() && it + 1 != level.end())
            return *(it + 1);
        at = n->parent;
    }
    return nullptr;
}

// The reverse of NextVisible: the last open descendant of the sibling before, or the parent when
// there is none before. With A expanded over A1, B leads to A1 and A1 to A; the first root leads
// to null.
HTREEITEM TreeViewControl::PreviousVisible(HTREEITEM item) const {
    const Node* node = Find(item);
    if (node == nullptr)
        return nullptr;
    const std::vector<HTREEITEM>& level = Siblings(node->parent);
    auto it = std::find(level.begin(), level.end(), item);
    if (it == level.begin())
        return node->parent;
    HTREEITEM at = *(it - 1);
    for (;;) {
        const Node* n = Find(at);
        if ((n->state & TVIS_EXPANDED) == 0 || n->children.empty())
            return at;
        at = n->children.back();
    }
}

HTREEITEM TreeViewControl::Next(HTREEITEM item, UINT code) const {
    switch (code) {
    case TVGN_ROOT:
    // No scroll position is consulted, so the first visible item is the first root.
    case TVGN_FIRSTVISIBLE:
        return roots_.empty() ? nullptr : roots_.front();
    case TVGN_CARET:
        return selected_;
    case TVGN_CHILD: {
        if (IsRoot(item))
            return roots_.empty() ? nullptr : roots_.front();
        const Node* node = Find(item);
        return node != nullptr && !node->children.empty() ? node->children.front() : nullptr;
    }
    case TVGN_PARENT: {
        const Node* node = Find(item);
        return node != nullptr ? node->parent : nullptr;
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const Node* node = Find(item);
        if (node == nullptr)
            return nullptr;
        const std::vector<HTREEITEM>& level = Siblings(node->parent);
        auto it = std::find(level.begin(), level.end(), item);
        if (code == TVGN_NEXT)
            return it != level.end() && it + 1 != level.end() ? *(it + 1) : nullptr;
        return it != level.begin() && it != level.end() ? *(it - 1) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
        return NextVisible(item);
    case TVGN_PREVIOUSVISIBLE:
        return PreviousVisible(item);
    case TVGN_LASTVISIBLE: {
        HTREEITEM last = roots_.empty() ? nullptr : roots_.front();
        // Steps through the open items from the first root, so the cost grows with their number.
        for (HTREEITEM at = last; at != nullptr; at = NextVisible(at))
            last = at;
        return last;
    }
    default:
        return nullptr;
    }
}

std::string TreeViewControl::ItemText(HTREEITEM item) const {
    const Node* node = Find(item);
    return node != nullptr ? node->text : std::string();
}

// Fills a notification's item. The text pointer refers into textBuffer, which the caller must keep
// alive and unchanged while `out` is in use. For an unknown item just the mask and the handle are
// set.
void TreeViewControl::FillItem(HTREEITEM item, TVITEMA& out, std::string& textBuffer) const {
    const Node* node = Find(item);
    out.mask =
        TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    out.hItem = item;
    if (node == nullptr)
        return;
    textBuffer = node->text;
    out.pszText = textBuffer.data();
    out.cchTextMax = static_cast<int>(textBuffer.size()) + 1;
    out.iImage = node->image;
    out.iSelectedImage = node->selectedImage;
    out.lParam = node->data;
    out.state = node->state | (item == selected_ ? TVIS_SELECTED : 0u);
    out.stateMask = 0xFFFFFFFFu;
    // Real children count first; without them a nonzero childrenFlag, even a negative one, is
    // reported as 1.
    out.cChildren = node->children.empty() ? (node->childrenFlag != 0 ? 1 : 0) : 1;
}

bool TreeViewControl::GetItem(TVITEMA& item) const {
    const Node* node = Find(item.hItem);
    if (node == nullptr)
        return false;
    if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        // One place is kept for the terminator, which string::copy does not write: a buffer of 4
        // receives "Fol" from "Folder".
        size_t n = std::min(node->text.size(), static_cast<size_t>(item.cchTextMax) - 1);
        node->text.copy(item.pszText, n);
        item.pszText[n] = '\0';
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        item.iImage = node->image;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        item.iSelectedImage = node->selectedImage;
    if ((item.mask & TVIF_PARAM) != 0)
        item.lParam = node->data;
    // The caller's stateMask filters the answer, so a mask left at zero yields zero.
    if ((item.mask & TVIF_STATE) != 0)
        item.state = (node->state | (item.hItem == selected_ ? TVIS_SELECTED : 0u)) & item.stateMask;
    if ((item.mask & TVIF_CHILDREN) != 0)
        item.cChildren = node->children.empty() ? (node->childrenFlag != 0 ? 1 : 0) : 1;
    return true;
}

UINT TreeViewControl::ItemState(HTREEITEM item, UINT mask) const {
    const Node* node = Find(item);
    if (node == nullptr)
        return 0;
    return (node->state | (item == selected_ ? TVIS_SELECTED : 0u)) & mask;
}

bool TreeViewControl::ItemHasChildren(HTREEITEM item) const {
    const Node* node = Find(item);
    // The flag lets an item count as a parent before it has children, so a handler of
    // TVN_ITEMEXPANDING can insert them on demand.
    return node != nullptr && (!node->children.empty() || node->childrenFlag != 0);
}

bool TreeViewControl::GetCheck(HTREEITEM item) const {
    return ItemState(item, TVIS_STATEIMAGEMASK) == kChecked;
}

bool TreeViewControl::SetCheck(HTREEITEM item, bool check) {
    Changing change(*this);
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    // Replaces the state image bits alone; expansion and the other state bits stay. No
    // notification is sent.
    node->state = (node->state & ~static_cast<UINT>(TVIS_STATEIMAGEMASK)) | (check ? kChecked : kUnchecked);
    Touched(item, false);
    return true;
}

LRESULT TreeViewControl::NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem) {
    NMTREEVIEWA note{};
    note.action = action;
    // These buffers must outlive SendNotify, because the note points into them; a handler that
    // wants the text later has to copy it.
    std::string oldText, newText;
    // A null item leaves its half of the note zeroed, as when nothing was selected before.
    if (oldItem != nullptr)
        FillItem(oldItem, note.itemOld, oldText);
    if (newItem != nullptr)
        FillItem(newItem, note.itemNew, newText);
    return SendNotify(note.hdr, code);
}

// Moves the selection, where a null item clears it. False means an unknown item, a refusal by the
// parent or an unsupported code.
bool TreeViewControl::Select(HTREEITEM item, UINT code, UINT action) {
    Changing change(*this);
    // The two other accepted codes neither scroll nor highlight; they just report whether the item
    // exists.
    if (code != TVGN_CARET)
        return code == TVGN_FIRSTVISIBLE || code == TVGN_DROPHILITE ? Exists(item) : false;
    if (item != nullptr && !Exists(item))
        return false;
    // Choosing the selected item again succeeds without notifying, which also ends a loop of
    // handlers selecting the same item.
    if (item == selected_)
        return true;
    HTREEITEM old = selected_;
    if (NotifyTree(TVN_SELCHANGING, action, old, item) != 0)
        return false;
    // The TVN_SELCHANGING handler may have deleted the item that was about to be selected.
    if (item != nullptr && !Exists(item))
        return false;
    selected_ = item;
    // Both items look different now. Touched ignores a null item here, so neither call needs a
    // test.
    Touched(old, false);
    Touched(item, false);
    NotifyTree(TVN_SELCHANGED, action, old, item);
    return true;
}

bool TreeViewControl::Expand(HTREEITEM item, UINT code) {
    Changing change(*this);
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    bool expanded = (node->state & TVIS_EXPANDED) != 0;
    // The low two bits hold the action: collapse 1, expand 2, toggle 3. TVE_COLLAPSERESET is a
    // separate high bit, so it drops out here and is tested on `code`.
    UINT kind = code & 0x3u;
    if (kind == TVE_TOGGLE)
        kind = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    bool wantExpanded = kind == TVE_EXPAND;
    // Already in the wanted state: success without notifications, though a collapse with reset
    // still removes the children.
    if (wantExpanded == expanded) {
        if (!wantExpanded && (code & TVE_COLLAPSERESET) != 0) {
            std::vector<HTREEITEM> children = node->children;
            for (HTREEITEM child : children)
                Delete(child);
        }
        return true;
    }
    // Tested before TVN_ITEMEXPANDING, so an item with neither children nor the flag is refused
    // without asking the parent.
    if (!ItemHasChildren(item))
        return false;
    if (NotifyTree(TVN_ITEMEXPANDING, kind, nullptr, item) != 0)
        return false;
    node = Find(item); // the handler may have changed the tree
    if (node == nullptr)
        return false;
    if (wantExpanded)
        node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        node->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    Touched(item, false);
    if (!wantExpanded && (code & TVE_COLLAPSERESET) != 0) {
        // A copy, since each Delete takes its handle out of node->children.
        std::vector<HTREEITEM> children = node->children;
        for (HTREEITEM child : children)
            Delete(child);
        // Looked up once more, because the deletions above send notifications whose handlers may
        // remove this item too.
        if (Node* again = Find(item))
            again->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
    }
    NotifyTree(TVN_ITEMEXPANDED, kind, nullptr, item);
    return true;
}

HIMAGELIST TreeViewControl::ImageList(int which) const {
    return which >= 0 && which < 3 ? images_[which] : nullptr;
}

HIMAGELIST TreeViewControl::SetImageList(int which, HIMAGELIST list) {
    Changing change(*this);
    if (which < 0 || which >= 3)
        return nullptr;
    HIMAGELIST previous = images_[which];
    // Not logged with Touched: the items stay as they are, and the list shows up in
    // DescribeAllButItems.
    images_[which] = list;
    return previous;
}

// Goes down one level for each text, matching letter case exactly. Among siblings with equal text
// the first one wins, and there is no going back if the path fails below it. An empty path gives
// null.
HTREEITEM TreeViewControl::FindPath(const std::vector<std::string>& path) const {
    HTREEITEM at = nullptr;
    for (const std::string& text : path) {
        const std::vector<HTREEITEM>& level = Siblings(at);
        auto it =
            std::find_if(level.begin(), level.end(), [&](HTREEITEM i) { return Find(i)->text == text; });
        if (it == level.end())
            return nullptr;
        at = *it;
    }
    return at;
}

bool TreeViewControl::UserExpand(HTREEITEM item, bool expand, std::string& why) {
    Changing change(*this);
    const Node* node = Find(item);
    if (node == nullptr) {
        why = "no such item";
        return false;
    }
    UserFocus();
    if (!ItemHasChildren(item)) {
        why = "the item \"" + node->text + "\" has no children to show";
        return false;
    }
    // The result is ignored: the person did click, even if the parent refuses the change.
    Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
    return true;
}

bool TreeViewControl::UserSelect(HTREEITEM item, std::string& why) {
    Changing change(*this);
    if (!Exists(item)) {
        why = "no such item";
        return false;
    }
    UserFocus();
    // The selection is settled before NM_CLICK goes out, and a refusal by the parent does not hold
    // the click back.
    Select(item, TVGN_CARET, TVC_BYMOUSE);
    NMHDR click{};
    SendNotify(click, NM_CLICK);
    return true;
}

bool TreeViewControl::UserToggleCheck(HTREEITEM item, std::string& why) {
    Changing change(*this);
    if (!HasCheckBoxes()) {
        why = "the tree has no check boxes";
        return false;
    }
    if (!Exists(item)) {
        why = "no such item";
        return false;
    }
    UserFocus();
    // As on Windows, the click is reported before the mark changes.
    NMHDR click{};
    SendNotify(click, NM_CLICK);
    // The handler may have deleted the item or set its mark; the toggle starts from the mark as it
    // is now.
    if (Exists(item))
        SetCheck(item, !GetCheck(item));
    return true;
}

bool TreeViewControl::UserDoubleClick(HTREEITEM item, std::string& why) {
    Changing change(*this);
    // A double click begins as a single one, so the selection and NM_CLICK come first.
    if (!UserSelect(item, why))
        return false;
    NMHDR click{};
    // A nonzero answer to NM_DBLCLK suppresses the toggle. If a handler deleted the item,
    // ItemHasChildren is false and nothing is expanded.
    if (SendNotify(click, NM_DBLCLK) == 0 && ItemHasChildren(item))
        Expand(item, TVE_TOGGLE);
    return true;
}

void TreeViewControl::DescribeLevel(const std::vector<HTREEITEM>& level,
                                    std::vector<TreeItemState>& out) const {
    // DescribeItem calls back here for the children, so the two together copy the whole subtree in
    // sibling order.
    for (HTREEITEM item : level)
        out.push_back(DescribeItem(item, true));
}

LRESULT TreeViewControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Right for the messages that carry an item in lParam; inserting and setting an image list
    // read lParam as something else.
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    switch (message) {
    case TVM_INSERTITEMA:
        return lParam != 0
                   ? reinterpret_cast<LRESULT>(Insert(*reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)))
                   : 0;
    case TVM_DELETEITEM:
        return Delete(item) ? TRUE : FALSE;
    case TVM_EXPAND:
        return Expand(item, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case TVM_GETCOUNT:
        return Count();
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(item, static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
        return Select(item, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case TVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(
            SetImageList(static_cast<int>(wParam), reinterpret_cast<HIMAGELIST>(lParam)));
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(ImageList(static_cast<int>(wParam)));
    case TVM_ENSUREVISIBLE:
        // Nothing is scrolled or expanded; the answer is whether the item exists.
        return Exists(item) ? TRUE : FALSE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

// Logs one change: `children` true means the child list of the item (null: the top level) changed,
// false that the item itself did. The mark moves by one for each entry.
void TreeViewControl::Touched(HTREEITEM item, bool children) {
    if (item == nullptr && !children)
        return;
    touched_.emplace_back(item, children);
    ++mark_;
    // About as many changes as the tree has items: a reader further behind reads it whole.
    const size_t keep = 256 + nodes_.size();
    // Trimming waits for twice the wanted size, so it happens rarely. With 44 items keep is 300:
    // the 601st entry drops the oldest 301, and base_ rises by 301 so that mark - base_ still
    // finds the right entry.
    if (touched_.size() > 2 * keep) {
        const size_t drop = touched_.size() - keep;
        touched_.erase(touched_.begin(), touched_.begin() + static_cast<std::ptrdiff_t>(drop));
        base_ += drop;
    }
}

bool TreeViewControl::TouchedSince(uint64_t mark, std::vector<Touch>& touched) const {
    touched.clear();
    // A mark older than the oldest entry, or ahead of the log, cannot be served: false tells the
    // reader to read the whole tree. The current mark succeeds with an empty list.
    if (mark < base_ || mark > mark_)
        return false;
    touched.assign(touched_.begin() + static_cast<std::ptrdiff_t>(mark - base_), touched_.end());
    return true;
}

// The item's place as sibling indexes from the top level down, found by climbing and putting each
// index in front: the second child of the third root gives {1}, then {2, 1}. Empty when the item
// is unknown or missing from its parent's list.
std::vector<int> TreeViewControl::PathOf(HTREEITEM item) const {
    std::vector<int> path;
    for (const Node* node = Find(item); node != nullptr; node = Find(item)) {
        const std::vector<HTREEITEM>& level = Siblings(node->parent);
        auto it = std::find(level.begin(), level.end(), item);
        if (it == level.end())
            return {};
        path.insert(path.begin(), static_cast<int>(it - level.begin()));
        if (node->parent == nullptr)
            return path;
        item = node->parent;
    }
    return {};
}

TreeItemState TreeViewControl::DescribeItem(HTREEITEM item, bool children) const {
    const Node* node = Find(item);
    TreeItemState s;
    if (node == nullptr)
        return s;
    s.text = node->text;
    s.image = node->image;
    s.selectedImage = node->selectedImage;
    s.expanded = (node->state & TVIS_EXPANDED) != 0;
    s.selected = item == selected_;
    s.hasChildren = ItemHasChildren(item);
    // Without check boxes the field keeps its default, so such a tree can be told from one with
    // empty boxes.
    if (HasCheckBoxes())
        s.checked = (node->state & TVIS_STATEIMAGEMASK) == kChecked ? 1 : 0;
    // With `children` false a reader can refresh a single item without copying its subtree.
    if (children)
        DescribeLevel(node->children, s.children);
    return s;
}

void TreeViewControl::Describe(ControlState& state) const {
    DescribeAllButItems(state);
    DescribeLevel(roots_, state.tree);
}

void TreeViewControl::DescribeAllButItems(ControlState& state) const {
    Control::Describe(state);
    // The normal image list alone is described, as the ids of its icons.
    if (const ImageListData* images = ImageListOf(images_[TVSIL_NORMAL])) {
        state.detail = "images";
        for (int id : images->icons)
            state.detail += " " + std::to_string(id);
    }
}

void RegisterTreeViewClass() {
    RegisterControlClass(WC_TREEVIEWA, &MakeTreeView);
    RegisterWrapperClass(WC_TREEVIEWA, []() -> CWnd* { return new CTreeCtrl(); });
}

} // namespace ui

// ---- CTreeCtrl ----

namespace {

// The return type is deduced from the fallback: FALSE makes it int, which suits BOOL, and
// HTREEITEM{} is passed where a bare nullptr would give the wrong type.
template <class R, class F> R OnTree(HWND hwnd, R fallback, F&& f) {
    return ui::WithControlOr<ui::TreeViewControl>(hwnd, fallback, std::forward<F>(f));
}

} // namespace

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
    if (insert == nullptr)
        return nullptr;
    return OnTree(m_hWnd, HTREEITEM{}, [&](ui::TreeViewControl& c) { return c.Insert(*insert); });
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
    // The mask names the text alone, so the zeros for images, state and data are not read.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0,
                      parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    // The cast satisfies the struct's non-const field; Insert just reads the text.
    insert.item.pszText = const_cast<LPSTR>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = data;
    return InsertItem(&insert);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::DeleteAllItems() {
    // Delete takes TVI_ROOT as the whole tree, and a TVN_DELETEITEM goes out for the items
    // removed.
    return DeleteItem(TVI_ROOT);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const {
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    return GetNextItem(nullptr, TVGN_CARET);
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return Select(item, TVGN_CARET);
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    return OnTree(m_hWnd, CString(), [&](ui::TreeViewControl& c) { return CString(c.ItemText(item)); });
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const {
    return item != nullptr && OnTree(m_hWnd, FALSE, [&](ui::TreeViewControl& c) { return c.GetItem(*item); });
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEM tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    // On failure both output arguments keep their old values.
    if (!GetItem(&tv))
        return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const {
    return OnTree(m_hWnd, FALSE, [&](ui::TreeViewControl& c) { return c.GetCheck(item); });
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
    return OnTree(m_hWnd, FALSE, [&](ui::TreeViewControl& c) { return c.SetCheck(item, check != FALSE); });
}

HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}

HIMAGELIST CTreeCtrl::SetImageList(CImageList* list, int which) {
    // A null list empties the slot; the handle that was in it is returned.
    return SetImageList(list != nullptr ? list->m_hImageList : nullptr, which);
}
