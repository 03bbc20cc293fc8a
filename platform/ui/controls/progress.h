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

    int Position() const { return pos_; }
    int Low() const { return low_; }
    int High() const { return high_; }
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
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int position);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};
