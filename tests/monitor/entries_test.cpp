/*
 * Feeds literal texts to the parsers of Subversion and CVS entries files and compares the whole
 * result, file names with their states, usually revisions. A helper puts the head of a text format
 * before the entries under test. The line finder and the file reader are tested apart from the
 * parsers, the reader on real files in a sandbox.
 */
#include "monitor/entries.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

using tillet::EntriesResult;

namespace {

struct ParseCase {
    const char* what;
    std::string text;
    EntriesResult expected;
};

// A "this dir" entry as the text formats begin, then the entries given.
std::string TextEntries(const std::string& format, const std::string& entries) {
    // The first line end closes the format line and the second is the empty name of the folder's
    // own entry. A form feed line ends that entry, so the given text starts at a name.
    return format +
           "\n\ndir\n7\nfile:///r/trunk\nfile:///r\n\n\n\n2024-01-01T00:00:00.000000Z\n7\njoe\n\f\n" +
           entries;
}

TEST(SubversionEntries, EachFormatGivesEveryFileItsState) {
    // An entry starts with name, kind and revision, one to a line. In the format 9 case the
    // revision line is empty; counting on from it, the file's address is line one and the
    // 2023-12-31 time line six, so that time becomes the state, not the 2024 one on line four.
    const ParseCase cases[] = {
        {"format 10, revisions on their lines",
         TextEntries("10", "a.c\nfile\n5\nfile:///r/trunk/a.c\n\f\nsub\ndir\n\f\nb.c\nfile\n6\n\f\n"),
         {{"a.c", "5"}, {"b.c", "6"}}},
        {"format 9, an empty revision line takes the sixth line after it",
         TextEntries("9", "b.c\nfile\n\nfile:///r/trunk/b.c\nfile:///r\n\n2024-01-02T00:00:00.000000Z\nd41d8c"
                          "d98f00b204e9800998ecf8427e\n2023-12-31T10:00:00.000000Z\n4\njoe\n\f\n"),
         {{"b.c", "2023-12-31T10:00:00.000000Z"}}},
        {"format 8, a short entry with an empty revision line has an empty state",
         TextEntries("8", "c.c\nfile\n\n\f\nd.c\nfile\n3\n\f\n"),
         {{"c.c", ""}, {"d.c", "3"}}},
        {"a name ending in the word is a name",
         TextEntries("10", "makefile\nfile\n4\n\f\n"),
         {{"makefile", "4"}}},
        {"a file named file is a name, not a kind line",
         TextEntries("10", "file\nfile\n4\n\f\nnext.c\nfile\n5\n\f\n"),
         {{"file", "4"}, {"next.c", "5"}}},
        {"a folder named file is no file",
         TextEntries("10", "file\ndir\n\f\nx.c\nfile\n2\n\f\n"),
         {{"x.c", "2"}}},
        {"a state line with no line end after it is empty", TextEntries("10", "e.c\nfile\n8"), {{"e.c", ""}}},
        {"leading white space before the format number",
         "  \n" + TextEntries("10", "a.c\nfile\n5\n\f\n"),
         {{"a.c", "5"}}},
        {"XML: files with and without revision, folders skipped",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<wc-entries xmlns=\"svn:\">\n"
         "<entry committed-rev=\"3\" name=\"\" kind=\"dir\" revision=\"3\"/>\n"
         "<entry name=\"a.c\" kind=\"file\" revision=\"3\"/>\n"
         "<entry\n   name=\"norev.c\"\n   kind=\"file\"\n   committed-rev=\"2\"/>\n"
         "<entry name=\"sub\" kind=\"dir\"/>\n</wc-entries>\n",
         {{"a.c", "3"}, {"norev.c", ""}}},
        {"XML: escapes in names are decoded",
         "<?xml version=\"1.0\"?>\n<wc-entries>\n"
         "<entry name=\"a&amp;b &lt;1&gt; &quot;q&quot; &apos;s&apos;.c\" kind=\"file\" revision=\"1\"/>\n"
         "<entry name=\"caf&#233;&#x2E;c\" kind=\"file\" revision=\"2\"/>\n"
         "<entry name=\"&bogus;.c\" kind=\"file\" revision=\"3\"/>\n</wc-entries>\n",
         {{"a&b <1> \"q\" 's'.c", "1"}, {"caf\xC3\xA9.c", "2"}, {"&bogus;.c", "3"}}},
        {"XML: a name given twice keeps its last state",
         "<?xml?><entry name=\"a.c\" kind=\"file\" revision=\"1\"/><entry name=\"a.c\" kind=\"file\" "
         "revision=\"2\"/>",
         {{"a.c", "2"}}},
        {"XML: an entry that is never closed is not read",
         "<?xml?><entry name=\"a.c\" kind=\"file\" revision=\"1\"/><entry name=\"b.c\" kind=\"file\"",
         {{"a.c", "1"}}},
    };
    // An extra name fails as well as a missing one. In the escapes case &#233; becomes the two
    // UTF-8 bytes C3 A9 and &#x2E; a full stop, while the unknown &bogus; stays as written.
    for (const ParseCase& c : cases)
        EXPECT_EQ(tillet::ParseSvnEntries(c.text), c.expected) << c.what;
}

TEST(CvsEntries, FileLinesGiveNameAndRevisionAndOtherLinesAreSkipped) {
    const ParseCase cases[] = {
        {"files and folders",
         "/a.c/1.4/Mon Jan  1 00:00:00 2024//\nD/sub////\n/b.c/1.2/dummy//\r\n/new.c/0/dummy "
         "timestamp//\nD\n",
         {{"a.c", "1.4"}, {"b.c", "1.2"}, {"new.c", "0"}}},
        {"any run of line ends, and a last line without one",
         "\r\n\r\n/a.c/1.1/x//\n\n\r/b.c/1.9",
         {{"a.c", "1.1"}, {"b.c", "1.9"}}},
        {"a line without a second slash names no file", "/lonely\n/c.c/1.3/x//\n", {{"c.c", "1.3"}}},
        {"empty", "", {}},
    };
    // "D/sub////" and a lone "D" give nothing, and "/b.c/1.9" gives 1.9 though neither a slash nor
    // a line end follows the revision.
    for (const ParseCase& c : cases)
        EXPECT_EQ(tillet::ParseCvsEntries(c.text), c.expected) << c.what;
}

TEST(EntriesLines, TheNextLineStartsAfterAnyRunOfLineEnds) {
    struct Case {
        const char* text;
        long from;
        long expected;
    };
    const Case cases[] = {
        {"ab\ncd", 0, 3}, {"ab\r\n\r\ncd", 1, 6}, {"ab\n", 0, -1},    {"ab", 0, -1},
        {"", 0, -1},      {"\n\nx", 0, 2},        {"ab\ncd", -1, -1},
    };
    // From 1 in "ab\r\n\r\ncd" the run of line ends covers 2 to 5, so the answer is 6. -1 means no
    // further line, also when the text stops right after a line end, and a start of -1 gives -1
    // again.
    for (const Case& c : cases)
        EXPECT_EQ(tillet::NextLineStart(c.from, c.text), c.expected) << c.text << " from " << c.from;
}

class ReadWholeFileTest : public testsupport::SandboxTest {};

TEST_F(ReadWholeFileTest, ReadsFilesButNeitherLinksNorFolders) {
    // The length is given because a plain literal would end at the nul: 5 + 1 + 8 bytes make 14.
    testsupport::WriteFile(Path("f"), std::string("bytes\0with nul", 14));
    std::filesystem::create_symlink(Path("f"), Path("link"));
    std::string text = "kept";
    ASSERT_TRUE(tillet::ReadWholeFile(Path("f").string(), text));
    EXPECT_EQ(text, std::string("bytes\0with nul", 14));
    // Set back so the last check shows that none of the three failed reads touched the caller's
    // text.
    text = "kept";
    EXPECT_FALSE(tillet::ReadWholeFile(Path("link").string(), text));
    EXPECT_FALSE(tillet::ReadWholeFile(sandbox().Root().string(), text));
    EXPECT_FALSE(tillet::ReadWholeFile(Path("missing").string(), text));
    EXPECT_EQ(text, "kept");
}

} // namespace
