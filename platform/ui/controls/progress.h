// Progress bars: a range, a position and a step; enabling and disabling is the window's own.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

namespace ui {

class ProgressControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "progress bar"; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    // The previous position; the position stays inside the range.
    int SetPosition(int position);
    void SetRange(int low, int high);

private:
    int low_ = 0;
    int high_ = 100;
    int pos_ = 0;
    int step_ = 10;
};

} // namespace ui

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int low, int high);
    int SetPos(int position);
};
