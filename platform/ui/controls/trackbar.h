// Track bars (sliders): a range and a position; a person moving the thumb sends WM_HSCROLL (or
// WM_VSCROLL for a vertical bar) to the parent with TB_THUMBPOSITION and then TB_ENDTRACK.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

namespace ui {

class TrackBarControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "track bar"; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    void SetPosition(int position);
    void SetRange(int min, int max);

    bool UserSlide(int position, std::string& why);

private:
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int page_ = 20;
    int line_ = 1;
    int ticFreq_ = 1;
};

} // namespace ui

// A scroll bar in the framework's sense too: WM_HSCROLL hands its handler the bar as a
// CScrollBar, which the handler may take back as the slider it is.
class CSliderCtrl : public CScrollBar {
public:
    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetPos() const;
};
