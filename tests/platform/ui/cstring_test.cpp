// CString: the rules dialog code relies on where they are not CStr's.
#include "platform/ui/cstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CStringTest, PositionsOutsideTheTextAreClampedOrFindNothing) {
    const CString text("abcabc");
    EXPECT_EQ(text.Find('b', -1), -1);
    EXPECT_EQ(text.Find("bc", -1), -1);
    EXPECT_EQ(text.Find('b', 2), 4);
    EXPECT_EQ(text.Find("bc", 7), -1);
    EXPECT_EQ(text.Mid(-2), "abcabc");
    EXPECT_EQ(text.Mid(9), "");
    EXPECT_EQ(text.Mid(-1, 2), "ab");
    EXPECT_EQ(text.Mid(4, 9), "bc");
    EXPECT_EQ(text.Left(-1), "");
    EXPECT_EQ(text.Right(9), "abcabc");
    EXPECT_EQ(CString("abc", -1), "");
}

TEST(CStringTest, CompareNoCaseOrdersThisTextAgainstTheArgument) {
    struct Case {
        const char* text;
        const char* argument;
        int expected;
    } cases[] = {
        {"Abc", "aBC", 0}, {"abc", "ab", 1}, {"ab", "abc", -1}, {"", "", 0}, {"a", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.argument != nullptr ? c.argument : "null"));
        EXPECT_EQ(CString(c.text).CompareNoCase(c.argument), c.expected);
    }
}

TEST(CStringTest, EditsChainAndFormatsAppend) {
    CString text("  Mixed Case \t");
    EXPECT_EQ(text.Trim().MakeUpper(), "MIXED CASE");
    EXPECT_EQ(text.MakeLower().TrimLeft(), "mixed case");
    text.Format("%d-%s", 7, "x");
    text.AppendFormat("/%02d", 3);
    EXPECT_EQ(text, "7-x/03");
    EXPECT_EQ(text.Replace("-", "--"), 1);
    EXPECT_STREQ(static_cast<const char*>(text), "7--x/03");
    EXPECT_EQ(std::strlen(text), 7u);
}

} // namespace
