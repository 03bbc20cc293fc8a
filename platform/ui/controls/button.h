// Buttons: push buttons (default or not, with text or an icon), check boxes (two or three
// states), radio buttons and their groups, and group boxes.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

#include <vector>

namespace ui {

class ButtonControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    UINT Type() const { return Style() & BS_TYPEMASK; }
    bool IsPush() const;
    bool IsCheckBox() const;
    bool IsRadio() const;
    bool IsGroupBox() const { return Type() == BS_GROUPBOX; }

    int GetCheck() const { return check_; }
    void SetCheck(int check);
    UINT GetState() const;

    // A click: auto check boxes change their mark, an auto radio button checks itself and clears
    // the others of its group; then BN_CLICKED. Group boxes do nothing.
    void UserClick();

private:
    int check_ = BST_UNCHECKED;
    bool pushed_ = false;
    HANDLE image_ = nullptr;
};

// The radio buttons of the group the button belongs to: from the sibling that starts the group
// (WS_GROUP) up to the next one, in z-order, radio buttons only.
std::vector<HWND> RadioGroupOf(HWND button);

} // namespace ui

class CButton : public CWnd {
public:
    int GetCheck() const;
    HICON SetIcon(HICON icon);
};
