// Animation controls: the clip they opened (a resource id or a file name) and whether it plays.
// ACS_AUTOPLAY plays a clip as soon as it is opened; ACN_START and ACN_STOP go to the parent.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

namespace ui {

class AnimateControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "animation"; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    // The clip: "#1007" for a resource, else the file name; empty when none is open.
    const std::string& Clip() const { return clip_; }
    bool Playing() const { return playing_; }
    bool Open(const std::string& clip);
    void Close();
    bool Play(UINT from, UINT to, UINT repeat);
    void Stop();

private:
    std::string clip_;
    bool playing_ = false;
    UINT from_ = 0, to_ = 0xFFFF, repeat_ = 0;
};

} // namespace ui

class CAnimateCtrl : public CWnd {
public:
    BOOL Open(UINT resourceId);
};
