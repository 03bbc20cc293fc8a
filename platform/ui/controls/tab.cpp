/*
 * Keeps the tab labels in order together with the index of the selected one, which is -1 when none
 * is. Inserting and deleting shift that index so that it stays on its tab. Messages and the
 * program's calls change the state silently, while UserSelect plays a person's click and asks the
 * parent first. CTabCtrl reaches the control by message, except for InsertItem, which calls it
 * directly.
 */
#include "platform/ui/controls/tab.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeTab(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<TabControl>(hwnd, create);
}

} // namespace

int TabControl::Insert(int index, const std::string& label) {
    if (index < 0)
        return -1;
    // An index past the end appends: 9 with three tabs becomes 3, and that is the index returned.
    size_t at = std::min(static_cast<size_t>(index), labels_.size());
    labels_.insert(labels_.begin() + static_cast<long>(at), label);
    // With tab 1 selected, inserting at 1 pushes it to 2, and the selection follows.
    if (curSel_ >= static_cast<int>(at))
        ++curSel_;
    // With nothing selected, as for the first tab inserted, tab 0 becomes the selection without a
    // notification.
    if (curSel_ < 0)
        curSel_ = 0;
    return static_cast<int>(at);
}

bool TabControl::Delete(int index) {
    if (index < 0 || index >= Count())
        return false;
    labels_.erase(labels_.begin() + index);
    // Deleting the selected tab leaves none selected; no neighbour takes over.
    if (curSel_ == index)
        curSel_ = -1;
    else if (curSel_ > index)
        --curSel_;
    return true;
}

void TabControl::DeleteAll() {
    labels_.clear();
    curSel_ = -1;
}

int TabControl::SetCurSel(int index) {
    if (index < 0 || index >= Count())
        return -1;
    int previous = curSel_;
    curSel_ = index;
    return previous;
}

std::string TabControl::Label(int index) const {
    return index >= 0 && index < Count() ? labels_[static_cast<size_t>(index)] : std::string();
}

bool TabControl::UserSelect(int index, std::string& why) {
    if (index < 0 || index >= Count()) {
        why = "no tab " + std::to_string(index) + " (there are " + std::to_string(Count()) + ")";
        return false;
    }
    // A click on the tab already selected skips both change notifications and sends just NM_CLICK.
    if (index != curSel_) {
        NMHDR changing{};
        // The parent may refuse the change (a page that does not validate): the click happened,
        // the tab stays.
        if (SendNotify(changing, TCN_SELCHANGING) != 0)
            return true;
        // Set before TCN_SELCHANGE goes out, so a handler that asks for the selection gets the new
        // tab.
        curSel_ = index;
        NMHDR changed{};
        SendNotify(changed, TCN_SELCHANGE);
    }
    NMHDR click{};
    SendNotify(click, NM_CLICK);
    return true;
}

LRESULT TabControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case TCM_GETITEMCOUNT:
        return Count();
    case TCM_DELETEITEM:
        return Delete(index) ? TRUE : FALSE;
    case TCM_DELETEALLITEMS:
        DeleteAll();
        return TRUE;
    case TCM_GETCURSEL:
        return curSel_;
    case TCM_SETCURSEL:
        return SetCurSel(index);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void TabControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.items = labels_;
    if (curSel_ >= 0)
        state.selection.push_back(curSel_);
}

void RegisterTabClass() {
    RegisterControlClass(WC_TABCONTROLA, &MakeTab);
    RegisterWrapperClass(WC_TABCONTROLA, []() -> CWnd* { return new CTabCtrl(); });
}

} // namespace ui

LONG CTabCtrl::InsertItem(int index, LPCSTR label) {
    // The -1 is the fallback result, the same value Insert gives for a negative index.
    return ui::WithControlOr<ui::TabControl>(m_hWnd, LONG{-1}, [&](ui::TabControl& c) {
        return static_cast<LONG>(c.Insert(index, label != nullptr ? label : ""));
    });
}

int CTabCtrl::GetCurSel() const {
    return static_cast<int>(SendMessage(TCM_GETCURSEL));
}

int CTabCtrl::SetCurSel(int index) {
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index)));
}
