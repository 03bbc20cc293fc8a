/*
 * Takes a text's tail, clamping the start into 0..length first.
 */
#include "platform/ui/cstring.h"

#include <algorithm>

CString CString::Mid(int first) const {
    return CString(CStr::Mid(std::clamp(first, 0, GetLength())));
}
