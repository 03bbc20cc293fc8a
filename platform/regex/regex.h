// Perl-syntax regular expressions over UTF-8 text, on PCRE2.
//
// Expressions come from repository properties ("bugtraq:logregex"), so every
// match runs under limits: a pathological expression ends with
// match_status::limit_exceeded instead of hanging the caller. Positions are
// byte offsets into the text that was searched.
//
// May use: platform/win
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace regex {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

enum REGEX_FLAGS : unsigned {
    NOFLAGS = 0,
    NOCASE = 0x1,     // letters match either case
    MULTILINE = 0x2,  // ^ and $ match at every line break, not only at the ends of the text
    SINGLELINE = 0x4, // . matches line breaks too
    EXTENDED = 0x8,   // white space and # comments in the pattern are ignored
};

// Thrown when a pattern does not compile.
class bad_regexpr : public std::runtime_error {
public:
    bad_regexpr(const std::string& message, std::size_t offset);
    // Byte offset in the pattern where compiling stopped.
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

enum class match_status {
    no_match,
    matched,
    limit_exceeded, // the match, depth or heap limit stopped the engine; nothing is known about a match
    failed,         // any other engine error (memory exhaustion, ...)
};

// Bounds on the work of one search. The defaults let ordinary expressions scan
// long texts and stop runaway backtracking in well under a second.
struct match_limits {
    std::uint32_t match = 1'000'000; // backtracking steps
    std::uint32_t depth = 100'000;   // nested backtracking points
    std::uint32_t heap_kib = 65'536; // memory for backtracking frames
};

// Result of one match or search. Group 0 is the whole match; groups 1..n are
// the pattern's capture groups in the order of their opening parentheses.
class match_results {
public:
    match_status status() const noexcept { return status_; }
    bool matched() const noexcept { return status_ == match_status::matched; }
    // The engine's message when the status is limit_exceeded or failed.
    const std::string& error() const noexcept { return error_; }

    // Number of backreferences including the whole match: the pattern's group count + 1.
    std::size_t cbackrefs() const noexcept { return spans_.size(); }
    // Number of capture groups of the pattern (the whole match not counted).
    std::size_t group_count() const noexcept { return spans_.empty() ? 0 : spans_.size() - 1; }

    // Whether group i took part in the match (false for an optional group that
    // was skipped, and for every group when there was no match).
    bool group_matched(std::size_t i) const noexcept;
    // Start of group i, or npos when it did not take part.
    std::size_t rstart(std::size_t i = 0) const noexcept;
    // Length of group i in bytes, 0 when it did not take part.
    std::size_t rlength(std::size_t i = 0) const noexcept;
    // One past the end of group i, or npos when it did not take part.
    std::size_t rend(std::size_t i = 0) const noexcept;
    // Text of group i taken from the text that was searched (empty when it did not take part).
    std::string_view backref(std::string_view text, std::size_t i) const;

private:
    friend class rpattern_base;
    friend class match_iterator;
    struct span {
        std::size_t start = npos;
        std::size_t end = npos;
    };
    match_status status_ = match_status::no_match;
    std::string error_;
    std::vector<span> spans_;
};

// Marks the pattern language; Perl syntax is the only one there is.
template <typename CharT> struct perl_syntax { using char_type = CharT; };

// The compiled pattern. Immutable once made: copies share the compiled code and
// one pattern may be used by several threads at once.
class rpattern_base {
public:
    // Throws bad_regexpr when the pattern does not compile (also for invalid UTF-8 in it).
    explicit rpattern_base(std::string_view pattern, unsigned flags = NOFLAGS, match_limits limits = {});

    const std::string& pattern() const noexcept;
    unsigned flags() const noexcept;
    // Number of capture groups (the whole match not counted).
    std::size_t group_count() const noexcept;

    // Finds the first match that starts at or after offset, looking at no byte
    // at or past offset + length (^, $ and lookarounds see that as the end).
    // Text before offset still counts as context for ^, \b and lookbehinds.
    // Invalid UTF-8 in the text never matches a character but is no error.
    // Each call checks the UTF-8 of the text after offset: walk a long text
    // with match_iterator, which checks it once.
    match_status search(std::string_view text, match_results& results, std::size_t offset = 0,
                        std::size_t length = npos) const;
    // Like search, but the match must start exactly at offset.
    match_status match(std::string_view text, match_results& results, std::size_t offset = 0,
                       std::size_t length = npos) const;

private:
    friend class match_iterator;
    struct impl;
    match_status run(std::string_view text, match_results& results, std::size_t offset, std::size_t length,
                     std::uint32_t options, bool text_checked) const;
    std::shared_ptr<const impl> impl_;
};

namespace detail {
// basic_rpattern accepts a character type or an iterator over characters.
template <typename T> struct char_of { using type = std::iter_value_t<T>; };
template <> struct char_of<char> { using type = char; };
} // namespace detail

template <typename CharOrIter = char, typename Syntax = perl_syntax<char>>
class basic_rpattern : public rpattern_base {
    static_assert(std::is_same_v<typename detail::char_of<CharOrIter>::type, char>,
                  "only UTF-8 text in char is supported");
    static_assert(std::is_same_v<Syntax, perl_syntax<char>>, "only Perl syntax over char is supported");

public:
    using rpattern_base::rpattern_base;
};

using rpattern = basic_rpattern<char, perl_syntax<char>>;

// Walks the successive non-overlapping matches of a pattern in [offset, offset + length)
// of a text. An empty match is reported once; the walk then moves on by one
// character, so it always ends. The text must outlive the walk. Its UTF-8 is
// checked once when the walk starts, so a walk is linear in the text where a loop
// of search() calls re-checks the rest of the text on every call.
//
//   regex::match_iterator it(pat, text);
//   regex::match_results m;
//   while (it.next(m)) { ... }
//   if (it.status() == regex::match_status::limit_exceeded) { ... }
class match_iterator {
public:
    match_iterator(const rpattern_base& pattern, std::string_view text, std::size_t offset = 0,
                   std::size_t length = npos);

    // The next match into results; false at the end or when the engine stopped
    // (status() and results.error() then say why).
    bool next(match_results& results);
    // no_match once the walk ended normally; limit_exceeded or failed when it was stopped.
    match_status status() const noexcept { return status_; }
    // The engine's message when the walk was stopped.
    const std::string& error() const noexcept { return error_; }

private:
    rpattern_base pattern_; // shares the compiled code
    std::string_view text_;
    std::size_t pos_;
    std::size_t end_;
    bool text_checked_ = false;
    bool after_empty_ = false;
    bool done_ = false;
    match_status status_ = match_status::no_match;
    std::string error_;
};

} // namespace regex
