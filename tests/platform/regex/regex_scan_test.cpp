/*
 * Exercises regex searches that are stopped by their resource limits, repeated over a text or
 * shared by threads. The limit tests expect a costly search to end with limit_exceeded rather than
 * no_match. The scans walk through a message by starting each search where the previous match
 * ended, and collect ids with their byte offsets. OneStep takes the id from group 1 of a single
 * expression; TwoSteps lets a second expression look only inside what the first one matched.
 */
#include "platform/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Backtracking that would take longer than the age of the universe is stopped
// by the limit and reported as such, not as "no match".
TEST(Limit, CatastrophicBacktrackingIsStopped) {
    // The final "!" keeps $ from matching after the letters, so plain backtracking would try the
    // ways to split the 36 letters into runs, 2^35 of them from the first letter alone.
    regex::rpattern pat("(a+)+$");
    std::string text = std::string(36, 'a') + "!";
    regex::match_results m;
    EXPECT_EQ(pat.search(text, m), regex::match_status::limit_exceeded);
    EXPECT_FALSE(m.group_matched(0));
    EXPECT_FALSE(m.group_matched(1));
}

TEST(Limit, EachLimitIsEnforced) {
    // Every repetition of the group leaves a backtracking point behind it.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "ab";
    text += "c";
    const char* pattern = "(?:(a)|b)*c";

    regex::match_results m;
    // With the default limits the pattern matches all 4001 bytes, which shows that the failures
    // below come from the lowered limits and not from the pattern.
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

// The text of group i of a match.
std::string Group(const std::string& text, const regex::match_results& m, std::size_t i) {
    // Group i must have taken part in the match: an unset group starts at npos, and substr would
    // throw out_of_range.
    return text.substr(m.rstart(i), m.rlength(i));
}

std::vector<Id> OneStep(const std::string& expr, const std::string& text) {
    regex::rpattern pat(expr, regex::MULTILINE);
    std::vector<Id> ids;
    regex::match_results m;
    regex::match_status status = regex::match_status::no_match;
    // An empty match ends the scan, because p would stay where it is and the loop would never
    // finish.
    for (std::size_t p = 0;
         (status = pat.search(text, m, p)) == regex::match_status::matched && m.rlength() > 0; p = m.rend()) {
        if (m.rlength(1) > 0)
            ids.push_back({m.rstart(1), Group(text, m, 1)});
    }
    // Tells a completed scan from one cut short: after an exceeded limit or an empty match the
    // status is not no_match.
    EXPECT_EQ(status, regex::match_status::no_match);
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
        // The length shrinks as q advances, so the window keeps ending at the end of the issue
        // part. For "issues #23, #24 and #25", bytes 42 to 65 of kMessage, the windows are 23, 13
        // and 8 bytes long, and a last one of 0 bytes ends the loop.
        for (std::size_t q = part.rstart();
             numbers.search(text, id, q, part.rend() - q) == regex::match_status::matched && id.rlength() > 0;
             q = id.rend())
            ids.push_back({id.rstart(), Group(text, id, 0)});
    }
    return ids;
}

const std::string kMessage = "Fixed issue #12 and Issue 345.\n"
                             "This fixes issues #23, #24 and #25\r\n"
                             "see issue#7, ISSUE 8 and Issues: #100,#101\n"
                             "Refs #9 alone.";

TEST(IssueScan, OneExpressionWithGroup) {
    // The plural "issues", "issue#7" without its space and "ISSUE" in capitals do not fit this
    // expression, so two ids remain.
    EXPECT_EQ(OneStep("[Ii]ssue #?(\\d+)", kMessage), (std::vector<Id>{{13, "12"}, {26, "345"}}));
}

TEST(IssueScan, TwoExpressions) {
    // This expression allows the plural and lists but requires a # before each number, so 345 is
    // no longer found.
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
    // The issue part covers bytes 14 to 30, so both occurrences of 2024, at 0 and at 34, lie
    // outside the second search.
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
        // t is captured by value because the loop changes it. The references stay valid since the
        // threads are joined before the function ends. Each thread has its own match_results and
        // its own element of counts, so the pattern and the text are what they share.
        threads.emplace_back([&, t] {
            regex::match_results m;
            for (std::size_t p = 0; pat.search(text, m, p) == regex::match_status::matched; p = m.rend())
                ++counts[t];
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (std::size_t c : counts)
        EXPECT_EQ(c, 200u);
}

} // namespace
