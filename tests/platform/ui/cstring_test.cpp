// CString: the rules dialog code relies on where they are not CStr's.
#include "platform/ui/cstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CStringTest, AStartOutsideTheTextIsClamped) {
    const CString text("abcabc");
    EXPECT_EQ(text.Mid(-2), "abcabc");
    EXPECT_EQ(text.Mid(4), "bc");
    EXPECT_EQ(text.Mid(9), "");
}

TEST(CStringTest, TrimmingChainsAndTheTextViewsAsACString) {
    CString text("  Mixed Case \t");
    EXPECT_EQ(text.Trim().TrimLeft(), "Mixed Case");
    text.Format("%d-%s", 7, "x");
    EXPECT_EQ(text.Replace("-", "--"), 1);
    EXPECT_STREQ(static_cast<const char*>(text), "7--x");
    EXPECT_EQ(std::strlen(text), 4u);
}

} // namespace
