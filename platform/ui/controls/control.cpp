/*
 * Ties each control window to its state object and carries messages between them.
 * RegisterControlClass stores a factory under the class name, and ControlProc, the window
 * procedure of those classes, uses it at WM_NCCREATE, finds the object again through Control::From
 * for later messages and deletes it at WM_NCDESTROY. Messages that may change the control run
 * inside a Changing, so its revision moves. The base Control answers the text and font messages,
 * describes the window's part and sends WM_COMMAND and WM_NOTIFY to the parent. One mutex guards
 * both maps, but not the objects.
 */
#include "platform/ui/controls/control.h"

#include "platform/ui/wnd.h"

#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <unordered_map>

namespace ui {

namespace {

// This mutex is not recursive, so factories, handlers and Control::From must be called without
// holding it. As a function-local static it is built on first use, whatever the order of static
// initialization.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<HWND, Control*>& Objects() {
    static std::unordered_map<HWND, Control*> objects;
    return objects;
}

// Window class names ignore letter case in Windows, so "BUTTON" and "Button" have to reach the
// same factory.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, ControlFactory, NoCaseLess>& Factories() {
    static std::map<std::string, ControlFactory, NoCaseLess> factories;
    return factories;
}

// Messages that only read a control: all others count as a change.
bool Queries(UINT message) {
    // Leaving a reading message out of this list costs a needless move of the revision. Adding one
    // that changes state would be worse: a reader would see the same revision and keep an outdated
    // description.
    switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case LB_GETSEL:
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETCOUNT:
    case LB_FINDSTRING:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_GETITEMDATA:
    case LB_FINDSTRINGEXACT:
    case CB_GETEDITSEL:
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_FINDSTRING:
    case CB_GETITEMDATA:
    case CB_GETDROPPEDSTATE:
    case CB_FINDSTRINGEXACT:
    case LVM_GETIMAGELIST:
    case LVM_GETITEMCOUNT:
    case LVM_GETNEXTITEM:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETITEMSTATE:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case TVM_GETCOUNT:
    case TVM_GETIMAGELIST:
    case TVM_GETNEXTITEM:
    case EM_GETSEL:
    case EM_EXGETSEL:
    case EM_GETCHARFORMAT:
    case EM_GETEVENTMASK:
    case EM_GETSELTEXT:
    case EM_GETTEXTRANGE:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETLIMITTEXT:
    case EM_GETMODIFY:
        return true;
    default:
        return false;
    }
}

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls marshalled from other threads end here, before the lookup of the object and the
    // counting of changes.
    if (HandleInvoke(message, lParam))
        return 0;
    if (message == WM_NCCREATE) {
        char name[128] = {};
        win::GetClassNameA(hwnd, name, sizeof name);
        ControlFactory factory = nullptr;
        {
            // The pointer is copied out under the lock and called after its release, as a factory
            // runs constructors that may need the lock themselves.
            std::lock_guard<std::mutex> hold(Lock());
            auto it = Factories().find(name);
            if (it != Factories().end())
                factory = it->second;
        }
        // FALSE from WM_NCCREATE makes the creation of the window fail, so no window of these
        // classes lives on without an object.
        if (factory == nullptr)
            return FALSE;
        std::unique_ptr<Control> made = factory(hwnd, *reinterpret_cast<CREATESTRUCTA*>(lParam));
        {
            std::lock_guard<std::mutex> hold(Lock());
            // The map holds a plain pointer, and from here on the WM_NCDESTROY branch owns the
            // object. Until this line Control::From gives null for the window.
            Objects()[hwnd] = made.release();
        }
        // The framework's object (if CWnd::CreateEx is making this window) comes after the
        // control's own, so its PreSubclassWindow finds the control ready.
        HookWindowCreate(hwnd);
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    Control* control = Control::From(hwnd);
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no
    // object yet.
    if (control == nullptr)
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        {
            std::lock_guard<std::mutex> hold(Lock());
            // The entry goes before the object does, so a lookup cannot return a pointer to a
            // deleted control.
            Objects().erase(hwnd);
        }
        delete control;
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (Queries(message))
        return control->Handle(message, wParam, lParam);
    Control::Changing change(*control);
    return control->Handle(message, wParam, lParam);
}

} // namespace

void RegisterControlClass(const char* className, ControlFactory factory) {
    {
        std::lock_guard<std::mutex> hold(Lock());
        // Stored before the class is registered, so the first window of the class finds its
        // factory. A second call with the same name replaces the factory.
        Factories()[className] = factory;
    }
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &ControlProc;
    wc.lpszClassName = className;
    win::RegisterClassA(&wc);
}

// The name may be null or a resource number packed into the pointer; reading the latter as a
// string would touch an invalid address, so both give an empty text.
Control::Control(HWND hwnd, const CREATESTRUCTA& create)
    : text_(create.lpszName != nullptr && !IS_INTRESOURCE(create.lpszName) ? create.lpszName : ""),
      hwnd_(hwnd) {}

Control::~Control() = default;

Control* Control::From(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    // The lock covers the lookup alone. The pointer stays good after it only on the window's
    // thread, since that is where WM_NCDESTROY deletes the object.
    std::lock_guard<std::mutex> hold(Lock());
    auto it = Objects().find(hwnd);
    return it != Objects().end() ? it->second : nullptr;
}

int Control::Id() const {
    return win::GetDlgCtrlID(hwnd_);
}

HWND Control::Parent() const {
    // For a window without WS_CHILD, GetParent may return its owner, which must not receive this
    // control's notifications.
    return (Style() & WS_CHILD) != 0 ? win::GetParent(hwnd_) : nullptr;
}

DWORD Control::Style() const {
    return static_cast<DWORD>(win::GetWindowLongA(hwnd_, GWL_STYLE));
}

bool Control::SetText(const std::string& text) {
    Changing change(*this);
    text_ = text;
    return true;
}

LRESULT Control::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // SetText is virtual, so a kind may refuse the text. The window manager's copy is then
        // left unchanged too.
        if (!SetText(text != nullptr ? text : ""))
            return FALSE;
        // The window manager keeps its own copy too, for anything that reads it directly.
        win::DefWindowProcA(hwnd_, message, wParam, lParam);
        return TRUE;
    }
    case WM_GETTEXT: {
        // wParam counts the terminating null; a zero would wrap around in the subtraction below.
        if (wParam == 0 || lParam == 0)
            return 0;
        std::string text = Text();
        // With "Hello" and a buffer of 4, n is min(5, 3) = 3: the caller gets "Hel" with its null,
        // and 3 as the result.
        size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
    case WM_SETFONT:
        // Only the handle is kept. The control never deletes the font, so its creator must keep it
        // alive while it is set.
        font_ = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    default:
        return win::DefWindowProcA(hwnd_, message, wParam, lParam);
    }
}

void Control::Describe(ControlState& state) const {
    DescribeFrame(state);
    state.text = Text();
}

void Control::DescribeFrame(ControlState& state) const {
    state.hwnd = hwnd_;
    state.id = Id();
    char name[128] = {};
    win::GetClassNameA(hwnd_, name, sizeof name);
    state.className = name;
    state.kind = Kind();
    state.style = Style();
    state.exStyle = static_cast<DWORD>(win::GetWindowLongA(hwnd_, GWL_EXSTYLE));
    state.enabled = win::IsWindowEnabled(hwnd_) != FALSE;
    state.visible = win::IsWindowVisible(hwnd_) != FALSE;
    state.focused = win::GetFocus() == hwnd_;
    RECT r{};
    win::GetWindowRect(hwnd_, &r);
    // A RECT is mapped as its two corner points, from the screen to the parent's client area.
    // Without a parent the rectangle stays in screen coordinates.
    if (HWND parent = Parent())
        win::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    state.rect = r;
    std::string face;
    int size = 0;
    if (font_ != nullptr && DescribeFont(font_, face, size))
        state.font = face + " " + std::to_string(size);
}

bool Control::Usable(std::string& why) const {
    if (!win::IsWindowVisible(hwnd_)) {
        why = "hidden";
        return false;
    }
    // IsWindowVisible takes the ancestors into account but IsWindowEnabled does not, hence this
    // walk. It ends at the first window without WS_CHILD, so a disabled owner does not count.
    for (HWND w = hwnd_; w != nullptr;
         w = (win::GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0 ? win::GetParent(w) : nullptr) {
        if (!win::IsWindowEnabled(w)) {
            why = w == hwnd_ ? "disabled" : "in a disabled window";
            return false;
        }
    }
    return true;
}

void Control::UserFocus() {
    if (win::GetFocus() != hwnd_)
        win::SetFocus(hwnd_);
}

// The send returns after the parent's handler has run, and that handler may have changed this
// control. Callers should finish their own state first and read it afresh afterwards.
void Control::SendCommand(int code) const {
    HWND parent = Parent();
    if (parent != nullptr)
        win::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(Id(), static_cast<WORD>(code)),
                          reinterpret_cast<LPARAM>(hwnd_));
}

// The header may be the first member of a larger notification structure whose other fields the
// caller fills before the call. Without a parent the answer is 0.
LRESULT Control::SendNotify(NMHDR& header, UINT code) const {
    header.hwndFrom = hwnd_;
    header.idFrom = static_cast<UINT_PTR>(Id());
    header.code = code;
    HWND parent = Parent();
    if (parent == nullptr)
        return 0;
    return win::SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(header.idFrom),
                             reinterpret_cast<LPARAM>(&header));
}

int CompareNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str());
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // An empty prefix matches any text, and a prefix longer than the text matches none.
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace ui
