/*
 * Tracks which clip an animation control has open and whether it counts as playing; no frames are
 * decoded or drawn here. Window messages arrive in Handle, which passes them to Open, Close, Play
 * and Stop. Those share clip_ and playing_, and tell the parent only when playing_ changes.
 */
#include "platform/ui/controls/animate.h"

namespace ui {

namespace {

std::unique_ptr<Control> MakeAnimate(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<AnimateControl>(hwnd, create);
}

} // namespace

bool AnimateControl::Open(const std::string& clip) {
    // Ends the old clip first, so its ACN_STOP precedes any ACN_START of the new one.
    Stop();
    clip_ = clip;
    if (clip_.empty())
        return true;
    if ((Style() & ACS_AUTOPLAY) != 0)
        Play(0, 0xFFFF, static_cast<UINT>(-1));
    return true;
}

void AnimateControl::Close() {
    Stop();
    clip_.clear();
}

bool AnimateControl::Play(UINT from, UINT to, UINT repeat) {
    if (clip_.empty())
        return false;
    from_ = from;
    to_ = to;
    repeat_ = repeat;
    // Playing again while already playing replaces the range and repeat count without a second
    // ACN_START.
    if (!playing_) {
        playing_ = true;
        SendCommand(ACN_START);
    }
    return true;
}

void AnimateControl::Stop() {
    if (!playing_)
        return;
    playing_ = false;
    SendCommand(ACN_STOP);
}

LRESULT AnimateControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case ACM_OPENA: {
        auto name = reinterpret_cast<LPCSTR>(lParam);
        // Must precede the resource test, since null also passes IS_INTRESOURCE and would open
        // "#0".
        if (name == nullptr) {
            Close();
            return TRUE;
        }
        // A small integer here is a resource id, not an address to read: 1007 becomes "#1007".
        return Open(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                         : std::string(name))
                   ? TRUE
                   : FALSE;
    }
    case ACM_PLAY:
        return Play(LOWORD(lParam), HIWORD(lParam), static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case ACM_STOP:
        Stop();
        return TRUE;
    case ACM_ISPLAYING:
        return playing_ ? TRUE : FALSE;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void AnimateControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.detail = clip_.empty() ? "no clip" : "clip " + clip_ + (playing_ ? ", playing" : ", stopped");
}

void RegisterAnimateClass() {
    RegisterControlClass(ANIMATE_CLASSA, &MakeAnimate);
    RegisterWrapperClass(ANIMATE_CLASSA, []() -> CWnd* { return new CAnimateCtrl(); });
}

} // namespace ui

BOOL CAnimateCtrl::Open(UINT resourceId) {
    return static_cast<BOOL>(
        SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resourceId))));
}
