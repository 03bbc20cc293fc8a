/*
 * Models the button kinds as one control whose behaviour depends on its style type. Handle
 * receives the messages and leads to SetCheck for a state set by program or UserClick for a click.
 * Only a click sends BN_CLICKED, and it does so after the check state has changed, so the parent
 * reads the new value. Automatic radio buttons also clear the others in their group, which
 * RadioGroupOf finds by walking the sibling windows.
 */
#include "platform/ui/controls/button.h"

#include "platform/ui/resources.h"

namespace ui {

const char* ButtonControl::Kind() const {
    switch (Type()) {
    case BS_DEFPUSHBUTTON:
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
    case BS_USERBUTTON:
        return "push button";
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return "check box";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return "radio button";
    case BS_GROUPBOX:
        return "group box";
    default:
        return "button";
    }
}

bool ButtonControl::IsPush() const {
    UINT t = Type();
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_OWNERDRAW ||
           t == BS_USERBUTTON;
}

bool ButtonControl::IsCheckBox() const {
    UINT t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool ButtonControl::IsRadio() const {
    UINT t = Type();
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

void ButtonControl::SetCheck(int check) {
    if (!IsCheckBox() && !IsRadio())
        return;
    // Only three-state boxes can be indeterminate; for the others the request counts as checked.
    if (check == BST_INDETERMINATE && Type() != BS_3STATE && Type() != BS_AUTO3STATE)
        check = BST_CHECKED;
    check_ = check == BST_UNCHECKED ? BST_UNCHECKED : check;
}

UINT ButtonControl::GetState() const {
    UINT state = static_cast<UINT>(check_);
    if (pushed_)
        state |= BST_PUSHED;
    // Focus is asked for at each call rather than stored, so it cannot go stale.
    if (win::GetFocus() == Hwnd())
        state |= BST_FOCUS;
    return state;
}

void ButtonControl::UserClick() {
    switch (Type()) {
    case BS_GROUPBOX:
        return;
    case BS_AUTOCHECKBOX:
        check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        check_ = (check_ + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : RadioGroupOf(Hwnd())) {
            auto* button = ControlOf<ButtonControl>(other);
            if (button == nullptr)
                continue;
            if (other == Hwnd())
                button->check_ = BST_CHECKED;
            else if (button->Type() == BS_AUTORADIOBUTTON)
                button->check_ = BST_UNCHECKED;
        }
        break;
    // Types without automatic behaviour keep their check state and only notify, leaving any change
    // to the parent.
    default:
        break;
    }
    SendCommand(BN_CLICKED);
}

LRESULT ButtonControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK:
        return check_;
    case BM_SETCHECK:
        SetCheck(static_cast<int>(wParam));
        return 0;
    case BM_GETSTATE:
        return static_cast<LRESULT>(GetState());
    case BM_SETSTATE:
        pushed_ = wParam != 0;
        return 0;
    case BM_SETSTYLE: {
        // Replaces the low 16 bits, which hold the button styles, and keeps the high ones such as
        // WS_GROUP and WS_VISIBLE.
        DWORD style = (Style() & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
        win::SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(style));
        return 0;
    }
    case BM_CLICK:
        UserClick();
        return 0;
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(image_);
    case BM_SETIMAGE: {
        // The old handle goes back to the caller and is not freed here.
        HANDLE previous = image_;
        image_ = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETDLGCODE:
        // The dialog code tells a default push button from an ordinary one, and IsPush has to be
        // tested first because both are push types.
        if (IsPush())
            return DLGC_BUTTON | (Type() == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        if (IsRadio())
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return IsGroupBox() ? DLGC_STATIC : DLGC_BUTTON;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ButtonControl::Describe(ControlState& state) const {
    Control::Describe(state);
    if (IsCheckBox() || IsRadio())
        state.checked = check_;
    state.isDefault = Type() == BS_DEFPUSHBUTTON;
    if (image_ != nullptr)
        state.detail = "icon " + std::to_string(ResourceIdOf(reinterpret_cast<HICON>(image_)));
}

namespace {

bool IsRadioWindow(HWND hwnd) {
    auto type = static_cast<UINT>(win::GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    auto* button = ControlOf<ButtonControl>(hwnd);
    return button != nullptr && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool StartsGroup(HWND hwnd) {
    return (win::GetWindowLongA(hwnd, GWL_STYLE) & WS_GROUP) != 0;
}

std::unique_ptr<Control> MakeButton(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ButtonControl>(hwnd, create);
}

} // namespace

// Walks back to the nearest sibling with WS_GROUP, or to the first sibling if there is none, then
// collects radio buttons until the next WS_GROUP. With A, B, C, D where A and D carry the style, a
// call with C returns A, B and C if all three are radio buttons.
std::vector<HWND> RadioGroupOf(HWND button) {
    HWND first = button;
    while (!StartsGroup(first)) {
        HWND previous = win::GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr)
            break;
        first = previous;
    }
    std::vector<HWND> group;
    for (HWND w = first; w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        // The first window usually carries WS_GROUP itself, so it must not end the walk.
        if (w != first && StartsGroup(w))
            break;
        if (IsRadioWindow(w))
            group.push_back(w);
    }
    return group;
}

void RegisterButtonClass() {
    RegisterControlClass(WC_BUTTONA, &MakeButton);
    RegisterWrapperClass(WC_BUTTONA, []() -> CWnd* { return new CButton(); });
}

} // namespace ui

int CButton::GetCheck() const {
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
