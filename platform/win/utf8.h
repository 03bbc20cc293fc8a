// UTF-8 decoding, encoding and checking: the one home of these for every layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// Length of the well-formed UTF-8 sequence at s[i] (1 for ASCII) and its code
// point; 0 when the bytes there are not UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp);

void EncodeUtf8(std::string& out, char32_t cp);

// Whether the whole text is well-formed UTF-8 by the rules of DecodeUtf8.
bool IsValidUtf8(std::string_view text);

} // namespace win
