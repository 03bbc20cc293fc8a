// List views: report columns, items with sub-items, item data, selection (single or several),
// focus, check boxes, and the LVN_ITEMCHANGED notification for every change of an item's state,
// whoever made it.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/row_log.h"
#include "platform/ui/wnd.h"

#include <vector>

namespace ui {

// Each Item holds the texts of its own row, so a column is only a heading, a format and a width.
// RowCount and Count both read items_.size(), so no separate row counter has to be kept in step.
class ListViewControl : public Control, public LoggedRows {
public:
    using Control::Control;

    const char* Kind() const override { return "list view"; }
    bool Counted() const override { return true; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    // A reference to log_ itself, not a copy, so it is good only while the control lives.
    const RowLog& Log() const override { return log_; }
    int RowCount() const override { return Count(); }
    void DescribeAllButRows(ControlState& state) const override;
    void DescribeRows(ControlState& state, int from, int count) const override;

    // Asks the window style on every call; no copy is kept here that a style change could leave
    // stale.
    bool SingleSelection() const { return (Style() & LVS_SINGLESEL) != 0; }
    DWORD SetExtendedStyle(DWORD mask, DWORD style);
    // The LVS_EX_ bits are a set apart from the window style, which is why they have a field of
    // their own.
    bool HasCheckBoxes() const { return (extended_ & LVS_EX_CHECKBOXES) != 0; }

    int InsertColumn(int index, const std::string& heading, int format, int width);
    bool DeleteColumn(int index);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int ColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);

    int InsertItem(const LVITEMA& item);
    bool SetItemText(int index, int subItem, const std::string& text);
    std::string ItemText(int index, int subItem) const;
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int Count() const { return static_cast<int>(items_.size()); }
    // index -1: every item. LVN_ITEMCHANGING / LVN_ITEMCHANGED for each item that changes.
    bool SetItemState(int index, UINT state, UINT mask);
    UINT ItemState(int index, UINT mask) const;
    int NextItem(int start, UINT flags) const;
    int SelectedCount() const;
    bool GetCheck(int index) const;
    bool SetCheck(int index, bool check);
    void EnsureVisible(int index);
    HIMAGELIST ImageList(int which) const;
    HIMAGELIST SetImageList(int which, HIMAGELIST list);

    // A click on an item (with `add`, a control-click): the selection follows, then NM_CLICK.
    bool UserClick(int index, bool add, std::string& why);
    bool UserDoubleClick(int index, std::string& why);
    bool UserToggleCheck(int index, std::string& why);

private:
    struct Item {
        std::vector<std::string> texts;
        // There is no separate field for a check mark. Windows list views keep it as a state image
        // index in bits 12 to 15: 0x1000 is index 1, unchecked, and 0x2000 is index 2, checked.
        UINT state = 0;
        LPARAM data = 0;
        int image = 0;
    };
    struct Column {
        std::string heading;
        int format = LVCFMT_LEFT;
        int width = 0;
    };
    bool ChangeState(int index, UINT state, UINT mask);
    void SendActivate(UINT code, int index, int subItem);
    // Every row shows something else.
    void AllRowsChanged() { log_.Changed(0, Count(), Count(), Count()); }

    std::vector<Column> columns_;
    std::vector<Item> items_;
    DWORD extended_ = 0;
    int top_ = 0;
    // LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE are 0, 1 and 2, so they index this array directly.
    // The slots are plain handles; the class declares no destructor to free them.
    HIMAGELIST images_[3] = {nullptr, nullptr, nullptr};
    // AllRowsChanged passes the count at the moment of its call: with 5 items it records
    // Changed(0, 5, 5, 5).
    RowLog log_;
};

} // namespace ui

class CListCtrl : public CWnd {
public:
    int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertItem(int index, LPCSTR text);
    int InsertItem(const LVITEM* item);
    BOOL SetItemText(int index, int subItem, LPCSTR text);
    CString GetItemText(int index, int subItem) const;
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    int GetNextItem(int start, int flags) const;
    // Has no mask, unlike ListViewControl::SetExtendedStyle, so a caller cannot name bits to leave
    // alone.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
};
