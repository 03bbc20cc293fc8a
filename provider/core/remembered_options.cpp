/*
 * Decides whether remembered open options still apply, asking the user only when the session
 * reports them as expired. Options accepted with or without the question are touched, a No makes
 * the session forget them, and a refusal without asking leaves the record in place.
 */
#include "provider/core/remembered_options.h"

#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

bool RememberedOptionsQuestion(HWND owner, IKwScc* session, CAdvancedGetOptions& out) {
    if (session == nullptr)
        return false;
    // Held from here on, so the reference is released on each return below and also when a call
    // throws.
    RootPtr<IKwScc> held = RootPtr<IKwScc>::Adopt(session);
    bool present = false;
    bool expired = false;
    // The record goes into out before anything is decided, so its content counts only when the
    // result is true.
    session->GetRememberedOpenOptions(&present, &expired, out);
    if (!present)
        return false;
    if (expired) {
        // No one to ask: no owner window, or test mode, where no box is shown.
        if (owner == nullptr || TestMode)
            return false;
        CStr text = CStr(Tr("You have selected some of advanced options for opening this project.")) + "\n" +
                    Tr("Does the operation of project opening (pulling) still in effect?") + "\n\n" +
                    Tr("YES - I'm still waiting while project is pulled from source control.") + "\n" +
                    Tr("NO  - Project pulling is finished. I requested another SCM operation.");
        // A plain box over the owner, not the session's kit.
        if (ShowPlainMessageBox(owner, text.c_str(), Tr("Question"), MB_YESNO | MB_ICONQUESTION) == IDNO) {
            // Only IDNO drops the record; any other result of the box goes on to the touch below.
            session->ForgetRememberedOpenOptions();
            return false;
        }
    }
    session->TouchRememberedOpenOptions();
    return true;
}
