/*
 * Implements the string comparisons that decide which keys of the provider's ordered containers
 * count as the same. The comparison without letter case is the base: the order of listed names
 * falls back from it to bytes, and the URL order applies it to scheme and host before comparing
 * the paths bytewise. Both call it in each direction, since two texts are equal only when neither
 * is less.
 */
#include "provider/core/ordering.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace {

unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Subtracting 1 from a zero byte borrows and sets its high bit, and ~word discards bytes whose
// high bit was set already. A byte 0x61 becomes 0x60, so its high bit stays clear.
bool HasZeroByte(uint64_t word) {
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

uint32_t LeadingNumber(const CStr& text) {
    // strtol saturates at the limits of long; only the low 32 bits take part, as on the original
    // 32-bit long.
    return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

bool NoCaseLess::operator()(const CStr& a, const CStr& b) const {
    // Paths in one map share long prefixes: bytes equal as they stand are equal in any case, so
    // those are passed over eight at a time, stopping at a block that holds a NUL.
    const size_t common = std::min(a.size(), b.size());
    size_t skip = 0;
    while (skip + 8 <= common) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + skip, 8);
        std::memcpy(&y, b.data() + skip, 8);
        // Testing x is enough, as y equals it here. A block with a NUL is left to the byte loop,
        // which must stop there and not compare what follows the terminator.
        if (x != y || HasZeroByte(x))
            break;
        skip += 8;
    }
    const auto* x = reinterpret_cast<const unsigned char*>(a.c_str()) + skip;
    const auto* y = reinterpret_cast<const unsigned char*>(b.c_str()) + skip;
    for (;; ++x, ++y) {
        if (*x == *y) {
            if (*x == 0)
                return false;
            continue;
        }
        unsigned char cx = LowerAscii(*x);
        unsigned char cy = LowerAscii(*y);
        // A text that ends first sorts first: for "ab" and "ABC" the third step compares 0 with
        // 'c' and gives true.
        if (cx != cy)
            return cx < cy;
    }
}

bool NumericLess::operator()(const CStr& a, const CStr& b) const {
    return LeadingNumber(a) < LeadingNumber(b);
}

size_t UrlFoldedPrefix(const CStr& url) {
    const size_t scheme = url.find("://");
    if (scheme == CStr::npos)
        return 0;
    const size_t path = url.find('/', scheme + 3);
    return path == CStr::npos ? url.size() : path;
}

bool HoldsUrlAt(const CStr& text, size_t at, const CStr& prefix) {
    if (text.size() < at + prefix.size())
        return false;
    // The folded length comes from prefix, so a prefix without "://" must match byte for byte.
    const size_t folded = UrlFoldedPrefix(prefix);
    for (size_t i = 0; i < prefix.size(); ++i) {
        const unsigned char x = text[at + i];
        const unsigned char y = prefix[i];
        if (i < folded ? LowerAscii(x) != LowerAscii(y) : x != y)
            return false;
    }
    return true;
}

bool ListedNameLess::operator()(const CStr& a, const CStr& b) const {
    const NoCaseLess noCase;
    if (noCase(a, b))
        return true;
    if (noCase(b, a))
        return false;
    return a < b;
}

bool UrlLess::operator()(const CStr& a, const CStr& b) const {
    const size_t foldA = UrlFoldedPrefix(a);
    const size_t foldB = UrlFoldedPrefix(b);
    const CStr headA = a.substr(0, foldA);
    const CStr headB = b.substr(0, foldB);
    const NoCaseLess noCase;
    if (noCase(headA, headB))
        return true;
    if (noCase(headB, headA))
        return false;
    return a.compare(foldA, CStr::npos, b, foldB, CStr::npos) < 0;
}
