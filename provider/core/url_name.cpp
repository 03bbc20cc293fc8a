/*
 * Escapes a typed name byte by byte for use in a URL.
 */
#include "provider/core/url_name.h"

CStr UrlPathOfName(const CStr& name) {
    static const char kHex[] = "0123456789ABCDEF";
    CStr out;
    out.reserve(name.size());
    for (const char ch : name) {
        // Unsigned, so bytes from 0x80 up pass the test below and stay as they are.
        const auto c = static_cast<unsigned char>(ch);
        if (c != '%' && c >= 0x20 && c != 0x7F) {
            out.push_back(ch);
            continue;
        }
        // High half first: a tab (9) gives "%09".
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}
