#include "provider/core/ui_boxes.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/xmsgbox.h"
#include "platform/win/thread_exit.h"
#include "provider/core/message_box.h"

namespace {

ZARNIK_PASSES_THREAD_EXIT int ShowThroughDialogLayer(MessageBoxKind kind, HWND owner, const char* text,
                                                     const char* caption, UINT style) {
    try {
        if (kind == MessageBoxKind::Kit)
            return XMessageBox(owner, text, caption, style);
        return ui::MessageBox(owner, text, caption, style);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        // Boxes are shown from the frames' handlers too, where nothing may escape to the host: a
        // box that cannot be shown is answered as one closed without a choice.
        return IDCANCEL;
    }
}

} // namespace

void InstallDialogLayerBoxes() {
    SetMessageBoxHandler(&ShowThroughDialogLayer);
}
