// How every component carries a Subversion error code in an HRESULT: the code (the "E" number of
// svn's messages, such as 155007) as an interface-specific code.
#pragma once

#include "platform/com/com.h"

namespace components {

inline constexpr HRESULT HresultFromSvnCode(int svnCode) {
    constexpr int first = 120000; // APR_OS_START_USERERR, where Subversion's codes begin
    int offset = svnCode - first;
    if (offset < 0 || offset >= 30 * 5000 || offset % 5000 >= 100)
        return E_FAIL;
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1000 + (offset / 5000) * 100 + offset % 5000);
}

// The Subversion error code of an HRESULT made by HresultFromSvnCode; 0 for any other.
inline constexpr int SvnCodeFromHresult(HRESULT hr) {
    if (HRESULT_SEVERITY(hr) != SEVERITY_ERROR || HRESULT_FACILITY(hr) != FACILITY_ITF)
        return 0;
    int code = HRESULT_CODE(hr) - 0x1000;
    if (code < 0 || code >= 30 * 100)
        return 0;
    return 120000 + (code / 100) * 5000 + code % 100;
}

} // namespace components
