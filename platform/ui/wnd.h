// The framework's object model and its window class: CObject with run-time classes, CCmdTarget
// with the message map, and CWnd, a C++ object attached to a window handle.
//
// A CWnd is attached when it creates its window (CreateEx) or subclasses an existing one
// (SubclassWindow, DDX_Control): its window procedure then routes every message through the
// object's message map before the window's own procedure (a control's, a dialog's) sees it.
// Attached objects are "permanent" (FromHandlePermanent finds them from any thread); FromHandle
// gives a temporary wrapper for any other window, owned by the calling thread and freed at its
// idle time or end. The window is detached at WM_NCDESTROY, and then PostNcDestroy runs (where
// modeless windows may delete themselves).
#pragma once

#include "platform/ui/cstring.h"
#include "platform/ui/geometry.h"
#include "platform/ui/msgmap.h"
#include "platform/win/timer.h"

class CObject;
class CWnd;
class CScrollBar;
class CDataExchange;
class CFont;

// Run-time class information, for the classes that the framework creates by their class.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass* GetThisClass();                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, creator)                                        \
    const CRuntimeClass* class_name::GetThisClass() {                                                        \
        static const CRuntimeClass info = {#class_name, creator, &base_class_name::GetThisClass};            \
        return &info;                                                                                        \
    }                                                                                                        \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                               \
        return GetThisClass();                                                                               \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

class CObject {
public:
    virtual ~CObject() = default;
    static const CRuntimeClass* GetThisClass();
    virtual const CRuntimeClass* GetRuntimeClass() const;
};

class CCmdTarget : public CObject {
public:
    // Runs the WM_COMMAND entry of the message map for (id, code); FALSE when there is none.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    static const ui::MessageMap* GetThisMessageMap();
    virtual const ui::MessageMap* GetMessageMap() const;
    friend class CWnd;
};

// A font handle with the framework's wrapper. Fonts are only names here (face and size): no
// text is measured.
class CFont {
public:
    HFONT m_hObject = nullptr;
    static CFont* FromHandle(HFONT font);
};

namespace ui {
// The font a template names ("MS Shell Dlg", 8).
HFONT FontFor(const std::string& face, int pointSize);
// Face and size of a font made here; false for anything else.
bool DescribeFont(HFONT font, std::string& face, int& pointSize);
} // namespace ui

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The attached object of a window, from any thread; null when none.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The attached object, or a temporary wrapper owned by the calling thread; null for null.
    static CWnd* FromHandle(HWND hwnd);

    // Attach makes the object permanent for a window without routing its messages (the window
    // keeps its procedure); SubclassWindow also routes them through the message map.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // A child (WS_CHILD in the style) or a top-level window of the class (null: a plain window).
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    virtual BOOL DestroyWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Text.
    void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, CString& text) const;

    // The window tree.
    CWnd* GetDlgItem(int id) const;

    // State.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    DWORD GetStyle() const;
    // Changes the style bits (sending WM_STYLECHANGED to layer controls, which react to them);
    // flags are SetWindowPos flags applied after the change, 0 for none.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Geometry (pixels).
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    // Centres the window over the given window, or its owner (parent for a child), or the work
    // area when it has none.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE);

    // Timers of this window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Fonts and icons.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL big);

    // Buttons of a dialog.
    UINT IsDlgButtonChecked(int id) const;

    // Data exchange between the members and the controls; FALSE when a validation failed (the
    // failure was shown and the focus put on the control).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // A plain message box owned by this window (the application's name as default caption).
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // The message route.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A control's chance to handle its parent's notification about it (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PostNcDestroy();
    virtual void PreSubclassWindow();

    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;

    // The z-order places SetWindowPos takes.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    // Default handlers that message maps name (ON_WM_TIMER() and the like).
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);

    static const ui::MessageMap* GetThisMessageMap();
    const ui::MessageMap* GetMessageMap() const override;

    WNDPROC m_pfnSuper = nullptr;

private:
    friend struct CWndAccess;
    struct Place {};
    CWnd(Place, HWND pseudo) : m_hWnd(pseudo), temporary_(true) {}
    bool temporary_ = false;
};

class CScrollBar : public CWnd {};

namespace ui {

// The handle of a window object that may be null (what GetSafeHwnd on a null pointer gave).
inline HWND SafeHwnd(const CWnd* window) {
    return window != nullptr ? window->m_hWnd : nullptr;
}

// Registers the layer's window classes (dialogs, the standard and common controls and the
// framework's plain window) once per process; every creation path calls it.
void EnsureWindowClasses();

// The framework class of temporary wrappers for windows of a class ("Edit" -> CEdit), so that a
// wrapper from FromHandle may be used as the control's own class.
using WrapperFactory = CWnd* (*)();
void RegisterWrapperClass(const char* className, WrapperFactory factory);

// The procedure that routes messages to attached objects.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// For the layer's own class procedures: attaches the object that CWnd::CreateEx is making, at
// the window's first message, so the object sees what follows from the start.
void HookWindowCreate(HWND hwnd);

// Frees the calling thread's temporary wrappers of windows that no longer exist (all of them
// with `all`).
void PurgeTemporaryWindows(bool all = false);

// The message being handled by the calling thread's innermost AfxWndProc.
const MSG* CurrentMessage();

} // namespace ui

#include "platform/ui/msgmap_macros.h"
