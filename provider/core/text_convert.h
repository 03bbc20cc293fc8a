// Text conversions and small text helpers. The system's "ANSI" code page is UTF-8 here, and so are
// the component's wide texts (BSTRs), so the conversions only copy up to the first zero.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// Null gives the empty text.
CStr AnsiToUtf8(const char* text);
CStr WideToAnsi(const char* text);

// The system's message for the calling thread's last error code, empty when there is none.
CStr GetSystemErrorText();
// The same for a given code.
CStr SystemErrorText(DWORD code);

// The digits of value in radix (2 to 36), 0-9 then A-Z, most significant first, "0" for 0.
CStr UIntToText(uint32_t value, unsigned radix);
