/*
 * Converts repository URLs between escaped and plain spellings and measures how much of a URL its
 * root covers. The three functions that read escapes share one decoder, which looks at a single
 * position and leaves the stepping to its caller: three characters past an escape, one past
 * anything else. ReadableUrl keeps some escapes so that its result still works as a URL, while
 * DecodedUrl keeps none and so serves only comparison. EncodedUrlPath goes the other way, from
 * plain bytes to escapes.
 */
#include "provider/session/url_text.h"

#include "platform/win/hex.h"
#include "provider/core/ordering.h"

#include <cctype>

namespace {

// The character of the escape at url[at], or -1 when no escape starts there.
int EscapeAt(const CStr& url, size_t at) {
    // An escape needs both digits inside the text: in "a%2" the "%" is at 1, and 1 + 2 reaches the
    // size 3, so it counts as a plain character.
    if (url[at] != '%' || at + 2 >= url.size())
        return -1;
    const int high = win::HexDigitValue(url[at + 1]);
    const int low = win::HexDigitValue(url[at + 2]);
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

char Folded(char c) {
    // tolower is undefined for negative values, which a plain char above 0x7F can be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

CStr ReadableUrl(const CStr& url) {
    CStr out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const int c = EscapeAt(url, i);
        if (c < 0 || c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            // Only the "%" is copied here; its digits follow as ordinary characters, so "%2F"
            // comes out unchanged.
            out.push_back(url[i]);
            continue;
        }
        out.push_back(static_cast<char>(c));
        i += 2;
    }
    // Only decoding can have put white space at the end: the client escapes it.
    size_t end = out.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(out[end - 1])))
        --end;
    if (end == out.size())
        return out;
    CStr tail;
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = end; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        tail += '%';
        tail += kHex[c >> 4];
        tail += kHex[c & 15];
    }
    out.erase(end);
    return out + tail;
}

CStr DecodedUrl(const CStr& url) {
    CStr out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const int c = EscapeAt(url, i);
        // One pass only: "%2520" becomes "%20", not a blank.
        out.push_back(c < 0 ? url[i] : static_cast<char>(c));
        if (c >= 0)
            i += 2;
    }
    return out;
}

CStr EncodedUrlPath(const CStr& path) {
    static const char kHex[] = "0123456789ABCDEF";
    CStr out;
    out.reserve(path.size());
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        // The locale may count bytes above 0x7F as letters; the bound sends them to the escapes.
        if (std::isalnum(c) != 0 && c < 0x80) {
            out.push_back(ch);
            continue;
        }
        switch (c) {
        case '/':
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
            out.push_back(ch);
            continue;
        default:
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int RootPrefixLength(const CStr& url, const CStr& root) {
    if (url.compare(0, root.size(), root) == 0 && (url.size() == root.size() || url[root.size()] == '/'))
        return root.GetLength();
    // Both texts are decoded as they are walked; the prefix of url ends where root's decoded text
    // has been matched completely.
    // Only the scheme and the host ignore letter case.
    const size_t folded = UrlFoldedPrefix(root);
    size_t u = 0;
    size_t r = 0;
    while (r < root.size()) {
        if (u >= url.size())
            return -1;
        const int rc = EscapeAt(root, r);
        const int uc = EscapeAt(url, u);
        const char rootChar = rc >= 0 ? static_cast<char>(rc) : root[r];
        const char urlChar = uc >= 0 ? static_cast<char>(uc) : url[u];
        if (r < folded ? Folded(rootChar) != Folded(urlChar) : rootChar != urlChar)
            return -1;
        r += rc >= 0 ? 3 : 1;
        u += uc >= 0 ? 3 : 1;
    }
    // Without this check, root ".../repo" would also match ".../repository".
    if (u < url.size() && url[u] != '/')
        return -1;
    return static_cast<int>(u);
}
