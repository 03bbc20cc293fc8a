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

// Thrown when a pattern does not compile; the message names the byte offset in the pattern where
// compiling stopped.
class bad_regexpr : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

// Result of one search. Group 0 is the whole match; groups 1..n are
// the pattern's capture groups in the order of their opening parentheses.
class match_results {
public:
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

private:
    friend class rpattern_base;
    struct span {
        std::size_t start = npos;
        std::size_t end = npos;
    };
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

    // Finds the first match that starts at or after offset, looking at no byte
    // at or past offset + length (^, $ and lookarounds see that as the end).
    // Text before offset still counts as context for ^, \b and lookbehinds.
    // Invalid UTF-8 in the text never matches a character but is no error.
    match_status search(std::string_view text, match_results& results, std::size_t offset = 0,
                        std::size_t length = npos) const;

private:
    struct impl;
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

} // namespace regex
