// Combo boxes: drop-down with an edit field, drop-down list only, or simple; sorted or in the
// order items are added; finding by prefix and exactly (letter case ignored); items from the
// template.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/string_items.h"
#include "platform/ui/controls/string_list_wnd.h"

namespace ui {

class ComboControl : public Control, public LoggedRows {
public:
    using Control::Control;

    const char* Kind() const override;
    bool Counted() const override { return true; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    const RowLog& Log() const override { return items_.Log(); }
    int RowCount() const override { return Count(); }
    void DescribeAllButRows(ControlState& state) const override;
    void DescribeRows(ControlState& state, int from, int count) const override;
    std::string Text() const override;
    bool SetText(const std::string& text) override;

    UINT Type() const { return Style() & CBS_TYPEMASK; }
    bool HasEdit() const { return Type() != CBS_DROPDOWNLIST; }
    bool Sorted() const { return (Style() & CBS_SORT) != 0; }

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int Count() const { return items_.Count(); }
    int CurSel() const { return items_.Current(); }
    // The program's selection: no notification. CB_ERR (and no selection) when out of range.
    int SetCurSel(int index);
    bool GetItemText(int index, std::string& text) const;
    // First item after `start` (wrapping; -1 searches all) that begins with / equals the text,
    // letter case ignored; CB_ERR when none.
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    int SelectString(int start, const std::string& prefix);
    LPARAM ItemData(int index) const;
    bool SetItemData(int index, LPARAM data);
    bool Dropped() const { return dropped_; }
    // How often the list was opened so far, by a person or the program.
    int Openings() const { return openings_; }

    // A person opens the list (CBN_DROPDOWN, which may refill it), picks an item and the list
    // closes: CBN_SELCHANGE (the edit field does not show the item yet), the edit field,
    // CBN_CLOSEUP, CBN_SELENDOK. When the list is open already, the pick alone.
    bool UserSelect(int index, std::string& why);
    bool UserSelectText(const std::string& text, std::string& why);
    // Typing into the edit field: CBN_EDITUPDATE and CBN_EDITCHANGE per change. In a drop-down
    // list, typing selects the first item that begins with the text.
    bool UserSetText(const std::string& text, std::string& why);
    bool UserType(const std::string& text, std::string& why);
    // The list opens (CBN_DROPDOWN, unless it is open) and stays open for a pick.
    void UserOpenList();
    // The open list closes without a pick: CBN_CLOSEUP, CBN_SELENDCANCEL.
    void UserCloseList();

private:
    struct Item {
        std::string text;
        LPARAM data = 0;
    };
    bool Pick(int index);
    void SetDropped(bool dropped);

    // Current(): the selection.
    StringItems<Item> items_;
    std::string edit_;
    int limit_ = 0x7FFFFFFE;
    bool dropped_ = false;
    int openings_ = 0;
};

} // namespace ui

class CComboBox : public ui::StringListWnd {
public:
    CComboBox();
    void GetLBText(int index, CString& text) const;
};
