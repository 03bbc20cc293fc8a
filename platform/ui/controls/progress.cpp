/*
 * Turns the PBM_ messages into changes of a range, a position and a step. Each change of position
 * goes through SetPosition, which holds it inside the range, and the setters answer with the value
 * they replaced. The CProgressCtrl wrapper keeps nothing itself and reaches the control by sending
 * those messages.
 */
#include "platform/ui/controls/progress.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Control> MakeProgress(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<ProgressControl>(hwnd, create);
}

struct PBRANGE {
    int iLow;
    int iHigh;
};

} // namespace

int ProgressControl::SetPosition(int position) {
    int previous = pos_;
    // std::clamp needs its low bound first, so min and max put a reversed range such as 100 to 0
    // in order.
    pos_ = std::clamp(position, std::min(low_, high_), std::max(low_, high_));
    return previous;
}

void ProgressControl::SetRange(int low, int high) {
    low_ = low;
    high_ = high;
    // Pulls the old position into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    SetPosition(pos_);
}

LRESULT ProgressControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PBM_SETRANGE: {
        LRESULT previous = MAKELONG(low_, high_);
        // The SHORT casts keep the sign: a word of 0xFFF6 is -10, not 65526.
        SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return previous;
    }
    case PBM_SETRANGE32: {
        LRESULT previous = MAKELONG(low_, high_);
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return previous;
    }
    case PBM_GETRANGE:
        if (lParam != 0)
            *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{low_, high_};
        return wParam != 0 ? low_ : high_;
    case PBM_SETPOS:
        return SetPosition(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return SetPosition(pos_ + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        int previous = step_;
        step_ = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        int previous = pos_;
        // With range 0 to 100 and step 10, position 95 gives 105, which wraps to 5; position 90
        // gives 100 and stays there.
        int next = pos_ + step_;
        // Stepping past the end starts again from the other end, as the control does.
        if (next > std::max(low_, high_))
            next = std::min(low_, high_) + (next - std::max(low_, high_));
        SetPosition(next);
        return previous;
    }
    case PBM_GETPOS:
        return pos_;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ProgressControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.position = pos_;
    state.rangeMin = low_;
    state.rangeMax = high_;
}

void RegisterProgressClass() {
    RegisterControlClass(PROGRESS_CLASSA, &MakeProgress);
    RegisterWrapperClass(PROGRESS_CLASSA, []() -> CWnd* { return new CProgressCtrl(); });
}

} // namespace ui

void CProgressCtrl::SetRange32(int low, int high) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

int CProgressCtrl::SetPos(int position) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}
