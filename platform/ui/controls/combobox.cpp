/*
 * Answers the combo box messages and carries out a person's actions from three pieces of state:
 * the item list with its selection, the edit text and the dropped flag. Handle turns CB_ messages
 * into calls of the program-side methods, which change state without notifying the parent. The
 * User operations open the list, check the request against what the list then holds and end in
 * Pick or UserCloseList, which send the CBN_ codes. Parent handlers run inside those sends and may
 * change the list, so state is read again afterwards. Changes hold a Changing, and nesting them
 * only moves the revision further.
 */
#include "platform/ui/controls/combobox.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeCombo(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ComboControl>(hwnd, create);
}

const char* TextParam(LPARAM lParam) {
    return lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
}

} // namespace

const char* ComboControl::Kind() const {
    switch (Type()) {
    case CBS_DROPDOWNLIST:
        return "combo box (list only)";
    case CBS_DROPDOWN:
        return "combo box (drop-down)";
    default:
        return "combo box (simple)";
    }
}

// The text comes from edit_ or from the selected item. The base class's text_, filled from the
// window name at creation, is not used here.
std::string ComboControl::Text() const {
    if (HasEdit())
        return edit_;
    return CurSel() >= 0 ? items_[CurSel()].text : std::string();
}

// With an edit field the selection stays as it is, so the text and the selected item may differ.
// Without one, a text that matches no item returns false and keeps the old selection.
bool ComboControl::SetText(const std::string& text) {
    Changing change(*this);
    if (HasEdit()) {
        edit_ = text;
        return true;
    }
    // A list without an edit field shows only its items.
    int found = FindStringExact(-1, text);
    if (found == CB_ERR)
        return false;
    items_.SetCurrent(found);
    return true;
}

int ComboControl::AddString(const std::string& text) {
    Changing change(*this);
    return items_.Add(text, Sorted());
}

// No sort flag is passed here, unlike in AddString: the caller's index decides the place even when
// the style has CBS_SORT.
int ComboControl::InsertString(int index, const std::string& text) {
    Changing change(*this);
    return items_.Insert(index, text);
}

// The edit text stays, even when the deleted item was the one it showed.
int ComboControl::DeleteString(int index) {
    Changing change(*this);
    return items_.Delete(index);
}

void ComboControl::ResetContent() {
    Changing change(*this);
    items_.Reset();
    edit_.clear();
}

int ComboControl::SetCurSel(int index) {
    Changing change(*this);
    if (!items_.Has(index)) {
        // An index such as -1 is how a program clears the selection, so CB_ERR comes back from a
        // call that did its work. The edit text goes too.
        items_.SetCurrent(CB_ERR);
        if (HasEdit())
            edit_.clear();
        return CB_ERR;
    }
    items_.SetCurrent(index);
    if (HasEdit())
        edit_ = items_[index].text;
    return index;
}

bool ComboControl::GetItemText(int index, std::string& text) const {
    return items_.GetText(index, text);
}

int ComboControl::FindString(int start, const std::string& prefix) const {
    return items_.Find(start, prefix);
}

int ComboControl::FindStringExact(int start, const std::string& text) const {
    return items_.FindExact(start, text);
}

int ComboControl::SelectString(int start, const std::string& prefix) {
    Changing change(*this);
    int found = FindString(start, prefix);
    // Calling SetCurSel with CB_ERR would clear the selection; a failed search has to leave it
    // alone.
    if (found != CB_ERR)
        SetCurSel(found);
    return found;
}

LPARAM ComboControl::ItemData(int index) const {
    return items_.Data(index);
}

bool ComboControl::SetItemData(int index, LPARAM data) {
    Changing change(*this);
    return items_.SetData(index, data);
}

// The caller must have checked the index after the list was opened. The selection is set before
// CBN_SELCHANGE, so a handler that asks for it gets the new item.
bool ComboControl::Pick(int index) {
    Changing change(*this);
    items_.SetCurrent(index);
    SendCommand(CBN_SELCHANGE);
    // The handler may have changed the list; the edit field shows what is selected now.
    if (HasEdit() && items_.Has(CurSel()))
        edit_ = items_[CurSel()].text;
    // The flag falls before CBN_CLOSEUP, so its handler finds the list closed.
    SetDropped(false);
    SendCommand(CBN_CLOSEUP);
    SendCommand(CBN_SELENDOK);
    return true;
}

void ComboControl::SetDropped(bool dropped) {
    Changing change(*this);
    // Counts only the step from closed to open: showing an open list again adds nothing to
    // openings_.
    if (dropped && !dropped_)
        ++openings_;
    dropped_ = dropped;
}

bool ComboControl::UserSelect(int index, std::string& why) {
    Changing change(*this);
    UserOpenList();
    // Tested only after opening, because the CBN_DROPDOWN handler may fill the list. If it adds
    // three items to an empty list, index 2 is picked and index 3 is refused.
    if (index < 0 || index >= Count()) {
        UserCloseList();
        why = "no item " + std::to_string(index) + " (the list has " + std::to_string(Count()) + ")";
        return false;
    }
    return Pick(index);
}

bool ComboControl::UserSelectText(const std::string& text, std::string& why) {
    Changing change(*this);
    UserOpenList();
    int found = CB_ERR;
    // An item with the same letter case wins over an earlier one that differs in case. With "ABC"
    // and "abc" in the list, asking for "abc" picks index 1; FindStringExact alone would stop at
    // index 0.
    for (int i = 0; i < Count() && found == CB_ERR; ++i) {
        if (items_[i].text == text)
            found = i;
    }
    if (found == CB_ERR)
        found = FindStringExact(-1, text);
    if (found == CB_ERR) {
        UserCloseList();
        why = "no item \"" + text + "\"";
        return false;
    }
    return Pick(found);
}

bool ComboControl::UserSetText(const std::string& text, std::string& why) {
    Changing change(*this);
    UserFocus();
    if (!HasEdit()) {
        int found = FindString(-1, text);
        if (found == CB_ERR) {
            why = "no item begins with \"" + text + "\" and the list has no edit field";
            return false;
        }
        items_.SetCurrent(found);
        SendCommand(CBN_SELCHANGE);
        return true;
    }
    // A text too long is refused whole, before edit_ changes; one of exactly limit_ characters
    // fits.
    if (static_cast<int>(text.size()) > limit_) {
        why = "the text limit of " + std::to_string(limit_) + " characters is reached";
        return false;
    }
    edit_ = text;
    SendCommand(CBN_EDITUPDATE);
    SendCommand(CBN_EDITCHANGE);
    return true;
}

bool ComboControl::UserType(const std::string& text, std::string& why) {
    Changing change(*this);
    // A list without an edit field takes the whole string as one prefix, not letter by letter.
    if (!HasEdit())
        return UserSetText(text, why);
    UserFocus();
    for (char c : text) {
        // The size is read for each character, since a handler may have set the text meanwhile.
        // Characters already typed stay: with limit 3 and "ab" in the field, typing "cd" leaves
        // "abc" and returns false.
        if (static_cast<int>(edit_.size()) >= limit_) {
            why = "the text limit of " + std::to_string(limit_) + " characters is reached";
            return false;
        }
        edit_ += c;
        SendCommand(CBN_EDITUPDATE);
        SendCommand(CBN_EDITCHANGE);
    }
    return true;
}

void ComboControl::UserOpenList() {
    Changing change(*this);
    UserFocus();
    if (dropped_)
        return;
    SetDropped(true);
    SendCommand(CBN_DROPDOWN);
}

void ComboControl::UserCloseList() {
    Changing change(*this);
    if (!dropped_)
        return;
    SetDropped(false);
    SendCommand(CBN_CLOSEUP);
    SendCommand(CBN_SELENDCANCEL);
}

LRESULT ComboControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // The signed cast brings back a -1 sent in the unsigned wParam, which searches and
    // CB_SETCURSEL rely on.
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_ADDSTRING:
        return AddString(TextParam(lParam));
    case CB_INSERTSTRING:
        return InsertString(index, TextParam(lParam));
    case CB_DELETESTRING:
        return DeleteString(index);
    case CB_RESETCONTENT:
        ResetContent();
        return CB_OKAY;
    case CB_GETCOUNT:
        return Count();
    case CB_GETCURSEL:
        return CurSel();
    case CB_SETCURSEL:
        return SetCurSel(index);
    case CB_GETLBTEXT:
        return items_.CopyText(index, lParam);
    case CB_GETLBTEXTLEN:
        return items_.TextLength(index);
    case CB_FINDSTRING:
        return FindString(index, TextParam(lParam));
    case CB_FINDSTRINGEXACT:
        return FindStringExact(index, TextParam(lParam));
    case CB_SELECTSTRING:
        return SelectString(index, TextParam(lParam));
    case CB_GETITEMDATA:
        return ItemData(index);
    case CB_SETITEMDATA:
        return SetItemData(index, lParam) ? CB_OKAY : CB_ERR;
    case CB_LIMITTEXT:
        // Zero restores the value limit_ starts with. The limit binds UserSetText and UserType;
        // SetText does not look at it.
        limit_ = wParam > 0 ? static_cast<int>(wParam) : 0x7FFFFFFE;
        return TRUE;
    case CB_SHOWDROPDOWN:
        SetDropped(wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return dropped_ ? TRUE : FALSE;
    case CB_SETEDITSEL:
        return HasEdit() ? TRUE : CB_ERR;
    case CB_GETEDITSEL:
        return MAKELONG(0, static_cast<int>(edit_.size()));
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (HasEdit() ? DLGC_HASSETSEL : 0);
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ComboControl::Describe(ControlState& state) const {
    DescribeAllButRows(state);
    DescribeRows(state, 0, Count());
}

void ComboControl::DescribeRows(ControlState& state, int from, int count) const {
    // A negative count must not reach the cast to size_t, where it would become a huge
    // reservation.
    state.items.reserve(state.items.size() + static_cast<size_t>(std::max(count, 0)));
    // Stops at the first row that does not exist: with five items, from 3 and count 4 give rows 3
    // and 4.
    for (int i = from; i < from + count && items_.Has(i); ++i)
        state.items.push_back(items_[i].text);
}

void ComboControl::DescribeAllButRows(ControlState& state) const {
    Control::Describe(state);
    if (CurSel() >= 0)
        state.selection.push_back(CurSel());
    state.detail = std::string(Sorted() ? "sorted" : "unsorted") + (dropped_ ? ", dropped" : "");
}

void RegisterComboBoxClass() {
    RegisterControlClass(WC_COMBOBOXA, &MakeCombo);
    RegisterWrapperClass(WC_COMBOBOXA, []() -> CWnd* { return new CComboBox(); });
}

} // namespace ui

namespace {

// The values are matched to the fields by position, so their order must follow that of
// ui::StringListMessages.
constexpr ui::StringListMessages kComboMessages = {
    CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,    CB_GETCOUNT,
    CB_GETCURSEL, CB_SETCURSEL,    CB_FINDSTRING,   CB_FINDSTRINGEXACT,
};

} // namespace

CComboBox::CComboBox() : StringListWnd(kComboMessages) {}

void CComboBox::GetLBText(int index, CString& text) const {
    // Runs on the window's thread; a window that is no ComboControl yields an empty string.
    text = ui::WithControlOr<ui::ComboControl>(m_hWnd, CString(), [&](ui::ComboControl& c) {
        std::string t;
        c.GetItemText(index, t);
        return CString(t);
    });
}
