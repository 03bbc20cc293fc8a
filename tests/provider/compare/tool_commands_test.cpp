// The argument vectors of configured compare and conflict programs: templates split first, then
// filled, so no path can become a second argument or a command.
#include "provider/compare/tool_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Holds blanks, both kinds of quotes and a semicolon, at which a shell or a splitter would cut.
const char* const kOdd = "/w/it's a \"quoted\" name; rm -rf x.c";

TEST(CompareToolArguments, EachPlaceholderBecomesExactlyItsPathWhateverThePathHolds) {
    struct Case {
        const char* parameters;
        const char* first;
        const char* second;
        // A lone "/" is the marker for a comparison without an ancestor.
        const char* ancestor;
        // Holds the arguments after the program, which is put in front in the loop.
        Args expected;
    } cases[] = {
        {"%first %second", "/w/a.c", "/w/b.c", "/", {"/w/a.c", "/w/b.c"}},
        {"%first %second", kOdd, "/w/b c.c", "/", {kOdd, "/w/b c.c"}},
        {"%2 %1", "/w/a.c", "/w/b.c", "/", {"/w/b.c", "/w/a.c"}},
        {"\"%first\" %first", "/w/a b.c", "/w/b.c", "/", {"/w/a b.c", "/w/a b.c"}},
        {"/base:%first /mine:%second /theirs:%ancestor",
         "/w/a b.c",
         "/w/b.c",
         "/w/c;d.c",
         {"/base:/w/a b.c", "/mine:/w/b.c", "/theirs:/w/c;d.c"}},
        // A two-way template that still names the ancestor gets the two-way marker.
        {"%first %second %ancestor", "/w/a.c", "/w/b.c", "/", {"/w/a.c", "/w/b.c", "/"}},
        // A value is never searched for placeholders again.
        {"%1 %2", "/w/%2.c", "/w/b.c", "/", {"/w/%2.c", "/w/b.c"}},
        {"", "/w/a.c", "/w/b.c", "/", {}},
    };
    for (const Case& c : cases) {
        // The program's path has a blank and no quotes, yet stays one argument.
        Args expected{"/opt/my tool/cmp"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // Quotes in a template group and then vanish, so "\"%first\" %first" gives the same path
        // twice; an empty template leaves the program alone.
        EXPECT_EQ(CompareToolArguments("/opt/my tool/cmp", c.parameters,
                                       {c.first, c.second, c.ancestor, "", "", ""}),
                  expected)
            << c.parameters;
    }
}

TEST(CompareToolArguments, RevisionsAndTheFileNameFillTheirOwnPlaceholders) {
    const CompareRequest request{"/tmp/KwH1/123_main.cpp", "/w/main.cpp", "/", "123", "LOCAL", ""};
    // Quotes around the program are taken off. "%first_rev" must not be read as "%first" followed
    // by "_rev", which would put the whole path before "_rev" where "123" belongs. The file name
    // is the one without the revision prefix.
    EXPECT_EQ(CompareToolArguments("\"/bin/cmp\"", "-t %file_name@%first_rev %second_rev %first", request),
              (Args{"/bin/cmp", "-t", "main.cpp@123", "LOCAL", "/tmp/KwH1/123_main.cpp"}));
}

// The prefix is as long as the revision plus one for the underscore: "HEAD" takes five characters
// off "HEAD_main.cpp". With "LOCAL" or no revision the name stays whole, even if it starts with
// digits.
TEST(CompareFileName, DropsTheRevisionPrefixOfATemporaryCopyOnly) {
    struct Case {
        const char* first;
        const char* revision;
        const char* name;
    } cases[] = {
        {"/tmp/KwH1/123_main.cpp", "123", "main.cpp"},
        {"/tmp/KwH1/HEAD_main.cpp", "HEAD", "main.cpp"},
        {"/w/123_main.cpp", "LOCAL", "123_main.cpp"},
        {"/w/123_main.cpp", "", "123_main.cpp"},
        {"/w/ab", "123", ""},
        {"main.cpp", "", "main.cpp"},
    };
    // A name shorter than the prefix gives an empty text: "123" would take four characters from
    // "ab".
    for (const Case& c : cases)
        EXPECT_EQ(CompareFileName(c.first, c.revision), c.name) << c.first << " " << c.revision;
}

TEST(ConflictToolArguments, FollowsTheProgramAndParameterSettings) {
    // In order: the merged file, base, theirs and mine, then the revisions of base and theirs; the
    // rows show which placeholder takes which.
    const ConflictRequest request{"/w/a b.txt", "/w/a b.txt.r1", "/w/a b.txt.r3", "/w/a b.txt.mine", "1",
                                  "3"};
    struct Case {
        // A path with blanks may stand here without quotes. When it is quoted, what follows the
        // closing quote becomes arguments, as "-q" does.
        const char* program;
        // The two default files are added only where no placeholder names a file; the last row
        // names %base, so nothing is added to it.
        const char* parameters;
        Args expected;
    } cases[] = {
        {"/opt/my merge/tool", "%merged %theirs", {"/opt/my merge/tool", "/w/a b.txt", "/w/a b.txt.r3"}},
        {"\"/opt/my merge/tool\"", "%merged %theirs", {"/opt/my merge/tool", "/w/a b.txt", "/w/a b.txt.r3"}},
        {"\"/opt/merge\" -q", "", {"/opt/merge", "-q", "/w/a b.txt", "/w/a b.txt.r3"}},
        // Neither names a file: the conflicted file and the repository version are passed.
        {"/opt/merge", "-auto", {"/opt/merge", "-auto", "/w/a b.txt", "/w/a b.txt.r3"}},
        // A program holding "%" is the whole template; the parameters are not used.
        {"/opt/merge %base %mine %theirs -o %merged",
         "%theirs",
         {"/opt/merge", "/w/a b.txt.r1", "/w/a b.txt.mine", "/w/a b.txt.r3", "-o", "/w/a b.txt"}},
        {"/opt/merge",
         "/title:%file_name@%base_rev..%theirs_rev /base:%base",
         {"/opt/merge", "/title:a b.txt@1..3", "/base:/w/a b.txt.r1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConflictToolArguments(c.program, c.parameters, request), c.expected)
            << c.program << " | " << c.parameters;
}

TEST(ConflictToolArguments, APathWithQuotesAndSemicolonsStaysOneArgument) {
    const std::string odd = kOdd;
    const ConflictRequest request{
        odd.c_str(), (odd + ".r1").c_str(), (odd + ".r2").c_str(), (odd + ".mine").c_str(), "1", "2"};
    // The template's quotes disappear in the split, while those inside the path are filled in
    // later and stay.
    EXPECT_EQ(ConflictToolArguments("/opt/merge", "\"%merged\" %theirs", request),
              (Args{"/opt/merge", odd, odd + ".r2"}));
}

TEST(ConflictFileRevision, IsTheNumberAfterTheLastDotAndOneLetter) {
    EXPECT_EQ(ConflictFileRevision("/w/a.txt.r12"), "12");
    // The part after the dot is not checked for digits, so "mine" gives "ine".
    EXPECT_EQ(ConflictFileRevision("/w.d/a.txt.mine"), "ine");
    // The dot is looked for in the file's name, not in the folder "w.d"; a name without one loses
    // its first letter.
    EXPECT_EQ(ConflictFileRevision("/w.d/noext"), "oext");
    // Nothing after the dot gives an empty text.
    EXPECT_EQ(ConflictFileRevision("/w/a."), "");
}

} // namespace
