// The XMessageBox kit: message boxes with extra buttons and remembered answers.
//
// Beyond the plain box's button sets the style may ask for: "Y&es to All" (MB_YESTOALL, answer
// IDYESTOALL 19) after Yes and "N&o to All" (MB_NOTOALL, answer IDNOTOALL 20) after No, with the
// Yes/No sets; the sets "&Continue"/"&Abort" (MB_CONTINUEABORT), "&Skip"/"S&kip All"/"Cancel"
// (MB_SKIPSKIPALLCANCEL, answers IDSKIP, IDSKIPALL, IDCANCEL) and "&Ignore"/"I&gnore All"/"Cancel"
// (MB_IGNOREIGNOREALLCANCEL); up to four buttons of the caller's own, given as one text with
// "\n" between the labels, which replace the standard set and answer IDCUSTOM1 to IDCUSTOM4; and
// a check box "Don't ask me again" (MB_DONOTASKAGAIN), "Don't tell me again" (MB_DONOTTELLAGAIN)
// or "Don't show again" (MB_DONOTSHOWAGAIN).
//
// With the check box ticked the answer is the button's id with the check box's flag added, and
// it is remembered: the value named after the box (by default a checksum of its text, or the
// caller's own name) under the current user's key "Software\Zarnik Software\XMessageBox" (or
// the caller's key) holds it, and while it is there the same box is not shown again: the kit
// answers with the remembered value at once.
#pragma once

#include "platform/ui/defs.h"

#include <string>

struct XMSGBOXPARAMS {
    // Labels of the caller's own buttons, "\n" between them; empty for the standard set.
    std::string customButtons;
    // Where remembered answers live (under the current user); empty for the kit's own key.
    std::string registryKey;
    // The value that names this box; empty for one made from the box's text.
    std::string valueName;
};

int XMessageBox(HWND owner, LPCSTR text, LPCSTR caption = nullptr, UINT style = MB_OK | MB_ICONEXCLAMATION,
                const XMSGBOXPARAMS* params = nullptr);

namespace ui {

// The kit's default key for remembered answers.
extern const char* const kXMessageBoxKey;
// The value name the kit uses for a text ("%08X" of its checksum).
std::string XMessageBoxValueName(const std::string& text);

} // namespace ui
