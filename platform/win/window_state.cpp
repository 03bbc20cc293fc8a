// Enabled and visible states, focus and activation, position, size and z-order.
#include "platform/win/window.h"

#include "platform/win/error.h"
#include "platform/win/geometry.h"
#include "platform/win/thread.h"
#include "platform/win/user_internal.h"

#include <algorithm>

namespace win {

namespace user {

// Makes `top` the queue's active window, or leaves it with none when `top` is null. The state is
// changed under the lock and the messages go out after it is released: the old window is
// deactivated, then the lost focus is reported, then the new window is activated. Callers must not
// hold the lock.
void ChangeActive(const std::shared_ptr<ThreadQueue>& queue, HWND top) {
    HWND old = nullptr;
    HWND lostFocus = nullptr;
    bool oldIconic = false;
    bool topIconic = false;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        old = queue->active;
        // A window destroyed in the meantime counts as none, so nothing is sent to it.
        if (old && !Find(old))
            old = nullptr;
        WindowData* t = Find(top);
        if (top && !t)
            return;
        // This comes before the test for "already active", so activating the active window again
        // still brings it forward in the z-order.
        if (t && !t->parent && !t->messageOnly)
            InsertTopLevelLocked(*t);
        if (old == top)
            return;
        // Set before any message is sent, so a handler that calls GetActiveWindow or SetFocus sees
        // the new state.
        queue->active = top;
        // The focus lives only inside the active window.
        HWND focus = queue->focus;
        if (focus && !(top && IsSelfOrDescendant(top, focus))) {
            queue->focus = nullptr;
            lostFocus = Find(focus) ? focus : nullptr;
        }
        // Find cannot give null for `old` here, as it was looked up above under this same lock.
        oldIconic = old && (Find(old)->style & WS_MINIMIZE);
        topIconic = t && (t->style & WS_MINIMIZE);
    }
    // The high word tells whether the window is minimized; DefWindowProcA reads it to decide on
    // the focus.
    if (old)
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldIconic ? 1 : 0),
                     reinterpret_cast<LPARAM>(top));
    if (lostFocus)
        SendMessageA(lostFocus, WM_KILLFOCUS, 0, 0);
    if (top)
        SendMessageA(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, topIconic ? 1 : 0),
                     reinterpret_cast<LPARAM>(old));
}

// Passes activation on from a window that is being hidden or minimized. It does nothing unless the
// window is the active one of its queue.
void HandOffActivation(HWND hwnd) {
    std::shared_ptr<ThreadQueue> queue;
    HWND next = nullptr;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Find(hwnd);
        if (!w || w->queue->active != hwnd)
            return;
        queue = w->queue;
        // The owner takes over (a modal dialog's owner, enabled again before the dialog goes).
        WindowData* owner = Find(w->owner);
        // Active windows are kept per thread queue, so the owner must be of the same thread. A
        // disabled owner is passed over, so a modal dialog's owner has to be enabled before the
        // dialog is hidden. Without a fit owner `next` stays null and the queue is left with no
        // active window.
        if (owner && owner->threadId == w->threadId && !owner->destroying && VisibleLocked(*owner) &&
            !(owner->style & WS_DISABLED))
            next = owner->hwnd;
    }
    ChangeActive(queue, next);
}

// Takes the focus away if it is on the window or a descendant, and gives it to no other window.
// The active window stays as it is.
void ClearFocusWithin(HWND hwnd) {
    HWND lost = nullptr;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Find(hwnd);
        if (!w)
            return;
        HWND focus = w->queue->focus;
        if (focus && Find(focus) && IsSelfOrDescendant(hwnd, focus)) {
            w->queue->focus = nullptr;
            lost = focus;
        }
    }
    if (lost)
        SendMessageA(lost, WM_KILLFOCUS, 0, 0);
}

} // namespace user

namespace {

using namespace user;

bool IsTopLevel(const WindowData& w) {
    // The style is tested besides the parent, so a window marked WS_CHILD but without a parent is
    // not activated as a top-level one.
    return !w.parent && !w.messageOnly && !(w.style & WS_CHILD);
}

// Moves the window in its z-order list, with the user lock held.
void ReorderLocked(WindowData& w, HWND insertAfter) {
    std::vector<HWND>* list = SiblingList(w);
    if (!list)
        return;
    // The list's address tells which kind it is. The topmost style is changed for top-level
    // windows only.
    const bool topLevel = list == &State().topLevel;
    // HWND_TOP is the null handle, so a null `insertAfter` means the front of the list.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_TOP) {
        if (topLevel) {
            if (insertAfter == HWND_TOPMOST)
                w.exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST)
                w.exStyle &= ~WS_EX_TOPMOST;
            // The topmost bit must be settled first, since the insertion is handed nothing but the
            // window. HWND_TOP leaves the bit as it was.
            InsertTopLevelLocked(w);
        } else {
            std::erase(*list, w.hwnd);
            list->insert(list->begin(), w.hwnd);
        }
        return;
    }
    // Removed before the search, so the window is never listed twice and the iterator found below
    // stays valid.
    std::erase(*list, w.hwnd);
    if (insertAfter == HWND_BOTTOM) {
        if (topLevel)
            w.exStyle &= ~WS_EX_TOPMOST;
        list->push_back(w.hwnd);
        return;
    }
    auto it = std::find(list->begin(), list->end(), insertAfter);
    // Moving C behind A in [A, B, C] first leaves [A, B], then gives [A, C, B]. If `insertAfter`
    // is not in this list, for example a window with another parent or the moved window itself,
    // the window goes to the front.
    list->insert(it == list->end() ? list->begin() : it + 1, w.hwnd);
}

// Finds the innermost window at a screen point by descending from `w`. Children are tried from the
// front of the z-order, so the uppermost hit wins. A hidden or disabled child is skipped with all
// its descendants, and if none is hit `w` itself is the answer.
HWND DeepestAt(WindowData& w, POINT screen) {
    POINT origin = ScreenOrigin(w);
    // A child's rectangle is relative to its parent. With an origin of (100, 50), the screen point
    // (130, 70) becomes (30, 20). The recursion gets the screen point again, as each level
    // subtracts its own full origin.
    POINT local{screen.x - origin.x, screen.y - origin.y};
    for (HWND child : w.children) {
        WindowData* c = Find(child);
        if (c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && PtInRect(&c->rect, local))
            return DeepestAt(*c, screen);
    }
    return w.hwnd;
}

} // namespace

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing to change, so no message is sent. Enabling an enabled window compares true with
        // true and returns FALSE, meaning it was not disabled before.
        if ((enable != FALSE) == !wasDisabled)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // A disabled window must not keep the keyboard, so the focus goes before WM_ENABLE reports the
    // change.
    if (!enable)
        ClearFocusWithin(hwnd);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    // Only the window's own bit counts: a child of a disabled parent is still reported as enabled.
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    bool show = command != SW_HIDE;
    bool activate = false;
    bool deactivate = false;
    DWORD set = 0;
    DWORD clear = 0;
    // The command is first turned into style bits and an activation choice, so an unknown command
    // fails before the window is touched.
    switch (command) {
    case SW_HIDE:
    // Neither command changes the minimized or maximized bits, and SW_SHOWNA also leaves
    // activation alone.
    case SW_SHOWNA:
        break;
    case SW_SHOW:
        activate = true;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        clear = WS_MINIMIZE | WS_MAXIMIZE;
        activate = true;
        break;
    case SW_SHOWNOACTIVATE:
        clear = WS_MINIMIZE | WS_MAXIMIZE;
        break;
    case SW_SHOWMINIMIZED:
        set = WS_MINIMIZE;
        clear = WS_MAXIMIZE;
        activate = true;
        break;
    case SW_SHOWMAXIMIZED:
        set = WS_MAXIMIZE;
        clear = WS_MINIMIZE;
        activate = true;
        break;
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
        set = WS_MINIMIZE;
        clear = WS_MAXIMIZE;
        deactivate = true;
        break;
    case SW_SHOWMINNOACTIVE:
        set = WS_MINIMIZE;
        clear = WS_MAXIMIZE;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    bool wasVisible;
    bool topLevel;
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(*w);
        queue = w->queue;
    }
    // Sent only when the visible bit is about to change, and before it does, so the handler still
    // finds the old state.
    if (show != wasVisible)
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Looked up again, because the handler of WM_SHOWWINDOW may have destroyed the window.
        WindowData* w = Find(hwnd);
        if (!w)
            return wasVisible ? TRUE : FALSE;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        // No command has the same bit in both masks. SW_SHOWMAXIMIZED on a minimized window adds
        // WS_MAXIMIZE and takes WS_MINIMIZE away.
        w->style = (w->style | set) & ~clear;
    }
    if (!show) {
        // The focus is cleared first, so ChangeActive finds none left inside this window and does
        // not send WM_KILLFOCUS for it a second time.
        ClearFocusWithin(hwnd);
        HandOffActivation(hwnd);
    } else if (deactivate) {
        HandOffActivation(hwnd);
    } else if (activate && topLevel) {
        ChangeActive(queue, hwnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Find(hwnd);
    return (w && VisibleLocked(*w)) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return nullptr;
    if (hwnd) {
        HWND top = nullptr;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            if (!LookupOwn(hwnd))
                return nullptr;
            top = RootOf(hwnd);
            WindowData* t = Find(top);
            // No activation is needed if the root is active already, and none is made if it is
            // gone or not a true top-level window. The focus can still move in these cases.
            if (queue->active == top || !t || !IsTopLevel(*t))
                top = nullptr;
        }
        if (top)
            ChangeActive(queue, top);
        // The activation ran window procedures, which may have destroyed the window.
        if (!IsWindow(hwnd))
            return nullptr;
    }
    HWND old;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Read only after the activation, which may itself have moved the focus. For a button in
        // an inactive dialog, the default WM_ACTIVATE handling can focus the dialog first; the
        // dialog then loses the focus to the button and is returned as the old one.
        old = queue->focus;
        if (old && !Find(old))
            old = nullptr;
        if (old == hwnd)
            return old;
        // Set before the messages, so GetFocus gives the new window inside both handlers.
        queue->focus = hwnd;
    }
    if (old)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return nullptr;
    std::lock_guard<std::mutex> guard(State().lock);
    // A handle whose window is gone is reported as null; the queue itself is not changed.
    return Find(queue->focus) ? queue->focus : nullptr;
}

HWND GetActiveWindow() {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue)
        return nullptr;
    std::lock_guard<std::mutex> guard(State().lock);
    return Find(queue->active) ? queue->active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    std::shared_ptr<ThreadQueue> queue;
    HWND top;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return FALSE;
        // Activation belongs to top-level windows, so a child stands for its root. The window's
        // own queue is used, not the caller's as in SetFocus, so a window of another thread
        // becomes active in that thread's queue.
        top = RootOf(hwnd);
        queue = w->queue;
    }
    ChangeActive(queue, top);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    RECT before;
    RECT after;
    bool topLevel;
    DWORD style;
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return FALSE;
        // Checked before anything is changed, so a bad handle leaves the window as it was. With
        // SWP_NOZORDER the handle is not used and may be anything.
        if (insertAfter && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST &&
            insertAfter != HWND_BOTTOM && !(flags & SWP_NOZORDER) && !Find(insertAfter)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = after = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // The offset keeps the size: (10, 10, 110, 60) moved to (30, 40) shifts by 20 and 30
            // and gives (30, 40, 130, 90).
            OffsetRect(&after, x - after.left, y - after.top);
            w->placed = true;
        }
        if (!(flags & SWP_NOSIZE)) {
            // Measured from the left and top already moved above, so the move must come first.
            // Negative sizes become 0.
            after.right = after.left + std::max(0, width);
            after.bottom = after.top + std::max(0, height);
        }
        w->rect = after;
        if (!(flags & SWP_NOZORDER))
            ReorderLocked(*w, insertAfter);
        if (flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
        // Comes after the show flag, so hiding wins when both are given.
        if (flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
        topLevel = IsTopLevel(*w);
        style = w->style;
        queue = w->queue;
    }
    // Messages go out only for a real change, and from copies made under the lock, as a handler
    // may move or destroy the window meanwhile.
    if (after.left != before.left || after.top != before.top)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    if (after.right - after.left != before.right - before.left ||
        after.bottom - after.top != before.bottom - before.top) {
        WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(after.right - after.left, after.bottom - after.top));
    }
    if (flags & SWP_HIDEWINDOW) {
        ClearFocusWithin(hwnd);
        // Follows the clearing of the focus for the same reason as in ShowWindow.
        HandOffActivation(hwnd);
    } else if (!(flags & SWP_NOACTIVATE) && topLevel && (style & WS_VISIBLE)) {
        ChangeActive(queue, hwnd);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    // The null handle is ignored because of SWP_NOZORDER. Neither the z-order nor the active
    // window changes.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WindowPlaceWasSet(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Find(hwnd);
    // True once SetWindowPos was called without SWP_NOMOVE, even if the position stayed the same.
    return w != nullptr && w->placed ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w || !rect)
        return FALSE;
    // The stored rectangle gives only the size here; for a child its position is relative to the
    // parent, so the corner comes from ScreenOrigin.
    POINT origin = ScreenOrigin(*w);
    *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
                 origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w || !point)
        return FALSE;
    POINT origin = ScreenOrigin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w || !point)
        return FALSE;
    POINT origin = ScreenOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A null window stands for the screen, with its origin at (0, 0). From an origin of (100, 50) to
// one of (30, 20) the shift is (70, 30), so the point (5, 5) becomes (75, 35). Both handles are
// looked up before any point is changed.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    std::lock_guard<std::mutex> guard(State().lock);
    POINT a{0, 0};
    POINT b{0, 0};
    if (from) {
        WindowData* w = Lookup(from);
        if (!w)
            return 0;
        a = ScreenOrigin(*w);
    }
    if (to) {
        WindowData* w = Lookup(to);
        if (!w)
            return 0;
        b = ScreenOrigin(*w);
    }
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as x in the low word and y in the high word. A result of 0 can mean a
    // failure or simply no shift.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT point) {
    std::lock_guard<std::mutex> guard(State().lock);
    for (HWND top : State().topLevel) {
        WindowData* w = Find(top);
        // A top-level rectangle is already in screen coordinates, so the point is tested as it is.
        // The first hit from the front of the list is the uppermost window.
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && PtInRect(&w->rect, point))
            return DeepestAt(*w, point);
    }
    return nullptr;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> guard(State().lock);
    *point = State().cursor;
    return TRUE;
}

BOOL SetCursorPosForTesting(int x, int y) {
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const RECT all = VirtualScreen();
    // The right and bottom edges lie just outside the screen, hence the 1: on a screen from 0 to
    // 1920, an x of 5000 becomes 1919.
    state.cursor.x = std::clamp<LONG>(x, all.left, all.right - 1);
    state.cursor.y = std::clamp<LONG>(y, all.top, all.bottom - 1);
    return TRUE;
}

} // namespace win
