// "U+XXXX" escapes, the form in which PowerBuilder hands over characters of a comment.
#pragma once

#include "provider/core/cstr.h"

// The text with its "U+XXXX" escapes decoded (texts of fewer than six characters stay as they
// are).
CStr DecodeUnicodeEscapes(const CStr& text);
