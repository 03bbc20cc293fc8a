#include "platform/ui/controls/tab.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeTab(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<TabControl>(hwnd, create);
}

} // namespace

int TabControl::Insert(int index, const std::string& label, LPARAM data) {
    if (index < 0)
        return -1;
    size_t at = std::min(static_cast<size_t>(index), tabs_.size());
    tabs_.insert(tabs_.begin() + static_cast<long>(at), Tab{label, data});
    if (curSel_ >= static_cast<int>(at))
        ++curSel_;
    if (curSel_ < 0)
        curSel_ = 0;
    return static_cast<int>(at);
}

bool TabControl::Delete(int index) {
    if (index < 0 || index >= Count())
        return false;
    tabs_.erase(tabs_.begin() + index);
    if (curSel_ == index)
        curSel_ = -1;
    else if (curSel_ > index)
        --curSel_;
    return true;
}

void TabControl::DeleteAll() {
    tabs_.clear();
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
    return index >= 0 && index < Count() ? tabs_[static_cast<size_t>(index)].label : std::string();
}

bool TabControl::SetLabel(int index, const std::string& label) {
    if (index < 0 || index >= Count())
        return false;
    tabs_[static_cast<size_t>(index)].label = label;
    return true;
}

LPARAM TabControl::Data(int index) const {
    return index >= 0 && index < Count() ? tabs_[static_cast<size_t>(index)].data : 0;
}

bool TabControl::UserSelect(int index, std::string& why) {
    if (index < 0 || index >= Count()) {
        why = "no tab " + std::to_string(index) + " (there are " + std::to_string(Count()) + ")";
        return false;
    }
    if (index != curSel_) {
        NMHDR changing{};
        // The parent may refuse the change (a page that does not validate): the click happened,
        // the tab stays.
        if (SendNotify(changing, TCN_SELCHANGING) != 0)
            return true;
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
    for (const Tab& tab : tabs_)
        state.items.push_back(tab.label);
    if (curSel_ >= 0)
        state.selection.push_back(curSel_);
}

void RegisterTabClass() {
    RegisterControlClass(WC_TABCONTROLA, &MakeTab);
    RegisterWrapperClass(WC_TABCONTROLA, []() -> CWnd* { return new CTabCtrl(); });
}

} // namespace ui

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLA, "", style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR label) {
    return ui::WithControlOr<ui::TabControl>(m_hWnd, LONG{-1}, [&](ui::TabControl& c) {
        return static_cast<LONG>(c.Insert(index, label != nullptr ? label : ""));
    });
}

LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
    if (item == nullptr)
        return -1;
    return ui::WithControlOr<ui::TabControl>(m_hWnd, LONG{-1}, [&](ui::TabControl& c) {
        std::string label = (item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : "";
        return static_cast<LONG>(c.Insert(index, label, (item->mask & TCIF_PARAM) != 0 ? item->lParam : 0));
    });
}

BOOL CTabCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

int CTabCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(TCM_GETITEMCOUNT));
}

int CTabCtrl::GetCurSel() const {
    return static_cast<int>(SendMessage(TCM_GETCURSEL));
}

int CTabCtrl::SetCurSel(int index) {
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index)));
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
    if (item == nullptr)
        return FALSE;
    return ui::WithControlOr<ui::TabControl>(m_hWnd, FALSE, [&](ui::TabControl& c) {
        if (index < 0 || index >= c.Count())
            return FALSE;
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
            std::string label = c.Label(index);
            size_t n = std::min(label.size(), static_cast<size_t>(item->cchTextMax) - 1);
            label.copy(item->pszText, n);
            item->pszText[n] = '\0';
        }
        if ((item->mask & TCIF_PARAM) != 0)
            item->lParam = c.Data(index);
        return TRUE;
    });
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
    if (item == nullptr)
        return FALSE;
    return ui::WithControlOr<ui::TabControl>(m_hWnd, FALSE, [&](ui::TabControl& c) {
        if ((item->mask & TCIF_TEXT) != 0)
            return c.SetLabel(index, item->pszText != nullptr ? item->pszText : "") ? TRUE : FALSE;
        return index >= 0 && index < c.Count() ? TRUE : FALSE;
    });
}
