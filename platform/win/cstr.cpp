/*
 * Gives an ordinary byte string the int-based interface its callers use: positions and counts come
 * in as int, negative ones are clamped or turned into npos, and npos from a search goes back out
 * as -1. Searching, cutting and tokenizing leave the text alone and hand back positions or new
 * strings, while trimming, replacing, case changes and formatting edit it in place. The only state
 * is the inherited string, so a token loop keeps its progress in the caller's position variable.
 */
#include "platform/win/cstr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Letter case is folded for ASCII only, whatever the process's locale says, so that the provider's
// comparisons do not change with the host's locale.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSpace(char c) {
    // isspace is undefined for negative values other than EOF, which bytes from 0x80 up would be
    // where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

int CStr::Compare(const char* text) const {
    return compare(text != nullptr ? text : "");
}

// Position by position the argument's character is compared with the text's (0 past the text's end),
// both lowered, as signed bytes; it ends equal once the argument's terminating zero has matched.
int CStr::CompareNoCase(const char* text) const {
    if (text == nullptr)
        text = "";
    for (size_t i = 0;; ++i) {
        // Signed bytes rank everything from 0x80 up below ASCII: 0xC3 becomes -61, less than 'a'
        // at 97.
        auto arg = static_cast<signed char>(LowerAscii(text[i]));
        auto own = static_cast<signed char>(LowerAscii(i < size() ? (*this)[i] : '\0'));
        if (arg < own)
            return -1;
        if (arg > own)
            return 1;
        if (arg == 0)
            return 0;
    }
}

void CStr::TrimLeft() {
    size_t n = 0;
    while (n < size() && IsSpace((*this)[n]))
        ++n;
    erase(0, n);
}

void CStr::TrimRight() {
    size_t n = size();
    while (n > 0 && IsSpace((*this)[n - 1]))
        --n;
    erase(n);
}

int CStr::Find(char c, int start) const {
    if (start < 0)
        start = 0;
    size_t at = find(c, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CStr::Find(const char* text, int start) const {
    if (start < 0)
        start = 0;
    // An empty text is found at start itself, even when start equals the length.
    if (text == nullptr || static_cast<size_t>(start) > size())
        return -1;
    size_t at = find(text, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CStr::ReverseFind(char c) const {
    size_t at = rfind(c);
    return at == npos ? -1 : static_cast<int>(at);
}

int CStr::Replace(const char* old, const char* replacement) {
    if (old == nullptr || *old == '\0')
        return 0;
    if (replacement == nullptr)
        replacement = "";
    const size_t oldLength = std::strlen(old);
    const size_t newLength = std::strlen(replacement);
    int count = 0;
    size_t at = find(old, 0, oldLength);
    while (at != npos) {
        replace(at, oldLength, replacement, newLength);
        ++count;
        // Resuming behind the inserted text keeps a replacement that contains old from being
        // matched again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        at = find(old, at + newLength, oldLength);
    }
    return count;
}

int CStr::Replace(char old, char replacement) {
    int count = 0;
    for (char& c : *this)
        if (c == old) {
            c = replacement;
            ++count;
        }
    return count;
}

char* CStr::GetBuffer(int n) {
    // Only grows the text; growth may move the storage, so pointers taken earlier are then
    // invalid.
    if (n > 0 && static_cast<size_t>(n) > size())
        resize(static_cast<size_t>(n), '\0');
    return data();
}

CStr CStr::Left(int n) const {
    // Without this a negative n would become a huge size_t and substr would return the whole text.
    if (n <= 0)
        return CStr();
    return CStr(substr(0, static_cast<size_t>(n)));
}

CStr CStr::Mid(int start) const {
    return CStr(substr(Index(start)));
}

CStr CStr::Mid(int start, int count) const {
    if (count < 0)
        count = 0;
    return CStr(substr(Index(start), static_cast<size_t>(count)));
}

CStr CStr::Right(int n) const {
    if (n <= 0)
        return CStr();
    // Also keeps the subtraction below from wrapping around.
    if (static_cast<size_t>(n) >= size())
        return *this;
    return CStr(substr(size() - static_cast<size_t>(n)));
}

// A zero character of the text counts as a delimiter too.
bool CStr::Tokenize(CStr& token, const char* delimiters, int& position) const {
    if (position < 0)
        position = 0;
    if (static_cast<size_t>(position) >= size())
        return false;
    if (delimiters == nullptr)
        delimiters = "";
    auto isDelimiter = [delimiters](char c) { return c == '\0' || std::strchr(delimiters, c) != nullptr; };
    // The token is cleared before the scan, so it must be a different object from this text.
    token.Empty();
    size_t at = static_cast<size_t>(position);
    while (at < size() && isDelimiter((*this)[at]))
        ++at;
    size_t end = at;
    while (end < size() && !isDelimiter((*this)[end]))
        ++end;
    token.assign(*this, at, end - at);
    // Position stays on the delimiter that ended the token, and the next call skips it. With
    // "a,,b" and ",", the calls give "a" (position 1), "b" (position 4), then false.
    position = static_cast<int>(end);
    return !token.IsEmpty();
}

void CStr::MakeUpper() {
    std::transform(begin(), end(), begin(), UpperAscii);
}

void CStr::MakeReverse() {
    std::reverse(begin(), end());
}

void CStr::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CStr::FormatV(const char* format, va_list args) {
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, format, args);
    if (needed < 0) {
        va_end(again);
        clear();
        return;
    }
    // The extra byte holds vsnprintf's terminating zero, which assign leaves out. Formatting into
    // a separate buffer lets an argument point into this text.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    assign(buffer.data(), static_cast<size_t>(needed));
}
