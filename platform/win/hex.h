// Hexadecimal digits: the one reader of them for every layer (registry hives, GUID texts, URL
// escapes, "U+XXXX" escapes).
#pragma once

namespace win {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for anything else. Takes code points as well as
// bytes (a negative char converts to a value that is no digit).
constexpr int HexDigitValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

} // namespace win
