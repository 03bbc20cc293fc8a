// The issue-id scan: one expression, two steps, or the issue line of the message template; each
// range checked against the text it covers.
#include "provider/operations/issue_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the ranges FindIssueIds reports by turning each one back into text, so a bound that is
// off by one shows up as a wrong string. Ids cuts Start up to but not including End out of the
// very message it passed in, keeping the order returned and turning an empty range into an empty
// text. The table test sends each form of tracker setting through it, while the runaway test calls
// the scan directly since it expects no ranges.
std::vector<std::string> Ids(const std::string& message, const std::string& regex1, const std::string& regex2,
                             const std::string& messageTemplate) {
    std::vector<std::string> texts;
    for (const IssueIdRange& id : FindIssueIds(message, regex1, regex2, messageTemplate))
        texts.push_back(
            message.substr(static_cast<size_t>(id.Start), static_cast<size_t>(id.End - id.Start)));
    return texts;
}

using Texts = std::vector<std::string>;

TEST(FindIssueIds, FindsIdsAsEachFormOfTheTrackerDefinesThem) {
    // Matches a whole reference rather than one number: in "Fixes issues #12 and #34, see Issue
    // #5" it takes "issues #12 and #34" and then "Issue #5", and the second expression picks 12,
    // 34 and 5 out of those.
    const std::string twoStep1 = "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+";
    struct Row {
        const char* what;
        std::string message, regex1, regex2, messageTemplate;
        // Compared as a whole vector, so order, count and empty ids all matter.
        Texts ids;
    } rows[] = {
        {"two steps: the numbers inside every reference",
         "Fixes issues #12 and #34, see Issue #5",
         twoStep1,
         "(\\d+)",
         "",
         {"12", "34", "5"}},
        {"one step with one group: the group's text", "bug 17 and bug 4", "bug (\\d+)", "", "", {"17", "4"}},
        {"one step without a group: nothing", "bug 17", "bug \\d+", "", "", {}},
        {"one step with two groups: the range group 1 ends with",
         "#12 #345",
         "(#(\\d+))",
         "",
         "",
         {"12", "345"}},
        {"an expression that does not compile", "bug 17", "bug (\\d+", "", "", {}},
        {"the template in the last line",
         "Fix it\nIssue: 12,34\n\r\n",
         "",
         "",
         "Issue: %BUGID%",
         {"12", "34"}},
        {"the template in the first line when the last does not fit",
         "Issue: 7\nFix it",
         "",
         "",
         "Issue: %BUGID%",
         {"7"}},
        {"an empty id between two commas", "Issue: 12,,34", "", "", "Issue: %BUGID%", {"12", "", "34"}},
        {"commas alone: one empty id", "Issue: ,,", "", "", "Issue: %BUGID%", {""}},
        {"commas at either end are dropped", "Issue: ,5,", "", "", "Issue: %BUGID%", {"5"}},
        {"a suffix must end the line", "[Issue 9]", "", "", "[Issue %BUGID%]", {"9"}},
        {"a line without the prefix", "Issue 9", "", "", "Bug: %BUGID%", {}},
        {"a template without the marker", "Bug: 9", "", "", "Bug: ", {}},
        {"prefix and suffix overlapping the line", "[]", "", "", "[%BUGID%]", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Ids(row.message, row.regex1, row.regex2, row.messageTemplate), row.ids);
    }
}

TEST(FindIssueIds, AnExpressionThatWouldRunAwayEndsTheScanInsteadOfHangingTheCommit) {
    const std::string message(40, 'a');
    // The nested repeats can split forty letters in exponentially many ways, and the "!" keeps "$"
    // from matching, so a backtracking matcher would try them all.
    EXPECT_TRUE(FindIssueIds(message + "!", "(a+)+$", "", "").empty());
    // The same with a second expression given; no "b" ever follows.
    EXPECT_TRUE(FindIssueIds(message + "!", "(x|(a+)+)+b", "(\\d)", "").empty());
}

} // namespace
