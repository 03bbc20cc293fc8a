#include "platform/com/guid.h"

#include <cstdio>
#include <cstring>

namespace com {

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
