// CString: the framework's text type for dialog code: the system's CStr with an implicit view as a
// C string, and the framework's rules where they differ from CStr's: edits return the text so they
// chain, positions outside the text are clamped or find nothing, and letter case follows the
// process's locale.
#pragma once

#include "platform/win/cstr.h"

#include <string>

class CString : public CStr {
public:
    using CStr::CStr;
    CString() = default;
    // A negative length gives an empty text.
    CString(const char* text, int length) : CStr(text, length > 0 ? length : 0) {}

    CString& operator=(const char* text) {
        CStr::operator=(text);
        return *this;
    }
    CString& operator=(const std::string& text) {
        assign(text);
        return *this;
    }

    operator const char*() const { return c_str(); }

    // printf-style, appended to the text.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& Trim() {
        CStr::Trim();
        return *this;
    }
    CString& TrimLeft() {
        CStr::TrimLeft();
        return *this;
    }
    CString& TrimRight() {
        CStr::TrimRight();
        return *this;
    }
    CString& MakeLower();
    CString& MakeUpper();

    // A start before the text finds nothing.
    int Find(char c, int start = 0) const { return start < 0 ? -1 : CStr::Find(c, start); }
    int Find(const char* text, int start = 0) const { return start < 0 ? -1 : CStr::Find(text, start); }
    // -1, 0 or 1 as this text orders before, with or after the argument.
    int CompareNoCase(const char* text) const;

    CString Left(int count) const { return CString(CStr::Left(count)); }
    CString Right(int count) const { return CString(CStr::Right(count)); }
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
};
