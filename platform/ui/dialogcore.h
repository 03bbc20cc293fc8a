// The dialog manager: dialog windows made from templates, their default procedure, the keyboard
// of dialogs (Return, Escape, Tab), modal runs and the message pump they share.
//
// A modal run: the owner is the parent's top-level window or, with no parent, the thread's active
// window; it is disabled for the run. The dialog is made hidden, gets its controls and
// WM_INITDIALOG; when it ended itself there (EndDialog inside OnInitDialog) it is never shown.
// Otherwise the current driver runs its loop until EndDialog, showing the dialog when its queue
// first runs dry (ModalRun::ShowAtFirstIdle). The owner is enabled again before the dialog is
// hidden and destroyed, so it becomes active again.
#pragma once

#include "platform/ui/template.h"

#include <array>
#include <atomic>

class CWnd;

namespace ui {

class ModalRun {
public:
    ModalRun(HWND dialog, UINT templateId) : dialog_(dialog), templateId_(templateId) {}

    HWND Dialog() const { return dialog_; }
    UINT TemplateId() const { return templateId_; }
    bool Ended() const { return ended_.load(); }
    INT_PTR Result() const { return result_.load(); }
    // Ends the loop with the result (EndDialog); may be called from any thread.
    void End(INT_PTR result);
    // What the loop does when the dialog's queue first runs dry: shows the dialog, unless it is
    // visible already, and gives the focus to its control. A dialog that ended before (it posted
    // itself IDOK in OnInitDialog, say) is never shown. Drivers call it on the dialog's thread.
    void ShowAtFirstIdle();

private:
    friend HWND CreateDialogWindow(const DialogTemplate&, HWND, CWnd*, LPARAM, ModalRun*);
    HWND dialog_;
    UINT templateId_;
    std::atomic<bool> ended_{false};
    std::atomic<INT_PTR> result_{-1};
};

// State the dialog manager keeps per dialog window.
struct DialogInfo {
    UINT templateId = 0;
    int defId = IDOK;
    HWND savedFocus = nullptr;
    HFONT font = nullptr;
    HICON icons[2] = {nullptr, nullptr};
    ModalRun* modal = nullptr;
    INT_PTR result = 0; // a modeless dialog's EndDialog result
    POINT madeAt{0, 0}; // where the window was made: one moved from there was placed by its code
};

// Null for a window that is no dialog of this layer. Use on the dialog's thread.
DialogInfo* DialogInfoOf(HWND dialog);

// Makes a dialog window from a template and sends WM_INITDIALOG (with initParam); `object`, when
// given, is attached to the window from its first message. A template with WS_CHILD makes a
// child of `parentOrOwner` (property pages); otherwise `parentOrOwner` owns the dialog. The
// dialog is shown only when the template says WS_VISIBLE and no modal run is given. Null when
// the template names an unknown class, or when the dialog destroyed itself during WM_INITDIALOG.
HWND CreateDialogWindow(const DialogTemplate& dialogTemplate, HWND parentOrOwner, CWnd* object,
                        LPARAM initParam = 0, ModalRun* modal = nullptr);

// The owner a modal dialog gets: the top-level window of `parent`, or with no parent the calling
// thread's active window (null when it has none).
HWND ModalOwnerFor(HWND parent);

// Runs a modal dialog of the template (see the top of this file); the dialog's result, or -1
// when the dialog could not be made or destroyed itself.
INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND parent, CWnd* object, LPARAM initParam = 0);

// Ends a modal run with the result; a modeless dialog is hidden. FALSE for a window that is no
// dialog of this layer.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The default procedure of dialog windows (what DefDlgProc did).
LRESULT DefDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The keyboard of a dialog: Return presses the focused or the default push button, Escape sends
// IDCANCEL, Tab moves the focus, Space clicks a focused button; everything else for the dialog
// is dispatched. FALSE when the message is not for the dialog or its descendants.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The next (or previous) control with WS_TABSTOP that is visible and enabled, after `control`,
// among the dialog's descendants (pages included), wrapping around; null when there is none.
HWND NextTabItem(HWND dialog, HWND control, bool previous);
// The first control a dialog gives the focus to.
HWND FirstTabItem(HWND dialog);

// Offers a message to the PreTranslateMessage of the framework objects of its window and that
// window's ancestors up to the top-level window; true when one took it.
bool PreTranslate(MSG& msg);

// Handles every message waiting for the calling thread (PreTranslate; then, for messages of
// `modalDialog`, the dialog keyboard; then dispatch). False when WM_QUIT came, which is posted
// again so the thread's own loop sees it.
bool PumpMessages(HWND modalDialog = nullptr);

// The keys a person holds down (Shift, Control), by virtual key: what drives the dialogs sets
// them, GetKeyState reads them.
std::array<std::atomic<bool>, 256>& HeldKeys();
SHORT GetKeyState(int virtualKey);

} // namespace ui
