#include "platform/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Span = std::pair<std::size_t, std::size_t>; // start, length
constexpr std::size_t kNone = regex::npos;

std::vector<Span> AllMatches(const regex::rpattern& pat, std::string_view text, std::size_t offset = 0,
                             std::size_t length = kNone) {
    std::vector<Span> out;
    regex::match_iterator it(pat, text, offset, length);
    regex::match_results m;
    while (it.next(m)) {
        out.emplace_back(m.rstart(), m.rlength());
        if (out.size() > 4 * (text.size() + 1))
            ADD_FAILURE() << "walk does not end";
        if (out.size() > 4 * (text.size() + 1))
            break;
    }
    EXPECT_EQ(it.status(), regex::match_status::no_match);
    EXPECT_FALSE(m.matched());
    return out;
}

struct IterCase {
    const char* name;
    const char* pattern;
    unsigned flags;
    std::string text;
    std::size_t offset;
    std::size_t length;
    std::vector<Span> matches;
};

std::ostream& operator<<(std::ostream& os, const IterCase& c) {
    return os << c.name;
}

class Iterate : public ::testing::TestWithParam<IterCase> {};

TEST_P(Iterate, FindsEveryMatchOnce) {
    const IterCase& c = GetParam();
    regex::rpattern pat(c.pattern, c.flags);
    EXPECT_EQ(AllMatches(pat, c.text, c.offset, c.length), c.matches);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Iterate, ::testing::Values(
    IterCase{"Numbers", "\\d+", regex::NOFLAGS, "a1b22c333", 0, kNone, {{1, 1}, {3, 2}, {6, 3}}},
    IterCase{"NoneFound", "\\d+", regex::NOFLAGS, "abc", 0, kNone, {}},
    IterCase{"EmptyText", "\\d+", regex::NOFLAGS, "", 0, kNone, {}},
    // Empty matches: each place once, and the walk moves on.
    IterCase{"EmptyPatternEveryPlace", "", regex::NOFLAGS, "ab", 0, kNone, {{0, 0}, {1, 0}, {2, 0}}},
    IterCase{"EmptyAndNonEmpty", "x*", regex::NOFLAGS, "axb", 0, kNone, {{0, 0}, {1, 1}, {2, 0}, {3, 0}}},
    IterCase{"EmptyMatchStepsWholeCharacters", "", regex::NOFLAGS, "\xc3\xa9\xe2\x82\xac", 0, kNone,
             {{0, 0}, {2, 0}, {5, 0}}},
    IterCase{"EmptyMatchOverInvalidUtf8", "", regex::NOFLAGS, "a\xff" "b", 0, kNone,
             {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    IterCase{"LineStarts", "^", regex::MULTILINE, "a\nb\r\nc", 0, kNone, {{0, 0}, {2, 0}, {5, 0}}},
    IterCase{"LinesWithIds", "^\\w+ (\\d+)$", regex::MULTILINE, "bug 1\nnothing\nbug 22\n", 0, kNone,
             {{0, 5}, {14, 6}}},
    IterCase{"WholeTextAnchorOnce", "^\\w", regex::NOFLAGS, "a\nb\nc", 0, kNone, {{0, 1}}},
    // From an offset and inside a length.
    IterCase{"FromOffset", "\\d", regex::NOFLAGS, "1234", 2, kNone, {{2, 1}, {3, 1}}},
    IterCase{"InsideLength", "\\d", regex::NOFLAGS, "1234", 1, 2, {{1, 1}, {2, 1}}},
    IterCase{"EmptyInsideLength", "", regex::NOFLAGS, "abcd", 1, 2, {{1, 0}, {2, 0}, {3, 0}}},
    IterCase{"LookbehindSeesBeforeOffset", "(?<=#)\\d+", regex::NOFLAGS, "#12 #3", 1, kNone, {{1, 2}, {5, 1}}},
    IterCase{"OffsetInsideCharacter", "\\d", regex::NOFLAGS, "\xc3\xa9" "5", 1, kNone, {{2, 1}}},
    IterCase{"InvalidUtf8BetweenMatches", "\\d+", regex::NOFLAGS, "1\xff" "22\xc3" "3", 0, kNone,
             {{0, 1}, {2, 2}, {5, 1}}},
    IterCase{"OffsetPastEnd", "", regex::NOFLAGS, "ab", 3, kNone, {}}
), [](const ::testing::TestParamInfo<IterCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Iterate, EndedWalkStaysEnded) {
    regex::rpattern pat("a");
    regex::match_iterator it(pat, "a");
    regex::match_results m;
    EXPECT_TRUE(it.next(m));
    EXPECT_FALSE(it.next(m));
    EXPECT_FALSE(it.next(m));
    EXPECT_EQ(m.cbackrefs(), 1u);
    EXPECT_FALSE(m.group_matched(0));
}

TEST(Iterate, WalkKeepsItsPattern) {
    std::string text = "a1b2";
    regex::match_iterator it(regex::rpattern("\\d"), text);
    regex::match_results m;
    ASSERT_TRUE(it.next(m));
    EXPECT_EQ(m.rstart(), 1u);
    ASSERT_TRUE(it.next(m));
    EXPECT_EQ(m.rstart(), 3u);
    EXPECT_FALSE(it.next(m));
}

// Backtracking that would take longer than the age of the universe is stopped
// by the limit and reported as such, not as "no match".
TEST(Limit, CatastrophicBacktrackingIsStopped) {
    regex::rpattern pat("(a+)+$");
    std::string text = std::string(36, 'a') + "!";
    regex::match_results m;
    EXPECT_EQ(pat.search(text, m), regex::match_status::limit_exceeded);
    EXPECT_FALSE(m.matched());
    EXPECT_FALSE(m.group_matched(0));
    EXPECT_FALSE(m.group_matched(1));
    EXPECT_FALSE(m.error().empty());
}

TEST(Limit, StopsAWalkWithItsStatus) {
    regex::rpattern pat("(a+)+$", regex::MULTILINE);
    std::string text = "aa\n" + std::string(36, 'a') + "!\nfine";
    regex::match_iterator it(pat, text);
    regex::match_results m;
    ASSERT_TRUE(it.next(m));
    EXPECT_EQ(m.rstart(), 0u);
    EXPECT_FALSE(it.next(m));
    EXPECT_EQ(m.status(), regex::match_status::limit_exceeded);
    EXPECT_EQ(it.status(), regex::match_status::limit_exceeded);
    EXPECT_FALSE(it.error().empty());
    EXPECT_FALSE(it.next(m));
    EXPECT_EQ(it.status(), regex::match_status::limit_exceeded);
}

TEST(Limit, EachLimitIsEnforced) {
    // Every repetition of the group leaves a backtracking point behind it.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "ab";
    text += "c";
    const char* pattern = "(?:(a)|b)*c";

    regex::match_results m;
    EXPECT_EQ(regex::rpattern(pattern).search(text, m), regex::match_status::matched);
    EXPECT_EQ(m.rlength(), text.size());

    regex::match_limits tight_match;
    tight_match.match = 100;
    EXPECT_EQ(regex::rpattern(pattern, regex::NOFLAGS, tight_match).search(text, m),
              regex::match_status::limit_exceeded);

    regex::match_limits tight_depth;
    tight_depth.depth = 100;
    EXPECT_EQ(regex::rpattern(pattern, regex::NOFLAGS, tight_depth).search(text, m),
              regex::match_status::limit_exceeded);

    regex::match_limits tight_heap;
    tight_heap.heap_kib = 1;
    EXPECT_EQ(regex::rpattern(pattern, regex::NOFLAGS, tight_heap).search(text, m),
              regex::match_status::limit_exceeded);
}

TEST(Limit, PatternCannotRaiseIt) {
    regex::match_limits tight;
    tight.match = 1000;
    regex::rpattern pat("(*LIMIT_MATCH=100000000)(a+)+$", regex::NOFLAGS, tight);
    regex::match_results m;
    EXPECT_EQ(pat.search(std::string(36, 'a') + "!", m), regex::match_status::limit_exceeded);
}

// The issue-tracker scan: ids found by one expression with a group, or by a
// first expression for the issue part and a second for the ids inside it.
struct Id {
    std::size_t start;
    std::string text;
    bool operator==(const Id&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Id& id) {
    return os << id.start << ":" << id.text;
}

std::vector<Id> OneStep(const std::string& expr, const std::string& text) {
    regex::rpattern pat(expr, regex::MULTILINE);
    std::vector<Id> ids;
    regex::match_iterator it(pat, text);
    regex::match_results m;
    while (it.next(m)) {
        if (m.rlength(1) > 0)
            ids.push_back({m.rstart(1), std::string(m.backref(text, 1))});
    }
    EXPECT_EQ(it.status(), regex::match_status::no_match);
    return ids;
}

std::vector<Id> TwoSteps(const std::string& expr1, const std::string& expr2, const std::string& text) {
    regex::rpattern issues(expr1, regex::MULTILINE);
    regex::rpattern numbers(expr2, regex::MULTILINE);
    std::vector<Id> ids;
    regex::match_results part;
    regex::match_results id;
    for (std::size_t p = 0;
         issues.search(text, part, p) == regex::match_status::matched && part.rlength() > 0;
         p = part.rend()) {
        for (std::size_t q = part.rstart();
             numbers.search(text, id, q, part.rend() - q) == regex::match_status::matched && id.rlength() > 0;
             q = id.rend())
            ids.push_back({id.rstart(), std::string(id.backref(text, 0))});
    }
    return ids;
}

const std::string kMessage = "Fixed issue #12 and Issue 345.\n"
                             "This fixes issues #23, #24 and #25\r\n"
                             "see issue#7, ISSUE 8 and Issues: #100,#101\n"
                             "Refs #9 alone.";

TEST(IssueScan, OneExpressionWithGroup) {
    EXPECT_EQ(OneStep("[Ii]ssue #?(\\d+)", kMessage), (std::vector<Id>{{13, "12"}, {26, "345"}}));
}

TEST(IssueScan, TwoExpressions) {
    std::vector<Id> ids = TwoSteps("[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+", "(\\d+)", kMessage);
    EXPECT_EQ(ids,
              (std::vector<Id>{
                  {13, "12"}, {50, "23"}, {55, "24"}, {63, "25"}, {77, "7"}, {101, "100"}, {106, "101"}}));
    for (const Id& id : ids)
        EXPECT_EQ(kMessage.substr(id.start, id.text.size()), id.text);
}

TEST(IssueScan, SecondExpressionSeesOnlyTheIssuePart) {
    // The second expression alone would find 2024 too; inside the issue parts it must not.
    std::string text = "2024 release, issues #5 and #6 in 2024";
    EXPECT_EQ(TwoSteps("issues?(\\s*(,|and)?\\s*#\\d+)+", "\\d+", text),
              (std::vector<Id>{{22, "5"}, {29, "6"}}));
}

TEST(IssueScan, SharedPatternAcrossThreads) {
    regex::rpattern pat("[Ii]ssue #?(\\d+)", regex::MULTILINE);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "issue #" + std::to_string(i) + " text\n";
    std::vector<std::size_t> counts(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < counts.size(); ++t) {
        threads.emplace_back([&, t] {
            regex::match_iterator it(pat, text);
            regex::match_results m;
            while (it.next(m))
                ++counts[t];
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (std::size_t c : counts)
        EXPECT_EQ(c, 200u);
}

} // namespace
