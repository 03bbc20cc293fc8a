/*
 * Converts between the text of a registry hive and a tree of Key objects, and supplies the name
 * lookups that tree relies on. ParseHive cuts the text into lines, remembers the key that the
 * latest section opened and stores each following value in it through SetValue. SerializeHive
 * walks the tree depth first and picks for each value a text form that ParseHive reads back to the
 * same type and bytes. Names are matched through FoldName, and subkeys stay sorted by their folded
 * names so that they can be found by binary search.
 */
#include "platform/win/registry_hive.h"

#include "platform/win/hex.h"
#include "platform/win/registry.h"
#include "platform/win/utf8.h"

#include <algorithm>
#include <cstdio>
#include <locale.h>
#include <wctype.h>

namespace win::regfile {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Accepted when reading only; SerializeHive writes kHeader whichever of the two the text came
// with.
constexpr std::string_view kOldHeader = "REGEDIT4";

// Built on first use and kept for the life of the process. With neither locale installed the
// result is null, and FoldName then folds ASCII letters only.
locale_t FoldLocale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A number of 1 to 8 hex digits.
bool ParseHexNumber(std::string_view s, DWORD& out) {
    // Eight digits fill a 32-bit DWORD, so the shift below cannot push out a digit already read.
    // "1f" goes 0, 1, 0x1f. On a bad digit out is left partly filled.
    if (s.empty() || s.size() > 8)
        return false;
    out = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        out = (out << 4) | static_cast<DWORD>(d);
    }
    return true;
}

// The counterpart of ReadQuoted: each escape written here must be known there. A raw line feed
// would end the line in SplitLines and cut the quoted text in two.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// Reads the quoted text that starts at s[pos]; pos ends after its closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out, std::string& error) {
    out.clear();
    // The character at pos is skipped unchecked, so the caller must have seen that it is the
    // opening quote.
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the very last character has nothing to escape; this leaves the loop for
        // the missing-quote error.
        if (++pos == s.size())
            break;
        switch (s[pos]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            error = std::string("unknown escape \"\\") + s[pos] + "\" in a quoted text";
            return false;
        }
    }
    error = "a quoted text has no closing quote";
    return false;
}

bool ParseHexBytes(std::string_view s, std::string& out, std::string& error) {
    out.clear();
    s = TrimRight(TrimLeft(s));
    // "hex:" with nothing after it is valid and means zero bytes. An empty item is not: "01,,02"
    // and "01," both fail below, because ParseHexNumber rejects an empty text.
    if (s.empty())
        return true;
    for (;;) {
        const size_t comma = s.find(',');
        const std::string_view item = TrimRight(TrimLeft(s.substr(0, comma)));
        DWORD byte = 0;
        // ParseHexNumber alone would take up to eight digits, so the length check is what keeps an
        // item to one byte.
        if (item.size() > 2 || !ParseHexNumber(item, byte)) {
            error = "hex data holds \"" + std::string(item) + "\", which is not a byte";
            return false;
        }
        out += static_cast<char>(byte);
        if (comma == std::string_view::npos)
            return true;
        s.remove_prefix(comma + 1);
    }
}

void AppendHex(std::string& out, std::string_view data) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        // char may be signed; without the cast a byte such as 0xff could give a negative index
        // into digits.
        const auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
}

// The views point into text, which must outlive them. Blank lines are kept, so index + 1 is the
// line number ParseHive reports; a final line feed adds no extra line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

void SerializeKey(std::string& out, const Key& key, const std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const Value& v : key.values) {
        if (v.name.empty())
            out += '@';
        else
            AppendQuoted(out, v.name);
        out += '=';
        const std::string& d = v.data;
        // Quoted form needs exactly one zero byte, at the end: "ab\0" qualifies, while "a\0b\0"
        // goes out as hex(1):61,00,62,00. The empty check matters because for empty data both
        // find() and size() - 1 give npos and would compare equal.
        if (v.type == REG_SZ && !d.empty() && d.find('\0') == d.size() - 1) {
            AppendQuoted(out, std::string_view(d).substr(0, d.size() - 1));
        } else if (v.type == REG_DWORD && d.size() == 4) {
            // The bytes are stored lowest first, so they are gathered from the last to the first:
            // 0a 00 00 00 becomes dword:0000000a. A REG_DWORD of another length takes the hex form
            // instead.
            DWORD n = 0;
            for (int i = 3; i >= 0; --i)
                n = (n << 8) | static_cast<unsigned char>(d[static_cast<size_t>(i)]);
            char buf[32];
            std::snprintf(buf, sizeof buf, "dword:%08x", n);
            out += buf;
        } else {
            // ParseHive takes "hex:" without a type number as REG_BINARY; every other type has to
            // be spelled out, in hex digits.
            if (v.type == REG_BINARY) {
                out += "hex:";
            } else {
                char buf[32];
                std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                out += buf;
            }
            AppendHex(out, d);
        }
        out += '\n';
    }
    out += '\n';
    for (const Key& sub : key.subkeys)
        SerializeKey(out, sub, path + '\\' + sub.name);
}

} // namespace

std::string FoldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    const locale_t loc = FoldLocale();
    for (size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        char32_t cp = 0;
        // A length of 0 sends the byte through unchanged. That covers the remaining ASCII
        // characters as well as bytes DecodeUtf8 does not accept.
        const size_t len = static_cast<unsigned char>(c) < 0x80 ? 0 : DecodeUtf8(name, i, cp);
        if (len == 0 || !loc) {
            out += c;
            ++i;
            continue;
        }
        // The upper-case form may take a different number of bytes than the source, so i advances
        // by the length read, not the length written.
        EncodeUtf8(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc)));
        i += len;
    }
    return out;
}

// A linear search that folds every stored name as it goes, since values keep no folded copy. The
// pointer is good only until values grows or loses an element.
Value* Key::FindValue(std::string_view name) {
    const std::string f = FoldName(name);
    for (Value& v : values)
        if (FoldName(v.name) == f)
            return &v;
    return nullptr;
}

const Value* Key::FindValue(std::string_view name) const {
    return const_cast<Key*>(this)->FindValue(name);
}

bool Key::SetValue(std::string_view name, DWORD type, std::string data) {
    if (Value* v = FindValue(name)) {
        if (v->type == type && v->data == data)
            return false;
        v->type = type;
        v->data = std::move(data);
        return true;
    }
    values.push_back(Value{std::string(name), type, std::move(data)});
    return true;
}

bool Key::DeleteValue(std::string_view name) {
    Value* v = FindValue(name);
    if (!v)
        return false;
    // FindValue returns a pointer into this same vector, so its distance from data() is the index
    // to erase.
    values.erase(values.begin() + (v - values.data()));
    return true;
}

namespace {
// The first key whose folded name is not less than folded, or the end. It depends on subkeys being
// sorted by folded, so that field must not be changed in place.
auto LowerBound(std::vector<Key>& keys, const std::string& folded) {
    return std::lower_bound(keys.begin(), keys.end(), folded,
                            [](const Key& k, const std::string& f) { return k.folded < f; });
}
} // namespace

Key* Key::FindSubkey(std::string_view name) {
    const std::string f = FoldName(name);
    auto it = LowerBound(subkeys, f);
    // The search may stop at a neighbour: looking for BETA among ALPHA and GAMMA lands on GAMMA,
    // hence the comparison.
    return it != subkeys.end() && it->folded == f ? &*it : nullptr;
}

const Key* Key::FindSubkey(std::string_view name) const {
    return const_cast<Key*>(this)->FindSubkey(name);
}

// One search serves both as lookup and as insertion point, which keeps subkeys sorted. Inserting
// may move the sibling keys, so references and pointers to them, or to anything found through
// them, must not be kept across a call that adds.
Key& Key::OpenOrAddSubkey(std::string_view name, bool* created) {
    std::string f = FoldName(name);
    auto it = LowerBound(subkeys, f);
    const bool add = it == subkeys.end() || it->folded != f;
    if (created)
        *created = add;
    if (!add)
        return *it;
    Key k;
    k.name = std::string(name);
    k.folded = std::move(f);
    return *subkeys.insert(it, std::move(k));
}

Key* FindKey(Key& root, const KeyPath& path) {
    Key* k = &root;
    for (const std::string& part : path) {
        k = k->FindSubkey(part);
        if (!k)
            return nullptr;
    }
    return k;
}

const Key* FindKey(const Key& root, const KeyPath& path) {
    return FindKey(const_cast<Key&>(root), path);
}

ParseResult ParseHive(std::string_view text, std::string_view rootName) {
    ParseResult r;
    r.root.name = std::string(rootName);
    r.root.folded = FoldName(rootName);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = SplitLines(text);
    // Clears the tree so that a failed result carries no half-read hive. Callers build the message
    // first, so it may still use r.root.name.
    auto fail = [&r](size_t index, std::string why) {
        r.line = static_cast<int>(index) + 1;
        r.error = std::move(why);
        r.root = Key{};
        return r;
    };

    bool headerSeen = false;
    Key* current = nullptr;
    std::string name, data, error;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TrimLeft(lines[i]);
        if (TrimRight(line).empty())
            continue;
        // The header must be the first line that is not blank; this test comes before the comment
        // test, so a ";" line above the header is refused too.
        if (!headerSeen) {
            const std::string_view t = TrimRight(line);
            if (t != kHeader && t != kOldHeader)
                return fail(i, "the first line is not \"" + std::string(kHeader) + "\"");
            headerSeen = true;
            continue;
        }
        if (line.front() == ';')
            continue;

        if (line.front() == '[') {
            const std::string_view t = TrimRight(line);
            if (t.size() < 2 || t.back() != ']')
                return fail(i, "a section line does not end with \"]\"");
            std::string_view path = t.substr(1, t.size() - 2);
            KeyPath parts;
            // "A\B\C" gives the parts A, B and C. A doubled, leading or trailing backslash, or
            // "[]", yields an empty part and fails.
            for (;;) {
                const size_t bs = path.find('\\');
                parts.emplace_back(path.substr(0, bs));
                if (parts.back().empty())
                    return fail(i, "a section names a key with an empty name");
                if (bs == std::string_view::npos)
                    break;
                path.remove_prefix(bs + 1);
            }
            if (FoldName(parts.front()) != r.root.folded)
                return fail(i, "the section is not under " + r.root.name);
            // Each section walks down from the root again, creating missing parents and merging
            // with an earlier section of the same key. It also replaces the old current pointer,
            // which an insertion may have made stale.
            current = &r.root;
            for (size_t p = 1; p < parts.size(); ++p)
                current = &current->OpenOrAddSubkey(parts[p]);
            continue;
        }

        if (line.front() != '"' && line.front() != '@')
            return fail(i, "the line is neither a section, a value nor a comment");
        if (!current)
            return fail(i, "a value stands before the first section");
        size_t pos = 0;
        if (line.front() == '@') {
            name.clear();
            pos = 1;
        } else if (!ReadQuoted(line, pos, name, error)) {
            return fail(i, error);
        }
        std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return fail(i, "a value name is not followed by \"=\"");
        rest = TrimRight(TrimLeft(rest.substr(1)));

        DWORD type = REG_SZ;
        if (!rest.empty() && rest.front() == '"') {
            pos = 0;
            if (!ReadQuoted(rest, pos, data, error))
                return fail(i, error);
            // The closing quote must end the line apart from spaces and tabs, so even a ";"
            // comment after the text is an error.
            if (pos != rest.size())
                return fail(i, "text follows a quoted value");
            // Puts back the terminator that SerializeKey leaves out of the quoted form.
            data += '\0';
        } else if (rest.substr(0, 6) == "dword:") {
            DWORD n = 0;
            if (!ParseHexNumber(rest.substr(6), n))
                return fail(i, "a dword value is not 1 to 8 hex digits");
            data.clear();
            // Lowest byte first, the order SerializeKey expects: dword:0000000a is stored as 0a 00
            // 00 00.
            for (int b = 0; b < 4; ++b)
                data += static_cast<char>((n >> (8 * b)) & 0xFF);
            type = REG_DWORD;
        } else if (rest.substr(0, 3) == "hex") {
            rest.remove_prefix(3);
            type = REG_BINARY;
            if (!rest.empty() && rest.front() == '(') {
                const size_t close = rest.find(')');
                // The type number is hex as well, so hex(10) means type 16; "hex()" fails on the
                // empty number.
                if (close == std::string_view::npos || !ParseHexNumber(rest.substr(1, close - 1), type))
                    return fail(i, "a hex value has no valid type number");
                rest.remove_prefix(close + 1);
            }
            if (rest.empty() || rest.front() != ':')
                return fail(i, "a hex value has no \":\"");
            std::string body(rest.substr(1));
            // i moves on with the continuation lines, so errors in the data are reported at the
            // line where the value began.
            const size_t first = i;
            // Pieces are joined directly, so the comma has to stand before the backslash: "01,\"
            // and "02" make "01,02". Advancing i also keeps the outer loop from reading these
            // lines again as values.
            while (!body.empty() && body.back() == '\\') {
                body.pop_back();
                if (++i == lines.size())
                    return fail(first, "hex data continues past the end of the file");
                body += TrimRight(TrimLeft(lines[i]));
            }
            if (!ParseHexBytes(body, data, error))
                return fail(first, error);
        } else {
            return fail(i, "the value's data is neither a quoted text, dword: nor hex:");
        }
        // When a name comes up twice in a key the later line wins, in the place and spelling of
        // the first. data is passed as a copy because the buffer is reused for later lines.
        current->SetValue(name, type, data);
    }
    r.ok = true;
    return r;
}

// ModifyHive caches this text together with the tree it was made from, and Parse later returns
// that tree for the same bytes. The output must therefore read back through ParseHive as an equal
// tree.
std::string SerializeHive(const Key& root) {
    std::string out(kHeader);
    out += "\n\n";
    SerializeKey(out, root, root.name);
    return out;
}

} // namespace win::regfile
