#include "platform/ui/controls/combobox.h"

#include <algorithm>
#include <cstring>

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

std::string ComboControl::Text() const {
    if (HasEdit())
        return edit_;
    return curSel_ >= 0 ? items_[static_cast<size_t>(curSel_)].text : std::string();
}

bool ComboControl::SetText(const std::string& text) {
    if (HasEdit()) {
        edit_ = text;
        return true;
    }
    // A list without an edit field shows only its items.
    int found = FindStringExact(-1, text);
    if (found == CB_ERR)
        return false;
    curSel_ = found;
    return true;
}

int ComboControl::AddString(const std::string& text) {
    size_t at = items_.size();
    if (Sorted()) {
        at = static_cast<size_t>(std::upper_bound(items_.begin(), items_.end(), text,
                                                  [](const std::string& t, const Item& i) {
                                                      return CompareNoCase(t, i.text) < 0;
                                                  }) -
                                 items_.begin());
    }
    items_.insert(items_.begin() + static_cast<long>(at), Item{text, 0});
    if (curSel_ >= static_cast<int>(at))
        ++curSel_;
    return static_cast<int>(at);
}

int ComboControl::InsertString(int index, const std::string& text) {
    if (index < -1 || index > Count())
        return CB_ERR;
    size_t at = index < 0 ? items_.size() : static_cast<size_t>(index);
    items_.insert(items_.begin() + static_cast<long>(at), Item{text, 0});
    if (curSel_ >= static_cast<int>(at))
        ++curSel_;
    return static_cast<int>(at);
}

int ComboControl::DeleteString(int index) {
    if (index < 0 || index >= Count())
        return CB_ERR;
    items_.erase(items_.begin() + index);
    if (curSel_ == index)
        curSel_ = CB_ERR;
    else if (curSel_ > index)
        --curSel_;
    return Count();
}

void ComboControl::ResetContent() {
    items_.clear();
    curSel_ = CB_ERR;
    edit_.clear();
}

int ComboControl::SetCurSel(int index) {
    if (index < 0 || index >= Count()) {
        curSel_ = CB_ERR;
        if (HasEdit())
            edit_.clear();
        return CB_ERR;
    }
    curSel_ = index;
    if (HasEdit())
        edit_ = items_[static_cast<size_t>(index)].text;
    return index;
}

bool ComboControl::GetItemText(int index, std::string& text) const {
    if (index < 0 || index >= Count())
        return false;
    text = items_[static_cast<size_t>(index)].text;
    return true;
}

int ComboControl::FindString(int start, const std::string& prefix) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (StartsWithNoCase(items_[static_cast<size_t>(i)].text, prefix))
            return i;
    }
    return CB_ERR;
}

int ComboControl::FindStringExact(int start, const std::string& text) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (CompareNoCase(items_[static_cast<size_t>(i)].text, text) == 0)
            return i;
    }
    return CB_ERR;
}

int ComboControl::SelectString(int start, const std::string& prefix) {
    int found = FindString(start, prefix);
    if (found != CB_ERR)
        SetCurSel(found);
    return found;
}

LPARAM ComboControl::ItemData(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].data : CB_ERR;
}

bool ComboControl::SetItemData(int index, LPARAM data) {
    if (index < 0 || index >= Count())
        return false;
    items_[static_cast<size_t>(index)].data = data;
    return true;
}

bool ComboControl::Pick(std::vector<Item>::size_type index) {
    curSel_ = static_cast<int>(index);
    SendCommand(CBN_SELCHANGE);
    // The handler may have changed the list; the edit field shows what is selected now.
    if (HasEdit() && curSel_ >= 0 && curSel_ < Count())
        edit_ = items_[static_cast<size_t>(curSel_)].text;
    dropped_ = false;
    SendCommand(CBN_CLOSEUP);
    SendCommand(CBN_SELENDOK);
    return true;
}

bool ComboControl::UserSelect(int index, std::string& why) {
    UserFocus();
    dropped_ = true;
    SendCommand(CBN_DROPDOWN);
    if (index < 0 || index >= Count()) {
        dropped_ = false;
        SendCommand(CBN_CLOSEUP);
        SendCommand(CBN_SELENDCANCEL);
        why = "no item " + std::to_string(index) + " (the list has " + std::to_string(Count()) + ")";
        return false;
    }
    return Pick(static_cast<size_t>(index));
}

bool ComboControl::UserSelectText(const std::string& text, std::string& why) {
    UserFocus();
    dropped_ = true;
    SendCommand(CBN_DROPDOWN);
    int found = CB_ERR;
    for (int i = 0; i < Count() && found == CB_ERR; ++i) {
        if (items_[static_cast<size_t>(i)].text == text)
            found = i;
    }
    if (found == CB_ERR)
        found = FindStringExact(-1, text);
    if (found == CB_ERR) {
        dropped_ = false;
        SendCommand(CBN_CLOSEUP);
        SendCommand(CBN_SELENDCANCEL);
        why = "no item \"" + text + "\"";
        return false;
    }
    return Pick(static_cast<size_t>(found));
}

bool ComboControl::UserSetText(const std::string& text, std::string& why) {
    UserFocus();
    if (!HasEdit()) {
        int found = FindString(-1, text);
        if (found == CB_ERR) {
            why = "no item begins with \"" + text + "\" and the list has no edit field";
            return false;
        }
        curSel_ = found;
        SendCommand(CBN_SELCHANGE);
        return true;
    }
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
    if (!HasEdit())
        return UserSetText(text, why);
    UserFocus();
    for (char c : text) {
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

void ComboControl::UserDropDown() {
    UserFocus();
    dropped_ = true;
    SendCommand(CBN_DROPDOWN);
    dropped_ = false;
    SendCommand(CBN_CLOSEUP);
}

LRESULT ComboControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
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
        return curSel_;
    case CB_SETCURSEL:
        return SetCurSel(index);
    case CB_GETLBTEXT: {
        std::string text;
        if (!GetItemText(index, text))
            return CB_ERR;
        if (lParam != 0)
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: {
        std::string text;
        return GetItemText(index, text) ? static_cast<LRESULT>(text.size()) : CB_ERR;
    }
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
        limit_ = wParam > 0 ? static_cast<int>(wParam) : 0x7FFFFFFE;
        return TRUE;
    case CB_SHOWDROPDOWN:
        dropped_ = wParam != 0;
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
    Control::Describe(state);
    for (const Item& item : items_)
        state.items.push_back(item.text);
    if (curSel_ >= 0)
        state.selection.push_back(curSel_);
    state.detail = std::string(Sorted() ? "sorted" : "unsorted") + (dropped_ ? ", dropped" : "");
}

void RegisterComboBoxClass() {
    RegisterControlClass(WC_COMBOBOXA, &MakeCombo);
    RegisterWrapperClass(WC_COMBOBOXA, []() -> CWnd* { return new CComboBox(); });
}

} // namespace ui

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_COMBOBOXA, "", style, rect, parent, id);
}

int CComboBox::AddString(LPCSTR text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::InsertString(int index, LPCSTR text) {
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetCount() const {
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

int CComboBox::GetLBText(int index, LPSTR buffer) const {
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, CString& text) const {
    text = ui::WithControlOr<ui::ComboControl>(m_hWnd, CString(), [&](ui::ComboControl& c) {
        std::string t;
        c.GetItemText(index, t);
        return CString(t);
    });
}

int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

int CComboBox::FindString(int start, LPCSTR text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::SelectString(int start, LPCSTR text) {
    return static_cast<int>(
        SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

BOOL CComboBox::LimitText(int limit) {
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(limit)));
}

void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}

BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}

BOOL CComboBox::SetEditSel(int start, int end) {
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
