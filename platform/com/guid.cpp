#include "platform/com/guid.h"

#include <cstdio>
#include <cstring>

namespace com {

std::string GuidToString(REFGUID g) {
    char buf[39];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

namespace {

HRESULT ParseBraced(LPCOLESTR text, GUID* out, HRESULT bad) {
    if (out == nullptr)
        return E_INVALIDARG;
    *out = GUID_NULL;
    if (text == nullptr)
        return bad;
    std::string_view view(text);
    GUID g{};
    if (view.size() != 38 || !ParseGuid(view, g))
        return bad;
    *out = g;
    return S_OK;
}

} // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
    return ParseBraced(text, out, CO_E_CLASSSTRING);
}

HRESULT IIDFromString(LPCOLESTR text, IID* out) {
    return ParseBraced(text, out, E_INVALIDARG);
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cch) {
    std::string s = GuidToString(guid);
    if (buffer == nullptr || cch < static_cast<int>(s.size()) + 1)
        return 0;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size()) + 1;
}

std::size_t GuidHash::operator()(const GUID& g) const noexcept {
    // FNV-1a over the fields (not the raw bytes, so padding can never matter).
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(g.Data1, 4);
    mix(g.Data2, 2);
    mix(g.Data3, 2);
    for (BYTE b : g.Data4)
        mix(b, 1);
    return static_cast<std::size_t>(h);
}

} // namespace com
