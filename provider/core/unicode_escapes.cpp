#include "provider/core/unicode_escapes.h"

#include "platform/win/utf8.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// UTF-8 into code points; a byte that starts no valid sequence stands for itself (as Latin-1).
std::vector<char32_t> DecodeUtf8(const CStr& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t value = 0;
        const size_t length = win::DecodeUtf8(text, i, value);
        if (length == 0) {
            out.push_back(static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

// UTF-16 units back into UTF-8; a lone surrogate becomes U+FFFD.
CStr EncodeUtf16(const std::vector<char32_t>& units) {
    CStr out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            win::EncodeUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            win::EncodeUtf8(out, 0xFFFD);
        } else {
            win::EncodeUtf8(out, u);
        }
    }
    return out;
}

// The UTF-16 unit of the four characters at `at`, read as sscanf's "%x" reads them (leading blanks,
// a sign, a 0x prefix, then the digits up to the first other character). None when they hold no
// number, or when the number is 0: a zero would cut the comment short.
std::optional<char32_t> EscapeUnit(const std::vector<char32_t>& in, size_t at) {
    char four[5] = {};
    for (size_t k = 0; k < 4; ++k) {
        char32_t c = in[at + k];
        // Only ASCII can belong to the number; anything else ends it as a letter would.
        four[k] = c > 0 && c < 0x80 ? static_cast<char>(c) : 'g';
    }
    unsigned int value = 0;
    if (std::sscanf(four, "%x", &value) != 1)
        return std::nullopt;
    // A UTF-16 unit keeps the low 16 bits, as a negative number does in one.
    auto unit = static_cast<char32_t>(value & 0xFFFFu);
    if (unit == 0)
        return std::nullopt;
    return unit;
}

} // namespace

CStr DecodeUnicodeEscapes(const CStr& text) {
    std::vector<char32_t> in = DecodeUtf8(text);
    // Characters outside the basic plane go through as surrogate pairs, like every other unit.
    std::vector<char32_t> units;
    auto emit = [&units](char32_t c) {
        if (c >= 0x10000) {
            units.push_back(0xD800 + ((c - 0x10000) >> 10));
            units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units.push_back(c);
        }
    };
    size_t i = 0;
    while (i + 6 <= in.size()) {
        if (in[i] == 'U' && in[i + 1] == '+') {
            if (in[i + 2] == 'U' && in[i + 3] == '+') {
                emit('U');
                emit('+');
                i += 4;
                continue;
            }
            if (std::optional<char32_t> unit = EscapeUnit(in, i + 2)) {
                units.push_back(*unit);
                i += 6;
                continue;
            }
            // No number to decode: the "U+" stays as text.
        }
        emit(in[i]);
        ++i;
    }
    for (; i < in.size(); ++i)
        emit(in[i]);
    return EncodeUtf16(units);
}
