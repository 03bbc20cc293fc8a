#include "platform/ui/controls/listbox.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

std::unique_ptr<Control> MakeListBox(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ListBoxControl>(hwnd, create);
}

const char* TextParam(LPARAM lParam) {
    return lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
}

} // namespace

int ListBoxControl::AddString(const std::string& text) {
    size_t at = items_.size();
    if (Sorted()) {
        at = static_cast<size_t>(std::upper_bound(items_.begin(), items_.end(), text,
                                                  [](const std::string& t, const Item& i) {
                                                      return CompareNoCase(t, i.text) < 0;
                                                  }) -
                                 items_.begin());
    }
    items_.insert(items_.begin() + static_cast<long>(at), Item{text, 0, false, 0});
    if (caret_ >= static_cast<int>(at))
        ++caret_;
    return static_cast<int>(at);
}

int ListBoxControl::InsertString(int index, const std::string& text) {
    if (index < -1 || index > Count())
        return LB_ERR;
    size_t at = index < 0 ? items_.size() : static_cast<size_t>(index);
    items_.insert(items_.begin() + static_cast<long>(at), Item{text, 0, false, 0});
    if (caret_ >= static_cast<int>(at))
        ++caret_;
    return static_cast<int>(at);
}

int ListBoxControl::DeleteString(int index) {
    if (index < 0 || index >= Count())
        return LB_ERR;
    items_.erase(items_.begin() + index);
    if (caret_ == index)
        caret_ = LB_ERR;
    else if (caret_ > index)
        --caret_;
    return Count();
}

void ListBoxControl::ResetContent() {
    items_.clear();
    caret_ = LB_ERR;
}

int ListBoxControl::CurSel() const {
    if (MultiSelect())
        return caret_;
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)].selected)
            return i;
    }
    return LB_ERR;
}

int ListBoxControl::SetCurSel(int index) {
    if (MultiSelect())
        return LB_ERR;
    for (Item& item : items_)
        item.selected = false;
    if (index < 0 || index >= Count())
        return LB_ERR;
    items_[static_cast<size_t>(index)].selected = true;
    caret_ = index;
    return index;
}

bool ListBoxControl::IsSelected(int index) const {
    return index >= 0 && index < Count() && items_[static_cast<size_t>(index)].selected;
}

int ListBoxControl::SetSel(int index, bool select) {
    if (!MultiSelect())
        return LB_ERR;
    if (index == -1) {
        for (Item& item : items_)
            item.selected = select;
        return LB_OKAY;
    }
    if (index < 0 || index >= Count())
        return LB_ERR;
    items_[static_cast<size_t>(index)].selected = select;
    caret_ = index;
    return LB_OKAY;
}

std::vector<int> ListBoxControl::SelectedItems() const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)].selected)
            out.push_back(i);
    }
    return out;
}

bool ListBoxControl::GetItemText(int index, std::string& text) const {
    if (index < 0 || index >= Count())
        return false;
    text = items_[static_cast<size_t>(index)].text;
    return true;
}

int ListBoxControl::FindString(int start, const std::string& prefix) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (StartsWithNoCase(items_[static_cast<size_t>(i)].text, prefix))
            return i;
    }
    return LB_ERR;
}

int ListBoxControl::FindStringExact(int start, const std::string& text) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (CompareNoCase(items_[static_cast<size_t>(i)].text, text) == 0)
            return i;
    }
    return LB_ERR;
}

LPARAM ListBoxControl::ItemData(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].data : LB_ERR;
}

bool ListBoxControl::SetItemData(int index, LPARAM data) {
    if (index < 0 || index >= Count())
        return false;
    items_[static_cast<size_t>(index)].data = data;
    return true;
}

int ListBoxControl::GetCheck(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].check : 0;
}

bool ListBoxControl::SetCheck(int index, int check) {
    if (index < 0 || index >= Count())
        return false;
    items_[static_cast<size_t>(index)].check = check;
    return true;
}

bool ListBoxControl::UserSelect(int index, bool add, std::string& why) {
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index) + " (the list has " + std::to_string(Count()) + ")";
        return false;
    }
    if ((Style() & LBS_NOSEL) != 0) {
        why = "the list allows no selection";
        return false;
    }
    UserFocus();
    if (MultiSelect()) {
        if (!add) {
            for (Item& item : items_)
                item.selected = false;
        }
        Item& item = items_[static_cast<size_t>(index)];
        item.selected = add ? !item.selected : true;
        caret_ = index;
    } else {
        SetCurSel(index);
    }
    if (Notifies())
        SendCommand(LBN_SELCHANGE);
    return true;
}

bool ListBoxControl::UserDoubleClick(int index, std::string& why) {
    if (!UserSelect(index, false, why))
        return false;
    if (Notifies())
        SendCommand(LBN_DBLCLK);
    return true;
}

bool ListBoxControl::UserToggleCheck(int index, std::string& why) {
    if (!checkList_) {
        why = "the list has no check boxes";
        return false;
    }
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index);
        return false;
    }
    UserFocus();
    Item& item = items_[static_cast<size_t>(index)];
    item.check = item.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    SendCommand(CLBN_CHKCHANGE);
    return true;
}

LRESULT ListBoxControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LB_ADDSTRING:
        return AddString(TextParam(lParam));
    case LB_INSERTSTRING:
        return InsertString(index, TextParam(lParam));
    case LB_DELETESTRING:
        return DeleteString(index);
    case LB_RESETCONTENT:
        ResetContent();
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_GETCURSEL:
        return CurSel();
    case LB_SETCURSEL:
        return SetCurSel(index);
    case LB_GETSEL:
        return IsSelected(index) ? 1 : 0;
    case LB_SETSEL:
        return SetSel(static_cast<int>(lParam), wParam != 0);
    case LB_GETSELCOUNT:
        return MultiSelect() ? static_cast<LRESULT>(SelectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        std::vector<int> selected = SelectedItems();
        int n = std::min(static_cast<int>(wParam), static_cast<int>(selected.size()));
        if (lParam != 0)
            std::copy_n(selected.begin(), n, reinterpret_cast<int*>(lParam));
        return n;
    }
    case LB_GETTEXT: {
        std::string text;
        if (!GetItemText(index, text))
            return LB_ERR;
        if (lParam != 0)
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: {
        std::string text;
        return GetItemText(index, text) ? static_cast<LRESULT>(text.size()) : LB_ERR;
    }
    case LB_FINDSTRING:
        return FindString(index, TextParam(lParam));
    case LB_FINDSTRINGEXACT:
        return FindStringExact(index, TextParam(lParam));
    case LB_SELECTSTRING: {
        int found = FindString(index, TextParam(lParam));
        if (found != LB_ERR) {
            if (MultiSelect())
                SetSel(found, true);
            else
                SetCurSel(found);
        }
        return found;
    }
    case LB_GETITEMDATA:
        return ItemData(index);
    case LB_SETITEMDATA:
        return SetItemData(index, lParam) ? LB_OKAY : LB_ERR;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ListBoxControl::Describe(ControlState& state) const {
    Control::Describe(state);
    for (const Item& item : items_) {
        state.items.push_back(item.text);
        if (checkList_)
            state.checks.push_back(item.check);
    }
    state.selection = SelectedItems();
    state.detail = std::string(Sorted() ? "sorted" : "unsorted") +
                   (MultiSelect() ? ", multiple selection" : "") + (Notifies() ? ", notifies" : "");
}

void RegisterListBoxClass() {
    RegisterControlClass(WC_LISTBOXA, &MakeListBox);
    RegisterWrapperClass(WC_LISTBOXA, []() -> CWnd* { return new CListBox(); });
}

} // namespace ui

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTBOXA, "", style, rect, parent, id);
}

int CListBox::AddString(LPCSTR text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CListBox::InsertString(int index, LPCSTR text) {
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CListBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}

void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}

int CListBox::GetCount() const {
    return static_cast<int>(SendMessage(LB_GETCOUNT));
}

int CListBox::GetCurSel() const {
    return static_cast<int>(SendMessage(LB_GETCURSEL));
}

int CListBox::SetCurSel(int index) {
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
}

int CListBox::GetSel(int index) const {
    return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index)));
}

int CListBox::SetSel(int index, BOOL select) {
    return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index));
}

int CListBox::GetSelCount() const {
    return static_cast<int>(SendMessage(LB_GETSELCOUNT));
}

int CListBox::GetSelItems(int maxItems, int* items) const {
    return static_cast<int>(
        SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items)));
}

void CListBox::GetText(int index, CString& text) const {
    text = ui::WithControlOr<ui::ListBoxControl>(m_hWnd, CString(), [&](ui::ListBoxControl& c) {
        std::string t;
        c.GetItemText(index, t);
        return CString(t);
    });
}

int CListBox::GetTextLen(int index) const {
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}

int CListBox::FindString(int start, LPCSTR text) const {
    return static_cast<int>(
        SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CListBox::FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(
        SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CListBox::SelectString(int start, LPCSTR text) {
    return static_cast<int>(
        SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

DWORD_PTR CListBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CListBox::Create(style, rect, parent, id);
}

void CCheckListBox::PreSubclassWindow() {
    ui::WithControl<ui::ListBoxControl>(m_hWnd, [](ui::ListBoxControl& c) { c.SetCheckList(true); });
}

void CCheckListBox::SetCheckStyle(UINT style) {
    checkStyle_ = style;
}

void CCheckListBox::SetCheck(int index, int check) {
    ui::WithControl<ui::ListBoxControl>(m_hWnd, [&](ui::ListBoxControl& c) { c.SetCheck(index, check); });
}

int CCheckListBox::GetCheck(int index) const {
    return ui::WithControlOr<ui::ListBoxControl>(m_hWnd, 0,
                                                 [&](ui::ListBoxControl& c) { return c.GetCheck(index); });
}
