// Dialogs of the compare and dialog parts that the exports show.
#include "provider/core/dialog_seams.h"
#include "provider/core/pending/pending.h"

// No return statement is needed, because ThrowNotAvailableYet is [[noreturn]]. The caller gets
// FrameFailure and no int that could be taken for a pressed button.
int ShowConnectDialog(HWND, IKwScc&, ConnectDialogData&) {
    ThrowNotAvailableYet("The connect dialog");
}

int ShowHistoryDialog(HWND, IKwScc&, const char*, bool*) {
    ThrowNotAvailableYet("The history dialog");
}

// The exception leaves the CStr argument as the caller passed it, so it holds no chosen file.
int ShowFileChooser(HWND, const CStrList&, CStr&) {
    ThrowNotAvailableYet("The file chooser");
}

int ShowDiffDialog(HWND, IKwScc&, const char*) {
    ThrowNotAvailableYet("The difference dialog");
}

int ShowPropertiesSheet(HWND, IKwScc*, const char*) {
    ThrowNotAvailableYet("The options sheet");
}

int ShowAdvancedGetDialog(HWND, IKwScc&, bool, const CAdvancedGetOptions*, CAdvancedGetOptions&) {
    ThrowNotAvailableYet("The advanced get dialog");
}
