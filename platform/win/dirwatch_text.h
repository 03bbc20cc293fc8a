// File names of change records between the file system's bytes and the UTF-16 of
// FILE_NOTIFY_INFORMATION. Names are UTF-8 as a rule; a byte that is not part of valid UTF-8
// becomes the lone surrogate U+DC80..U+DCFF and turns back into the same byte, so every name
// read from the file system survives the round trip.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

std::u16string FileNameToUtf16(std::string_view name);
std::string FileNameFromUtf16(std::u16string_view name);
// Code units FileNameToUtf16 would produce, without building the string.
size_t FileNameUtf16Length(std::string_view name);

} // namespace win
