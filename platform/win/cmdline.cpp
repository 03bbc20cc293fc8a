/*
 * Splits command lines into arguments and fills placeholders in them. SplitCommandLine reads the
 * program name by its own simpler rules and hands the rest to SplitRest, which calls ParseArgument
 * once per argument; SplitArguments goes straight to SplitRest. A shared position moves forward
 * through the text, and each step leaves it where the next one starts. FillCommandTemplate splits
 * before it fills, so inserted values are not parsed as command line text.
 */
#include "platform/win/cmdline.h"

namespace win {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Parses the argument starting at `pos` (not a blank) by the argument rules.
std::string ParseArgument(std::string_view text, size_t& pos) {
    std::string argument;
    bool inQuotes = false;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '\\') {
            // Backslashes matter only in front of a quote, so the whole run is counted first.
            // Three and a quote give one backslash and a literal quote; four and a quote give two,
            // and the quote then toggles quoting.
            size_t count = 0;
            while (pos < text.size() && text[pos] == '\\') {
                ++count;
                ++pos;
            }
            if (pos < text.size() && text[pos] == '"') {
                argument.append(count / 2, '\\');
                if (count % 2 == 1) {
                    argument.push_back('"');
                    ++pos;
                }
                // With an even count the quote is handled as a quote in the next round.
            } else {
                argument.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (inQuotes && pos + 1 < text.size() && text[pos + 1] == '"') {
                argument.push_back('"');
                pos += 2;
            } else {
                inQuotes = !inQuotes;
                ++pos;
            }
            continue;
        }
        if (IsBlank(c) && !inQuotes)
            break;
        argument.push_back(c);
        ++pos;
    }
    // An unclosed quote is no error: the argument runs to the end of the text.
    return argument;
}

void SplitRest(std::string_view text, size_t pos, std::vector<std::string>& out) {
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            return;
        // ParseArgument must start on a non-blank, or it would return without moving and this loop
        // would not end. A bare "" still adds an empty argument.
        out.push_back(ParseArgument(text, pos));
    }
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> out;
    if (line.empty())
        return out;
    std::string program;
    bool inQuotes = false;
    size_t pos = 0;
    for (; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        // Stops on the blank, which SplitRest skips.
        if (IsBlank(c) && !inQuotes)
            break;
        program.push_back(c);
    }
    out.push_back(std::move(program));
    SplitRest(line, pos, out);
    return out;
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> out;
    SplitRest(text, 0, out);
    return out;
}

std::string FillPlaceholders(std::string_view text, const Placeholders& placeholders) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const std::pair<std::string, std::string>* best = nullptr;
        for (const auto& entry : placeholders) {
            // An empty placeholder would match everywhere and advance by nothing, so it is
            // skipped. With "%b" and "%base" both listed, "%base.c" takes "%base"; of two equal
            // names the first listed wins.
            if (entry.first.empty() || (best && entry.first.size() <= best->first.size()))
                continue;
            if (text.compare(pos, entry.first.size(), entry.first) == 0)
                best = &entry;
        }
        if (best) {
            out += best->second;
            pos += best->first.size();
        } else {
            out.push_back(text[pos++]);
        }
    }
    return out;
}

std::vector<std::string> FillCommandTemplate(std::string_view commandTemplate,
                                             const Placeholders& placeholders, bool firstIsProgram) {
    std::vector<std::string> arguments =
        firstIsProgram ? SplitCommandLine(commandTemplate) : SplitArguments(commandTemplate);
    for (auto& argument : arguments)
        argument = FillPlaceholders(argument, placeholders);
    return arguments;
}

} // namespace win
