#include "platform/win/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Args expected;
};

// The documented examples of the Windows argument rules, each after a program name.
TEST(CommandLine, SplitsTheDocumentedExamples) {
    const SplitCase cases[] = {
        {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
        {R"(prog "ab\"c" "\\" d)", {"prog", "ab\"c", "\\", "d"}},
        {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"(prog a"b"" c d)", {"prog", R"(ab" c d)"}},
        // Blanks and tabs separate; runs of them count once; trailing ones give nothing.
        {"prog \t a\t\tb   ", {"prog", "a", "b"}},
        // An empty quoted argument is kept.
        {R"(prog "" x)", {"prog", "", "x"}},
        // Backslashes not before a quote stay as they are, also at the end.
        {R"(prog C:\dir\ x\)", {"prog", R"(C:\dir\)", R"(x\)"}},
        // The program name keeps its backslashes; quotes only group.
        {R"("C:\Program Files\tool.exe" /a)", {R"(C:\Program Files\tool.exe)", "/a"}},
        {R"("C:\dir\"x /a)", {R"(C:\dir\x)", "/a"}},
        {R"(C:\Pro"gram Fi"les\t.exe a)", {R"(C:\Program Files\t.exe)", "a"}},
        // A line beginning with a blank has an empty program name.
        {R"( -b -B "a b")", {"", "-b", "-B", "a b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::SplitCommandLine(c.line), c.expected) << "line: " << c.line;
}

TEST(CommandLine, SplitsParametersWithoutAProgramName) {
    EXPECT_EQ(win::SplitArguments(R"("C:\dir\" x)"), (Args{R"(C:\dir" x)"}));
    EXPECT_EQ(win::SplitArguments(R"( /base:"%base" /mine:%mine )"), (Args{"/base:%base", "/mine:%mine"}));
    EXPECT_TRUE(win::SplitArguments("  \t ").empty());
}

TEST(CommandLine, PlaceholdersAreFilledInOnePass) {
    const win::Placeholders values = {
        {"%base", "B"}, {"%base_rev", "12"}, {"%mine", "has %base inside"}, {"%theirs", ""}};
    // The longest placeholder wins, whatever the order of the table.
    EXPECT_EQ(win::FillPlaceholders("%base_rev:%base", values), "12:B");
    // An inserted value is never searched again.
    EXPECT_EQ(win::FillPlaceholders("%mine", values), "has %base inside");
    // Case matters; unknown and bare percent signs stay.
    EXPECT_EQ(win::FillPlaceholders("%BASE %other 100%", values), "%BASE %other 100%");
    EXPECT_EQ(win::FillPlaceholders("[%theirs]", values), "[]");
}

TEST(CommandLine, TemplateValuesStayInsideTheirArgument) {
    const std::string hostile = R"(C:\my files\a "b"; rm -rf ~ | x $(y) `z`.txt)";
    const win::Placeholders values = {{"%base", hostile}, {"%mine", "/tmp/mine file"}, {"%merged", ""}};

    EXPECT_EQ(win::FillCommandTemplate(R"("C:\tools\merge.exe" /base:"%base" /mine:%mine %merged)", values),
              (Args{R"(C:\tools\merge.exe)", "/base:" + hostile, "/mine:/tmp/mine file", ""}));

    // Parameter templates carry no program name.
    EXPECT_EQ(win::FillCommandTemplate("/theirs:%mine /base:%base", values, false),
              (Args{"/theirs:/tmp/mine file", "/base:" + hostile}));
    EXPECT_EQ(win::FillCommandTemplate(R"("%base" "%mine")", values, false),
              (Args{hostile, "/tmp/mine file"}));
}

} // namespace
