// CString: the framework's text type for dialog code: the system's CStr with an implicit view as a
// C string, and the framework's rules where they differ from CStr's: trimming returns the text so
// it chains, and a start outside the text is clamped.
#pragma once

#include "platform/win/cstr.h"

#include <string>

class CString : public CStr {
public:
    using CStr::CStr;
    CString() = default;
    CString& operator=(const std::string& text) {
        assign(text);
        return *this;
    }

    operator const char*() const { return c_str(); }

    CString& Trim() {
        CStr::Trim();
        return *this;
    }
    CString& TrimLeft() {
        CStr::TrimLeft();
        return *this;
    }
    CString Mid(int first) const;
};
