// Static texts (left, centred or right aligned, wrapping or not) and static icons, which take the
// size of their icon.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

namespace ui {

class StaticControl : public Control {
public:
    StaticControl(HWND hwnd, const CREATESTRUCTA& create);

    const char* Kind() const override;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    bool SetText(const std::string& text) override;

    // "left", "center" or "right".
    const char* Alignment() const;
    bool Wraps() const;
    HICON Icon() const { return icon_; }

private:
    // An icon static takes the icon's size, unless its icon is centred in it or fitted to it.
    void FitIcon();

    HICON icon_ = nullptr;
};

} // namespace ui

class CStatic : public CWnd {
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};
