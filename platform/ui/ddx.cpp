/*
 * Moves values between a dialog's controls and the caller's variables, in the direction
 * m_bSaveAndValidate gives: controls to variables when set, variables to controls otherwise. The
 * exchange functions look their control up through the CDataExchange, which remembers it as the
 * last control. A failed parse or range check shows a message, puts the focus on that remembered
 * control and throws CUserException, so the exchanges after it do not run. A range check therefore
 * belongs directly after the exchange of the field it checks.
 */
#include "platform/ui/ddx.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/msgbox.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = win::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (control == nullptr) {
        ui::ReportFault("data exchange names control " + std::to_string(id) +
                        ", which the dialog does not have");
        throw CUserException();
    }
    m_hWndLastControl = control;
    // Cleared for each control, so that a failure on a check box or slider does not inherit the
    // edit flag of an earlier field.
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Never returns normally. The handle is tested again because the window may have been destroyed
// since it was prepared; the throw happens either way. For an edit control the whole text is
// selected, so typing replaces the rejected entry.
void CDataExchange::Fail() {
    if (m_hWndLastControl != nullptr && win::IsWindow(m_hWndLastControl)) {
        win::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            win::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

namespace {

// Sets the text only when it differs, so an unchanged field sends no change notification.
void SetTextIfDifferent(HWND control, const std::string& text) {
    if (win::GetWindowTextString(control) != text)
        win::SetWindowTextA(control, text.c_str());
}

// Does not return, since Fail throws; callers rely on this to skip the assignment that follows.
void FailWith(CDataExchange* dx, const std::string& message) {
    HWND owner = dx->m_pDlgWnd != nullptr ? dx->m_pDlgWnd->m_hWnd : nullptr;
    ui::MessageBox(owner, message, ui::AppName(), MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// A whole number, blanks around it allowed; false for anything else or one out of range.
bool ParseLong(const std::string& text, long long low, long long high, long long& value) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '\0')
        return false;
    // strtoll sets errno on overflow but never resets it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    // For "42 " end stops at the blank, which is skipped, and 42 is accepted; for "42x" it stops
    // at the x and the text is refused.
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0' || v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = win::GetWindowTextString(control);
    else
        SetTextIfDifferent(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseLong(win::GetWindowTextString(control), INT_MIN, INT_MAX, v))
            FailWith(dx, "Please enter an integer.");
        // The cast loses nothing, as ParseLong has held v to the int range. On bad input the
        // caller's value stays as it was.
        value = static_cast<int>(v);
    } else {
        SetTextIfDifferent(control, std::to_string(value));
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(win::SendMessageA(control, BM_GETCHECK, 0, 0));
    } else {
        // The valid states are unchecked, checked and indeterminate (0 to 2). Another value is
        // reset to 0 in the caller's variable too.
        if (value < 0 || value > 2)
            value = 0;
        win::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    std::vector<HWND> group;
    // The group runs from the first button to the next control that starts a group.
    for (HWND w = first; w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        // The first button is exempt because it normally carries WS_GROUP itself.
        if (w != first && (win::GetWindowLongA(w, GWL_STYLE) & WS_GROUP) != 0)
            break;
        // Other controls inside the group are passed over without using up an index: radio, label,
        // radio gives 0 and 1.
        auto type = static_cast<UINT>(win::GetWindowLongA(w, GWL_STYLE)) & BS_TYPEMASK;
        if (ui::Control::From(w) != nullptr && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
            ui::ControlOf<ui::ButtonControl>(w) != nullptr)
            group.push_back(w);
    }
    if (dx->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; loading -1 in turn unchecks the whole group.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            if (win::SendMessageA(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
        }
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            win::SendMessageA(group[i], BM_SETCHECK,
                              static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// An index of -1 means no selection in both directions: CB_GETCURSEL returns it and CB_SETCURSEL
// clears the selection with it.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(win::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        win::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {

void ReadComboText(HWND control, std::string& value) {
    auto type = static_cast<UINT>(win::GetWindowLongA(control, GWL_STYLE)) & CBS_TYPEMASK;
    // A drop-down list has no edit field, so its text is taken from the selected item.
    if (type == CBS_DROPDOWNLIST) {
        value = ui::WithControlOr<ui::ComboControl>(control, std::string(), [](ui::ComboControl& c) {
            std::string text;
            c.GetItemText(c.CurSel(), text);
            return text;
        });
    } else {
        value = win::GetWindowTextString(control);
    }
}

} // namespace

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        ReadComboText(control, value);
        return;
    }
    // Starting at -1 searches the list from the top. The text is written directly only when no
    // item matches.
    if (win::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
        SetTextIfDifferent(control, value);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(win::SendMessageA(control, TBM_GETPOS, 0, 0));
    else
        win::SendMessageA(control, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binding happens once; later exchanges in either direction stop here and leave the last
    // control unchanged.
    if (control.m_hWnd != nullptr)
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(hwnd)) {
        ui::ReportFault("control " + std::to_string(id) + " is bound to two objects");
        throw CUserException();
    }
}

// Both bounds are allowed: with 1 and 10, 10 passes and 11 fails. The value is already in the
// caller's variable by then and is not restored.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    char message[128];
    std::snprintf(message, sizeof message, "Please enter an integer between %d and %d.", minValue, maxValue);
    FailWith(dx, message);
}
