/*
 * Backs static texts, frames and icon statics with one class whose behaviour follows the type bits
 * of the window style. An icon static finds its icon through its text, at construction and again
 * in SetText, or is handed one by message; icon_ holds the current one, and its owner is not
 * changed here. Construction loads the icon but leaves the size alone; WM_CREATE and later icon
 * changes go through FitIcon.
 */
#include "platform/ui/controls/static.h"

#include "platform/ui/resources.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"

#include <cstdlib>

namespace ui {

namespace {

// "#128" names icon resource 128, as a resource script's ICON statement did.
HICON IconFromText(const std::string& text) {
    // A lone "#" has to stop here: strtol would find no digits, leave end on the terminator, and
    // the test below would accept id 0.
    if (text.size() < 2 || text[0] != '#')
        return nullptr;
    char* end = nullptr;
    long id = std::strtol(text.c_str() + 1, &end, 10);
    // The whole rest must be a number: "#12a" leaves end on the "a" and gives no icon.
    return end != nullptr && *end == '\0' ? LoadIconResource(static_cast<int>(id)) : nullptr;
}

std::unique_ptr<Control> MakeStatic(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<StaticControl>(hwnd, create);
}

} // namespace

StaticControl::StaticControl(HWND hwnd, const CREATESTRUCTA& create) : Control(hwnd, create) {
    if ((static_cast<DWORD>(create.style) & SS_TYPEMASK) == SS_ICON)
        icon_ = IconFromText(text_);
}

const char* StaticControl::Kind() const {
    // The type is a number within the masked bits, not a set of flags, so it is compared whole.
    switch (Style() & SS_TYPEMASK) {
    case SS_ICON:
        return "icon";
    case SS_BITMAP:
        return "picture";
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        return "frame";
    default:
        return "static";
    }
}

const char* StaticControl::Alignment() const {
    switch (Style() & SS_TYPEMASK) {
    case SS_CENTER:
        return "center";
    case SS_RIGHT:
        return "right";
    default:
        return "left";
    }
}

bool StaticControl::Wraps() const {
    UINT type = Style() & SS_TYPEMASK;
    // A left-aligned type outside these three, such as SS_LEFTNOWORDWRAP, still reports "left" but
    // does not wrap.
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
}

bool StaticControl::SetText(const std::string& text) {
    text_ = text;
    if ((Style() & SS_TYPEMASK) == SS_ICON) {
        // Text that names no loadable icon is stored all the same, and the icon shown before
        // stays.
        if (HICON icon = IconFromText(text)) {
            icon_ = icon;
            FitIcon();
        }
    }
    return true;
}

void StaticControl::FitIcon() {
    DWORD style = Style();
    if ((style & SS_TYPEMASK) != SS_ICON || icon_ == nullptr ||
        (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) != 0)
        return;
    // The size comes from the system icon metrics, not from the icon itself. SWP_NOMOVE makes the
    // two zeros count for nothing.
    win::SetWindowPos(Hwnd(), nullptr, 0, 0, win::GetSystemMetrics(SM_CXICON),
                      win::GetSystemMetrics(SM_CYICON), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT StaticControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        FitIcon();
        return Control::Handle(message, wParam, lParam);
    case STM_SETICON: {
        HICON previous = icon_;
        icon_ = reinterpret_cast<HICON>(wParam);
        FitIcon();
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(icon_);
    case STM_SETIMAGE: {
        HICON previous = icon_;
        // The handle arrives in lParam here, but in wParam for STM_SETICON; both return the icon
        // replaced.
        icon_ = reinterpret_cast<HICON>(lParam);
        FitIcon();
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(icon_);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void StaticControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.detail = std::string("align ") + Alignment() + (Wraps() ? ", wraps" : ", no wrap");
    if (icon_ != nullptr)
        state.detail += ", icon " + std::to_string(ResourceIdOf(icon_));
}

void RegisterStaticClass() {
    RegisterControlClass(WC_STATICA, &MakeStatic);
    RegisterWrapperClass(WC_STATICA, []() -> CWnd* { return new CStatic(); });
}

} // namespace ui

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_STATICA, text, style, rect, parent, id);
}
