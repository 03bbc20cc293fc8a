// Windows-style command lines: splitting into arguments by the rules of CommandLineToArgvW and
// the C runtime, quoting back, and filling command templates one argument at a time.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

// Splits a whole command line. The first argument is the program name: quotes group but are
// not kept, backslashes are taken as they are. Later arguments follow the argument rules:
// blanks and tabs separate outside quotes; 2n backslashes before a quote give n backslashes
// and the quote opens or closes quoting; 2n+1 backslashes before a quote give n backslashes and
// a literal quote; "" inside quotes gives a literal quote; other backslashes are literal.
// A line that begins with a blank has an empty program name.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Splits a parameter text (no program name) by the argument rules.
std::vector<std::string> SplitArguments(std::string_view text);

// Placeholder text (such as "%base") and the value that takes its place.
using Placeholders = std::vector<std::pair<std::string, std::string>>;

// Replaces placeholders in one text in a single pass from left to right: at each position the
// longest placeholder that matches (case-sensitive) is replaced, and scanning goes on after the
// inserted value, so a value is never searched again.
std::string FillPlaceholders(std::string_view text, const Placeholders& placeholders);

// Splits a command template into arguments first (with a program name first when
// `firstIsProgram`), then fills the placeholders in each argument. Whatever a value holds
// (blanks, quotes, ";", "|"), it stays inside the argument it was put in.
std::vector<std::string> FillCommandTemplate(std::string_view commandTemplate,
                                             const Placeholders& placeholders, bool firstIsProgram = true);

} // namespace win
