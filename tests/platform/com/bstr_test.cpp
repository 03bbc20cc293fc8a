/*
 * Checks the BSTR functions and the _bstr_t wrapper on text held as UTF-8 bytes, covering length,
 * embedded NULs, null pointers and ownership. Raw BSTRs are freed by hand, except where a _bstr_t
 * takes one over. Lengths are compared with std::string sizes, so they count bytes and not
 * characters.
 */
#include "platform/com/bstr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using com::_bstr_t;

const std::string kUtf8 = "Größe – 大小 – ½ ✓";

TEST(Bstr, AllocationKeepsBytesLengthAndNul) {
    BSTR text = com::BstrFromString(kUtf8);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(com::SysStringLen(text), kUtf8.size()) << "the length counts bytes of UTF-8";
    EXPECT_EQ(com::StringFromBstr(text), kUtf8);
    EXPECT_EQ(text[kUtf8.size()], '\0');
    com::SysFreeString(text);

    const char withNul[] = {'a', '\0', 'b'};
    BSTR counted = com::SysAllocStringLen(withNul, 3);
    EXPECT_EQ(com::SysStringLen(counted), 3u);
    EXPECT_EQ(com::StringFromBstr(counted), std::string(withNul, 3));
    com::SysFreeString(counted);

    // Without source text the four bytes must read as zeros, and the length is still 4.
    BSTR zeroed = com::SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(com::StringFromBstr(zeroed), std::string(4, '\0'));
    com::SysFreeString(zeroed);
}

TEST(Bstr, NullMeansEmpty) {
    EXPECT_EQ(com::SysStringLen(nullptr), 0u);
    EXPECT_EQ(com::StringFromBstr(nullptr), "");
    com::SysFreeString(nullptr);

    _bstr_t none;
    EXPECT_EQ(static_cast<BSTR>(none), nullptr);
    EXPECT_STREQ(static_cast<const char*>(none), "") << "never a null text pointer";
    EXPECT_EQ(none.length(), 0u);
    std::string s = static_cast<const char*>(none);
    EXPECT_EQ(s, "");
}

TEST(BstrWrapper, TakesOverOrCopiesAGivenText) {
    BSTR raw = com::BstrFromString("owned");
    // From here raw belongs to taken and must not be freed by hand.
    _bstr_t taken(raw, false);
    EXPECT_EQ(static_cast<BSTR>(taken), raw) << "fCopy false takes the BSTR over";
    _bstr_t copied(raw, true);
    EXPECT_NE(static_cast<BSTR>(copied), raw);
    EXPECT_EQ(copied.str(), "owned");

    // An [out] place: the text held before is freed.
    *copied.GetAddress() = com::BstrFromString("other");
    EXPECT_EQ(copied.str(), "other");
    // The explicit 3 matters: built from the literal alone, the string would end at the NUL with
    // length 1.
    _bstr_t fromString(std::string("x\0y", 3));
    EXPECT_EQ(fromString.length(), 3u) << "a std::string keeps its NULs";
}

} // namespace
