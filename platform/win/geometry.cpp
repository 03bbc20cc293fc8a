/*
 * Answers questions about rectangles, monitors and dialog units from one shared list of monitors
 * and from data kept per window. The list sits in the state behind State(), and its first entry is
 * the primary monitor; SetMonitors swaps the whole list under the state's lock. The public
 * functions take that lock, while PickMonitor and VirtualScreen expect their caller to hold it
 * already. Dialog rectangles pass through MulDiv edge by edge, with base units that
 * SetDialogBaseUnits must have stored on the window before MapDialogRect can use them.
 */
#include "platform/win/geometry.h"

#include "platform/win/error.h"
#include "platform/win/user_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace win {

namespace {

using namespace user;

// A monitor's handle: its place in the list, past a fixed non-null value.
constexpr uintptr_t kFirstMonitor = 0x10001;

// A handle is only a position, so after SetMonitors an old handle names whatever monitor now has
// that place in the list, or fails in GetMonitorInfoA if the new list is shorter.
HMONITOR MonitorHandle(size_t index) {
    return reinterpret_cast<HMONITOR>(kFirstMonitor + index);
}

// How much of `a` lies on `b`, in square pixels.
long long Overlap(const RECT& a, const RECT& b) {
    // The sides are tested one by one before multiplying: two rectangles apart in both directions
    // give two negative sides, whose product would look like a real overlap.
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The squared distance between two rectangles (0 when they touch or overlap).
long long Gap(const RECT& a, const RECT& b) {
    // At most one of the two differences is positive, and 0 wins when the spans meet. With a
    // spanning x 0 to 10 and b spanning 13 to 20, dx is 3; with equal vertical spans the result is
    // 9.
    const long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
    const long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// With the lock held: the monitor that `rect` overlaps most, else as `flags` says.
HMONITOR PickMonitor(const RECT& rect, DWORD flags) {
    const std::vector<MonitorArea>& monitors = State().monitors;
    size_t best = 0;
    long long most = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = Overlap(rect, monitors[i].monitor);
        // The strict comparison keeps the earlier monitor on a tie. With monitors at x 0 to 1920
        // and 1920 to 3840, a rectangle from 1900 to 2000 overlaps them by 20 and 80 columns, so
        // the second is chosen.
        if (overlap > most) {
            most = overlap;
            best = i;
        }
    }
    if (most > 0)
        return MonitorHandle(best);
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    // An empty rectangle also gets here, since it has no area to overlap with. Flags other than
    // the two tested leave best at 0, the primary monitor.
    if (flags == MONITOR_DEFAULTTONEAREST) {
        for (size_t i = 1; i < monitors.size(); ++i) {
            if (Gap(rect, monitors[i].monitor) < Gap(rect, monitors[best].monitor))
                best = i;
        }
    }
    return MonitorHandle(best);
}

} // namespace

namespace user {

// Call with the state's lock held; it takes none itself, because GetSystemMetrics already holds
// that lock when it calls. The list must not be empty, which SetMonitors ensures by ignoring an
// empty one.
RECT VirtualScreen() {
    RECT all = State().monitors.front().monitor;
    for (const MonitorArea& m : State().monitors) {
        all = RECT{std::min(all.left, m.monitor.left), std::min(all.top, m.monitor.top),
                   std::max(all.right, m.monitor.right), std::max(all.bottom, m.monitor.bottom)};
    }
    return all;
}

} // namespace user

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so two ints cannot overflow it; only the final quotient
    // has to be checked against the int range.
    long long product = static_cast<long long>(a) * b;
    long long quotient = product / c;
    // Division truncates toward zero, so the remainder decides the rounding: 7 * 3 / 2 gives 10
    // with remainder 1, and 2 * 1 >= 2 makes it 11. The direction comes from the signs of product
    // and c, because a quotient of 0 has lost its sign: -1 * 1 / 2 must become -1.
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

// A null pointer counts as empty, and so does a rectangle whose edges are reversed.
BOOL IsRectEmpty(const RECT* rect) {
    return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

// Edges are compared as they are, so two empty rectangles at different places are not equal.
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
    // Built in a local first, so result may point to the same rectangle as a or b. When they do
    // not overlap, the edges of r touch or cross, and result is set to zeros instead.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
        SetRectEmpty(result);
        return FALSE;
    }
    *result = r;
    return TRUE;
}

void SetMonitors(const std::vector<MonitorArea>& monitors) {
    if (monitors.empty())
        return;
    std::lock_guard<std::mutex> guard(State().lock);
    State().monitors = monitors;
}

void SetDisplayMetrics(const RECT& screen, const RECT& workArea) {
    SetMonitors({MonitorArea{screen, workArea}});
}

int GetSystemMetrics(int index) {
    std::lock_guard<std::mutex> guard(State().lock);
    const std::vector<MonitorArea>& monitors = State().monitors;
    const RECT& primary = monitors.front().monitor;
    // May start left of or above the primary monitor: with a second monitor at x -1280 to 0 beside
    // a primary one at 0 to 1920, the left edge is -1280 and the width 3200.
    const RECT all = VirtualScreen();
    switch (index) {
    case SM_CXSCREEN:
        return primary.right - primary.left;
    case SM_CYSCREEN:
        return primary.bottom - primary.top;
    case SM_CXVIRTUALSCREEN:
        return all.right - all.left;
    case SM_CYVIRTUALSCREEN:
        return all.bottom - all.top;
    case SM_XVIRTUALSCREEN:
        return all.left;
    case SM_YVIRTUALSCREEN:
        return all.top;
    case SM_CMONITORS:
        return static_cast<int>(monitors.size());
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
        // An unknown index gives 0 without setting an error; 0 is also an ordinary answer for the
        // virtual screen's left and top.
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID param, UINT) {
    if (action != SPI_GETWORKAREA || !param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    *static_cast<RECT*>(param) = State().monitors.front().work;
    return TRUE;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect)
        return nullptr;
    std::lock_guard<std::mutex> guard(State().lock);
    return PickMonitor(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // The point becomes a one-pixel rectangle, since an empty one would overlap no monitor. At x
    // 1920 it belongs to the monitor that starts there, not to the one that ends there.
    const RECT pixel{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&pixel, flags);
}

// A window whose rectangle cannot be read gets the primary monitor, even with
// MONITOR_DEFAULTTONEAREST, unless the flags ask for null.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    std::lock_guard<std::mutex> guard(State().lock);
    const std::vector<MonitorArea>& monitors = State().monitors;
    const uintptr_t index = reinterpret_cast<uintptr_t>(monitor) - kFirstMonitor;
    // The caller must fill in cbSize beforehand; a larger value than the structure's size is
    // accepted. The handle is checked against the present list, so index is in range below.
    if (reinterpret_cast<uintptr_t>(monitor) < kFirstMonitor || index >= monitors.size() || !info ||
        info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = monitors[index].monitor;
    info->rcWork = monitors[index].work;
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

SIZE DialogBaseUnitsForFont(LPCSTR, int pointSize) {
    if (pointSize <= 0)
        pointSize = 8;
    // Adding 4 before dividing by 8 rounds to the nearest pixel: 10 points give 64 / 8 = 8 and 134
    // / 8 = 16.
    return SIZE{(6 * pointSize + 4) / 8, (13 * pointSize + 4) / 8};
}

void MapDialogUnits(LPRECT rect, SIZE base) {
    if (!rect)
        return;
    // Each edge is rounded by itself, so a width can differ from the mapped width: with base.cx 6,
    // edges 1 and 4 become 2 and 6, a width of 4, while 3 units alone would give 5. Rectangles
    // that share an edge in dialog units still share it in pixels.
    rect->left = MulDiv(rect->left, base.cx, 4);
    rect->right = MulDiv(rect->right, base.cx, 4);
    rect->top = MulDiv(rect->top, base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, base.cy, 8);
}

BOOL SetDialogBaseUnits(HWND dialog, SIZE baseUnits) {
    // Refusing sizes that are not positive keeps cx <= 0 free as the mark of a window without base
    // units, which GetWindowDialogBaseUnits tests.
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
    // A null baseUnits is allowed; the call then only tells whether the window has base units.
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
    // The rectangle is left unchanged when this fails. The units are copied out, so the mapping
    // runs without the lock.
    if (!GetWindowDialogBaseUnits(dialog, &base))
        return FALSE;
    MapDialogUnits(rect, base);
    return TRUE;
}

} // namespace win
