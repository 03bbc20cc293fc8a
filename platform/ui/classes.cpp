// The layer's window classes, registered once per process.
#include "platform/ui/controls/control.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/wnd.h"

#include <mutex>

namespace ui {

namespace {

// The class of plain framework windows: the object attaches at the first message and routes
// everything else; what it leaves goes to the default procedure.
LRESULT PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleInvoke(message, lParam))
        return 0;
    if (message == WM_NCCREATE)
        HookWindowCreate(hwnd);
    return win::DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterAll() {
    WNDCLASSA plain{};
    plain.style = CS_DBLCLKS | CS_GLOBALCLASS;
    plain.lpfnWndProc = &PlainWindowProc;
    plain.lpszClassName = "AfxWnd";
    win::RegisterClassA(&plain);

    WNDCLASSA dialog{};
    dialog.style = CS_DBLCLKS | CS_GLOBALCLASS;
    dialog.lpfnWndProc = &DefDialogProc;
    dialog.lpszClassName = WC_DIALOG;
    win::RegisterClassA(&dialog);

    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterRichEditClasses();
    RegisterComboBoxClass();
    RegisterListBoxClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterTabClass();
    RegisterProgressClass();
    RegisterTrackBarClass();
    RegisterAnimateClass();
}

} // namespace

void EnsureWindowClasses() {
    static std::once_flag once;
    std::call_once(once, &RegisterAll);
}

} // namespace ui
