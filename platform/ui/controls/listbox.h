// List boxes (sorted or not, single or multiple selection, notifying or not) and the check list
// box, whose items carry a check mark the user can toggle.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/string_items.h"
#include "platform/ui/controls/string_list_wnd.h"

#include <vector>

namespace ui {

class ListBoxControl : public Control, public LoggedRows {
public:
    using Control::Control;

    const char* Kind() const override { return checkList_ ? "check list box" : "list box"; }
    bool Counted() const override { return true; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    const RowLog& Log() const override { return items_.Log(); }
    int RowCount() const override { return Count(); }
    void DescribeAllButRows(ControlState& state) const override;
    void DescribeRows(ControlState& state, int from, int count) const override;

    bool Sorted() const { return (Style() & LBS_SORT) != 0; }
    bool MultiSelect() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool Notifies() const { return (Style() & LBS_NOTIFY) != 0; }

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int Count() const { return items_.Count(); }
    // Single selection: the selected item; multiple: the item with the caret.
    int CurSel() const;
    int SetCurSel(int index);
    bool IsSelected(int index) const;
    int SetSel(int index, bool select);
    std::vector<int> SelectedItems() const;
    bool GetItemText(int index, std::string& text) const;
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    LPARAM ItemData(int index) const;
    bool SetItemData(int index, LPARAM data);

    // Check marks (the check list box).
    void SetCheckList(bool on) {
        Changing change(*this);
        if (checkList_ != on)
            items_.Touched(-1);
        checkList_ = on;
    }
    int GetCheck(int index) const;
    bool SetCheck(int index, int check);

    // A click on an item (with `add`, a control-click in a multiple-selection list):
    // LBN_SELCHANGE when the list notifies.
    bool UserSelect(int index, bool add, std::string& why);
    bool UserDoubleClick(int index, std::string& why);
    // A click on an item's check box: CLBN_CHKCHANGE.
    bool UserToggleCheck(int index, std::string& why);

private:
    struct Item {
        std::string text;
        LPARAM data = 0;
        bool selected = false;
        int check = 0;
    };

    // Current(): the caret.
    StringItems<Item> items_;
    bool checkList_ = false;
};

} // namespace ui

class CListBox : public ui::StringListWnd {
public:
    CListBox();
    void GetText(int index, CString& text) const;
};

class CCheckListBox : public CListBox {
public:
    void SetCheck(int index, int check);
    int GetCheck(int index) const;

protected:
    void PreSubclassWindow() override;
};
