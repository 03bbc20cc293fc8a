// Opening links the way the shell's "open" did, limited to what is safe to hand on: web and
// mail addresses only, given to xdg-open as one argument.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

namespace win {

// True for an address that begins with "http://" or "https://" followed by a host, or with
// "mailto:" followed by something (the scheme in any letter case), and holds no control
// character.
bool IsOpenableLink(std::string_view url);

// Starts `xdg-open url` and does not wait for it. FALSE with ERROR_ACCESS_DENIED for an address
// IsOpenableLink refuses, or with the start's error when xdg-open cannot be started.
BOOL OpenLink(const std::string& url);

// Verb "open" (or none) on a link, without parameters, goes to OpenLink. Everything else is
// refused: the result is greater than 32 on success, else SE_ERR_NOASSOC for another verb,
// SE_ERR_ACCESSDENIED for a refused file or parameters, SE_ERR_FNF when xdg-open is missing.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

} // namespace win
