// The comment of the file operation exports, as the operations take it.
#pragma once

#include "provider/core/cstr.h"

// Line ends become LF; for a PowerBuilder caller "U+XXXX" escapes are decoded. Null gives "".
CStr NormalizeComment(const char* comment);
