/*
 * Checks how arbitrary text is turned into a test name: first against exact expected names, then
 * for allowed characters and for different names from similar texts.
 */
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using testsupport::CaseName;

namespace {

TEST(CaseName, KeepsLettersAndDigitsAndSpellsOutTheRestInParts) {
    // A run of special characters becomes one part, and underscores separate the parts:
    // "/wc/src/.." gives Slash, wc, Slash, src, SlashDotDot. An underscore in the text is spelled
    // out, so it can't pass for a separator.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Stop", "Stop"},
        {"stop ", "stop_Space"},
        {"", "Empty"},
        {"-1", "Minus_1"},
        {"C:\\dir\\file.txt", "C_ColonBackslash_dir_Backslash_file_Dot_txt"},
        {"/wc/src/..", "Slash_wc_Slash_src_SlashDotDot"},
        {"a_b", "a_Underscore_b"},
        {std::string("\xC3\xA9\n", 3), "ByteC3ByteA9Newline"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(CaseName(text), name) << text;
}

TEST(CaseName, GivesOnlyCharactersATestNameMayHoldAndTellsNeighbouringTextsApart) {
    const std::vector<std::string> texts = {"/wc/src/..", "/wc/src/../", "//", "/",    "",    "a/b",
                                            "a\\b",       "a b",         "ab", "\x01", "\x7f"};
    std::set<std::string> names;
    for (const std::string& text : texts) {
        const std::string name = CaseName(text);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
                  std::string::npos)
            << name;
        // insert reports false for a name already present, so two texts sharing a name fail here.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

} // namespace
