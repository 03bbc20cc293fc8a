/*
 * Turns a message box call into a request for the current driver and returns the id of the button
 * chosen. MessageBox derives the buttons and the default from the style bits, and ShowBox keeps
 * the owner disabled and a ModalWait counted while the driver runs. The process-wide application
 * name is kept here as well, behind its own lock.
 */
#include "platform/ui/msgbox.h"

#include "platform/ui/modal_wait.h"
#include "platform/ui/shown_window.h"

#include <cerrno>
#include <mutex>

namespace ui {

namespace {

std::mutex& NameLock() {
    static std::mutex lock;
    return lock;
}

// Hold NameLock while using the reference; AppName therefore hands out a copy.
std::string& Name() {
    static std::string name = program_invocation_short_name != nullptr ? program_invocation_short_name : "";
    return name;
}

} // namespace

std::string AppName() {
    std::lock_guard<std::mutex> hold(NameLock());
    return Name();
}

void SetAppName(const std::string& name) {
    std::lock_guard<std::mutex> hold(NameLock());
    Name() = name;
}

std::vector<BoxButton> PlainButtons(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

int DefaultButton(const std::vector<BoxButton>& buttons, UINT style) {
    if (buttons.empty())
        return IDOK;
    // The default-button bits become an index from 0: MB_DEFBUTTON2 (0x100) gives 1, which is No
    // in a Yes/No box. An index past the last button falls back to the first.
    size_t which = (style & MB_DEFMASK) >> 8;
    return which < buttons.size() ? buttons[which].id : buttons.front().id;
}

int EscapeAnswer(const std::vector<BoxButton>& buttons) {
    for (const BoxButton& b : buttons) {
        if (b.id == IDCANCEL)
            return IDCANCEL;
    }
    // A lone OK answers IDOK, but a Yes/No box gives IDCANCEL although it has no such button.
    return buttons.size() == 1 ? buttons.front().id : IDCANCEL;
}

BoxResponse ShowBox(const BoxRequest& asked) {
    HWND owner = asked.owner != nullptr && win::IsWindow(asked.owner) ? win::GetAncestor(asked.owner, GA_ROOT)
                                                                      : nullptr;
    bool disabled = false;
    // Only an owner that was enabled is disabled and later enabled again, so a box inside another
    // leaves the outer one's owner disabled.
    if (owner != nullptr && win::IsWindowEnabled(owner)) {
        win::EnableWindow(owner, FALSE);
        disabled = true;
    }
    ShownWindow shown(owner);
    BoxRequest request = asked;
    request.window = shown.Window();
    BoxResponse response;
    try {
        ModalWait waiting;
        response = CurrentDriver()->ShowBox(request);
    } catch (...) {
        if (disabled && win::IsWindow(owner))
            win::EnableWindow(owner, TRUE);
        throw;
    }
    // If the window was closed meanwhile, the driver's answer gives way to the escape answer.
    if (shown.Closed())
        response = {EscapeAnswer(request.buttons), false};
    if (disabled && win::IsWindow(owner))
        win::EnableWindow(owner, TRUE);
    return response;
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    BoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption.empty() ? "Error" : caption;
    request.style = style;
    request.buttons = PlainButtons(style);
    request.defaultButton = DefaultButton(request.buttons, style);
    return ShowBox(request).id;
}

void ReportFault(const std::string& text) {
    CurrentDriver()->Fault(text);
}

} // namespace ui
