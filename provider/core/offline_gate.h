// The off-line gate that exports and operations pass before they change files or ask the
// repository.
#pragma once

#include "provider/core/ikwscc.h"

// The session value that says the user confirmed the project is off-line.
inline constexpr const char* kOfflineCheckedValue = "SCC/OFFLINECHECKED";

// True: pass. False: refuse (the user has been asked, or was asked earlier in this burst of
// calls, or test mode is set and the project is off-line).
bool OfflineGate(IKwScc& session);
