/*
 * Loads entries files and turns their text into a map from file name to revision text.
 * ParseSvnEntries looks at the text to choose between a parser that works by line position and one
 * that searches for XML tags; the CVS parser steps from line to line with NextLineStart. The
 * parsers report no errors: an entry that does not fit is passed over and the rest is still read.
 * They work on views into the caller's text, but the result owns its strings and may outlive it.
 */
#include "monitor/entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace tillet {

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The lines of the text format, split at LF; `terminated` tells whether an LF followed the line.
struct Line {
    std::string_view text;
    bool terminated = false;
};

// The lines are views into the text. "a\nb" gives a terminated and b unterminated; an LF at the
// very end adds no empty line.
std::vector<Line> SplitAtLf(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({text.substr(start), false});
            break;
        }
        lines.push_back({text.substr(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

// Entries are separated by a line holding a form feed; the first line is the format number. Each
// entry is read on its own, so a file named "file" is a name, never a kind line.
EntriesResult ParseSvnText(std::string_view text) {
    EntriesResult result;
    std::vector<Line> lines = SplitAtLf(text);
    size_t i = 1; // past the format number
    while (i < lines.size()) {
        size_t end = i;
        while (end < lines.size() && lines[end].text != "\f")
            ++end;
        // Fields are counted from the start of the entry and bounded by its end, so a short entry
        // gives null instead of a line of the next one.
        auto field = [&](size_t n) -> const Line* { return i + n < end ? &lines[i + n] : nullptr; };
        const Line* name = field(0);
        const Line* kind = field(1);
        if (name != nullptr && kind != nullptr && kind->text == "file" && !name->text.empty()) {
            const Line* revision = field(2);
            // An empty revision line: the file is at its folder's revision, and the state is taken
            // from the sixth line after it.
            const Line* state = revision != nullptr && !revision->text.empty() ? revision : field(2 + 6);
            std::string value;
            // A state line without its LF may be cut short, so the file is still recorded but with
            // an empty state.
            if (state != nullptr && state->terminated)
                value = std::string(state->text);
            result[std::string(name->text)] = std::move(value);
        }
        i = end + 1;
    }
    return result;
}

// The five predefined entities and character references (UTF-8).
std::string DecodeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // An ampersand with no semicolon after it is ordinary text and is copied.
        size_t semi = text.find(';', i);
        if (semi == std::string_view::npos) {
            out += text[i++];
            continue;
        }
        std::string_view entity = text.substr(i + 1, semi - i - 1);
        unsigned long code = 0;
        bool known = true;
        if (entity == "amp")
            code = '&';
        else if (entity == "lt")
            code = '<';
        else if (entity == "gt")
            code = '>';
        else if (entity == "quot")
            code = '"';
        else if (entity == "apos")
            code = '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::string_view digits = entity.substr(hex ? 2 : 1);
            // Eight digits at most keep the sum below from overflowing: the largest hexadecimal
            // value is then 0xFFFFFFFF.
            known = !digits.empty() && digits.size() <= 8;
            for (char c : digits) {
                if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                          : std::isdigit(static_cast<unsigned char>(c)))) {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) +
                       (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
            }
            // Zero and values above 0x10FFFF, the end of the Unicode range, are refused.
            known = known && code > 0 && code <= 0x10FFFF;
        } else {
            known = false;
        }
        if (!known) {
            // Only the ampersand is copied here; the following rounds copy the rest, so an unknown
            // "&foo;" comes out unchanged.
            out += text[i++];
            continue;
        }
        // The code point becomes one to four UTF-8 bytes. For example, &#233; is 0xE9 and takes
        // the two-byte form: 0xC0 | 3 is 0xC3, and 0x80 | 0x29 is 0xA9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        i = semi + 1;
    }
    return out;
}

// The value of an attribute of one entry's text: the first `key="` that starts an attribute.
bool Attribute(std::string_view entry, std::string_view key, std::string& value) {
    std::string marker = std::string(key) + "=\"";
    size_t at = 0;
    while ((at = entry.find(marker, at)) != std::string_view::npos) {
        // White space must come before the key, or a search for kind would also match the end of a
        // longer name such as node-kind.
        if (at > 0 && std::isspace(static_cast<unsigned char>(entry[at - 1]))) {
            size_t start = at + marker.size();
            size_t end = entry.find('"', start);
            // When the closing quote is missing, the rest of the entry is the value.
            if (end == std::string_view::npos)
                end = entry.size();
            value = DecodeXml(entry.substr(start, end - start));
            return true;
        }
        at += marker.size();
    }
    return false;
}

// Takes each stretch from "<entry" to the next "/>" as one entry, so name="a.c" kind="file"
// revision="7" gives a.c the state 7. A last entry without its "/>" ends the search and is not
// recorded.
EntriesResult ParseSvnXml(std::string_view text) {
    EntriesResult result;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find("<entry", pos);
        if (open == std::string_view::npos)
            break;
        size_t close = text.find("/>", open);
        if (close == std::string_view::npos)
            break;
        std::string_view entry = text.substr(open, close - open);
        // Moved on before the checks, so that a skipped entry cannot be found again.
        pos = close + 2;
        std::string kind;
        std::string name;
        if (!Attribute(entry, "kind", kind) || kind != "file" || !Attribute(entry, "name", name) ||
            name.empty())
            continue;
        std::string revision;
        // The result is not looked at: without the attribute the file is recorded with an empty
        // state.
        Attribute(entry, "revision", revision);
        result[name] = revision;
    }
    return result;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& text) {
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer before the type check
    // below could turn it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string content;
    // The size is only a hint for the buffer; reading goes on to the end of the file, even if it
    // has grown since.
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The caller's text is replaced only here, after the last read has succeeded.
    text = std::move(content);
    return true;
}

// A negative position is passed through as -1, so calls can be nested without a check between
// them. In "ab\r\n\ncd" position 0 gives 5: the whole run of line ends is skipped, and with it the
// empty line.
long NextLineStart(long position, const std::string& text) {
    if (position < 0)
        return -1;
    size_t i = static_cast<size_t>(position);
    while (i < text.size() && !IsLineEnd(text[i]))
        ++i;
    if (i >= text.size())
        return -1;
    while (i < text.size() && IsLineEnd(text[i]))
        ++i;
    return i < text.size() ? static_cast<long>(i) : -1;
}

EntriesResult ParseCvsEntries(const std::string& text) {
    EntriesResult result;
    long pos = text.empty() ? -1 : 0;
    while (pos >= 0) {
        size_t lineEnd = static_cast<size_t>(pos);
        while (lineEnd < text.size() && !IsLineEnd(text[lineEnd]))
            ++lineEnd;
        std::string_view line(text.data() + pos, lineEnd - static_cast<size_t>(pos));
        if (!line.empty() && line[0] == '/') {
            // "/main.c/1.4/x//" gives main.c the state 1.4. With no second slash the name is left
            // empty and the line is dropped; with no third slash the state runs to the end of the
            // line.
            size_t second = line.find('/', 1);
            std::string_view name = line.substr(1, second == std::string_view::npos ? 0 : second - 1);
            std::string_view state;
            if (second != std::string_view::npos) {
                size_t third = line.find('/', second + 1);
                state = line.substr(second + 1, third == std::string_view::npos ? std::string_view::npos
                                                                                : third - second - 1);
            }
            // A line without a name names no file (an empty name would be the folder itself).
            if (!name.empty())
                result[std::string(name)] = std::string(state);
        }
        pos = NextLineStart(pos, text);
    }
    return result;
}

EntriesResult ParseSvnEntries(const std::string& text) {
    // The text format is read by line position, so leading blank lines would otherwise be taken
    // for the format number.
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    std::string_view body(text.data() + start, text.size() - start);
    if (body.find("<?xml") != std::string_view::npos)
        return ParseSvnXml(body);
    return ParseSvnText(body);
}

} // namespace tillet
