// GUIDs (interface and class identifiers): the Windows layout, the registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" read at compile time, comparison and hashing.
#pragma once

#include "platform/com/hresult.h"
#include "platform/win/hex.h"
#include "platform/win/types.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

typedef char OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

namespace com {

namespace detail {

// Reads `digits` hex digits at text[pos]; false on anything that is not one.
consteval bool ReadHex(std::string_view text, std::size_t pos, int digits, unsigned long long& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int d = win::HexDigitValue(text[pos + static_cast<std::size_t>(i)]);
        if (d < 0)
            return false;
        out = (out << 4) | static_cast<unsigned long long>(d);
    }
    return true;
}

} // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case); the form without
// braces is accepted too. Nothing else is: no blanks, no missing digits, no trailing text. `out`
// is left as it was on failure. Identifiers are only ever written in the source, so this runs at
// compile time only.
consteval bool ParseGuid(std::string_view text, GUID& out) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    unsigned long long v = 0;
    GUID g{};
    if (!detail::ReadHex(text, 0, 8, v))
        return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!detail::ReadHex(text, 9, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!detail::ReadHex(text, 14, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    constexpr std::size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!detail::ReadHex(text, kBytePos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    out = g;
    return true;
}

// For identifiers written in the source: a bad text is a compile error.
consteval GUID GuidFromText(std::string_view text) {
    GUID g{};
    if (!ParseGuid(text, g))
        throw std::invalid_argument("malformed GUID text");
    return g;
}

struct GuidHash {
    std::size_t operator()(const GUID& g) const noexcept;
};

} // namespace com

template <> struct std::hash<GUID> : com::GuidHash {};
