#include "provider/core/offline_gate.h"

#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/core/translate.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

bool OfflineGate(IKwScc& session) {
    CSessionValue checked;
    if (session.GetSessionValue(kOfflineCheckedValue, checked) && checked.AsString() == "Y")
        return false;
    if (session.IsOnline(false, CStr()))
        return true;
    int answer = IDYES;
    if (!TestMode)
        session.MessageBox(Tr("Requested operation not available offline.\nAre you still offline?\n\nPress "
                              "'NO' to force server status check"),
                           Tr("Offline mode"), MB_YESNO | MB_ICONWARNING, &answer);
    if (answer == IDNO) {
        if (session.IsOnline(true, CStr()))
            return true;
        int ignored = 0;
        constexpr UINT kTopmost = 0x40000;
        session.MessageBox(Tr("Sorry, but SVN repository still cannot be reached.\nOperation unavailable."),
                           Tr("Offline mode"), kTopmost | MB_ICONWARNING, &ignored);
        return false;
    }
    session.SetSessionValue(kOfflineCheckedValue, CSessionValue("Y"));
    return false;
}

namespace {

// UTF-8 into code points; a byte that starts no valid sequence stands for itself (as Latin-1).
std::vector<char32_t> DecodeUtf8(const CStr& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte >= 0xF0 && byte < 0xF8 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 && byte < 0xE0 ? 1 : 0;
        if (byte >= 0xF8)
            extra = 0;
        char32_t value = extra == 0 ? byte : (byte & (0x3F >> extra));
        bool valid = byte < 0x80 || extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!valid) {
            out.push_back(byte);
            ++i;
            continue;
        }
        out.push_back(value);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void AppendUtf8(CStr& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 units back into UTF-8; a lone surrogate becomes U+FFFD.
CStr EncodeUtf16(const std::vector<char32_t>& units) {
    CStr out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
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

CStr NormalizeComment(const char* comment) {
    if (comment == nullptr)
        return CStr();
    CStr text(comment);
    text.Replace("\n\r", "\n");
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    if (CallerIsPowerBuilder)
        return DecodeUnicodeEscapes(text);
    return text;
}
