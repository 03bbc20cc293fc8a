/*
 * Runs a report-style list view as data: columns, items with one text per column, state bits, and
 * the item at the top. Messages, the CListCtrl wrapper and a person's clicks share the same
 * methods. State changes of existing items pass through ChangeState, which asks the program first
 * and tells it afterwards. Since a notification runs program code that may delete items, indices
 * are checked again after one. Changes to what a row shows go to the row log, while selection,
 * headings and scroll position are described separately.
 */
#include "platform/ui/controls/listview.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeListView(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ListViewControl>(hwnd, create);
}

// A check box is a state image number kept in the item's state bits: image 1 is 0x1000, unchecked,
// and image 2 is 0x2000, checked.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

} // namespace

DWORD ListViewControl::SetExtendedStyle(DWORD mask, DWORD style) {
    Changing change(*this);
    DWORD previous = extended_;
    // Mask 0 means that all bits are replaced. Otherwise only the masked ones change: 0x21 with
    // mask 0x4 and style 0x4 becomes 0x25.
    if (mask == 0)
        mask = 0xFFFFFFFFu;
    extended_ = (extended_ & ~mask) | (style & mask);
    // When check boxes are switched on, items without a state image start unchecked. Switching
    // them off leaves the bits alone, so earlier marks show again if the style returns.
    if (HasCheckBoxes() && (previous & LVS_EX_CHECKBOXES) == 0) {
        for (Item& item : items_) {
            if ((item.state & LVIS_STATEIMAGEMASK) == 0)
                item.state |= kUnchecked;
        }
    }
    // Each described row gains or loses its check mark, so all rows count as changed.
    if (((previous ^ extended_) & LVS_EX_CHECKBOXES) != 0)
        AllRowsChanged();
    return previous;
}

int ListViewControl::InsertColumn(int index, const std::string& heading, int format, int width) {
    Changing change(*this);
    if (index < 0)
        return -1;
    // An index past the end appends, and the position really used is returned.
    size_t at = std::min(static_cast<size_t>(index), columns_.size());
    columns_.insert(columns_.begin() + static_cast<long>(at), Column{heading, format, width < 0 ? 0 : width});
    // Sub-item texts stay with their column.
    if (at > 0) {
        // With a column put in at 1, texts a, b, c become a, empty, b, c. Items with no text at or
        // beyond that position need no shift, as a text not stored reads as empty.
        for (Item& item : items_) {
            if (item.texts.size() > at)
                item.texts.insert(item.texts.begin() + static_cast<long>(at), std::string());
        }
    }
    AllRowsChanged();
    return static_cast<int>(at);
}

bool ListViewControl::DeleteColumn(int index) {
    Changing change(*this);
    if (index < 0 || index >= ColumnCount())
        return false;
    columns_.erase(columns_.begin() + index);
    // The texts of the deleted column go with it, and those to its right move one place left.
    for (Item& item : items_) {
        if (static_cast<int>(item.texts.size()) > index)
            item.texts.erase(item.texts.begin() + index);
    }
    AllRowsChanged();
    return true;
}

int ListViewControl::ColumnWidth(int index) const {
    return index >= 0 && index < ColumnCount() ? columns_[static_cast<size_t>(index)].width : 0;
}

bool ListViewControl::SetColumnWidth(int index, int width) {
    Changing change(*this);
    if (index < 0 || index >= ColumnCount())
        return false;
    columns_[static_cast<size_t>(index)].width = width;
    // Nothing is logged, because widths are not part of the described state.
    return true;
}

int ListViewControl::InsertItem(const LVITEMA& item) {
    Changing change(*this);
    Item made;
    // A field of the caller's structure is read only when its mask bit is set; the others keep
    // their defaults.
    made.texts.push_back((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr ? item.pszText : "");
    if ((item.mask & LVIF_PARAM) != 0)
        made.data = item.lParam;
    if ((item.mask & LVIF_IMAGE) != 0)
        made.image = item.iImage;
    if ((item.mask & LVIF_STATE) != 0)
        made.state = item.state & item.stateMask;
    if (HasCheckBoxes() && (made.state & LVIS_STATEIMAGEMASK) == 0)
        made.state |= kUnchecked;
    // A negative position must become 0 before the cast to size_t, or it would turn into a huge
    // number and the item would land at the end.
    size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(item.iItem, 0)), 0, items_.size());
    // A sorted list ignores the position asked for. The item goes after those with an equal text,
    // ignoring case: b put into a, B, c lands at 2. If both sort styles are set, descending wins.
    if ((Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0) {
        bool descending = (Style() & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < items_.size()) {
            int c = CompareNoCase(items_[at].texts[0], made.texts[0]);
            if (descending ? c < 0 : c > 0)
                break;
            ++at;
        }
    }
    items_.insert(items_.begin() + static_cast<long>(at), std::move(made));
    // The arguments are the first row affected, the rows removed there, the rows added and the new
    // row count.
    log_.Changed(static_cast<int>(at), 0, 1, Count());
    NMLISTVIEW note{};
    note.iItem = static_cast<int>(at);
    // Sent once the item is in place and logged, so the handler can already read and change it.
    SendNotify(note.hdr, LVN_INSERTITEM);
    return static_cast<int>(at);
}

bool ListViewControl::SetItemText(int index, int subItem, const std::string& text) {
    Changing change(*this);
    if (index < 0 || index >= Count() || subItem < 0)
        return false;
    Item& item = items_[static_cast<size_t>(index)];
    // Texts are stored only as far as they were set, so a later sub-item first fills the gap with
    // empty ones. The sub-item may lie beyond the last column, and the item keeps its place even
    // in a sorted list.
    if (item.texts.size() <= static_cast<size_t>(subItem))
        item.texts.resize(static_cast<size_t>(subItem) + 1);
    item.texts[static_cast<size_t>(subItem)] = text;
    log_.Changed(index, 1, 1, Count());
    return true;
}

std::string ListViewControl::ItemText(int index, int subItem) const {
    if (index < 0 || index >= Count() || subItem < 0)
        return {};
    const Item& item = items_[static_cast<size_t>(index)];
    return static_cast<size_t>(subItem) < item.texts.size() ? item.texts[static_cast<size_t>(subItem)]
                                                            : std::string();
}

bool ListViewControl::DeleteItem(int index) {
    Changing change(*this);
    if (index < 0 || index >= Count())
        return false;
    NMLISTVIEW note{};
    note.iItem = index;
    note.lParam = items_[static_cast<size_t>(index)].data;
    // Sent before the erase, while the handler can still read the item and free what its lParam
    // refers to.
    SendNotify(note.hdr, LVN_DELETEITEM);
    // The handler may itself have removed items, so the index is checked again before the erase.
    if (index < Count()) {
        items_.erase(items_.begin() + index);
        log_.Changed(index, 1, 0, Count());
    }
    return true;
}

bool ListViewControl::DeleteAllItems() {
    Changing change(*this);
    NMLISTVIEW note{};
    note.iItem = -1;
    SendNotify(note.hdr, LVN_DELETEALLITEMS);
    // Logged before the clear, because Count() must still give the number removed: 3 items are
    // logged as 3 rows out, 0 in, 0 left.
    log_.Changed(0, Count(), 0, 0);
    items_.clear();
    top_ = 0;
    return true;
}

// The caller must pass a valid index, as the item is read at once. Only the masked bits change:
// state 0x1002, selected and unchecked, with 0x2000 under mask 0xF000 becomes 0x2002, selected and
// checked. No change counts as success and sends nothing.
bool ListViewControl::ChangeState(int index, UINT state, UINT mask) {
    Changing change(*this);
    UINT old = items_[static_cast<size_t>(index)].state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    NMLISTVIEW note{};
    note.iItem = index;
    note.uNewState = now;
    note.uOldState = old;
    note.uChanged = LVIF_STATE;
    note.lParam = items_[static_cast<size_t>(index)].data;
    // A nonzero answer from the program forbids the change, and the item stays as it was.
    if (SendNotify(note.hdr, LVN_ITEMCHANGING) != 0)
        return false;
    if (index >= Count())
        return false;
    items_[static_cast<size_t>(index)].state = now;
    // Only the check mark shows in a described row, so a change of selection or focus is not
    // logged.
    if (((old ^ now) & LVIS_STATEIMAGEMASK) != 0)
        log_.Changed(index, 1, 1, Count());
    // Built afresh, so that nothing the first handler wrote into the structure reaches the second
    // notification.
    note = NMLISTVIEW{};
    note.iItem = index;
    note.uNewState = now;
    note.uOldState = old;
    note.uChanged = LVIF_STATE;
    note.lParam = items_[static_cast<size_t>(index)].data;
    SendNotify(note.hdr, LVN_ITEMCHANGED);
    return true;
}

bool ListViewControl::SetItemState(int index, UINT state, UINT mask) {
    Changing change(*this);
    if (index == -1) {
        bool ok = true;
        // ChangeState stands before `ok` in the expression so that it runs for every item: one
        // refusal makes the result false but does not stop the rest.
        for (int i = 0; i < Count(); ++i)
            ok = ChangeState(i, state, mask) && ok;
        return ok;
    }
    if (index < 0 || index >= Count())
        return false;
    // One selected item in a single-selection list, and one focused item in any.
    bool selecting = (mask & state & LVIS_SELECTED) != 0 && SingleSelection();
    bool focusing = (mask & state & LVIS_FOCUSED) != 0;
    for (int i = 0; i < Count() && (selecting || focusing); ++i) {
        if (i == index)
            continue;
        // Only the bits being moved are cleared on the others. Moving the focus in a
        // multiple-selection list thus leaves their selection alone.
        UINT clear = (selecting ? LVIS_SELECTED : 0u) | (focusing ? LVIS_FOCUSED : 0u);
        if ((items_[static_cast<size_t>(i)].state & clear) != 0)
            ChangeState(i, 0, clear);
    }
    // The others were cleared first and their handlers may have shortened the list, hence the new
    // check of the index.
    return index < Count() && ChangeState(index, state, mask);
}

UINT ListViewControl::ItemState(int index, UINT mask) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].state & mask : 0;
}

// Searches after `start`, so -1 begins at the first item. An item must have all the wanted bits.
// With neither flag given each item matches, and the result is simply the next index, or -1 at the
// end.
int ListViewControl::NextItem(int start, UINT flags) const {
    UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = start + 1; i < Count(); ++i) {
        if ((items_[static_cast<size_t>(i)].state & want) == want)
            return i;
    }
    return -1;
}

int ListViewControl::SelectedCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; }));
}

bool ListViewControl::GetCheck(int index) const {
    // A bad index gives state 0, which is not the checked image, so it reads as unchecked.
    return (ItemState(index, LVIS_STATEIMAGEMASK)) == kChecked;
}

bool ListViewControl::SetCheck(int index, bool check) {
    Changing change(*this);
    // Goes through SetItemState, so the program can refuse it, and index -1 sets the mark on all
    // items.
    return SetItemState(index, check ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

void ListViewControl::EnsureVisible(int index) {
    Changing change(*this);
    if (index >= 0 && index < Count())
        top_ = index;
}

HIMAGELIST ListViewControl::ImageList(int which) const {
    return which >= 0 && which < 3 ? images_[which] : nullptr;
}

HIMAGELIST ListViewControl::SetImageList(int which, HIMAGELIST list) {
    Changing change(*this);
    if (which < 0 || which >= 3)
        return nullptr;
    HIMAGELIST previous = images_[which];
    // Just the handle is stored. The earlier one goes back to the caller and is not destroyed
    // here.
    images_[which] = list;
    return previous;
}

void ListViewControl::SendActivate(UINT code, int index, int subItem) {
    NMITEMACTIVATE note{};
    note.iItem = index;
    note.iSubItem = subItem;
    // The program gets the address of the header and casts it to the full structure, which works
    // because the header is its first field.
    SendNotify(note.hdr, code);
}

bool ListViewControl::UserClick(int index, bool add, std::string& why) {
    Changing change(*this);
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index) + " (the list has " + std::to_string(Count()) + ")";
        return false;
    }
    UserFocus();
    if (add && !SingleSelection()) {
        bool selected = ItemState(index, LVIS_SELECTED) != 0;
        // A control-click flips the selection of this item alone and moves the focus to it.
        SetItemState(index, (selected ? 0u : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        // SetItemState clears the others only in a single-selection list, so a plain click does it
        // here for both kinds.
        for (int i = 0; i < Count(); ++i) {
            if (i != index && ItemState(i, LVIS_SELECTED) != 0)
                ChangeState(i, 0, LVIS_SELECTED);
        }
        SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Comes after the state changes, and also when they changed nothing or the program refused
    // them.
    SendActivate(NM_CLICK, index, 0);
    return true;
}

bool ListViewControl::UserDoubleClick(int index, std::string& why) {
    Changing change(*this);
    if (!UserClick(index, false, why))
        return false;
    SendActivate(NM_DBLCLK, index, 0);
    return true;
}

bool ListViewControl::UserToggleCheck(int index, std::string& why) {
    Changing change(*this);
    if (!HasCheckBoxes()) {
        why = "the list has no check boxes";
        return false;
    }
    if (index < 0 || index >= Count()) {
        why = "no item " + std::to_string(index);
        return false;
    }
    UserFocus();
    // Selection and focused item stay as they are. The program learns of the new mark from the
    // item-changed notification, then gets the click.
    SetCheck(index, !GetCheck(index));
    SendActivate(NM_CLICK, index, 0);
    return true;
}

LRESULT ListViewControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_DELETEITEM:
        return DeleteItem(index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        return DeleteAllItems() ? TRUE : FALSE;
    case LVM_GETNEXTITEM:
        // The flags are in the low word of lParam, where CListCtrl::GetNextItem packs them.
        return NextItem(index, static_cast<UINT>(LOWORD(lParam)));
    case LVM_SETITEMSTATE: {
        if (lParam == 0)
            return FALSE;
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        return SetItemState(index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return static_cast<LRESULT>(ItemState(index, static_cast<UINT>(lParam)));
    case LVM_GETSELECTEDCOUNT:
        return SelectedCount();
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam)));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(extended_);
    case LVM_ENSUREVISIBLE:
        EnsureVisible(index);
        return TRUE;
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(SetImageList(index, reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(ImageList(index));
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(index);
    case LVM_SETCOLUMNWIDTH:
        return SetColumnWidth(index, static_cast<int>(LOWORD(lParam))) ? TRUE : FALSE;
    case LVM_DELETECOLUMN:
        return DeleteColumn(index) ? TRUE : FALSE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ListViewControl::Describe(ControlState& state) const {
    DescribeAllButRows(state);
    DescribeRows(state, 0, Count());
}

void ListViewControl::DescribeAllButRows(ControlState& state) const {
    Control::Describe(state);
    for (const Column& c : columns_)
        state.columns.push_back(c.heading);
    for (size_t i = 0; i < items_.size(); ++i) {
        if ((items_[i].state & LVIS_SELECTED) != 0)
            state.selection.push_back(static_cast<int>(i));
    }
    state.position = top_;
}

void ListViewControl::DescribeRows(ControlState& state, int from, int count) const {
    state.items.reserve(state.items.size() + static_cast<size_t>(std::max(count, 0)));
    state.rows.reserve(state.rows.size() + static_cast<size_t>(std::max(count, 0)));
    // A negative `from` starts at 0 but does not move the end: from -2 with count 5 gives rows 0,
    // 1 and 2.
    for (int i = std::max(from, 0); i < from + count && i < Count(); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        // An item can be left without texts when DeleteColumn removes the column of its only one.
        state.items.push_back(item.texts.empty() ? std::string() : item.texts[0]);
        std::vector<std::string> row = item.texts;
        // Pads a row to the number of columns, so one text under 3 columns gives that text and two
        // empty ones. Texts beyond the last column are kept, not cut.
        row.resize(std::max(row.size(), columns_.size()));
        state.rows.push_back(std::move(row));
        if (HasCheckBoxes())
            state.checks.push_back((item.state & LVIS_STATEIMAGEMASK) == kChecked ? 1 : 0);
    }
}

// Ties the window class to both its control and the CListCtrl wrapper made for such a window.
void RegisterListViewClass() {
    RegisterControlClass(WC_LISTVIEWA, &MakeListView);
    RegisterWrapperClass(WC_LISTVIEWA, []() -> CWnd* { return new CListCtrl(); });
}

} // namespace ui

// ---- CListCtrl ----

int CListCtrl::InsertColumn(int index, LPCSTR heading, int format, int width, int) {
    // Without a list view behind the window the result is -1, the same as for a refused index. A
    // null heading becomes an empty one.
    return ui::WithControlOr<ui::ListViewControl>(m_hWnd, -1, [&](ui::ListViewControl& c) {
        return c.InsertColumn(index, heading != nullptr ? heading : "", format, width);
    });
}

int CListCtrl::InsertItem(int index, LPCSTR text) {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    // The cast only satisfies the structure's type: the control copies the text and does not write
    // to it. A null text gives an empty item.
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* item) {
    if (item == nullptr)
        return -1;
    return ui::WithControlOr<ui::ListViewControl>(
        m_hWnd, -1, [&](ui::ListViewControl& c) { return c.InsertItem(*item); });
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
    return ui::WithControlOr<ui::ListViewControl>(m_hWnd, FALSE, [&](ui::ListViewControl& c) {
        return c.SetItemText(index, subItem, text != nullptr ? text : "");
    });
}

CString CListCtrl::GetItemText(int index, int subItem) const {
    return ui::WithControlOr<ui::ListViewControl>(
        m_hWnd, CString(), [&](ui::ListViewControl& c) { return CString(c.ItemText(index, subItem)); });
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEM item{};
    item.state = state;
    item.stateMask = mask;
    // The structure may live on the stack, because SendMessage returns only after the message was
    // handled.
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    // Mask 0 replaces the whole extended style. To add one flag, pass it together with the result
    // of GetExtendedStyle.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
