// Tree views: items with texts, images, data and check boxes, selection, and children that can
// be loaded lazily: expanding an item, by the user or by the program, sends TVN_ITEMEXPANDING
// (which may refuse) and TVN_ITEMEXPANDED, so a handler can fill the children then.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/controls/row_log.h"
#include "platform/ui/wnd.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

class TreeViewControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "tree view"; }
    bool Counted() const override { return true; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    bool HasCheckBoxes() const { return (Style() & TVS_CHECKBOXES) != 0; }

    // Null when the parent is no item of this tree.
    HTREEITEM Insert(const TVINSERTSTRUCTA& insert);
    // TVI_ROOT deletes everything.
    bool Delete(HTREEITEM item);
    bool Exists(HTREEITEM item) const;
    int Count() const { return static_cast<int>(nodes_.size()); }
    HTREEITEM Next(HTREEITEM item, UINT code) const;
    std::vector<HTREEITEM> Children(HTREEITEM parentOrRoot) const;

    std::string ItemText(HTREEITEM item) const;
    bool GetItem(TVITEMA& item) const;
    UINT ItemState(HTREEITEM item, UINT mask) const;
    bool ItemHasChildren(HTREEITEM item) const;
    bool GetCheck(HTREEITEM item) const;
    bool SetCheck(HTREEITEM item, bool check);

    // TVGN_CARET selects (TVN_SELCHANGING, which may refuse, then TVN_SELCHANGED); null clears.
    bool Select(HTREEITEM item, UINT code, UINT action = TVC_UNKNOWN);
    HTREEITEM Selected() const { return selected_; }
    // TVE_EXPAND / TVE_COLLAPSE / TVE_TOGGLE, with the notifications, whoever asks.
    bool Expand(HTREEITEM item, UINT code);
    HIMAGELIST ImageList(int which) const;
    HIMAGELIST SetImageList(int which, HIMAGELIST list);

    // The item reached by texts from the top level down; null when a text is not there.
    HTREEITEM FindPath(const std::vector<std::string>& path) const;

    // The items changed since a mark, for a reader that read the tree then: each with whether its
    // children changed too (a null item: the top level did). False when the log no longer reaches
    // the mark: the tree is read whole.
    using Touch = std::pair<HTREEITEM, bool>;
    uint64_t Mark() const { return mark_; }
    bool TouchedSince(uint64_t mark, std::vector<Touch>& touched) const;
    // The item's indexes from the top level down; empty when it is no item of the tree.
    std::vector<int> PathOf(HTREEITEM item) const;
    // The item as Describe gives it, with its children or without.
    TreeItemState DescribeItem(HTREEITEM item, bool children) const;
    // Describe without the items.
    void DescribeAllButItems(ControlState& state) const;

    bool UserExpand(HTREEITEM item, bool expand, std::string& why);
    bool UserSelect(HTREEITEM item, std::string& why);
    bool UserToggleCheck(HTREEITEM item, std::string& why);
    bool UserDoubleClick(HTREEITEM item, std::string& why);

private:
    struct Node {
        std::string text;
        int image = 0;
        int selectedImage = 0;
        LPARAM data = 0;
        UINT state = 0;
        int childrenFlag = 0; // cChildren as given (I_CHILDRENCALLBACK or 1 promise children)
        HTREEITEM parent = nullptr;
        std::vector<HTREEITEM> children;
    };
    Node* Find(HTREEITEM item);
    const Node* Find(HTREEITEM item) const;
    std::vector<HTREEITEM>& Siblings(HTREEITEM parent);
    const std::vector<HTREEITEM>& Siblings(HTREEITEM parent) const;
    void FillItem(HTREEITEM item, TVITEMA& out, std::string& textBuffer) const;
    LRESULT NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem);
    void DeleteTree(HTREEITEM item);
    void DescribeLevel(const std::vector<HTREEITEM>& level, std::vector<TreeItemState>& out) const;
    HTREEITEM NextVisible(HTREEITEM item) const;
    HTREEITEM PreviousVisible(HTREEITEM item) const;
    void Touched(HTREEITEM item, bool children);

    std::unordered_map<UINT_PTR, Node> nodes_;
    std::vector<HTREEITEM> roots_;
    UINT_PTR nextId_ = 0x100;
    HTREEITEM selected_ = nullptr;
    HIMAGELIST images_[3] = {nullptr, nullptr, nullptr};
    std::deque<Touch> touched_; // touched_[i] moved the mark from base_ + i
    uint64_t base_ = FirstLogMark(), mark_ = base_;
};

} // namespace ui

class CTreeCtrl : public CWnd {
public:
    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM data, HTREEITEM parent, HTREEITEM after);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL Select(HTREEITEM item, UINT code);
    BOOL Expand(HTREEITEM item, UINT code);
    CString GetItemText(HTREEITEM item) const;
    BOOL GetItem(TVITEM* item) const;
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
    HIMAGELIST SetImageList(HIMAGELIST list, int which);
    HIMAGELIST SetImageList(CImageList* list, int which);
};
