// CStr: the members whose behaviour callers rely on beyond std::string's.
#include "platform/win/cstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The sign runs opposite to strcmp: it tells how the argument compares with the text. "abc"
// against "ab" gives -1, because the argument is the smaller one. The results are exactly -1, 0 or
// 1, and callers may compare them as such.
TEST(CStr, CompareNoCaseOrdersByTheArgument) {
    struct Case {
        const char* text;
        const char* argument;
        int expected;
    } cases[] = {
        {"Abc", "aBC", 0},
        {"abc", "ab", -1},
        {"ab", "abc", 1},
        {"", "", 0},
        {"a", "", -1},
        {"", "a", 1},
        {"PowerBuilder", "POWERBUILDER", 0},
        {"x\xc3\xa9", "X\xc3\xa9", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.argument);
        EXPECT_EQ(CStr(c.text).CompareNoCase(c.argument), c.expected);
    }
    EXPECT_NE(CStr("abc").Compare("ABC"), 0);
}

// Tokenize advances position itself, so the loop only passes the same variable back until the call
// returns false.
std::vector<std::string> AllTokens(const CStr& text, const char* delimiters) {
    std::vector<std::string> tokens;
    CStr token = "before";
    int position = 0;
    while (text.Tokenize(token, delimiters, position))
        tokens.push_back(token);
    return tokens;
}

TEST(CStr, TokenizeSkipsRunsOfDelimiters) {
    EXPECT_EQ(AllTokens("a||b", "|"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(AllTokens("url|user:me|rev:5", "|"), (std::vector<std::string>{"url", "user:me", "rev:5"}));
    EXPECT_EQ(AllTokens("", "|"), std::vector<std::string>{});

    CStr text = "|x|";
    CStr token;
    int position = 0;
    EXPECT_TRUE(text.Tokenize(token, "|", position));
    EXPECT_EQ(token, "x");
    // In "|x|" the token sits at index 1, and position ends just behind it, on the closing
    // delimiter. The next call finds only that delimiter and returns false.
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(text.Tokenize(token, "|", position));

    // At the end the token is left as it was.
    token = "kept";
    position = 3;
    EXPECT_FALSE(text.Tokenize(token, "|", position));
    EXPECT_EQ(token, "kept");
}

TEST(CStr, ReplaceDoesNotReplaceWhatItInserted) {
    CStr text = "aXa";
    // The return value counts replacements, here the two found in the original "aXa".
    EXPECT_EQ(text.Replace("a", "aa"), 2);
    EXPECT_EQ(text, "aaXaa");
    CStr path = "C:\\w\\x";
    path.Replace('\\', '/');
    EXPECT_EQ(path, "C:/w/x");
}

TEST(CStr, PartsAndPositions) {
    CStr text = "abcdef";
    EXPECT_EQ(text.Left(2), "ab");
    EXPECT_EQ(text.Left(99), "abcdef");
    EXPECT_EQ(text.Right(2), "ef");
    EXPECT_EQ(text.Right(99), "abcdef");
    EXPECT_EQ(text.Mid(4), "ef");
    EXPECT_EQ(text.Mid(6), "");
    EXPECT_EQ(text.Mid(1, 2), "bc");
    // An index equal to the length gives an empty string, as Mid(6) does, while one past it
    // throws. GetAt and SetAt are stricter and refuse the length itself.
    EXPECT_THROW(text.Mid(7), std::out_of_range);
    EXPECT_THROW(text.GetAt(6), std::out_of_range);
    EXPECT_THROW(text.GetAt(-1), std::out_of_range);
    EXPECT_THROW(text.SetAt(6, 'x'), std::out_of_range);
    EXPECT_EQ(text.Find('c'), 2);
    EXPECT_EQ(text.Find("de", 1), 3);
    EXPECT_EQ(text.Find("de", 4), -1);
    // A start far beyond the end is simply not found; it does not throw.
    EXPECT_EQ(text.Find("a", 99), -1);
    EXPECT_EQ(CStr("a/b/c").ReverseFind('/'), 3);
    EXPECT_EQ(text.ReverseFind('z'), -1);
}

TEST(CStr, TrimBufferCaseAndReverse) {
    CStr text = " \t x y \r\n";
    text.TrimLeft();
    EXPECT_EQ(text, "x y \r\n");
    text.TrimRight();
    EXPECT_EQ(text, "x y");

    CStr buffer;
    char* characters = buffer.GetBuffer(16);
    EXPECT_EQ(buffer.GetLength(), 16);
    std::snprintf(characters, 16, "%d", 42);
    // GetBuffer has set the length to 16, so the string must be cut back to the two characters
    // that were written. Otherwise it would still compare as 16 characters long.
    buffer.resize(std::strlen(buffer.c_str()));
    EXPECT_EQ(buffer, "42");

    CStr word = "abc.dsp";
    word.MakeUpper();
    EXPECT_EQ(word, "ABC.DSP");
    word.MakeReverse();
    EXPECT_EQ(word, "PSD.CBA");
    EXPECT_EQ(CStr('-', 3), "---");
    // A null pointer makes an empty string, which std::string's own constructor does not promise.
    EXPECT_EQ(CStr(static_cast<const char*>(nullptr)), "");
}

} // namespace
