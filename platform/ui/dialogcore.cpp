/*
 * Builds dialogs from templates, gives them their default message handling and runs modal ones to
 * their result. Each dialog window has a DialogInfo, registered at WM_NCCREATE and deleted at
 * WM_NCDESTROY, that holds its default button, saved focus, font, icons and modal run.
 * RunModalDialog disables the owner, builds the hidden window, lets the driver run until EndDialog
 * marks the run as ended, then enables the owner and destroys the window. PumpMessages offers each
 * message to the window objects first, then to the dialog keyboard, and dispatches what remains.
 */
#include "platform/ui/dialogcore.h"

#include "platform/ui/controls/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/invoke.h"
#include "platform/ui/modal_wait.h"
#include "platform/ui/wnd.h"
#include "platform/win/error.h"
#include "platform/win/geometry.h"

#include <strings.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

// Guards the map only, not the DialogInfo objects in it. A pointer taken from the map stays good
// until its window's WM_NCDESTROY.
std::mutex& InfoLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<HWND, DialogInfo*>& Infos() {
    static std::unordered_map<HWND, DialogInfo*> infos;
    return infos;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(win::GetWindowLongA(hwnd, GWL_STYLE));
}

// Asks the control instead of comparing class names, so whatever answers with either push-button
// flag counts, default or not.
bool IsPushButton(HWND hwnd) {
    auto code = win::SendMessageA(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Descendants in tab order: children in z-order, the controls of a child dialog (a page) in
// place of the page itself.
void CollectTabOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        // Having a DialogInfo is what marks a child as a page. A hidden page adds nothing, so Tab
        // cannot land on the controls of a page that is not showing.
        if (DialogInfoOf(w) != nullptr) {
            if ((StyleOf(w) & WS_VISIBLE) != 0)
                CollectTabOrder(w, out);
            continue;
        }
        out.push_back(w);
    }
}

// Visible inside its dialog (the dialog itself may not be shown yet).
bool ShownWithin(HWND w) {
    // The walk ends at the first window without WS_CHILD and does not test that one, so controls
    // count as shown while the top-level dialog is still hidden during its creation.
    for (; w != nullptr && (StyleOf(w) & WS_CHILD) != 0; w = win::GetParent(w)) {
        if ((StyleOf(w) & WS_VISIBLE) == 0)
            return false;
    }
    return true;
}

bool CanTakeTab(HWND w) {
    return (StyleOf(w) & WS_TABSTOP) != 0 && ShownWithin(w) && win::IsWindowEnabled(w);
}

// Direct children win over controls of the same id inside pages, and controls inside hidden pages
// are not found.
HWND FindInDialog(HWND dialog, int id) {
    if (HWND direct = win::GetDlgItem(dialog, id))
        return direct;
    std::vector<HWND> all;
    CollectTabOrder(dialog, all);
    for (HWND w : all) {
        if (win::GetDlgCtrlID(w) == id)
            return w;
    }
    return nullptr;
}

// Moves the default look from the old button to the new one. Only the low style word is sent: an
// old button with style 0x50010001 gets 0x0000, a new one with 0x50010000 gets 0x0001. The type
// checks leave check boxes, radio buttons and other kinds alone, and the id is stored even when no
// control has it.
void SetDefaultButton(HWND dialog, DialogInfo* info, int id) {
    HWND old = FindInDialog(dialog, info->defId);
    if (old != nullptr && (StyleOf(old) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        win::SendMessageA(old, BM_SETSTYLE,
                          (StyleOf(old) & ~static_cast<DWORD>(BS_TYPEMASK) & 0xFFFF) | BS_PUSHBUTTON, TRUE);
    info->defId = id;
    HWND now = FindInDialog(dialog, id);
    if (now != nullptr && (StyleOf(now) & BS_TYPEMASK) == BS_PUSHBUTTON)
        win::SendMessageA(now, BM_SETSTYLE, (StyleOf(now) & 0xFFF0) | BS_DEFPUSHBUTTON, TRUE);
}

// The saved control may have been destroyed, hidden or disabled since it was stored, so it is
// tested again before use. When nothing can take the focus, the focus stays where it is.
void RestoreFocus(HWND dialog, DialogInfo* info) {
    HWND target = info->savedFocus;
    if (target == nullptr || !win::IsWindow(target) || !win::IsChild(dialog, target) || !CanTakeTab(target))
        target = FirstTabItem(dialog);
    if (target != nullptr)
        win::SetFocus(target);
}

} // namespace

// The result is stored before the flag, so a thread that sees Ended() also reads the matching
// result. A later call replaces an earlier result.
void ModalRun::End(INT_PTR result) {
    result_.store(result);
    ended_.store(true);
    // Wakes a loop that waits for input.
    if (win::IsWindow(dialog_))
        win::PostMessageA(dialog_, WM_NULL, 0, 0);
}

// A run that ended before this call stays hidden. Focus that is already inside the dialog, perhaps
// set by its own init handler, is left there.
void ModalRun::ShowAtFirstIdle() {
    if (Ended() || !win::IsWindow(dialog_))
        return;
    if (!win::IsWindowVisible(dialog_))
        win::ShowWindow(dialog_, SW_SHOWNORMAL);
    if (DialogInfo* info = DialogInfoOf(dialog_)) {
        HWND focus = win::GetFocus();
        if (focus == nullptr || !win::IsChild(dialog_, focus))
            RestoreFocus(dialog_, info);
    }
}

// Null for windows that are not dialogs, which other functions here use as the test for one.
DialogInfo* DialogInfoOf(HWND dialog) {
    if (dialog == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(InfoLock());
    auto it = Infos().find(dialog);
    return it != Infos().end() ? it->second : nullptr;
}

LRESULT DefDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleInvoke(message, lParam))
        return 0;
    if (message == WM_NCCREATE) {
        {
            // The mutex is not recursive, so it is released before the calls below, which could
            // come back to DialogInfoOf and would then block forever.
            std::lock_guard<std::mutex> hold(InfoLock());
            Infos()[hwnd] = new DialogInfo();
        }
        HookWindowCreate(hwnd);
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    DialogInfo* info = DialogInfoOf(hwnd);
    if (info == nullptr)
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (info->modal == nullptr && (StyleOf(hwnd) & WS_CHILD) == 0)
            CurrentDriver()->ModelessDestroyed(hwnd);
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: {
        {
            // The entry leaves the map before the object is deleted, so no new lookup can return a
            // dangling pointer.
            std::lock_guard<std::mutex> hold(InfoLock());
            Infos().erase(hwnd);
        }
        delete info;
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_INITDIALOG:
        // Nonzero asks CreateDialogWindow to give the first tab item the focus.
        return TRUE;
    case WM_CLOSE: {
        // Closing is turned into the Cancel command, so a disabled Cancel button also blocks the
        // close box. Without such a button the command is still posted, with a null handle.
        HWND cancel = FindInDialog(hwnd, IDCANCEL);
        if (cancel != nullptr && !win::IsWindowEnabled(cancel))
            return 0;
        win::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                          reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            win::SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    case DM_GETDEFID:
        // The id goes in the low word and the marker in the high word: id 1 answers 0x534B0001.
        return MAKELONG(info->defId, DC_HASDEFID);
    case DM_SETDEFID:
        SetDefaultButton(hwnd, info, static_cast<int>(wParam));
        return TRUE;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case WM_SETFONT:
        info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_SETICON: {
        int which = wParam == ICON_BIG ? 1 : 0;
        HICON previous = info->icons[which];
        info->icons[which] = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(info->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Remembered here so that RestoreFocus can return to the same control at the next
            // activation.
            HWND focus = win::GetFocus();
            if (focus != nullptr && win::IsChild(hwnd, focus))
                info->savedFocus = focus;
        } else if (win::IsWindowVisible(hwnd)) {
            RestoreFocus(hwnd, info);
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(hwnd, info);
        return 0;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means wParam is the window to focus; otherwise wParam only
        // gives the direction, nonzero for backwards.
        HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                          : NextTabItem(hwnd, win::GetFocus(), wParam != 0);
        if (target != nullptr)
            win::SetFocus(target);
        return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_GETDLGCODE:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return 0;
    default:
        return win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Searches in a circle from the given control and skips those that cannot take Tab. The last step
// comes back to the start, so a lone tab stop returns itself; null means there is none.
HWND NextTabItem(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> order;
    CollectTabOrder(dialog, order);
    if (order.empty())
        return nullptr;
    auto n = static_cast<long>(order.size());
    long at = -1;
    for (long i = 0; i < n; ++i) {
        if (order[static_cast<size_t>(i)] == control)
            at = i;
    }
    for (long k = 1; k <= n; ++k) {
        // The added multiples of n keep the dividend from going negative. With four controls,
        // forward from index 3 gives (3+1+4)%4 = 0 and backward from 0 gives (0-1+8)%4 = 3. A
        // control that is not in the list has at = -1, so the search starts at index 0 forward and
        // at index 3 backward.
        long i = previous ? ((at < 0 ? 0 : at) - k + n * 2) % n : (at + k + n) % n;
        HWND w = order[static_cast<size_t>(i)];
        if (CanTakeTab(w))
            return w;
    }
    return nullptr;
}

HWND FirstTabItem(HWND dialog) {
    std::vector<HWND> order;
    CollectTabOrder(dialog, order);
    for (HWND w : order) {
        if (CanTakeTab(w))
            return w;
    }
    return nullptr;
}

// Builds the window hidden, then the controls, then sends WM_INITDIALOG, and last shows a modeless
// dialog if its template asks for that. Returns null when the window or one of its controls could
// not be made, or when the init handler destroyed the dialog.
HWND CreateDialogWindow(const DialogTemplate& t, HWND parentOrOwner, CWnd* object, LPARAM initParam,
                        ModalRun* modal) {
    EnsureWindowClasses();
    bool child = (t.style & WS_CHILD) != 0;
    // The driver in force gives the window layer its screen before the window is placed on it.
    if (!child)
        (void)CurrentDriver();
    SIZE base = win::DialogBaseUnitsForFont(t.fontFace.c_str(), t.fontSize);
    RECT r{t.x, t.y, t.x + t.cx, t.y + t.cy};
    win::MapDialogUnits(&r, base);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    int x = r.left;
    int y = r.top;
    if (!child) {
        RECT area{};
        win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        // DS_CENTER uses the visible owner's rectangle, or else the work area: on an area 1920
        // wide a 300 wide dialog gets x = 960 - 150 = 810. Without it the template position counts
        // from the owner's client corner, unless DS_ABSALIGN keeps it in screen coordinates.
        if ((t.style & DS_CENTER) != 0) {
            RECT around = area;
            if (parentOrOwner != nullptr && win::IsWindowVisible(parentOrOwner))
                win::GetWindowRect(parentOrOwner, &around);
            x = (around.left + around.right) / 2 - width / 2;
            y = (around.top + around.bottom) / 2 - height / 2;
        } else if ((t.style & DS_ABSALIGN) == 0 && parentOrOwner != nullptr) {
            POINT origin{0, 0};
            win::ClientToScreen(parentOrOwner, &origin);
            x += origin.x;
            y += origin.y;
        }
    }
    // WS_VISIBLE is held back so the dialog does not appear before its controls and their contents
    // are in place.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    HWND dialog = nullptr;
    if (object != nullptr) {
        if (object->CreateEx(t.exStyle, WC_DIALOG, t.caption.c_str(), style, x, y, width, height,
                             parentOrOwner, nullptr, nullptr))
            dialog = object->m_hWnd;
    } else {
        dialog = win::CreateWindowExA(t.exStyle, WC_DIALOG, t.caption.c_str(), style, x, y, width, height,
                                      parentOrOwner, nullptr, nullptr, nullptr);
    }
    if (dialog == nullptr)
        return nullptr;
    win::SetDialogBaseUnits(dialog, base);
    // DefDialogProc registered this entry while the window was being created, so it can be filled
    // in now.
    DialogInfo* info = DialogInfoOf(dialog);
    info->templateId = t.id;
    info->modal = modal;
    RECT made{};
    win::GetWindowRect(dialog, &made);
    info->madeAt = POINT{made.left, made.top};
    // Both links to the run must exist before WM_INITDIALOG, because a handler may call EndDialog
    // there and that has to reach the run.
    if (modal != nullptr)
        modal->dialog_ = dialog;
    HFONT font = FontFor(t.fontFace, t.fontSize);
    info->font = font;

    for (const ControlTemplate& c : t.controls) {
        RECT cr{c.x, c.y, c.x + c.cx, c.y + c.cy};
        win::MapDialogUnits(&cr, base);
        HWND control =
            win::CreateWindowExA(c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD, cr.left,
                                 cr.top, cr.right - cr.left, cr.bottom - cr.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        if (control == nullptr) {
            // A dialog whose controls cannot all be made does not open, as on Windows.
            win::DestroyWindow(dialog);
            return nullptr;
        }
        win::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Window class names ignore case, hence strcasecmp. Items of a control that is not a combo
        // box are added with the list box message.
        bool combo = strcasecmp(c.className.c_str(), WC_COMBOBOXA) == 0;
        for (const std::string& item : c.items)
            win::SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(item.c_str()));
        // The class has to be checked too, since the same low bits mean other things elsewhere: a
        // centred static text also has the value 1. If several buttons are marked as default, the
        // last one wins.
        if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && strcasecmp(c.className.c_str(), WC_BUTTONA) == 0)
            info->defId = c.id;
    }

    HWND first = FirstTabItem(dialog);
    LRESULT focusIt = win::SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The init handler may have destroyed the window, and its DialogInfo with it, so the window is
    // tested and the pointer fetched again.
    if (!win::IsWindow(dialog))
        return nullptr;
    info = DialogInfoOf(dialog);
    if (focusIt != 0 && info != nullptr) {
        // The focus goes there when the dialog shows (a page: when its sheet shows it).
        info->savedFocus = first;
    } else if (info != nullptr) {
        // A zero answer means the handler placed the focus itself, so its choice is what gets
        // saved.
        HWND focus = win::GetFocus();
        if (focus != nullptr && win::IsChild(dialog, focus))
            info->savedFocus = focus;
    }
    // A modal dialog is not shown here; ModalRun::ShowAtFirstIdle does that.
    if (modal == nullptr && (t.style & WS_VISIBLE) != 0)
        win::ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// A child window is replaced by its top-level window, because that is the one to disable while the
// dialog runs. With no usable parent the active window stands in, and the result may be null.
HWND ModalOwnerFor(HWND parent) {
    if (parent != nullptr && win::IsWindow(parent))
        return win::GetAncestor(parent, GA_ROOT);
    return win::GetActiveWindow();
}

// Returns what EndDialog gave, or -1 when the dialog could not be made or its run stopped without
// EndDialog.
INT_PTR RunModalDialog(const DialogTemplate& t, HWND parent, CWnd* object, LPARAM initParam) {
    HWND owner = ModalOwnerFor(parent);
    bool disabledOwner = false;
    // Only an owner that was enabled is disabled and later enabled again. An owner already
    // disabled by an outer modal dialog therefore stays disabled when this one closes.
    if (owner != nullptr && win::IsWindowEnabled(owner)) {
        win::EnableWindow(owner, FALSE);
        disabledOwner = true;
    }
    ModalRun run(nullptr, t.id);
    HWND dialog = CreateDialogWindow(t, owner, object, initParam, &run);
    std::shared_ptr<Driver> driver = CurrentDriver();
    if (dialog != nullptr) {
        driver->DialogCreated(dialog, t.id, true);
        // EndDialog during WM_INITDIALOG has already ended the run, so the loop is skipped and the
        // dialog never shows.
        if (!run.Ended()) {
            ModalWait waiting;
            driver->RunModal(run);
        }
    }
    if (dialog != nullptr && win::IsWindow(dialog))
        driver->DialogEnded(dialog, run.Ended() ? run.Result() : -1);
    // The owner is enabled before the dialog is hidden, because a disabled window cannot be
    // activated and activation would pass to some other window.
    if (disabledOwner && win::IsWindow(owner))
        win::EnableWindow(owner, TRUE);
    if (dialog != nullptr && win::IsWindow(dialog)) {
        // The run is detached first, so an EndDialog call made while the window is being destroyed
        // cannot change the result returned below.
        if (DialogInfo* info = DialogInfoOf(dialog))
            info->modal = nullptr;
        win::ShowWindow(dialog, SW_HIDE);
        win::DestroyWindow(dialog);
    }
    return run.Ended() ? run.Result() : -1;
}

// FALSE when the window has no DialogInfo. The function handed over uses this call's locals by
// reference, so it relies on RunOnWindowThread returning only after it has run.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    BOOL ok = FALSE;
    RunOnWindowThread(dialog, [&] {
        DialogInfo* info = DialogInfoOf(dialog);
        if (info == nullptr)
            return;
        ok = TRUE;
        if (info->modal != nullptr) {
            info->modal->End(result);
        } else {
            // A modeless dialog is only hidden and keeps its result; the window still exists until
            // someone destroys it.
            info->result = result;
            win::ShowWindow(dialog, SW_HIDE);
        }
    });
    return ok;
}

// TRUE means the message is finished with, either used as a dialog key or dispatched at the end.
// FALSE means it was not for this dialog and the caller still has to dispatch it.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (dialog == nullptr || msg == nullptr || msg->hwnd == nullptr)
        return FALSE;
    if (msg->hwnd != dialog && !win::IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The focused control is asked first. With DLGC_WANTMESSAGE it keeps the key, and the
        // dialog's own meaning of Tab, Enter, Escape and Space is skipped.
        auto code = win::SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if ((code & DLGC_WANTMESSAGE) == 0) {
            switch (msg->wParam) {
            case VK_TAB:
                if ((code & DLGC_WANTTAB) == 0) {
                    HWND next = NextTabItem(dialog, win::GetFocus(), GetKeyState(VK_SHIFT) < 0);
                    if (next != nullptr)
                        win::SetFocus(next);
                    return TRUE;
                }
                break;
            case VK_RETURN: {
                HWND focus = win::GetFocus();
                HWND button = nullptr;
                if (focus != nullptr && IsPushButton(focus))
                    button = focus;
                // A focused push button beats the default one: Enter on a focused Cancel sends
                // IDCANCEL even when OK is the default.
                int id = button != nullptr ? win::GetDlgCtrlID(button)
                                           : LOWORD(win::SendMessageA(dialog, DM_GETDEFID, 0, 0));
                if (button == nullptr)
                    button = FindInDialog(dialog, id);
                // Enter on a disabled button is swallowed, so it can neither run the command nor
                // reach the control.
                if (button != nullptr && !win::IsWindowEnabled(button))
                    return TRUE;
                // A button inside a page reports to the page, its parent; without a button the
                // command goes to the dialog itself.
                HWND target =
                    button != nullptr && (StyleOf(button) & WS_CHILD) != 0 ? win::GetParent(button) : dialog;
                win::SendMessageA(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                // The same rule as for WM_CLOSE, but the command is sent, so its handler has run
                // before this returns.
                HWND cancel = FindInDialog(dialog, IDCANCEL);
                if (cancel != nullptr && !win::IsWindowEnabled(cancel))
                    return TRUE;
                win::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            case VK_SPACE: {
                HWND focus = win::GetFocus();
                if (focus != nullptr && (code & DLGC_BUTTON) != 0) {
                    win::SendMessageA(focus, BM_CLICK, 0, 0);
                    return TRUE;
                }
                break;
            }
            default:
                break;
            }
        }
    } else if (msg->message == WM_CHAR) {
        auto code = win::SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        // Characters are dropped for a control that asks for none. Keys used above returned before
        // TranslateMessage, so they produce no WM_CHAR at all.
        if ((code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) == 0)
            return TRUE;
    }
    win::TranslateMessage(msg);
    win::DispatchMessageA(msg);
    return TRUE;
}

// Goes from the target window up through its parents, so a control's object sees the message
// before its dialog's. It stops after the first window without WS_CHILD and so does not go on to
// an owner.
bool PreTranslate(MSG& msg) {
    for (HWND w = msg.hwnd; w != nullptr;) {
        if (CWnd* object = CWnd::FromHandlePermanent(w)) {
            if (object->PreTranslateMessage(&msg))
                return true;
        }
        if ((StyleOf(w) & WS_CHILD) == 0)
            break;
        w = win::GetParent(w);
    }
    return false;
}

// Empties the queue without waiting; false means a quit was found and the caller's loop should
// stop.
bool PumpMessages(HWND modalDialog) {
    MSG msg{};
    while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again because PM_REMOVE took it out of the queue, and the loops further out
            // have to see it too.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (PreTranslate(msg))
            continue;
        if (modalDialog != nullptr && IsDialogMessage(modalDialog, &msg))
            continue;
        win::TranslateMessage(&msg);
        win::DispatchMessageA(&msg);
    }
    return true;
}

// One flag per virtual key, all false at first; the atomics let one thread set them while another
// reads.
std::array<std::atomic<bool>, 256>& HeldKeys() {
    static std::array<std::atomic<bool>, 256> keys{};
    return keys;
}

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    // As a SHORT, 0x8000 is -32768, so callers test for a held key with < 0. The low toggle bit is
    // not set, so the on or off state of a lock key cannot be read here.
    return HeldKeys()[static_cast<size_t>(virtualKey)].load() ? static_cast<SHORT>(0x8000) : 0;
}

} // namespace ui
