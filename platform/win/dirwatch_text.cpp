/*
 * Converts names one character at a time, in both directions, and counts units without building a
 * string. The three functions must change together: the decoder undoes the encoder's escape for
 * undecodable bytes, and the counter has to match what the encoder emits.
 */
#include "platform/win/dirwatch_text.h"

#include "platform/win/utf8.h"

#include <cstdint>

namespace win {

std::u16string FileNameToUtf16(std::string_view name) {
    std::u16string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(name, i, cp);
        if (length == 0) {
            // The uint8_t cast stops a negative char from sign-extending over the upper bits: byte
            // 0xFF becomes 0xDCFF.
            out += static_cast<char16_t>(0xDC00 | static_cast<uint8_t>(name[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (cp >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

size_t FileNameUtf16Length(std::string_view name) {
    size_t units = 0;
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(name, i, cp);
        units += (length != 0 && cp >= 0x10000) ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    return units;
}

std::string FileNameFromUtf16(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char32_t unit = name[i];
        // Pairs are tested first, since the second half of a real pair may also lie in DC80..DCFF.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            EncodeUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit & 0xFF); // a byte that was not UTF-8
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Any other lone surrogate stands for no byte, so it is replaced.
            EncodeUtf8(out, 0xFFFD);
        } else {
            EncodeUtf8(out, unit);
        }
    }
    return out;
}

} // namespace win
