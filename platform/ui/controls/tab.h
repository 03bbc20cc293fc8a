// Tab controls: labelled tabs and the selected one. A person's click sends TCN_SELCHANGING
// (which may refuse), TCN_SELCHANGE and NM_CLICK; the program's SetCurSel sends nothing.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

#include <vector>

namespace ui {

class TabControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "tab"; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;

    int Insert(int index, const std::string& label);
    bool Delete(int index);
    void DeleteAll();
    int Count() const { return static_cast<int>(labels_.size()); }
    // The previous selection, or -1 for an index out of range.
    int SetCurSel(int index);
    std::string Label(int index) const;

    bool UserSelect(int index, std::string& why);

private:
    std::vector<std::string> labels_;
    int curSel_ = -1;
};

} // namespace ui

class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int index, LPCSTR label);
    int GetCurSel() const;
    int SetCurSel(int index);
};
