/*
 * Both public functions go through Show, which decides where a box ends up. Test mode is checked
 * first, so an installed handler is not called then; otherwise the handler answers, and without
 * one the text goes to stderr. Both paths without a handler take their answer from
 * DefaultMessageBoxAnswer.
 */
#include "provider/core/message_box.h"

#include "provider/core/process_state.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MessageBoxHandler> InstalledHandler{nullptr};

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    InstalledHandler.store(handler);
}

int DefaultMessageBoxAnswer(UINT style) {
    // Rows follow the button set, columns the default button. Shorter sets repeat their last
    // button, so asking for a missing third button still gives a valid answer.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: set 4, which 1, so IDNO. Icon bits fall outside both
    // masks.
    UINT set = style & 0x0Fu;
    UINT which = (style >> 8) & 0x0Fu;
    if (set > 5)
        set = 0;
    if (which > 2)
        which = 0;
    return kButtons[set][which];
}

namespace {

int Show(MessageBoxKind kind, HWND owner, const char* text, const char* caption, UINT style) {
    if (TestMode)
        return DefaultMessageBoxAnswer(style);
    // Loaded once, so a handler cleared by another thread cannot become null between test and
    // call.
    if (MessageBoxHandler handler = InstalledHandler.load())
        return handler(kind, owner, text != nullptr ? text : "", caption != nullptr ? caption : "", style);
    // No dialog layer in this process yet: the box goes where a person running the host can read it.
    std::fprintf(stderr, "[%s]\n%s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    std::fflush(stderr);
    return DefaultMessageBoxAnswer(style);
}

} // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    return Show(MessageBoxKind::Kit, owner, text, caption, style);
}

int ShowPlainMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    return Show(MessageBoxKind::Plain, owner, text, caption, style);
}
