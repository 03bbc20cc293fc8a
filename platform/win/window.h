// Windows: handles, classes, the window tree, and the state USER32 kept for each window.
//
// An HWND is an opaque value naming a slot of a process-wide table together with the slot's
// generation, so a stale handle (its window destroyed, its slot reused) or any foreign value is
// simply invalid: calls fail with ERROR_INVALID_WINDOW_HANDLE, never crash. A window belongs to
// the thread that created it; its procedure is only ever called on that thread (calls from other
// threads are marshalled through the message queue, platform/win/message.h).
//
// Hooking a class library onto windows (the MFC/WTL shape): register a class whose procedure
// is a static function, create windows with lpParam = the object, and in WM_NCCREATE take
// the object from CREATESTRUCTA::lpCreateParams and keep it with
// SetWindowLongPtrA(GWLP_USERDATA); later messages find it there. Subclassing an existing
// window: SetWindowLongPtrA(GWLP_WNDPROC) returns the previous procedure, which the new one
// calls through CallWindowProcA.
//
// A window procedure must pass messages it does not handle to DefWindowProcA: that answers
// WM_NCCREATE with TRUE (0 there makes CreateWindowExA fail, as on Windows), keeps the window
// text (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH), destroys the window on WM_CLOSE, asks the
// parent first on WM_SETCURSOR and gives the focus to a window being activated.
//
// Nothing is drawn here: there is no screen, no painting and no non-client area (the client
// area is the whole window). A driver (platform/ui) reads the state kept here and feeds input
// back as messages. Geometry is in pixels on one virtual screen (platform/win/geometry.h).
//
// Deliberate differences from Windows:
// - Classes are process-wide, whatever the instance handle given.
// - The window text given to CreateWindowExA is stored before WM_NCCREATE is sent.
// - Windows of other threads below a window being destroyed are destroyed by their own
//   threads (the destroying thread waits for that); when a thread ends, such windows are
//   detached and become top-level instead.
// - DefWindowProcA on activation moves the focus to the window only when the focus is not
//   already on one of its descendants.
#pragma once

#include "platform/win/message.h"
#include "platform/win/types.h"

#include <string>

struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMENU__;
typedef HMENU__* HMENU;
struct HFONT__;
typedef HFONT__* HFONT;
typedef WORD ATOM;
typedef DWORD COLORREF;

#define MAKEINTATOM(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW                                                                                  \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended window styles.
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOACTIVATE 0x08000000u

// Class styles (kept, without effect).
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_GLOBALCLASS 0x4000u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// Pseudo parents and z-order positions.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor relations.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Get/SetWindowLong(Ptr) indexes; 0 and up address the class's extra bytes (cbWndExtra).
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)

// SetLayeredWindowAttributes flags.
#define LWA_COLORKEY 0x00000001u
#define LWA_ALPHA 0x00000002u

// Dialog command ids.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu; // a child's control id
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra; // extra bytes per window, read and written with Get/SetWindowLongPtrA
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;

namespace win {

// Classes. Names compare without regard to letter case. Registering a name twice fails with
// ERROR_CLASS_ALREADY_EXISTS. A null procedure means DefWindowProcA.
ATOM RegisterClassA(const WNDCLASSA* wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount);

// Creates a window owned by the calling thread. With WS_CHILD, `parent` is the parent
// (required) and `menu` the control id; without it, `parent` names the owner (its top-level
// ancestor becomes the owner) and HWND_MESSAGE makes a message-only window. Sends WM_NCCREATE,
// WM_CREATE (-1 fails the creation and destroys the window), WM_SIZE and WM_MOVE; a window
// created with WS_VISIBLE is then shown as with SW_SHOW (top-level: activated). Children go to
// the bottom of their siblings' z-order (creation order = GetWindow order), top-level windows
// to the top. NULL with the last error set on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Only the owner thread may destroy a window (ERROR_ACCESS_DENIED otherwise). Order: windows it
// owns are destroyed first; then WM_DESTROY goes to the window and then to its descendants
// (parents before children, all still valid), then WM_NCDESTROY to the descendants and last
// to the window (children before parents), each handle becoming invalid right after its
// WM_NCDESTROY. Its timers and posted messages go with it; focus and activation leave it.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);

// The parent of a child window, the owner of a top-level one (as GetParent does on Windows).
HWND GetParent(HWND hwnd);
// Makes `newParent` the parent (NULL: top-level). The position stays the same numbers, now in
// the new parent's client coordinates. A parent inside the window's own subtree is refused
// (ERROR_INVALID_PARAMETER). Returns the previous parent, NULL for a top-level window.
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);

// The first direct child with the control id (ERROR_CONTROL_ID_NOT_FOUND when none).
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);

// The thread that owns the window (0 for an invalid one); the process id when `processId`.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);

// The default handling of a message (see the top of this file).
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Text: sent as WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH (across threads when the window
// belongs to another), so a control may keep its text itself.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLengthA(HWND hwnd);
// The whole text as a string (empty for an invalid window).
std::string GetWindowTextString(HWND hwnd);

// Enabling: changes WS_DISABLED and sends WM_ENABLE when the state changes; a window being
// disabled loses the focus it or a descendant had. Returns nonzero when it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// Showing: WS_VISIBLE, with WM_SHOWWINDOW when it changes. SW_SHOW, SW_SHOWNORMAL,
// SW_RESTORE, SW_SHOWDEFAULT and SW_SHOWMAXIMIZED activate a top-level window; SW_SHOWNA,
// SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE never do. Hiding the active window activates its
// owner (when that is visible and enabled) or nothing; hiding takes the focus away from the
// window and its descendants. Returns nonzero when the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// The window and every ancestor have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);

// Focus and activation are per thread, for the calling thread's windows only. SetFocus sends
// WM_KILLFOCUS / WM_SETFOCUS and activates the window's top-level ancestor first (WM_ACTIVATE
// with WA_INACTIVE to the one losing the activation, then WA_ACTIVE); SetFocus(NULL) removes the
// focus. It returns the previous window, NULL on failure.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
// Activates the window's top-level ancestor on its own thread and brings it to the top.
BOOL SetForegroundWindow(HWND hwnd);

// Geometry in pixels: a child's position is in its parent's client coordinates, a top-level
// window's in screen coordinates. WM_MOVE / WM_SIZE are sent when position / size change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// HWND_TOPMOST / HWND_NOTOPMOST set / clear WS_EX_TOPMOST (top-level windows keep the topmost
// ones above the rest); without SWP_NOACTIVATE a visible top-level window is activated.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The layer's own: whether SetWindowPos or MoveWindow has set the window's place since it was
// made, even where it stood already (a place of the code's choosing, not one left to the system).
BOOL WindowPlaceWasSet(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, LPRECT rect); // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect); // 0, 0, width, height
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// Maps points between two windows' client coordinates (NULL = the screen).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// The deepest visible, enabled window at a screen point (top-level windows in z-order), NULL
// when none.
HWND WindowFromPoint(POINT point);
// The mouse position of the one virtual screen: nothing moves it but a test's driver.
BOOL GetCursorPos(LPPOINT point);
// Clamped to the screen.
BOOL SetCursorPosForTesting(int x, int y);

// Nothing paints here; the call validates the window and succeeds.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

// Kept for drivers to read. Needs WS_EX_LAYERED (ERROR_INVALID_PARAMETER otherwise).
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags);
// FALSE until SetLayeredWindowAttributes was called for the window.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags);

} // namespace win
