// What is stored per window: text, long values, extra bytes, layering; and the default
// window procedure that keeps the text.
#include "platform/win/window.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"
#include "platform/win/user_internal.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace win {

namespace {

using namespace user;

// The class's extra bytes at `index` as a T: read, or replaced giving the old value. False
// (ERROR_INVALID_INDEX) when they do not all lie inside.
template <class T> bool ReadExtra(const WindowData& w, int index, T* value) {
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. With 8 extra bytes, an eight-byte T fits at index 0, but at index 4 it would
    // end at 12 and is refused.
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    // The bytes are copied rather than read through a T pointer, as an index need not be aligned
    // for T.
    std::memcpy(value, w.extra.data() + index, sizeof(T));
    return true;
}

template <class T> bool SwapExtra(WindowData& w, int index, T value, T* old) {
    // ReadExtra does the bounds check for the write below too. On failure neither the window nor
    // `old` is changed.
    if (!ReadExtra(w, index, old))
        return false;
    std::memcpy(w.extra.data() + index, &value, sizeof(T));
    return true;
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        // In the Win32 protocol, FALSE as the answer to this message cancels the window's
        // creation.
        return TRUE;
    case WM_SETTEXT: {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return FALSE;
        // A null pointer stands for an empty text.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // A count of zero must stop here, since the subtraction of 1 below would wrap round to a
        // huge length.
        if (!buffer || wParam == 0)
            return 0;
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        if (!w) {
            buffer[0] = '\0';
            return 0;
        }
        // The count includes the terminator. For the text "Hello" and a count of 4, n is min(5, 3)
        // = 3: the buffer gets "Hel" and a zero byte, and the answer is 3.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        w->text.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
        // A window that wants to stay open must answer WM_CLOSE itself and not pass it on to here.
        DestroyWindow(hwnd);
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first, so a dialog can show a busy cursor over all its controls.
        HWND parent = nullptr;
        {
            // The lock covers the lookup only. The parent's procedure runs during SendMessageA and
            // may call functions that take this lock, which a std::mutex does not allow twice on
            // one thread.
            std::lock_guard<std::mutex> guard(State().lock);
            WindowData* w = Find(hwnd);
            if (w && (w->style & WS_CHILD))
                parent = w->parent;
        }
        // A parent that passes the message on to this procedure asks its own parent in turn, so
        // the question climbs until a window answers nonzero or there is no further parent.
        if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        return FALSE;
    }
    case WM_ACTIVATE: {
        // The high word is nonzero for a minimized window, which gets no focus when activated.
        if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) != 0)
            return 0;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            WindowData* w = Find(hwnd);
            // SetFocus works on the calling thread's queue, so a window of another thread is left
            // alone.
            if (!w || w->threadId != GetCurrentThreadId())
                return 0;
            HWND focus = w->queue->focus;
            // A focus already on the window or inside it stays where it is, so a control chosen
            // earlier is not robbed of it.
            if (focus && Find(focus) && IsSelfOrDescendant(hwnd, focus))
                return 0;
        }
        // ChangeActive records the new active window before it sends WM_ACTIVATE, so SetFocus
        // finds it active already and does not start a second activation.
        SetFocus(hwnd);
        return 0;
    }
    default:
        return 0;
    }
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text travels as a message, so a window procedure can keep or alter it in its own way. It
    // reaches WindowData only if DefWindowProcA gets the message.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
    // The buffer is emptied before the handle is checked, so a failed call leaves an empty string
    // and not old contents.
    if (buffer && maxCount > 0)
        buffer[0] = '\0';
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || maxCount <= 0)
        return 0;
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::string GetWindowTextString(HWND hwnd) {
    for (int attempt = 0;; ++attempt) {
        int length = GetWindowTextLengthA(hwnd);
        if (length <= 0)
            return {};
        // One spare byte shows a text that grew between the two questions: then ask again.
        std::string text(static_cast<size_t>(length) + 2, '\0');
        int copied = GetWindowTextA(hwnd, text.data(), length + 2);
        // For a length of 5 the buffer has 7 bytes, room for 6 characters and the terminator. A
        // result of 6 means the text grew meanwhile, so both questions are asked again; the third
        // attempt is taken as it comes.
        if (copied <= length || attempt == 2) {
            // A window procedure may answer WM_GETTEXT with any number, so a negative one is
            // raised to 0 before the cast.
            text.resize(static_cast<size_t>(std::max(0, copied)));
            return text;
        }
    }
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return w->threadId;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // A parent goes before an owner; with neither, the result is 0.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default: {
        LONG_PTR value = 0;
        // Other indexes are byte offsets into the extra bytes. A result of 0 may be a stored zero
        // or a failure, which also sets the last error.
        return ReadExtra(*w, index, &value) ? value : 0;
    }
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT: {
        // The owner of a top-level window; a child's parent changes through SetParent only. A
        // window it owns, directly or further down, cannot become its owner.
        auto owner = reinterpret_cast<HWND>(value);
        // If A owns B, the chain from B leads back to A, so B is refused as the owner of A and no
        // loop can form.
        if (w->parent || (owner && !Find(owner)) ||
            (owner && std::ranges::count(OwnerChain(owner), hwnd) != 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // A child given as the owner is replaced by its root window. Null removes the owner.
        w->owner = owner ? RootOf(owner) : nullptr;
        return old;
    }
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(w->style);
        // Only the stored bits change. Messages, focus and activation belong to ShowWindow,
        // EnableWindow and SetWindowPos.
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        return SwapExtra(*w, index, value, &old) ? old : 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Extra bytes are read at the width of LONG here. With a four-byte LONG and an eight-byte
    // LONG_PTR, a class with 4 extra bytes can be read at index 0 this way, while
    // GetWindowLongPtrA would refuse it.
    if (index >= 0) {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        LONG value = 0;
        return w && ReadExtra(*w, index, &value) ? value : 0;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        std::lock_guard<std::mutex> guard(State().lock);
        WindowData* w = Lookup(hwnd);
        LONG old = 0;
        return w && SwapExtra(*w, index, value, &old) ? old : 0;
    }
    // Styles pass through DWORD so that the top bit is not spread: 0x80000000 stays that number
    // instead of becoming negative. Other values keep their sign, so a user value of -1 is still
    // -1 when widened.
    LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                        ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                        : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, wide));
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    // A null handle is accepted. The rectangle and the erase flag are not used.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Marks that attributes were given, so that GetLayeredWindowAttributes can refuse a layered
    // window that never had them set.
    w->layeredSet = true;
    w->colorKey = colorKey;
    w->alpha = alpha;
    w->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each output is optional; a null pointer skips that value.
    if (colorKey)
        *colorKey = w->colorKey;
    if (alpha)
        *alpha = w->alpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

} // namespace win
