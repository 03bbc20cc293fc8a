/*
 * Checks single regex searches and the errors of patterns that do not compile. One table drives
 * the searches: each row gives pattern, flags, text and window, and one test body compares the
 * status and then the position of each group with the row. A second table lists malformed
 * patterns, which must throw from the constructor with a message that ends in an offset. A few
 * separate tests cover what the tables cannot express, such as copying a pattern or a NUL inside
 * it.
 */
#include "platform/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Span = std::pair<std::size_t, std::size_t>; // start, length; start npos = group did not take part
// npos has two uses in the table: as a length it means up to the end of the text, and as the start
// of a group it marks one that took no part.
constexpr std::size_t kNone = regex::npos;

struct SearchCase {
    const char* name;
    const char* pattern;
    unsigned flags;
    // Bytes beyond ASCII are written as hex escapes. The literal is split where a hex digit
    // follows, as in "\xa9" "7", because "\xa97" would be read as a single escape.
    std::string text;
    // The search starts here but still sees what comes before. In "1234\n34" from offset 2, ^34
    // passes over the 34 at 2, which does not begin a line, and matches at 5.
    std::size_t offset;
    // Counted from offset, not from the start of the text. In "0123" offset 1 and length 2 leave
    // the window "12", so a lookahead for 3 fails. A length past the end is cut to the text that
    // is there.
    std::size_t length;
    bool matched;
    std::vector<Span> groups; // group 0 first; checked when matched
};

// Without this operator gtest would print a failing parameter as raw bytes.
std::ostream& operator<<(std::ostream& os, const SearchCase& c) {
    return os << c.name;
}

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsMatchAndGroups) {
    const SearchCase& c = GetParam();
    regex::rpattern pat(c.pattern, c.flags);
    regex::match_results m;
    regex::match_status st = pat.search(c.text, m, c.offset, c.length);
    // This assertion is fatal because the groups tell nothing useful once the status is wrong. A
    // search that hits a limit fails here too, even in a row that expects no match.
    ASSERT_EQ(st, c.matched ? regex::match_status::matched : regex::match_status::no_match);
    // A group past the last one never took part.
    EXPECT_FALSE(m.group_matched(m.group_count() + 1));
    if (!c.matched) {
        for (std::size_t i = 0; i <= m.group_count(); ++i)
            EXPECT_FALSE(m.group_matched(i)) << "group " << i;
        return;
    }
    // group_count leaves out group 0, the whole match, hence the + 1. The sizes must agree before
    // the loop, which indexes by the expected list.
    ASSERT_EQ(m.group_count() + 1, c.groups.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
        // An unset group differs from one that matched nothing: (a)? in "xb" has npos as its start
        // and end, while (y*) in "-xz" took part, with start 2 and length 0.
        if (c.groups[i].first == kNone) {
            EXPECT_FALSE(m.group_matched(i)) << "group " << i;
            EXPECT_EQ(m.rstart(i), kNone) << "group " << i;
            EXPECT_EQ(m.rlength(i), 0u) << "group " << i;
            EXPECT_EQ(m.rend(i), kNone) << "group " << i;
        } else {
            EXPECT_TRUE(m.group_matched(i)) << "group " << i;
            EXPECT_EQ(m.rstart(i), c.groups[i].first) << "group " << i;
            // Positions and lengths count bytes, not characters. In the Utf8ByteOffsets row a
            // one-byte and a two-byte letter come first, so the match starts at 3; it is 3 bytes
            // long, and its digit is at 5.
            EXPECT_EQ(m.rlength(i), c.groups[i].second) << "group " << i;
            EXPECT_EQ(m.rend(i), c.groups[i].first + c.groups[i].second) << "group " << i;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Search, ::testing::Values(
    // ^ and $ at every line only with the multi-line flag.
    SearchCase{"LineStartMultiLine", "^b", regex::MULTILINE, "a\nb", 0, kNone, true, {{2, 1}}},
    SearchCase{"LineStartWholeText", "^b", regex::NOFLAGS, "a\nb", 0, kNone, false, {}},
    SearchCase{"LineEndMultiLine", "a$", regex::MULTILINE, "a\nb", 0, kNone, true, {{0, 1}}},
    SearchCase{"LineEndWholeText", "a$", regex::NOFLAGS, "a\nb", 0, kNone, false, {}},
    SearchCase{"TextEndWithoutFlag", "b$", regex::NOFLAGS, "a\nb", 0, kNone, true, {{2, 1}}},
    SearchCase{"CrLfIsOneLineBreak", "^b$", regex::MULTILINE, "a\r\nb\r\nc", 0, kNone, true, {{3, 1}}},
    SearchCase{"CrAloneEndsALine", "(\\d+)$", regex::MULTILINE, "id 12\rnext", 0, kNone, true,
               {{3, 2}, {3, 2}}},
    // Groups, and optional groups that took no part.
    SearchCase{"Groups", "(\\w+)@(\\w+)", regex::NOFLAGS, "mail joe@host now", 0, kNone, true,
               {{5, 8}, {5, 3}, {9, 4}}},
    SearchCase{"SkippedOptionalGroup", "(a)?(b)", regex::NOFLAGS, "xb", 0, kNone, true,
               {{1, 1}, {kNone, 0}, {1, 1}}},
    SearchCase{"EmptyGroupIsMatched", "x(y*)z", regex::NOFLAGS, "-xz", 0, kNone, true, {{1, 2}, {2, 0}}},
    SearchCase{"AlternativeNotTaken", "(a)|(b)", regex::NOFLAGS, "b", 0, kNone, true,
               {{0, 1}, {kNone, 0}, {0, 1}}},
    SearchCase{"NoMatchLeavesGroupsUnset", "(a)(b)", regex::NOFLAGS, "ac", 0, kNone, false, {}},
    // Search from an offset: positions stay offsets into the whole text.
    SearchCase{"FromOffset", "\\d+", regex::NOFLAGS, "12 345", 2, kNone, true, {{3, 3}}},
    SearchCase{"OffsetInsideMatch", "\\d+", regex::NOFLAGS, "12345", 3, kNone, true, {{3, 2}}},
    SearchCase{"TextBeforeOffsetIsContext", "^34", regex::MULTILINE, "1234\n34", 2, kNone, true, {{5, 2}}},
    SearchCase{"OffsetAtEnd", "x*", regex::NOFLAGS, "abc", 3, kNone, true, {{3, 0}}},
    SearchCase{"OffsetPastEnd", "x*", regex::NOFLAGS, "abc", 4, kNone, false, {}},
    // A length limit hides what follows it, even from $ and lookaheads.
    SearchCase{"LengthLimit", "\\d+", regex::NOFLAGS, "abc 12345", 4, 2, true, {{4, 2}}},
    SearchCase{"LimitEndIsTextEnd", "12$", regex::NOFLAGS, "12345", 0, 2, true, {{0, 2}}},
    SearchCase{"LookaheadStopsAtLimit", "1(?=3)", regex::NOFLAGS, "0123", 1, 2, false, {}},
    SearchCase{"MatchPastLimitNotFound", "345", regex::NOFLAGS, "12345", 0, 4, false, {}},
    SearchCase{"LengthPastEndIsClamped", "5", regex::NOFLAGS, "12345", 2, 100, true, {{4, 1}}},
    SearchCase{"ZeroLength", "", regex::NOFLAGS, "abc", 1, 0, true, {{1, 0}}},
    // Letter case.
    SearchCase{"CaseSensitiveByDefault", "issue", regex::NOFLAGS, "ISSUE", 0, kNone, false, {}},
    SearchCase{"NoCase", "issue", regex::NOCASE, "ISSUE", 0, kNone, true, {{0, 5}}},
    SearchCase{"NoCaseBeyondAscii", "\xc3\xa9t\xc3\xa9", regex::NOCASE, "\xc3\x89T\xc3\x89", 0, kNone, true,
               {{0, 5}}},
    // Byte offsets in UTF-8; a character is one unit for the pattern.
    SearchCase{"Utf8ByteOffsets", "\xc3\xa9(\\d)", regex::NOFLAGS, "a\xc3\xb1\xc3\xa9" "7", 0, kNone, true,
               {{3, 3}, {5, 1}}},
    SearchCase{"DotIsOneCharacter", "^.$", regex::NOFLAGS, "\xe2\x82\xac", 0, kNone, true, {{0, 3}}},
    // Invalid UTF-8 in the text is skipped, never fatal.
    SearchCase{"InvalidUtf8Skipped", "\\d+", regex::NOFLAGS, "\xff\xfe 42", 0, kNone, true, {{3, 2}}},
    SearchCase{"InvalidUtf8NeverMatchesDot", ".", regex::NOFLAGS, "\xff\xc3", 0, kNone, false, {}},
    SearchCase{"TruncatedCharacterThenText", "b", regex::NOFLAGS, "a\xe2\x82" "b", 0, kNone, true, {{3, 1}}},
    SearchCase{"OffsetInsideCharacter", "\\d", regex::NOFLAGS, "\xc3\xa9" "5", 1, kNone, true, {{2, 1}}},
    // Other flags.
    SearchCase{"DotStopsAtLineBreak", "a.b", regex::NOFLAGS, "a\nb", 0, kNone, false, {}},
    SearchCase{"SingleLineDotTakesLineBreak", "a.b", regex::SINGLELINE, "a\nb", 0, kNone, true, {{0, 3}}},
    SearchCase{"ExtendedIgnoresSpace", "a b # note", regex::EXTENDED, "xab", 0, kNone, true, {{1, 2}}}
), [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Pattern, TheIteratorFormAndCopiesSearchAsTheOriginal) {
    regex::basic_rpattern<const char*, regex::perl_syntax<char>> pat("(a)(?:b)(c(d))", regex::MULTILINE);
    auto copy = pat;
    regex::match_results m;
    EXPECT_EQ(copy.search("xabcd", m), regex::match_status::matched);
    // Groups are numbered by their opening parentheses and (?:b) gets no number, so (d) is group
    // 3. In "xabcd" it starts at 4.
    EXPECT_EQ(m.group_count(), 3u);
    EXPECT_EQ(m.rstart(3), 4u);
}

TEST(Pattern, EmbeddedNulIsPartOfPatternAndText) {
    // The explicit length is needed: a string_view made from the bare literal would end at the NUL
    // and leave just "a".
    regex::rpattern pat(std::string_view("a\0b", 3));
    regex::match_results m;
    EXPECT_EQ(pat.search(std::string_view("xa\0b", 4), m), regex::match_status::matched);
    EXPECT_EQ(m.rstart(), 1u);
    // This must fail, which shows that the NUL is matched as a character and not dropped from the
    // pattern.
    EXPECT_EQ(pat.search("ab", m), regex::match_status::no_match);
}

struct BadCase {
    const char* name;
    // Invalid UTF-8 is an error in a pattern, although the search table shows that it is tolerated
    // in the text.
    std::string pattern;
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.name;
}

class BadPattern : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPattern, ThrowsBadRegexprWithMessage) {
    const BadCase& c = GetParam();
    try {
        regex::rpattern pat(c.pattern, regex::MULTILINE);
        FAIL() << "compiled: " << c.pattern;
    } catch (const regex::bad_regexpr& e) {
        const std::string what = e.what();
        // The offset stands at the end of the message, so the last occurrence is taken. "at offset
        // " is 10 characters long, which puts the number at at + 10.
        const std::size_t at = what.rfind("at offset ");
        ASSERT_NE(at, std::string::npos) << what;
        // An offset equal to the size is allowed, because some errors show only at the end: the
        // unclosed parenthesis in "ab(c", 4 bytes long, is reported at offset 4.
        EXPECT_LE(std::stoul(what.substr(at + 10)), c.pattern.size()) << what;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BadPattern, ::testing::Values(
    BadCase{"UnclosedParen", "[Ii]ssue (\\d+"},
    BadCase{"UnopenedParen", "\\d+)"},
    BadCase{"TrailingBackslash", "issue\\"},
    BadCase{"BadEscape", "\\k"},
    BadCase{"UnknownProperty", "\\p{NoSuchProperty}"},
    BadCase{"UnclosedClass", "[a-"},
    BadCase{"ReversedRange", "a{3,1}"},
    BadCase{"NothingToRepeat", "*a"},
    BadCase{"InvalidUtf8", "\xff"},
    BadCase{"SingleByteEscape", "a\\Cb"}
), [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(BadPattern, IsARuntimeErrorAtTheRightOffset) {
    try {
        regex::rpattern pat("ab(c");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The exception was caught through its base class, as a caller who knows only
        // std::runtime_error would do. Catching by reference keeps the real type, so dynamic_cast
        // can confirm it.
        EXPECT_NE(dynamic_cast<const regex::bad_regexpr*>(&e), nullptr);
        EXPECT_NE(std::string(e.what()).find("parenthesis"), std::string::npos) << e.what();
        EXPECT_TRUE(std::string(e.what()).ends_with("at offset 4")) << e.what();
    }
}

} // namespace
