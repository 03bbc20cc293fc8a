/*
 * Copies the state of a window and its descendants into plain data, and renders that data as text.
 * The reading is done through RunOnWindowThread, where Collect walks the tree and Read fills one
 * entry per window. Find and Describe then work on the copy alone and touch no window.
 */
#include "platform/ui/snapshot.h"

#include "platform/ui/controls/control.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/invoke.h"

namespace ui {

// The first match in tree order wins when ids repeat. The pointer goes into controls and lasts
// only until that vector changes.
const ControlState* WindowState::Find(int id) const {
    for (const ControlState& c : controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

namespace {

ControlState Read(HWND hwnd) {
    ControlState state;
    // A control of the layer fills in the whole state itself; the generic queries below serve
    // other windows, such as nested dialogs.
    if (Control* control = Control::From(hwnd)) {
        control->Describe(state);
        return state;
    }
    state.hwnd = hwnd;
    state.id = win::GetDlgCtrlID(hwnd);
    char name[128] = {};
    win::GetClassNameA(hwnd, name, sizeof name);
    state.className = name;
    state.kind = DialogInfoOf(hwnd) != nullptr ? "dialog" : "window";
    state.text = win::GetWindowTextString(hwnd);
    state.style = static_cast<DWORD>(win::GetWindowLongA(hwnd, GWL_STYLE));
    state.exStyle = static_cast<DWORD>(win::GetWindowLongA(hwnd, GWL_EXSTYLE));
    state.enabled = win::IsWindowEnabled(hwnd) != FALSE;
    state.visible = win::IsWindowVisible(hwnd) != FALSE;
    state.focused = win::GetFocus() == hwnd;
    RECT r{};
    win::GetWindowRect(hwnd, &r);
    // The rectangle is mapped as two points from screen to the parent's client area: with the
    // client origin at (100, 50), a left top of (110, 70) becomes (10, 20). Without a parent it
    // stays in screen coordinates.
    if (HWND parent = win::GetParent(hwnd))
        win::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    state.rect = r;
    return state;
}

// Depth first in sibling order: each window is followed by its own descendants, and the flat list
// keeps no depth.
void Collect(HWND parent, std::vector<ControlState>& out) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        out.push_back(Read(w));
        Collect(w, out);
    }
}

} // namespace

ControlState SnapshotControl(HWND control) {
    ControlState state;
    RunOnWindowThread(control, [&] { state = Read(control); });
    return state;
}

WindowState Snapshot(HWND window) {
    WindowState state;
    // The lambda fills the local state by reference. Focus and activation belong to a thread, so
    // they have to be asked for on the window's own.
    RunOnWindowThread(window, [&] {
        state.hwnd = window;
        if (DialogInfo* info = DialogInfoOf(window))
            state.templateId = info->templateId;
        char name[128] = {};
        win::GetClassNameA(window, name, sizeof name);
        state.className = name;
        state.caption = win::GetWindowTextString(window);
        state.enabled = win::IsWindowEnabled(window) != FALSE;
        state.visible = win::IsWindowVisible(window) != FALSE;
        state.active = win::GetActiveWindow() == window;
        state.owner = win::GetWindow(window, GW_OWNER);
        win::GetWindowRect(window, &state.rect);
        Collect(window, state.controls);
    });
    return state;
}

std::string Describe(const WindowState& state) {
    std::string out = "dialog " + std::to_string(state.templateId) + " \"" + state.caption + "\"";
    if (!state.visible)
        out += " (hidden)";
    if (!state.enabled)
        out += " (disabled)";
    for (const ControlState& c : state.controls) {
        if (!c.visible)
            continue;
        out += "\n  " + std::to_string(c.id) + " " + c.kind;
        if (!c.text.empty())
            out += " \"" + c.text + "\"";
        // A negative value means there is no check state to show, so no mark is written.
        if (c.checked >= 0)
            out += c.checked == BST_CHECKED ? " [x]" : (c.checked == BST_INDETERMINATE ? " [-]" : " [ ]");
        if (!c.items.empty())
            out += " (" + std::to_string(c.items.size()) + " items)";
        if (!c.enabled)
            out += " (disabled)";
    }
    return out;
}

} // namespace ui
