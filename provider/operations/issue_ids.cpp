/*
 * Finds the issue ids in a log message and returns them as byte ranges, each with its end
 * exclusive. FindIssueIds picks one of three ways: two expressions narrow the search in two steps,
 * a single expression marks ids by its groups, and without a first expression a template with a
 * %BUGID% marker is laid over the last or first line. The ways are not combined, so one that finds
 * nothing does not lead to another.
 */
#include "provider/operations/issue_ids.h"

#include "platform/regex/regex.h"

#include <optional>

namespace {

using Pattern = regex::basic_rpattern<char, regex::perl_syntax<char>>;

// A malformed expression, or one there is no memory to compile, becomes nullopt, so the caller
// goes on without ids instead of failing.
std::optional<Pattern> Compile(const CStr& expression) {
    try {
        return Pattern(expression, regex::MULTILINE);
    } catch (const regex::bad_regexpr&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// A match of at least one byte in text[from, from + length); nullopt ends the caller's loop.
std::optional<regex::match_results> NonEmptyMatch(const Pattern& pattern, const std::string& text,
                                                  size_t from, size_t length = regex::npos) {
    regex::match_results found;
    // Empty matches are refused because the callers continue from a match's end: one of no length
    // would leave them at the same position forever.
    if (pattern.search(text, found, from, length) != regex::match_status::matched || found.rlength(0) == 0)
        return std::nullopt;
    return found;
}

// The outer expression finds a stretch of the message and the inner one picks the ids inside it.
// In "See issues 12, 34", an outer match of 4 to 17 with an inner expression for digits gives 11
// to 13 and 15 to 17.
void TwoSteps(const std::string& message, const Pattern& outer, const Pattern& inner,
              std::vector<IssueIdRange>& ids) {
    size_t p = 0;
    while (auto match = NonEmptyMatch(outer, message, p)) {
        const size_t s = match->rstart(0);
        const size_t e = match->rend(0);
        size_t q = s;
        while (q < e) {
            // The length stops the inner search at the outer match's end, so digits further on in
            // the message are not taken as ids.
            auto id = NonEmptyMatch(inner, message, q, e - q);
            if (!id)
                break;
            ids.push_back({static_cast<int>(id->rstart(0)), static_cast<int>(id->rend(0))});
            q = id->rend(0);
        }
        p = e;
    }
}

void OneStep(const std::string& message, const Pattern& pattern, std::vector<IssueIdRange>& ids) {
    size_t p = 0;
    while (p < message.size()) {
        auto match = NonEmptyMatch(pattern, message, p);
        if (!match)
            break;
        const size_t s = match->rstart(0);
        const size_t groups = match->group_count();
        // An expression without groups adds nothing, since only groups mark an id.
        if (groups == 1) {
            if (match->group_matched(1) && match->rlength(1) > 0)
                ids.push_back({static_cast<int>(match->rstart(1)), static_cast<int>(match->rend(1))});
        } else if (groups >= 2 && match->group_matched(2) && match->rlength(2) > 0) {
            // The id ends where group 1 ends, counted from the match's start, and is as long as
            // group 2: right when group 1 starts the match and group 2 ends group 1.
            const size_t end = s + match->rlength(1);
            const size_t length = match->rlength(2);
            // Keeps the unsigned subtraction below from wrapping.
            if (end >= length)
                ids.push_back({static_cast<int>(end - length), static_cast<int>(end)});
        }
        p = s + match->rlength(0);
    }
}

bool LineFits(const std::string& line, const std::string& prefix, const std::string& suffix) {
    return line.size() >= prefix.size() && line.size() >= suffix.size() && line.starts_with(prefix) &&
           line.ends_with(suffix);
}

void FromTemplate(const std::string& whole, const std::string& messageTemplate,
                  std::vector<IssueIdRange>& ids) {
    const size_t marker = messageTemplate.find("%BUGID%");
    if (marker == std::string::npos)
        return;
    const std::string prefix = messageTemplate.substr(0, marker);
    // 7 is the length of "%BUGID%".
    const std::string suffix = messageTemplate.substr(marker + 7);

    std::string message = whole;
    // Trailing line breaks go first, or the last line would be empty. Only the end is cut, so
    // offsets still hold for the whole message.
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();

    const size_t lastBreak = message.rfind('\n');
    std::string line = lastBreak == std::string::npos ? message : message.substr(lastBreak + 1);
    // The last line ends where the trimmed message ends, which gives its start without a special
    // case for a message of one line.
    size_t lineStart = message.size() - line.size();
    if (!LineFits(line, prefix, suffix)) {
        if (lastBreak == std::string::npos)
            return;
        // The last line did not fit, so the first is tried; with no line break they are the same
        // line and there is nothing more to try.
        line = message.substr(0, message.find('\n'));
        lineStart = 0;
        if (!LineFits(line, prefix, suffix))
            return;
    }
    // LineFits lets prefix and suffix overlap: "ab" and "bc" both fit "abc". This test rejects
    // that, and a line with no id, before the subtraction below could wrap.
    if (line.size() <= prefix.size() + suffix.size())
        return;
    std::string text = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    size_t start = lineStart + prefix.size();
    size_t first = 0;
    while (first < text.size() && text[first] == ',')
        ++first;
    size_t last = text.size();
    while (last > first && text[last - 1] == ',')
        --last;
    size_t piece = first;
    // Running to i == last closes the final piece, which has no comma after it. For "Fix\nIssue:
    // 12,34" and the template "Issue: %BUGID%", start is 11 and the pieces are 11 to 13 and 14 to
    // 16.
    for (size_t i = first; i <= last; ++i) {
        if (i == last || text[i] == ',') {
            ids.push_back({static_cast<int>(start + piece), static_cast<int>(start + i)});
            piece = i + 1;
        }
    }
}

} // namespace

std::vector<IssueIdRange> FindIssueIds(const CStr& message, const CStr& logRegex1, const CStr& logRegex2,
                                       const CStr& messageTemplate) {
    std::vector<IssueIdRange> ids;
    try {
        // The template is used only when logRegex1 is empty, even if logRegex2 is set; an
        // expression that does not compile yields no ids.
        if (!logRegex1.empty() && !logRegex2.empty()) {
            auto outer = Compile(logRegex1);
            auto inner = Compile(logRegex2);
            if (outer && inner)
                TwoSteps(message, *outer, *inner, ids);
        } else if (!logRegex1.empty()) {
            if (auto pattern = Compile(logRegex1))
                OneStep(message, *pattern, ids);
        } else {
            FromTemplate(message, messageTemplate, ids);
        }
    } catch (const std::bad_alloc&) {
        // What was found until memory ran out stands.
    }
    return ids;
}
