// The window table, classes, creation and destruction.
#include "platform/win/window.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"
#include "platform/win/user_internal.h"

#include <algorithm>
#include <cctype>

namespace win {

namespace user {

// Created on first use and never deleted, so code that runs during static destruction can still
// reach it. Its lock is a plain mutex that a thread cannot take twice: the helpers built on Find
// expect it held, while functions that take it themselves must be called without it.
UserState& State() {
    static UserState* state = new UserState;
    return *state;
}

// A handle is (generation << 16) | slot, slot 1..0xFFFF and generation 1..0xFFFF, so it is never
// 0, 1 (HWND_BOTTOM), 0xFFFF or a small negative pseudo handle.
WindowData* Find(HWND hwnd) {
    // 0x00020005 names slot 5, generation 2; once the slot has moved on to generation 3, that
    // handle gives null. The pointer returned is good only while the caller keeps the user lock,
    // since another thread may free the window afterwards.
    auto value = reinterpret_cast<uintptr_t>(hwnd);
    // On a 64-bit build the negative pseudo handles, such as HWND_MESSAGE, exceed 32 bits and end
    // here, before the casts below could cut them down to a slot and generation.
    if (value > 0xFFFFFFFFu)
        return nullptr;
    auto slot = static_cast<uint16_t>(value & 0xFFFF);
    auto generation = static_cast<uint16_t>(value >> 16);
    UserState& state = State();
    if (slot == 0 || slot >= state.slots.size())
        return nullptr;
    UserState::Slot& entry = state.slots[slot];
    if (!entry.window || entry.generation != generation)
        return nullptr;
    return entry.window.get();
}

WindowData* Lookup(HWND hwnd) {
    WindowData* w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

WindowData* LookupOwn(HWND hwnd) {
    WindowData* w = Lookup(hwnd);
    // The last error tells the two null results apart: access denied here, an invalid handle from
    // Lookup.
    if (w && w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return w;
}

bool IsSelfOrDescendant(HWND ancestor, HWND hwnd) {
    // Climbs from `hwnd` through the parents; owners do not count. SetParent refuses the loops
    // that would keep this climb from ending.
    for (WindowData* w = Find(hwnd); w; w = Find(w->parent))
        if (w->hwnd == ancestor)
            return true;
    return false;
}

HWND RootOf(HWND hwnd) {
    WindowData* w = Find(hwnd);
    while (w && w->parent) {
        WindowData* parent = Find(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w ? w->hwnd : nullptr;
}

std::vector<HWND> OwnerChain(HWND hwnd) {
    std::vector<HWND> chain;
    // Starts at the root of `hwnd` and adds the root of each owner in turn: for a button in dialog
    // D owned by main window M the chain is D, M. It stops at a window already listed, so owners
    // that point at each other cannot keep it running. Only an invalid handle gives an empty
    // chain.
    for (HWND current = RootOf(hwnd); current;) {
        if (std::find(chain.begin(), chain.end(), current) != chain.end())
            break;
        chain.push_back(current);
        WindowData* w = Find(current);
        current = w && Find(w->owner) ? RootOf(w->owner) : nullptr;
    }
    return chain;
}

bool VisibleLocked(const WindowData& w) {
    for (const WindowData* p = &w; p; p = Find(p->parent))
        if (!(p->style & WS_VISIBLE))
            return false;
    return true;
}

POINT ScreenOrigin(const WindowData& w) {
    POINT origin{0, 0};
    // Each rect is relative to the parent's origin, so the positions add up: a child at (10, 20)
    // in a top-level window at (100, 50) starts at (110, 70).
    for (const WindowData* p = &w; p; p = Find(p->parent)) {
        origin.x += p->rect.left;
        origin.y += p->rect.top;
    }
    return origin;
}

std::vector<HWND>* SiblingList(WindowData& w) {
    // Message-only windows are in no z-order list. For the others the result is the live list,
    // front being the top, so changes made through it take effect at once.
    if (w.messageOnly)
        return nullptr;
    if (WindowData* parent = Find(w.parent))
        return &parent->children;
    return &State().topLevel;
}

// Places a top-level window at the top of its group: topmost windows stay above the rest.
void InsertTopLevelLocked(WindowData& w) {
    auto& list = State().topLevel;
    // Removing the handle first lets the same call move a window that is already listed without
    // doubling it. `pos` is taken afterwards because erasing would invalidate it.
    std::erase(list, w.hwnd);
    auto pos = list.begin();
    // With topmost T1 and T2 followed by plain A, a plain B gives T1, T2, B, A, while a topmost T3
    // goes in front of T1.
    if (!(w.exStyle & WS_EX_TOPMOST)) {
        while (pos != list.end()) {
            WindowData* other = Find(*pos);
            if (!other || !(other->exStyle & WS_EX_TOPMOST))
                break;
            ++pos;
        }
    }
    list.insert(pos, w.hwnd);
}

} // namespace user

namespace {

using namespace user;

std::string Lower(LPCSTR text) {
    std::string s(text ? text : "");
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// MAKEINTATOM puts a 16-bit atom in the pointer itself, so such a value must not be read as a
// string. Null passes this test too, which is why FindClass checks for it first.
bool IsAtom(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

// With the user lock held.
ClassData* FindClass(LPCSTR name) {
    UserState& state = State();
    if (!name)
        return nullptr;
    if (IsAtom(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& [key, data] : state.classes)
            if (data.atom == atom)
                return &data;
        return nullptr;
    }
    auto it = state.classes.find(Lower(name));
    return it == state.classes.end() ? nullptr : &it->second;
}

// Takes the window out of its parent's child list or the top-level list.
void UnlinkLocked(WindowData& w) {
    if (std::vector<HWND>* list = SiblingList(w))
        std::erase(*list, w.hwnd);
}

// Frees a window's slot, with the user lock held. Windows still below it (made during its
// destruction, or of a thread that could not destroy them) become top-level.
void FreeLocked(WindowData& w) {
    UserState& state = State();
    HWND hwnd = w.hwnd;
    // Children left behind are hidden before they join the top-level list, so they do not turn up
    // as visible windows of their own.
    for (HWND child : w.children) {
        if (WindowData* c = Find(child)) {
            c->parent = nullptr;
            c->style &= ~WS_VISIBLE;
            InsertTopLevelLocked(*c);
        }
    }
    w.children.clear();
    UnlinkLocked(w);
    // A window keeps no list of what it owns, so the whole table is scanned; otherwise those
    // windows would keep a dead owner handle.
    for (auto& slot : state.slots)
        if (slot.window && slot.window->owner == hwnd)
            slot.window->owner = nullptr;
    if (w.queue->focus == hwnd)
        w.queue->focus = nullptr;
    if (w.queue->active == hwnd)
        w.queue->active = nullptr;
    {
        // Lock order is the user lock first, then the queue's. Code holding a queue lock must not
        // wait for the user lock, or the two threads could deadlock.
        std::lock_guard<std::mutex> guard(w.queue->lock);
        PurgeWindowLocked(*w.queue, hwnd);
    }
    auto slot = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(hwnd) & 0xFFFF);
    UserState::Slot& entry = state.slots[slot];
    entry.window.reset();
    // The new generation invalidates every copy of the old handle. After 0xFFFF it returns to 1,
    // skipping 0: slot 5 goes from 0xFFFF0005 to 0x00010005.
    entry.generation = static_cast<uint16_t>(entry.generation == 0xFFFF ? 1 : entry.generation + 1);
    state.freeSlots.push_back(slot);
}

void FreeWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (WindowData* w = Find(hwnd))
        FreeLocked(*w);
}

// A new slot, with the user lock held; 0 when the table is full.
uint16_t AllocateSlotLocked() {
    UserState& state = State();
    // Slot 0 is set aside and never handed out, so 0 can stand for failure.
    if (state.slots.empty())
        state.slots.resize(1);
    // Free slots are reused oldest first, so a stale handle meets its slot's next generation
    // as late as possible.
    if (!state.freeSlots.empty()) {
        uint16_t slot = state.freeSlots.front();
        state.freeSlots.pop_front();
        return slot;
    }
    // A size of 0x10000 means slots 1 to 0xFFFF all exist, the most a 16-bit slot number can name.
    if (state.slots.size() > 0xFFFF)
        return 0;
    state.slots.emplace_back();
    return static_cast<uint16_t>(state.slots.size() - 1);
}

} // namespace

namespace user {

void ReleaseThreadWindows(DWORD threadId) {
    UserState& state = State();
    // No procedure is called here, so these windows get neither WM_DESTROY nor WM_NCDESTROY.
    // Handles are collected first, then each is looked up again and freed under the same lock.
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<HWND> windows;
    for (auto& slot : state.slots)
        if (slot.window && slot.window->threadId == threadId)
            windows.push_back(slot.window->hwnd);
    for (HWND hwnd : windows)
        if (WindowData* w = Find(hwnd))
            FreeLocked(*w);
}

} // namespace user

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // IsAtom is tested before the first character is read, since an atom is not a readable
    // address.
    if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::string key = Lower(wc->lpszClassName);
    if (state.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassData data;
    data.atom = state.nextAtom++;
    data.name = wc->lpszClassName;
    data.wc = *wc;
    // The caller may free its strings after this call. `name` holds a copy of the class name, and
    // the stored pointers are cleared so that nothing can follow them later.
    data.wc.lpszClassName = nullptr;
    data.wc.lpszMenuName = nullptr;
    ATOM atom = data.atom;
    state.classes.emplace(std::move(key), std::move(data));
    return atom;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return 0;
    if (!buffer || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // One place is kept for the terminator: "Button" with maxCount 4 stores "But" and returns 3,
    // and maxCount 1 stores an empty string and returns 0.
    size_t n = std::min(w->className.size(), static_cast<size_t>(maxCount - 1));
    w->className.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    const bool messageOnly = parent == HWND_MESSAGE;
    if (child) {
        // A default x replaces y as well, and a default width replaces height, whatever was passed
        // for them. A child falls back to 0 by 0, other windows to 640 by 480.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
    }
    HWND hwnd = nullptr;
    std::string name;
    {
        UserState& state = State();
        // The lock is held from class lookup to linking, so no other thread sees a half-made
        // window. It is released before the procedure runs, because handlers call back into
        // functions that take it.
        std::lock_guard<std::mutex> guard(state.lock);
        ClassData* cls = FindClass(className);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        HWND realParent = nullptr;
        HWND owner = nullptr;
        // Tested before any Find on `parent`, because HWND_MESSAGE names no slot.
        if (messageOnly) {
            if (child) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
        } else if (child) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!Find(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            realParent = parent;
        } else if (parent) {
            if (!Find(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            owner = RootOf(parent);
        }
        uint16_t slot = AllocateSlotLocked();
        if (slot == 0) {
            SetLastError(ERROR_NO_SYSTEM_RESOURCES);
            return nullptr;
        }
        UserState::Slot& entry = state.slots[slot];
        hwnd = reinterpret_cast<HWND>((static_cast<uintptr_t>(entry.generation) << 16) | slot);
        auto w = std::make_unique<WindowData>();
        w->hwnd = hwnd;
        w->threadId = queue->threadId;
        w->queue = queue;
        w->className = cls->name;
        w->text = windowName ? windowName : "";
        // Shown, if asked, only once WM_CREATE is through.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->id = reinterpret_cast<LONG_PTR>(menu);
        w->proc = cls->wc.lpfnWndProc;
        w->instance = instance;
        w->parent = realParent;
        w->owner = owner;
        // A negative size counts as 0: x 10 with width -5 gives left and right both 10.
        w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
        w->messageOnly = messageOnly;
        // Copied because `cls` may be used only under the lock. Handlers thus see the registered
        // spelling in lpszClass, even when the caller passed an atom or other letter case.
        name = cls->name;
        WindowData& data = *w;
        entry.window = std::move(w);
        if (realParent)
            Find(realParent)->children.push_back(hwnd);
        else if (!messageOnly)
            InsertTopLevelLocked(data);
    }

    // Shows the request as made: the style still has WS_VISIBLE, and hwndParent is the caller's
    // `parent` even where its root became the owner. It lives on this stack, so handlers may use
    // the pointer only during the two calls below.
    CREATESTRUCTA cs{param,        instance, menu, messageOnly ? nullptr : parent, height,
                     width,        y,        x,    static_cast<LONG>(style),       windowName,
                     name.c_str(), exStyle};
    // WM_CREATE has not been sent yet, so a refusal is answered with WM_NCDESTROY alone, without
    // WM_DESTROY. IsWindow is asked after the calls because a handler may have destroyed the
    // window itself.
    if (CallProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        if (IsWindow(hwnd)) {
            CallProcedure(hwnd, WM_NCDESTROY, 0, 0);
            FreeWindow(hwnd);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    if (CallProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    CallProcedure(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(std::max(0, width), std::max(0, height)));
    CallProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    // The last handlers may have destroyed the window too; the caller then gets null instead of a
    // stale handle.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    const DWORD self = GetCurrentThreadId();
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> owned;
    {
        UserState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        WindowData* w = LookupOwn(hwnd);
        if (!w)
            return FALSE;
        // A WM_DESTROY handler that calls DestroyWindow on its own window again gets TRUE at once
        // instead of restarting the sequence.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        // Only collected here, since destroying them runs procedures and needs the lock released.
        // The shared pointer keeps each queue alive until its turn comes.
        for (auto& slot : state.slots)
            if (slot.window && slot.window->owner == hwnd)
                owned.emplace_back(slot.window->queue, slot.window->hwnd);
    }
    // Windows it owns go first, each on its own thread.
    for (auto& [queue, window] : owned)
        RunOnThread(queue, [h = window] { return static_cast<LRESULT>(DestroyWindow(h)); });

    // It disappears (without WM_SHOWWINDOW), then loses focus and activation.
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Looked up again because the lock was released meanwhile and handlers of the owned
        // windows have run.
        if (WindowData* w = Find(hwnd))
            w->style &= ~WS_VISIBLE;
    }
    ClearFocusWithin(hwnd);
    HandOffActivation(hwnd);

    // The subtree in pre-order; windows of other threads are destroyed by their threads.
    std::vector<HWND> order;
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> foreign;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        std::vector<HWND> stack{hwnd};
        while (!stack.empty()) {
            HWND current = stack.back();
            stack.pop_back();
            WindowData* w = Find(current);
            if (!w)
                continue;
            if (w->threadId != self) {
                foreign.emplace_back(w->queue, current);
                continue;
            }
            w->destroying = true;
            order.push_back(current);
            // Pushed last to first so that the first child is popped first: A with children B and
            // C, and D under B, gives A, B, D, C.
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    for (auto& [queue, window] : foreign)
        RunOnThread(queue, [h = window] { return static_cast<LRESULT>(DestroyWindow(h)); });
    for (HWND h : order)
        if (IsWindow(h))
            CallProcedure(h, WM_DESTROY, 0, 0);
    // Reversed pre-order puts each window after its descendants: C, D, B, A. A handle may be gone
    // already: if a child's WM_DESTROY handler destroys the parent, that inner call frees the
    // child as well, and the outer call finds nothing left to do.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!IsWindow(*it))
            continue;
        CallProcedure(*it, WM_NCDESTROY, 0, 0);
        FreeWindow(*it);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    return Find(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    WindowData* w = Find(hwnd);
    if (!w || (newParent && !Find(newParent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Accepting this would make a loop of parents, and the climbs in RootOf and ScreenOrigin would
    // never end.
    if (newParent && IsSelfOrDescendant(hwnd, newParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND old = w->parent;
    // Setting the same parent again leaves the z-order alone. A message-only window has no parent,
    // so passing null for it also ends here and it stays message-only.
    if (old == newParent)
        return old;
    // Must come before the fields change, because SiblingList picks the list from `parent` and
    // `messageOnly`.
    UnlinkLocked(*w);
    w->parent = newParent;
    w->messageOnly = false;
    if (newParent) {
        // The window goes to the top of its new siblings, whereas CreateWindowExA appends a new
        // child at the bottom.
        Find(newParent)->children.insert(Find(newParent)->children.begin(), hwnd);
    } else {
        InsertTopLevelLocked(*w);
    }
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return RootOf(hwnd);
    case GA_ROOTOWNER:
        // Lookup has succeeded, so the chain holds at least the window's own root, and back() has
        // an element to return. Without an owner the answer is that root.
        return OwnerChain(hwnd).back();
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation) {
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    switch (relation) {
    case GW_OWNER:
        return w->owner;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_ENABLEDPOPUP:
        // The list runs from top to bottom, so the first match is the uppermost visible, enabled
        // window owned by `hwnd`.
        for (HWND top : state.topLevel) {
            WindowData* p = Find(top);
            if (p && p->owner == hwnd && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
                return top;
        }
        return nullptr;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        std::vector<HWND>* list = SiblingList(*w);
        if (!list || list->empty())
            return nullptr;
        if (relation == GW_HWNDFIRST)
            return list->front();
        if (relation == GW_HWNDLAST)
            return list->back();
        auto it = std::find(list->begin(), list->end(), hwnd);
        if (it == list->end())
            return nullptr;
        // Stepping past either end gives null; the order does not wrap around.
        if (relation == GW_HWNDNEXT)
            return ++it == list->end() ? nullptr : *it;
        return it == list->begin() ? nullptr : *--it;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    // A window is not its own child, though IsSelfOrDescendant would count it.
    if (!Find(parent) || parent == hwnd)
        return FALSE;
    return IsSelfOrDescendant(parent, hwnd) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(dialog);
    if (!w)
        return nullptr;
    for (HWND child : w->children) {
        WindowData* c = Find(child);
        // When several children share an id, the uppermost in z-order wins.
        if (c && static_cast<int>(c->id) == id)
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard<std::mutex> guard(State().lock);
    WindowData* w = Lookup(hwnd);
    if (!w)
        return 0;
    // Without WS_CHILD the field holds the menu handle given at creation, not a control id, so the
    // answer is 0.
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    // GetDlgItem has released the user lock by the time it returns, so the item's procedure is
    // free to call back into this layer. A missing item gives 0, which a handler may return as
    // well.
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

} // namespace win
