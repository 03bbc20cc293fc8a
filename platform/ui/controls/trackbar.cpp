/*
 * Holds a slider's range, position and step sizes, and answers the track bar messages from them.
 * SetRange and SetPosition keep the position within the range and tell nobody; UserSlide plays a
 * person's drag and reports it to the parent as scroll messages.
 */
#include "platform/ui/controls/trackbar.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeTrackBar(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<TrackBarControl>(hwnd, create);
}

} // namespace

void TrackBarControl::SetPosition(int position) {
    // std::clamp needs a lower bound no greater than the upper one, so a maximum below the minimum
    // is raised to it: a range of 10..0 puts the position at 10.
    pos_ = std::clamp(position, min_, std::max(min_, max_));
}

void TrackBarControl::SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    // The old position may lie outside the new range, so it is clamped again.
    SetPosition(pos_);
}

bool TrackBarControl::UserSlide(int position, std::string& why) {
    // A position out of range is refused with a reason, not clamped as SetPosition would.
    if (position < min_ || position > max_) {
        why = "position " + std::to_string(position) + " is outside " + std::to_string(min_) + ".." +
              std::to_string(max_);
        return false;
    }
    UserFocus();
    // Stored before the messages go out, so a handler can read it with TBM_GETPOS. That matters
    // because WM_HSCROLL and WM_VSCROLL carry just its low 16 bits.
    pos_ = position;
    HWND parent = Parent();
    if (parent == nullptr)
        return true;
    UINT message = (Style() & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    win::SendMessageA(parent, message, MAKEWPARAM(TB_THUMBPOSITION, position),
                      reinterpret_cast<LPARAM>(Hwnd()));
    win::SendMessageA(parent, message, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Hwnd()));
    return true;
}

LRESULT TrackBarControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TBM_GETPOS:
        return pos_;
    case TBM_SETPOS:
        SetPosition(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        // Both ends are packed as 16-bit halves; the SHORT casts bring back the sign, so 0xFFFB is
        // -5.
        SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(static_cast<int>(lParam), max_);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(min_, static_cast<int>(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return min_;
    case TBM_GETRANGEMAX:
        return max_;
    case TBM_SETTICFREQ:
        ticFreq_ = static_cast<int>(wParam);
        return 0;
    case TBM_SETPAGESIZE: {
        int previous = page_;
        page_ = static_cast<int>(lParam);
        return previous;
    }
    case TBM_GETPAGESIZE:
        return page_;
    case TBM_SETLINESIZE: {
        int previous = line_;
        line_ = static_cast<int>(lParam);
        return previous;
    }
    case TBM_GETLINESIZE:
        return line_;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void TrackBarControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.position = pos_;
    state.rangeMin = min_;
    state.rangeMax = max_;
    state.detail = "ticks every " + std::to_string(ticFreq_);
}

void RegisterTrackBarClass() {
    RegisterControlClass(TRACKBAR_CLASSA, &MakeTrackBar);
    RegisterWrapperClass(TRACKBAR_CLASSA, []() -> CWnd* { return new CSliderCtrl(); });
}

} // namespace ui

void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
    // Two messages carry full ints where TBM_SETRANGE has 16 bits for each end. The position is
    // clamped after each: going from 0..100 at 50 to 200..300, the first message already moves it
    // to 200.
    SendMessage(TBM_SETRANGEMIN, FALSE, min);
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), max);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(SendMessage(TBM_GETPOS));
}
