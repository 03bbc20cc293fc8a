/*
 * Runs a list box as plain data: window messages and a person's actions end in the same methods
 * over one item store. Handle unpacks each message and passes it on. The User methods check the
 * request, change the state and then send the notification, so the program's handler already reads
 * the new state. Selection is a flag on each item, with a caret kept beside it for multiple
 * selection. The description comes in two parts, the rows and all the rest, so that rows can be
 * read by range.
 */
#include "platform/ui/controls/listbox.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeListBox(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ListBoxControl>(hwnd, create);
}

// A null text pointer is taken as the empty string, because building a std::string from null is
// undefined.
const char* TextParam(LPARAM lParam) {
    return lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
}

} // namespace

int ListBoxControl::AddString(const std::string& text) {
    Changing change(*this);
    return items_.Add(text, Sorted());
}

int ListBoxControl::InsertString(int index, const std::string& text) {
    Changing change(*this);
    return items_.Insert(index, text);
}

int ListBoxControl::DeleteString(int index) {
    Changing change(*this);
    return items_.Delete(index);
}

void ListBoxControl::ResetContent() {
    Changing change(*this);
    items_.Reset();
}

// With multiple selection this is the caret, which may stand on an item that is not selected.
// Otherwise it is the first item with its flag set, or LB_ERR when none has.
int ListBoxControl::CurSel() const {
    if (MultiSelect())
        return items_.Current();
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].selected)
            return i;
    }
    return LB_ERR;
}

int ListBoxControl::SetCurSel(int index) {
    Changing change(*this);
    if (MultiSelect())
        return LB_ERR;
    // The old selection goes before the index is checked, so SetCurSel(-1) is the way to clear a
    // list. It returns LB_ERR even though it did its work.
    for (Item& item : items_)
        item.selected = false;
    if (!items_.Has(index))
        return LB_ERR;
    items_[index].selected = true;
    items_.SetCurrent(index);
    return index;
}

bool ListBoxControl::IsSelected(int index) const {
    return items_.Has(index) && items_[index].selected;
}

int ListBoxControl::SetSel(int index, bool select) {
    Changing change(*this);
    if (!MultiSelect())
        return LB_ERR;
    // Index -1 sets or clears every item at once and leaves the caret where it was.
    if (index == -1) {
        for (Item& item : items_)
            item.selected = select;
        return LB_OKAY;
    }
    if (!items_.Has(index))
        return LB_ERR;
    items_[index].selected = select;
    items_.SetCurrent(index);
    return LB_OKAY;
}

std::vector<int> ListBoxControl::SelectedItems() const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].selected)
            out.push_back(i);
    }
    return out;
}

bool ListBoxControl::GetItemText(int index, std::string& text) const {
    return items_.GetText(index, text);
}

int ListBoxControl::FindString(int start, const std::string& prefix) const {
    return items_.Find(start, prefix);
}

int ListBoxControl::FindStringExact(int start, const std::string& text) const {
    return items_.FindExact(start, text);
}

LPARAM ListBoxControl::ItemData(int index) const {
    return items_.Data(index);
}

bool ListBoxControl::SetItemData(int index, LPARAM data) {
    Changing change(*this);
    return items_.SetData(index, data);
}

int ListBoxControl::GetCheck(int index) const {
    return items_.Has(index) ? items_[index].check : 0;
}

bool ListBoxControl::SetCheck(int index, int check) {
    Changing change(*this);
    if (!items_.Has(index))
        return false;
    items_[index].check = check;
    // The check mark is part of a described row, so the change is logged. Selection is described
    // apart from the rows and needs no such call.
    items_.Touched(index);
    return true;
}

bool ListBoxControl::UserSelect(int index, bool add, std::string& why) {
    Changing change(*this);
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index) + " (the list has " + std::to_string(Count()) + ")";
        return false;
    }
    if ((Style() & LBS_NOSEL) != 0) {
        why = "the list allows no selection";
        return false;
    }
    UserFocus();
    // With items 1 and 3 selected, a click on 3 with `add` leaves only 1, and without `add` leaves
    // only 3. A single-selection list ignores `add`.
    if (MultiSelect()) {
        if (!add) {
            for (Item& item : items_)
                item.selected = false;
        }
        Item& item = items_[index];
        item.selected = add ? !item.selected : true;
        items_.SetCurrent(index);
    } else {
        SetCurSel(index);
    }
    // Sent even when the click selected what was selected already.
    if (Notifies())
        SendCommand(LBN_SELCHANGE);
    return true;
}

bool ListBoxControl::UserDoubleClick(int index, std::string& why) {
    Changing change(*this);
    // A double click is first a plain click, so the program gets LBN_SELCHANGE before LBN_DBLCLK,
    // and a refused click ends it with the reason already in `why`.
    if (!UserSelect(index, false, why))
        return false;
    if (Notifies())
        SendCommand(LBN_DBLCLK);
    return true;
}

bool ListBoxControl::UserToggleCheck(int index, std::string& why) {
    Changing change(*this);
    if (!checkList_) {
        why = "the list has no check boxes";
        return false;
    }
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index);
        return false;
    }
    UserFocus();
    Item& item = items_[index];
    // Any value other than BST_CHECKED, the indeterminate one included, turns into checked.
    item.check = item.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    items_.Touched(index);
    // Goes out whether or not the list has LBS_NOTIFY, unlike the two selection notifications. The
    // selection itself is not touched.
    SendCommand(CLBN_CHKCHANGE);
    return true;
}

LRESULT ListBoxControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read as signed, so that a -1 passed in wParam arrives as -1, the index SetCurSel uses to
    // clear the selection.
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
        // This message has its parameters the other way round: wParam is the on/off flag and
        // lParam the index.
        return SetSel(static_cast<int>(lParam), wParam != 0);
    case LB_GETSELCOUNT:
        return MultiSelect() ? static_cast<LRESULT>(SelectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        std::vector<int> selected = SelectedItems();
        // wParam is the room in the caller's array. With 5 items selected and room for 3, the
        // first 3 indices are copied and 3 is returned.
        int n = std::min(static_cast<int>(wParam), static_cast<int>(selected.size()));
        if (lParam != 0)
            std::copy_n(selected.begin(), n, reinterpret_cast<int*>(lParam));
        return n;
    }
    case LB_GETTEXT:
        return items_.CopyText(index, lParam);
    case LB_GETTEXTLEN:
        return items_.TextLength(index);
    case LB_FINDSTRING:
        return FindString(index, TextParam(lParam));
    case LB_FINDSTRINGEXACT:
        return FindStringExact(index, TextParam(lParam));
    case LB_SELECTSTRING: {
        int found = FindString(index, TextParam(lParam));
        if (found != LB_ERR) {
            // In a multiple-selection list the found item joins those selected already; in a
            // single-selection list it replaces the old choice. When nothing is found the
            // selection stays as it was.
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
        // Tells the dialog manager to leave arrow keys and characters to the list instead of using
        // them to move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ListBoxControl::Describe(ControlState& state) const {
    DescribeAllButRows(state);
    DescribeRows(state, 0, Count());
}

// Appends to what `state` holds already and stops at the end of the list: from 3 with count 5 in a
// list of 6 gives rows 3, 4 and 5. Checks are added for a check list only, one for each text.
void ListBoxControl::DescribeRows(ControlState& state, int from, int count) const {
    state.items.reserve(state.items.size() + static_cast<size_t>(std::max(count, 0)));
    for (int i = from; i < from + count && items_.Has(i); ++i) {
        state.items.push_back(items_[i].text);
        if (checkList_)
            state.checks.push_back(items_[i].check);
    }
}

void ListBoxControl::DescribeAllButRows(ControlState& state) const {
    Control::Describe(state);
    // The indices count from the start of the whole list, whichever rows are described along with
    // them.
    state.selection = SelectedItems();
    state.detail = std::string(Sorted() ? "sorted" : "unsorted") +
                   (MultiSelect() ? ", multiple selection" : "") + (Notifies() ? ", notifies" : "");
}

// One class name serves both kinds of list. A check list box starts as an ordinary one and turns
// into the other when a CCheckListBox is attached to its window.
void RegisterListBoxClass() {
    RegisterControlClass(WC_LISTBOXA, &MakeListBox);
    RegisterWrapperClass(WC_LISTBOXA, []() -> CWnd* { return new CListBox(); });
}

} // namespace ui

namespace {

// The entries are matched by position to StringListMessages, so their order must follow that type.
constexpr ui::StringListMessages kListBoxMessages = {
    LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,    LB_GETCOUNT,
    LB_GETCURSEL, LB_SETCURSEL,    LB_FINDSTRING,   LB_FINDSTRINGEXACT,
};

} // namespace

CListBox::CListBox() : StringListWnd(kListBoxMessages) {}

void CListBox::GetText(int index, CString& text) const {
    text = ui::WithControlOr<ui::ListBoxControl>(m_hWnd, CString(), [&](ui::ListBoxControl& c) {
        std::string t;
        c.GetItemText(index, t);
        return CString(t);
    });
}

// Switches the control behind the window to a check list. Until then UserToggleCheck refuses and
// the described rows carry no check marks.
void CCheckListBox::PreSubclassWindow() {
    ui::WithControl<ui::ListBoxControl>(m_hWnd, [](ui::ListBoxControl& c) { c.SetCheckList(true); });
}

void CCheckListBox::SetCheck(int index, int check) {
    ui::WithControl<ui::ListBoxControl>(m_hWnd, [&](ui::ListBoxControl& c) { c.SetCheck(index, check); });
}

int CCheckListBox::GetCheck(int index) const {
    return ui::WithControlOr<ui::ListBoxControl>(m_hWnd, 0,
                                                 [&](ui::ListBoxControl& c) { return c.GetCheck(index); });
}
