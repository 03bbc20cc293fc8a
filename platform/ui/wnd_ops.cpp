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
    return win::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return win::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return win::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

// ---- text ----

void CWnd::SetWindowText(LPCSTR text) {
    win::SetWindowTextA(m_hWnd, text != nullptr ? text : "");
}

int CWnd::GetWindowText(LPSTR buffer, int maxCount) const {
    return win::GetWindowTextA(m_hWnd, buffer, maxCount);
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

int CWnd::GetDlgItemText(int id, LPSTR buffer, int maxCount) const {
    return static_cast<int>(win::GetDlgItemTextA(m_hWnd, id, buffer, maxCount));
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    text = win::GetWindowTextString(win::GetDlgItem(m_hWnd, id));
    return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    errno = 0;
    char* end = nullptr;
    long long value = isSigned ? std::strtoll(text.c_str(), &end, 10)
                               : static_cast<long long>(std::strtoull(text.c_str(), &end, 10));
    bool ok =
        !text.IsEmpty() && end != nullptr && *end == '\0' && errno == 0 &&
        (isSigned ? (value >= INT32_MIN && value <= INT32_MAX) : (text[0] != '-' && value <= UINT32_MAX));
    if (translated != nullptr)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    SetDlgItemText(id, text.c_str());
}

// ---- the window tree ----

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(win::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const {
    return win::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int id) {
    return static_cast<int>(win::SetWindowLongPtrA(m_hWnd, GWLP_ID, id));
}

CWnd* CWnd::GetParent() const {
    return FromHandle(win::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* parent) {
    return FromHandle(win::SetParent(m_hWnd, ui::SafeHwnd(parent)));
}

CWnd* CWnd::GetOwner() const {
    return FromHandle(win::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const {
    return FromHandle(win::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetWindow(UINT relation) const {
    return FromHandle(win::GetWindow(m_hWnd, relation));
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return FromHandle(ui::NextTabItem(m_hWnd, ui::SafeHwnd(control), previous != FALSE));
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
    return FromHandle(win::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(win::GetFocus());
}

CWnd* CWnd::SetActiveWindow() {
    return FromHandle(win::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow() {
    return FromHandle(win::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow() {
    return win::SetForegroundWindow(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(win::GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(win::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    auto old = static_cast<DWORD>(win::GetWindowLongA(hwnd, index));
    DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    win::SetWindowLongA(hwnd, index, static_cast<LONG>(now));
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

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    if (rect != nullptr)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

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

void CWnd::GetClientRect(LPRECT rect) const {
    win::GetClientRect(m_hWnd, rect);
}

void CWnd::ScreenToClient(LPPOINT point) const {
    win::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const {
    win::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ClientToScreen(LPPOINT point) const {
    win::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(LPRECT rect) const {
    win::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MapDialogRect(LPRECT rect) const {
    win::MapDialogRect(m_hWnd, rect);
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
    win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT centre = area;
    if (reference != nullptr && (child || win::IsWindowVisible(reference)))
        win::GetWindowRect(reference, &centre);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int x = (centre.left + centre.right) / 2 - width / 2;
    int y = (centre.top + centre.bottom) / 2 - height / 2;
    if (!child) {
        // A top-level window stays inside the work area.
        if (x + width > area.right)
            x = area.right - width;
        if (x < area.left)
            x = area.left;
        if (y + height > area.bottom)
            y = area.bottom - height;
        if (y < area.top)
            y = area.top;
    } else {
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

void CWnd::UpdateWindow() {
    win::UpdateWindow(m_hWnd);
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF colorKey, BYTE alpha, DWORD flags) {
    return win::SetLayeredWindowAttributes(m_hWnd, colorKey, alpha, flags);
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

HICON CWnd::GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
}

// ---- buttons of a dialog ----

void CWnd::CheckDlgButton(int id, UINT check) {
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK));
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessage(id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        if (SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED)
            return id;
    }
    return 0;
}

// ---- data exchange and boxes ----

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    std::string title = caption != nullptr ? caption : ui::AppName();
    return ui::MessageBox(m_hWnd, text != nullptr ? text : "", title.c_str(), type);
}
