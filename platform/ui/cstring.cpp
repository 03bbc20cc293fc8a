#include "platform/ui/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace {

std::string VFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string out(static_cast<size_t>(length), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    assign(VFormat(format, args));
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    append(VFormat(format, args));
    va_end(args);
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
    erase(begin(), std::find_if(begin(), end(), [](char c) { return !IsBlank(c); }));
    return *this;
}

CString& CString::TrimRight() {
    erase(std::find_if(rbegin(), rend(), [](char c) { return !IsBlank(c); }).base(), end());
    return *this;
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

int CString::Find(char c, int start) const {
    if (start < 0 || static_cast<size_t>(start) > size())
        return -1;
    size_t at = find(c, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
    if (text == nullptr || start < 0 || static_cast<size_t>(start) > size())
        return -1;
    size_t at = find(text, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
    size_t at = rfind(c);
    return at == npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const char* old, const char* replacement) {
    if (old == nullptr || *old == '\0')
        return 0;
    std::string_view from(old);
    std::string_view to(replacement != nullptr ? replacement : "");
    int count = 0;
    size_t at = 0;
    while ((at = find(from, at)) != npos) {
        replace(at, from.size(), to);
        at += to.size();
        ++count;
    }
    return count;
}

int CString::Replace(char old, char replacement) {
    int count = 0;
    for (char& c : *this) {
        if (c == old) {
            c = replacement;
            ++count;
        }
    }
    return count;
}

int CString::CompareNoCase(const char* text) const {
    int r = strcasecmp(c_str(), text != nullptr ? text : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Left(int count) const {
    return CString(substr(0, static_cast<size_t>(std::max(count, 0))));
}

CString CString::Right(int count) const {
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), size());
    return CString(substr(size() - n));
}

CString CString::Mid(int first) const {
    size_t from = std::min(static_cast<size_t>(std::max(first, 0)), size());
    return CString(substr(from));
}

CString CString::Mid(int first, int count) const {
    size_t from = std::min(static_cast<size_t>(std::max(first, 0)), size());
    return CString(substr(from, static_cast<size_t>(std::max(count, 0))));
}
