#include "platform/com/bstr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using com::_bstr_t;

const std::string kUtf8 = "Größe – 大小 – ½ ✓";

TEST(Bstr, AllocationKeepsBytesLengthAndNul) {
    BSTR text = com::SysAllocString(kUtf8.c_str());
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

    BSTR zeroed = com::SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(com::StringFromBstr(zeroed), std::string(4, '\0'));
    com::SysFreeString(zeroed);
}

TEST(Bstr, NullMeansEmpty) {
    EXPECT_EQ(com::SysAllocString(nullptr), nullptr);
    EXPECT_EQ(com::SysStringLen(nullptr), 0u);
    EXPECT_EQ(com::StringFromBstr(nullptr), "");
    com::SysFreeString(nullptr);

    _bstr_t none;
    EXPECT_EQ(none.GetBSTR(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(none), "") << "never a null text pointer";
    EXPECT_TRUE(!none);
    EXPECT_EQ(none, _bstr_t(""));
    std::string s = static_cast<const char*>(none);
    EXPECT_EQ(s, "");
}

TEST(Bstr, ReallocationReplacesAndMayReadItsOwnText) {
    BSTR text = com::SysAllocString("abcdef");
    ASSERT_TRUE(com::SysReAllocStringLen(&text, text + 2, 3));
    EXPECT_EQ(com::StringFromBstr(text), "cde");
    ASSERT_TRUE(com::SysReAllocString(&text, kUtf8.c_str()));
    EXPECT_EQ(com::StringFromBstr(text), kUtf8);
    com::SysFreeString(text);
}

TEST(BstrWrapper, CopiesAreIndependent) {
    _bstr_t a(kUtf8.c_str());
    _bstr_t b = a;
    EXPECT_NE(a.GetBSTR(), b.GetBSTR());
    EXPECT_EQ(a, b);
    *b.GetAddress() = com::SysAllocString("other");
    EXPECT_EQ(a.str(), kUtf8) << "writing through one copy leaves the other";
    EXPECT_EQ(b, "other");

    _bstr_t moved = std::move(a);
    EXPECT_EQ(moved.str(), kUtf8);
    EXPECT_EQ(a.GetBSTR(), nullptr);

    b = moved;
    EXPECT_EQ(b.str(), kUtf8);
    _bstr_t& alias = b;
    b = alias; // self-assignment keeps the text
    EXPECT_EQ(b.str(), kUtf8);
}

TEST(BstrWrapper, AttachDetachAndCopyOwnership) {
    BSTR raw = com::SysAllocString("owned");
    _bstr_t taken(raw, false);
    EXPECT_EQ(taken.GetBSTR(), raw) << "fCopy false takes the BSTR over";
    _bstr_t copied(raw, true);
    EXPECT_NE(copied.GetBSTR(), raw);

    BSTR out = taken.Detach();
    EXPECT_EQ(out, raw);
    EXPECT_EQ(taken.length(), 0u);
    taken.Attach(out); // freed by `taken` again

    BSTR dup = copied.copy();
    EXPECT_EQ(com::StringFromBstr(dup), "owned");
    com::SysFreeString(dup);
    EXPECT_EQ(copied.copy(false), copied.GetBSTR());

    BSTR other = com::SysAllocString("x");
    copied.Assign(other); // copies: `other` stays the caller's
    EXPECT_NE(copied.GetBSTR(), other);
    EXPECT_EQ(copied, "x");
    com::SysFreeString(other);
}

TEST(BstrWrapper, ConcatenationAndComparison) {
    _bstr_t path("C:/wc/");
    path += _bstr_t("dépôt");
    EXPECT_EQ(path, "C:/wc/dépôt");
    EXPECT_EQ(path + "/a.c", _bstr_t("C:/wc/dépôt/a.c"));
    EXPECT_TRUE(_bstr_t("a") < _bstr_t("b"));
    EXPECT_FALSE(_bstr_t("a") == _bstr_t(std::string("a\0b", 3))) << "compared by length, not up to a NUL";
    _bstr_t fromString(std::string("x\0y", 3));
    EXPECT_EQ(fromString.length(), 3u) << "a std::string keeps its NULs";
}

} // namespace
