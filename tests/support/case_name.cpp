/*
 * Turns free text into an identifier by walking it byte by byte: letters and digits are copied,
 * other bytes go through a table of words. CaseName keeps one flag, the kind of the previous byte,
 * to decide where an underscore belongs.
 */
#include "tests/support/case_name.h"

#include <cstdio>

namespace testsupport {

namespace {

bool IsNameCharacter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// Works on single bytes, so a UTF-8 letter outside ASCII becomes one word for each of its bytes:
// é, stored as C3 A9, gives "ByteC3ByteA9".
std::string Spelt(char ch) {
    switch (ch) {
    case ' ':
        return "Space";
    case '/':
        return "Slash";
    case '\\':
        return "Backslash";
    case '.':
        return "Dot";
    case ':':
        return "Colon";
    case '-':
        return "Minus";
    case '+':
        return "Plus";
    case '_':
        return "Underscore";
    case '"':
        return "Quote";
    case '\'':
        return "Apostrophe";
    case '%':
        return "Percent";
    case '*':
        return "Star";
    case '?':
        return "Question";
    case '#':
        return "Hash";
    case '@':
        return "At";
    case '~':
        return "Tilde";
    case '$':
        return "Dollar";
    case '&':
        return "Ampersand";
    case '=':
        return "Equals";
    case ',':
        return "Comma";
    case ';':
        return "Semicolon";
    case '(':
        return "OpenParen";
    case ')':
        return "CloseParen";
    case '[':
        return "OpenBracket";
    case ']':
        return "CloseBracket";
    case '\n':
        return "Newline";
    case '\t':
        return "Tab";
    default: {
        char hex[8];
        // The cast through unsigned char keeps a negative char from widening to FFFFFFC3; the
        // result is six characters and the terminator, which fits in 8.
        std::snprintf(hex, sizeof hex, "Byte%02X", static_cast<unsigned>(static_cast<unsigned char>(ch)));
        return hex;
    }
    }
}

} // namespace

std::string CaseName(std::string_view text) {
    if (text.empty())
        return "Empty";
    std::string name;
    bool inWords = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool plain = IsNameCharacter(text[i]);
        // A part starts where letters and digits meet spelt characters.
        if (i > 0 && plain == inWords)
            name += '_';
        // Holds the opposite of plain, so plain == inWords above means the kind has changed.
        inWords = !plain;
        name += plain ? std::string(1, text[i]) : Spelt(text[i]);
    }
    return name;
}

} // namespace testsupport
