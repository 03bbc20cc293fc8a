// The thin operations of CWnd over the window calls.
#include "platform/ui/wnd.h"

#include "platform/ui/ddx.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/msgbox.h"
#include "platform/win/geometry.h"

#include <cerrno>
#include <cstdlib>

// ---- messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Sending waits for the window procedure's answer, so a handler may have changed or even
    // destroyed this window by the time the call returns.
    return win::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Posting only queues the message: the result says whether it was queued, not how it was
    // handled, so a pointer in lParam must stay valid until then.
    return win::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return win::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

// ---- text ----

void CWnd::SetWindowText(LPCSTR text) {
    win::SetWindowTextA(m_hWnd, text != nullptr ? text : "");
}

void CWnd::GetWindowText(CString& text) const {
    text = win::GetWindowTextString(m_hWnd);
}

int CWnd::GetWindowTextLength() const {
    return win::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetDlgItemText(int id, LPCSTR text) {
    win::SetDlgItemTextA(m_hWnd, id, text != nullptr ? text : "");
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    // The whole text is copied into the caller's string first, so the length returned is that of
    // the copy and cannot be cut by a buffer size.
    text = win::GetWindowTextString(win::GetDlgItem(m_hWnd, id));
    return text.GetLength();
}

// ---- the window tree ----

CWnd* CWnd::GetDlgItem(int id) const {
    // A control with no attached object comes back as a temporary wrapper, so the pointer must not
    // be kept beyond the current message; a missing control gives null.
    return FromHandle(win::GetDlgItem(m_hWnd, id));
}

// ---- state ----

BOOL CWnd::EnableWindow(BOOL enable) {
    return win::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const {
    return win::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::ShowWindow(int command) {
    return win::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const {
    return win::IsWindowVisible(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    // The result is the window that had the focus before, not this one; it is null when no window
    // of the thread had it.
    return FromHandle(win::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(win::GetFocus());
}

CWnd* CWnd::GetActiveWindow() {
    return FromHandle(win::GetActiveWindow());
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(win::GetWindowLongA(m_hWnd, GWL_STYLE));
}

namespace {

// Bits are removed before others are added, so a bit named in both masks ends up set: old 0x5,
// remove 0x4 and add 0x2 give 0x3. When nothing changes the result is FALSE and the flags are not
// applied either.
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    auto old = static_cast<DWORD>(win::GetWindowLongA(hwnd, index));
    DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    win::SetWindowLongA(hwnd, index, static_cast<LONG>(now));
    // Size, position, z-order and activation are held back, so the zeros and the null are ignored
    // and just the caller's flags act, such as SWP_FRAMECHANGED to have the frame worked out
    // again.
    if (flags != 0)
        win::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                          SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

// ---- geometry ----

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    win::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

// These objects carry special handle values rather than real windows and serve only as the
// insertAfter argument of SetWindowPos. HWND_TOP is the null handle, so wndTop and a null pointer
// mean the same there.
const CWnd CWnd::wndTop(Place{}, HWND_TOP);
const CWnd CWnd::wndBottom(Place{}, HWND_BOTTOM);
const CWnd CWnd::wndTopMost(Place{}, HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(Place{}, HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return win::SetWindowPos(m_hWnd, ui::SafeHwnd(insertAfter), x, y, cx, cy, flags);
}

void CWnd::GetWindowRect(LPRECT rect) const {
    win::GetWindowRect(m_hWnd, rect);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    DWORD style = GetStyle();
    bool child = (style & WS_CHILD) != 0;
    HWND reference = alternateOwner != nullptr
                         ? alternateOwner->m_hWnd
                         : (child ? win::GetParent(m_hWnd) : win::GetWindow(m_hWnd, GW_OWNER));
    RECT own{};
    win::GetWindowRect(m_hWnd, &own);
    RECT area{};
    // The work area is read in every case: it is the fallback to centre on and also the limit for
    // top-level windows below.
    win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT centre = area;
    // A hidden owner is passed over in favour of the work area, while a child is centred on its
    // reference even when that is hidden.
    if (reference != nullptr && (child || win::IsWindowVisible(reference)))
        win::GetWindowRect(reference, &centre);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    // All of this is in screen coordinates. A reference from 100 to 500 and a window 200 wide give
    // 300 - 100, so x is 200.
    int x = (centre.left + centre.right) / 2 - width / 2;
    int y = (centre.top + centre.bottom) / 2 - height / 2;
    if (!child) {
        // A top-level window stays inside the work area.
        if (x + width > area.right)
            x = area.right - width;
        // The left edge is tested after the right, so it wins when the window is too wide: in an
        // area from 0 to 800, a width of 1000 first gives x = -200 and then 0. Top and bottom
        // follow the same order.
        if (x < area.left)
            x = area.left;
        if (y + height > area.bottom)
            y = area.bottom - height;
        if (y < area.top)
            y = area.top;
    } else {
        // A child's position counts from its parent's client area, so the screen point has to be
        // converted before the move.
        POINT p{x, y};
        win::ScreenToClient(win::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    win::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL erase) {
    win::InvalidateRect(m_hWnd, nullptr, erase);
}

// ---- timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return win::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return win::KillTimer(m_hWnd, id);
}

// ---- fonts and icons ----

void CWnd::SetFont(CFont* font, BOOL redraw) {
    // A null font is sent on as a null handle, which WM_SETFONT takes as a request for the system
    // font.
    SetFont(font != nullptr ? font->m_hObject : nullptr, redraw);
}

void CWnd::SetFont(HFONT font, BOOL redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

// ---- buttons of a dialog ----

UINT CWnd::IsDlgButtonChecked(int id) const {
    // The result is a BST_ state and not a plain yes or no: a three-state button can also give
    // BST_INDETERMINATE.
    return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK));
}

// ---- data exchange and boxes ----

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        // A CUserException thrown in the exchange ends it at that point: the fields after it are
        // not exchanged, and members already filled keep their new values. Other exceptions pass
        // through to the caller.
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// The base class exchanges nothing, so UpdateData gives TRUE for a window that does not override
// this.
void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    std::string title = caption != nullptr ? caption : ui::AppName();
    return ui::MessageBox(m_hWnd, text != nullptr ? text : "", title.c_str(), type);
}
