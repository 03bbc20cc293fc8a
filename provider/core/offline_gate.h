// The off-line gate that exports and operations pass before they change files or ask the
// repository, and the comment normaliser of the file operation exports.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

// The session value that says the user confirmed the project is off-line.
inline constexpr const char* kOfflineCheckedValue = "SCC/OFFLINECHECKED";

// True: pass. False: refuse (the user has been asked, or was asked earlier in this burst of
// calls, or test mode is set and the project is off-line).
bool OfflineGate(IKwScc& session);

// Line ends become LF; for a PowerBuilder caller "U+XXXX" escapes are decoded. Null gives "".
CStr NormalizeComment(const char* comment);

// The decoding of "U+XXXX" escapes alone (texts of fewer than six characters stay as they are).
CStr DecodeUnicodeEscapes(const CStr& text);
