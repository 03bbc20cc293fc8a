#include "platform/win/geometry.h"

#include "platform/win/error.h"
#include "platform/win/user_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace win {

namespace {

using namespace user;

// The handle of the one monitor: any fixed non-null value.
HMONITOR TheMonitor() {
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10001));
}

} // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long product = static_cast<long long>(a) * b;
    long long quotient = product / c;
    long long remainder = product % c;
    // Half away from zero.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1;
    return static_cast<int>(quotient);
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const RECT* rect) {
    return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b)
        return FALSE;
    return (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom) ? TRUE
                                                                                                      : FALSE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (!rect)
        return FALSE;
    return (point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom)
               ? TRUE
               : FALSE;
}

BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
        SetRectEmpty(result);
        return FALSE;
    }
    *result = r;
    return TRUE;
}

void SetDisplayMetrics(const RECT& screen, const RECT& workArea) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().screen = screen;
    State().workArea = workArea;
}

int GetSystemMetrics(int index) {
    std::lock_guard<std::mutex> guard(State().lock);
    const RECT& screen = State().screen;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return screen.right - screen.left;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return screen.bottom - screen.top;
    case SM_XVIRTUALSCREEN:
        return screen.left;
    case SM_YVIRTUALSCREEN:
        return screen.top;
    case SM_CMONITORS:
        return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID param, UINT) {
    if (action != SPI_GETWORKAREA || !param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    *static_cast<RECT*>(param) = State().workArea;
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : TheMonitor();
    std::lock_guard<std::mutex> guard(State().lock);
    RECT overlap;
    if (!IntersectRect(&overlap, &rect, &State().screen) && flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    return TheMonitor();
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    if (monitor != TheMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    info->rcMonitor = State().screen;
    info->rcWork = State().workArea;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

SIZE DialogBaseUnitsForFont(LPCSTR, int pointSize) {
    if (pointSize <= 0)
        pointSize = 8;
    return SIZE{(6 * pointSize + 4) / 8, (13 * pointSize + 4) / 8};
}

void MapDialogUnits(LPRECT rect, SIZE base) {
    if (!rect)
        return;
    rect->left = MulDiv(rect->left, base.cx, 4);
    rect->right = MulDiv(rect->right, base.cx, 4);
    rect->top = MulDiv(rect->top, base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, base.cy, 8);
}

BOOL SetDialogBaseUnits(HWND dialog, SIZE baseUnits) {
    if (baseUnits.cx <= 0 || baseUnits.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(dialog);
    if (!w)
        return FALSE;
    w->dialogBase = baseUnits;
    return TRUE;
}

BOOL GetWindowDialogBaseUnits(HWND dialog, LPSIZE baseUnits) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(dialog);
    if (!w)
        return FALSE;
    if (w->dialogBase.cx <= 0) {
        SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    if (baseUnits)
        *baseUnits = w->dialogBase;
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    SIZE base;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!GetWindowDialogBaseUnits(dialog, &base))
        return FALSE;
    MapDialogUnits(rect, base);
    return TRUE;
}

} // namespace win
