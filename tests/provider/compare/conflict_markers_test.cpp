// Conflict-marker texts split into their sides and diff3's merged output made two-sided, with LF
// and CR LF line ends and empty lines kept; and the writer that never loses the file it replaces.
#include "provider/compare/captured_tools.h"
#include "provider/compare/conflict_markers.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

// The text with every LF turned into CR LF.
std::string Crlf(const std::string& text) {
    // The CR is added without a look at what precedes the LF, so the text must have plain LF ends:
    // one that already has CR LF would come out with CR CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(SplitConflictText, GivesEachSideWithTheFilesOwnLineEndsAndNoBaseSection) {
    // Each row holds a marked text and the two sides wanted from it. In the third, "x<<<<<<< a"
    // leaves "x" with a line end of its own on both sides, while "last", which ends the text
    // without one, gets none. In the fourth no closing marker follows, so "more" still belongs to
    // the second side and is absent from the first.
    struct Case {
        const char* what;
        std::string text;
        std::string first;
        std::string second;
    } cases[] = {
        {"a conflict as Subversion writes it",
         "one\n<<<<<<< .mine\nTWO mine\n||||||| .r1\ntwo\n=======\ntwo theirs\n>>>>>>> .r2\nthree\n",
         "one\nTWO mine\nthree\n", "one\ntwo theirs\nthree\n"},
        {"two-sided markers, empty lines on both sides and outside",
         "\n\none\n<<<<<<< a\n\nmine\n\n=======\n\n\ntheirs\n>>>>>>> b\n\n\nend\n\n\n",
         "\n\none\n\nmine\n\n\n\nend\n\n\n", "\n\none\n\n\ntheirs\n\n\nend\n\n\n"},
        {"text before the markers stays on its side", "x<<<<<<< a\nmine=======\ntheirs>>>>>>> b\nlast",
         "x\nmine\nlast", "x\ntheirs\nlast"},
        {"a conflict that is not closed runs to the end", "one\n<<<<<<< a\nmine\n=======\ntheirs\nmore\n",
         "one\nmine\n", "one\ntheirs\nmore\n"},
        {"two conflicts",
         "<<<<<<< a\n1\n=======\nI\n>>>>>>> b\nmid\n<<<<<<< a\n2\n||||||| o\n0\n=======\nII\n>>>>>>> b\n",
         "1\nmid\n2\n", "I\nmid\nII\n"},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            // Both strings start filled, so a split that appended to its results instead of
            // replacing them would fail.
            std::string first = "stale";
            std::string second = "stale";
            ASSERT_TRUE(SplitConflictText(crlf ? Crlf(c.text) : c.text, first, second)) << c.what;
            EXPECT_EQ(first, crlf ? Crlf(c.first) : c.first) << c.what << (crlf ? " (CR LF)" : " (LF)");
            EXPECT_EQ(second, crlf ? Crlf(c.second) : c.second) << c.what << (crlf ? " (CR LF)" : " (LF)");
        }
    }
}

TEST(SplitConflictText, ATextWithoutAnOpeningMarkerIsNoConflict) {
    std::string first;
    std::string second;
    // A separator and a closing marker do not make a conflict by themselves; only an opening
    // marker does. The false result comes with both strings still empty, not with a copy of the
    // text.
    EXPECT_FALSE(SplitConflictText("one\n=======\n>>>>>>> b\n", first, second));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
}

TEST(TwoSidedMarkers, DropsBaseSectionsAndKeepsOnlyTheNewSideOfASameChange) {
    // In the second row the opening marker carries the base's path, so its first side is just the
    // old text "two". The block is no real conflict: "two" and all the markers go, and "two
    // theirs" stays as ordinary text. The other rows name /w/mine there and keep both sides.
    struct Case {
        const char* what;
        std::string output;
        std::string expected;
    } cases[] = {
        {"a real conflict keeps both sides",
         "one\n<<<<<<< /w/mine\nTWO mine\n||||||| /w/base\ntwo\n=======\ntwo theirs\n>>>>>>> "
         "/w/theirs\nthree\n\nfour\n",
         "one\n<<<<<<< /w/mine\nTWO mine\n=======\ntwo theirs\n>>>>>>> /w/theirs\nthree\n\nfour\n"},
        {"a block naming the base keeps its new lines only",
         "one\n<<<<<<< /w/base\ntwo\n=======\ntwo theirs\n>>>>>>> /w/theirs\nthree\n",
         "one\ntwo theirs\nthree\n"},
        {"text before a base marker stays, the base lines go",
         "<<<<<<< /w/mine\nmine|||||||\nold\n=======\ntheirs\n>>>>>>> /w/theirs\n",
         "<<<<<<< /w/mine\nmine\n=======\ntheirs\n>>>>>>> /w/theirs\n"},
        {"a closing marker after text gets a line of its own",
         "<<<<<<< /w/mine\nmine\n=======\ntheirs>>>>>>> /w/theirs\n",
         "<<<<<<< /w/mine\nmine\n=======\ntheirs\n>>>>>>> /w/theirs\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoSidedMarkers(c.output, "/w/base"), c.expected) << c.what;
        // With CR LF the name in the opening marker is followed by a CR, which must not count as
        // part of it, or the block naming /w/base would no longer be recognised.
        EXPECT_EQ(TwoSidedMarkers(Crlf(c.output), "/w/base"), Crlf(c.expected)) << c.what << " (CR LF)";
    }
}

class MarkerFileTest : public testsupport::SandboxTest {};

// Three versions in which every change conflicts: rebuilt markers split back into mine and theirs.
TEST_F(MarkerFileTest, RebuiltMarkersSplitBackIntoBothVersionsWithLfAndCrlf) {
    // Lines "one" and "three" differ in all three versions, while "two" between them is common.
    // The empty lines at the start, in the middle and at the end must survive both the merge and
    // the split.
    const std::string base = "head\n\none\n\n\ntwo\nthree\ntail\n\n";
    const std::string mine = "head\n\nONE mine\n\n\ntwo\nTHREE mine\ntail\n\n";
    const std::string theirs = "head\n\none theirs\n\n\ntwo\nthree theirs\ntail\n\n";
    for (bool crlf : {false, true}) {
        const auto conv = [&](const std::string& t) { return crlf ? Crlf(t) : t; };
        // The space and the semicolon here, and the quotes in the working file's name, must reach
        // the merge as parts of a path; a command line joined without quoting would break on them.
        const std::filesystem::path dir = Path(crlf ? "crlf dir" : "lf; dir");
        testsupport::WriteFile(dir / "f.txt.r1", conv(base));
        testsupport::WriteFile(dir / "f \"x\".txt", conv(mine));
        testsupport::WriteFile(dir / "f.txt.r2", conv(theirs));
        const std::string working = (dir / "f \"x\".txt").string();
        // The working file is both an input, as mine, and the place of the result, so its own text
        // is replaced by the marked one.
        ASSERT_TRUE(
            RebuildConflictMarkers((dir / "f.txt.r1").c_str(), working.c_str(), (dir / "f.txt.r2").c_str()));
        const std::string rebuilt = testsupport::ReadFile(working);
        EXPECT_NE(rebuilt.find("<<<<<<<"), std::string::npos) << rebuilt;
        EXPECT_EQ(rebuilt.find("|||||||"), std::string::npos) << rebuilt;

        const std::string other = (dir / "other").string();
        // The split writes the first side back over the working file and the second to the other
        // path, which closes the round trip: the working file must again equal mine byte for byte.
        ASSERT_TRUE(SplitConflictFile(working.c_str(), other.c_str()));
        EXPECT_EQ(testsupport::ReadFile(working), conv(mine));
        EXPECT_EQ(testsupport::ReadFile(other), conv(theirs));
    }
}

TEST_F(MarkerFileTest, AFileWithoutConflictsIsLeftAlone) {
    testsupport::WriteFile(Path("f"), "plain\n");
    // True means that nothing failed, not that a conflict was found: without markers no second
    // file is created. Only the file that cannot be read, below, gives false.
    ASSERT_TRUE(SplitConflictFile(Path("f").c_str(), Path("g").c_str()));
    EXPECT_EQ(testsupport::ReadFile(Path("f")), "plain\n");
    EXPECT_FALSE(std::filesystem::exists(Path("g")));
    EXPECT_FALSE(SplitConflictFile(Path("absent").c_str(), Path("g").c_str()));
}

TEST_F(MarkerFileTest, NoMarkersAreMadeWhenAVersionCannotBeRead) {
    testsupport::WriteFile(Path("mine"), "mine\n");
    testsupport::WriteFile(Path("theirs"), "theirs\n");
    // Only the base is missing. As the result would go over mine, that file must still hold its
    // own text after the failure.
    EXPECT_FALSE(
        RebuildConflictMarkers(Path("absent").c_str(), Path("mine").c_str(), Path("theirs").c_str()));
    EXPECT_EQ(testsupport::ReadFile(Path("mine")), "mine\n");
}

TEST_F(MarkerFileTest, AFileThatCannotBeReplacedKeepsItsContentAndTheSecondIsNotWritten) {
    // A name so long that no file beside it can take a longer one: the new content cannot be
    // written, while the file itself reads.
    const std::filesystem::path file = Path(std::string(250, 'n'));
    const std::string conflict = "<<<<<<< a\nmine\n=======\ntheirs\n>>>>>>> b\n";
    // A name of 250 bytes fits the usual limit of 255, so this write succeeds, but a longer name
    // derived from it by adding more than five bytes does not.
    testsupport::WriteFile(file, conflict);
    testsupport::WriteFile(Path("second"), "untouched\n");
    // The first side is put in place before the second is written, so a failure at the first step
    // leaves both files as they were.
    EXPECT_FALSE(SplitConflictFile(file.c_str(), Path("second").c_str()));
    EXPECT_EQ(testsupport::ReadFile(file), conflict);
    EXPECT_EQ(testsupport::ReadFile(Path("second")), "untouched\n");

    // The first written, a second that cannot be is reported.
    testsupport::WriteFile(Path("f"), conflict);
    // The folder "missing" does not exist, so the second write fails after the first has
    // succeeded. The first is not undone: false does not mean that the files are unchanged.
    EXPECT_FALSE(SplitConflictFile(Path("f").c_str(), Path("missing/second").c_str()));
    EXPECT_EQ(testsupport::ReadFile(Path("f")), "mine\n");
}

TEST_F(MarkerFileTest, AReplacedFileKeepsItsPermissionsAndBecomesWritable) {
    testsupport::WriteFile(Path("f"), "<<<<<<< a\nmine\n=======\ntheirs\n>>>>>>> b\n");
    // The mode is 0540 before the call and 0740 after it: group read and owner execute are carried
    // over to the new content, and owner write is added.
    std::filesystem::permissions(Path("f"), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::owner_exec);
    // A null second path asks for the first side only, and the call still succeeds.
    ASSERT_TRUE(SplitConflictFile(Path("f").c_str(), nullptr));
    EXPECT_EQ(testsupport::ReadFile(Path("f")), "mine\n");
    EXPECT_EQ(std::filesystem::status(Path("f")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::owner_exec);
    // No temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(Path("f").parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".f.", 0), 0u) << entry.path();
}

} // namespace
