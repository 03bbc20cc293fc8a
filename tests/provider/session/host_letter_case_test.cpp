// Letter case end to end: names the environment passes in another letter case than the one on disk
// or in the working copy, as a file operation and a status query receive them.
#include "tests/provider/session/host_fixture_extra.h"

#include <string>
#include <vector>

namespace providertest {
namespace {

class HostLetterCaseTest : public HostProjectTest {
protected:
    // Lines of "svn status" that say a file is missing or unknown.
    std::vector<std::string> MissingOrUnknown() {
        std::vector<std::string> lines;
        std::istringstream status(wc().Status());
        for (std::string line; std::getline(status, line);)
            if (!line.empty() && (line[0] == '!' || line[0] == '?'))
                lines.push_back(line);
        return lines;
    }
    // The file operation that takes names as the environment holds them and changes nothing in
    // the repository; its own outcome is not the question here.
    void CheckOut(const std::string& name) { env().Checkout({name}, host::Comment::None(), 0); }
};

TEST_F(HostLetterCaseTest, AFileRenamedOnDiskInAnotherCaseGetsTheWorkingCopysSpellingBack) {
    MakeWorkingCopy({{"Docs/ReadMe.txt", "r\n"}, {"Docs/Other.txt", "o\n"}});
    std::filesystem::rename(wc().Path("Docs/ReadMe.txt"), wc().Path("Docs/readme.TXT"));
    OpenProject();
    // Backslashes, and the folder and the name in letter cases that neither disk nor status has.
    CheckOut(wc().Root().string() + "\\DOCS\\README.txt");
    EXPECT_EQ(testsupport::ReadTree(wc().Root()),
              (testsupport::Tree{{"Docs/ReadMe.txt", "r\n"}, {"Docs/Other.txt", "o\n"}}));
    EXPECT_EQ(MissingOrUnknown(), std::vector<std::string>{});
}

TEST_F(HostLetterCaseTest, ARenameToTheKnownSpellingNeverReplacesAnotherFile) {
    // Two files whose names differ in letter case only: the versioned one and the user's own.
    MakeWorkingCopy({{"ReadMe.txt", "versioned\n"}});
    wc().Write("readme.TXT", "mine\n");
    OpenProject();
    CheckOut(wc().Path("readme.TXT").string());
    EXPECT_EQ(testsupport::ReadTree(wc().Root()),
              (testsupport::Tree{{"ReadMe.txt", "versioned\n"}, {"readme.TXT", "mine\n"}}));
}

TEST_F(HostLetterCaseTest, ANameSpelledRightOnDiskIsLeftAlone) {
    MakeWorkingCopy({{"Docs/ReadMe.txt", "r\n"}});
    OpenProject();
    CheckOut(wc().Path("Docs/ReadMe.txt").string());
    EXPECT_EQ(testsupport::ReadTree(wc().Root()), (testsupport::Tree{{"Docs/ReadMe.txt", "r\n"}}));
    EXPECT_EQ(MissingOrUnknown(), std::vector<std::string>{});
}

TEST_F(HostLetterCaseTest, StatusOfANameInAnotherLetterCaseIsTheKnownFilesStatus) {
    MakeWorkingCopy({{"ReadMe.txt", "r\n"}, {"Docs/Guide.txt", "g\n"}});
    wc().Write("ReadMe.txt", "r2\n");
    OpenProject();
    host::StatusResult result =
        env().QueryInfo({wc().Path("README.TXT").string(), wc().Path("readme.txt").string(),
                         wc().Path("Docs/GUIDE.txt").string()});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1803, 0x1803, 0x1}));
    EXPECT_EQ(testsupport::ReadTree(wc().Root()),
              (testsupport::Tree{{"ReadMe.txt", "r2\n"}, {"Docs/Guide.txt", "g\n"}}));
}

TEST_F(HostLetterCaseTest, StatusOfAFolderInAnotherLetterCaseMakesNoSecondFolder) {
    MakeWorkingCopy({{"Docs/Guide.txt", "g\n"}});
    OpenProject();
    host::StatusResult result = env().QueryInfo({wc().Path("DOCS/Guide.txt").string()});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1}));
    EXPECT_EQ(testsupport::ReadTree(wc().Root()), (testsupport::Tree{{"Docs/Guide.txt", "g\n"}}));
}

// A call naming files of several folders spells each name as a call naming it alone does. A later
// call of the same burst looks on disk again: a file renamed since the first call listed its
// folder still gets the working copy's spelling back.
TEST_F(HostLetterCaseTest, NamesOfManyFoldersAreSpeltAsEachAloneAndLookedForAgainInTheNextCall) {
    MakeWorkingCopy({{"A/ReadMe.txt", "a\n"},
                     {"A/Right.txt", "right\n"},
                     {"B/ReadMe.txt", "b\n"},
                     {"B/Other.txt", "o\n"},
                     {"C/Plain.txt", "p\n"}});
    std::filesystem::rename(wc().Path("A/ReadMe.txt"), wc().Path("A/readme.TXT"));
    wc().Write("B/readme.TXT", "mine\n");
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "600");
    // A name in a spelling neither the disk nor the working copy has; the user's own file beside
    // the versioned one in another letter case; names spelt right.
    env().Checkout({wc().Path("A/README.txt").string(), wc().Path("A/Right.txt").string(),
                    wc().Path("B/readme.TXT").string(), wc().Path("B/Other.txt").string(),
                    wc().Path("C/Plain.txt").string()},
                   host::Comment::None(), 0);
    EXPECT_EQ(testsupport::ReadTree(wc().Root()), (testsupport::Tree{{"A/ReadMe.txt", "a\n"},
                                                                     {"A/Right.txt", "right\n"},
                                                                     {"B/ReadMe.txt", "b\n"},
                                                                     {"B/readme.TXT", "mine\n"},
                                                                     {"B/Other.txt", "o\n"},
                                                                     {"C/Plain.txt", "p\n"}}));

    std::filesystem::rename(wc().Path("A/Right.txt"), wc().Path("A/right.TXT"));
    env().Checkout({wc().Path("A/Right.txt").string(), wc().Path("C/Plain.txt").string()},
                   host::Comment::None(), 0);
    EXPECT_TRUE(std::filesystem::exists(wc().Path("A/Right.txt")));
    EXPECT_FALSE(std::filesystem::exists(wc().Path("A/right.TXT")));
    EXPECT_EQ(MissingOrUnknown(),
              (std::vector<std::string>{"?       " + wc().Path("B/readme.TXT").string()}));
}

// A get naming files of several folders asks for their status in the walk that spells them: a file
// its spelling renames on disk shows, after the get, as it is there.
TEST_F(HostLetterCaseTest, AGetOfManyFoldersShowsAFileItsSpellingRenamedAsItIsOnDisk) {
    MakeWorkingCopy({{"A/ReadMe.txt", "a\n"}, {"A/Right.txt", "right\n"}, {"B/Other.txt", "o\n"}});
    std::filesystem::rename(wc().Path("A/ReadMe.txt"), wc().Path("A/readme.TXT"));
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "600");
    ASSERT_EQ(env().Get({wc().Path("A/README.txt").string(), wc().Path("A/Right.txt").string(),
                         wc().Path("B/Other.txt").string()},
                        0),
              SCC_OK);
    EXPECT_EQ(
        testsupport::ReadTree(wc().Root()),
        (testsupport::Tree{{"A/ReadMe.txt", "a\n"}, {"A/Right.txt", "right\n"}, {"B/Other.txt", "o\n"}}));
    EXPECT_EQ(MissingOrUnknown(), std::vector<std::string>{});
    host::StatusResult result = env().QueryInfo({wc().Path("A/ReadMe.txt").string()});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1}));
}

} // namespace
} // namespace providertest
