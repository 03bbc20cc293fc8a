// Opening links the way the shell's "open" did, limited to what is safe to hand on: web and
// mail addresses only, given to xdg-open as one argument.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

namespace win {

// True for an address that begins with "http://" or "https://" followed by a host, or with
// "mailto:" followed by something (the scheme in any letter case), and holds no control
// character.
bool IsOpenableLink(std::string_view url);

// Starts `xdg-open url` and does not wait for it. FALSE with ERROR_ACCESS_DENIED for an address
// IsOpenableLink refuses, or with the start's error when xdg-open cannot be started.
BOOL OpenLink(const std::string& url);

} // namespace win
