#include "platform/ui/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <strings.h>

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CStr more;
    more.FormatV(format, args);
    va_end(args);
    append(more);
}

CString& CString::MakeLower() {
    for (char& c : *this)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeUpper() {
    for (char& c : *this)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

int CString::CompareNoCase(const char* text) const {
    int r = strcasecmp(c_str(), text != nullptr ? text : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Mid(int first) const {
    return CString(CStr::Mid(std::clamp(first, 0, GetLength())));
}

CString CString::Mid(int first, int count) const {
    return CString(CStr::Mid(std::clamp(first, 0, GetLength()), count));
}
