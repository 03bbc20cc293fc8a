/*
 * Decides whether an operation may go on, asking the user at most one question per call. A stored
 * "Y" refuses at once, without asking IsOnline again.
 */
#include "provider/core/offline_gate.h"

#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/core/translate.h"

bool OfflineGate(IKwScc& session) {
    CSessionValue checked;
    if (session.GetSessionValue(kOfflineCheckedValue, checked) && checked.AsString() == "Y")
        return false;
    if (session.IsOnline(false, CStr()))
        return true;
    // Preset so that test mode, which shows no box, takes the same path as a confirmed off-line
    // state.
    int answer = IDYES;
    if (!TestMode)
        session.MessageBox(Tr("Requested operation not available offline.\nAre you still offline?\n\nPress "
                              "'NO' to force server status check"),
                           Tr("Offline mode"), MB_YESNO | MB_ICONWARNING, &answer);
    if (answer == IDNO) {
        if (session.IsOnline(true, CStr()))
            return true;
        int ignored = 0;
        constexpr UINT kTopmost = 0x40000;
        session.MessageBox(Tr("Sorry, but SVN repository still cannot be reached.\nOperation unavailable."),
                           Tr("Offline mode"), kTopmost | MB_ICONWARNING, &ignored);
        return false;
    }
    // Stored only when the user did not press NO; after a failed forced check the next call asks
    // again.
    session.SetSessionValue(kOfflineCheckedValue, CSessionValue("Y"));
    return false;
}
