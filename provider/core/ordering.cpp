#include "provider/core/ordering.h"

#include <cstdint>
#include <cstdlib>

namespace {

unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

uint32_t LeadingNumber(const CStr& text) {
    // strtol saturates at the limits of long; only the low 32 bits take part, as on the original
    // 32-bit long.
    return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

bool NoCaseLess::operator()(const CStr& a, const CStr& b) const {
    const auto* x = reinterpret_cast<const unsigned char*>(a.c_str());
    const auto* y = reinterpret_cast<const unsigned char*>(b.c_str());
    for (;; ++x, ++y) {
        unsigned char cx = LowerAscii(*x);
        unsigned char cy = LowerAscii(*y);
        if (cx != cy)
            return cx < cy;
        if (cx == 0)
            return false;
    }
}

bool NumericLess::operator()(const CStr& a, const CStr& b) const {
    return LeadingNumber(a) < LeadingNumber(b);
}
