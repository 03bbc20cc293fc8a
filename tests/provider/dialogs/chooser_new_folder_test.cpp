// A file renamed outside the environment into a folder the repository does not have yet: the folder
// reaches the repository in the rename's own commit, with the person's comment, whatever state the
// file and the folder were in; the log names each affected path once.
#include "tests/support/ui/test_driver.h"
#include "tests/provider/dialogs/chooser_fixture.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

struct Row {
    const char* sentence; // the test's name
    const char* target;   // the file's new place, below the working copy
    // Before the project opens: folders made on disk, folders scheduled for addition (in this
    // order, after the others), files written on disk.
    std::vector<std::string> madeFolders;
    std::vector<std::string> addedFolders;
    std::vector<std::string> unversionedFiles;
    bool edited = false;
    // The folders the commit adds.
    std::vector<std::string> newFolders;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.sentence;
}

const Row kRows[] = {
    {"IntoANewFolder", "new/a.txt", {"new"}, {}, {}, false, {"new"}},
    {"WithItsEditsIntoANewFolder", "new/a.txt", {"new"}, {}, {}, true, {"new"}},
    {"IntoANewFolderBesideFilesLeftUnversioned", "new/a.txt", {"new"}, {}, {"new/other.txt"}, false, {"new"}},
    {"IntoANestedNewFolder", "new/inner/a.txt", {"new/inner"}, {}, {}, false, {"new", "new/inner"}},
    {"IntoAFolderScheduledForAddition", "new/a.txt", {}, {"new"}, {}, false, {"new"}},
    {"IntoANewFolderInsideOneScheduledForAddition",
     "new/inner/a.txt",
     {"new/inner"},
     {"new"},
     {},
     false,
     {"new", "new/inner"}},
};

class ChooserNewFolderTest : public ChooserTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ChooserNewFolderTest, ARenameIsCommittedInOneRevisionWithTheComment) {
    const Row& row = GetParam();
    MakeWorkingCopy({{"a.txt", "a\n"}, {"keep.txt", "k\n"}});
    for (const std::string& folder : row.madeFolders)
        std::filesystem::create_directories(P(folder));
    for (const std::string& folder : row.addedFolders) {
        std::filesystem::create_directories(P(folder));
        svn().Run({"add", "--depth", "empty", P(folder)});
    }
    for (const std::string& file : row.unversionedFiles)
        testsupport::WriteFile(P(file), "other\n");
    const std::string content = row.edited ? "edited\n" : "a\n";
    if (row.edited)
        wc().Write("a.txt", content);
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt"});
    const long before = repo().Head();

    std::string log;
    ui().driver().OnDialog(kRenamedDialog, ListedThenDone({Pair("a.txt", row.target)}, log));
    std::filesystem::rename(P("a.txt"), P(row.target));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    EXPECT_EQ(repo().Head(), before + 1) << log;
    EXPECT_EQ(YoungestMessage(), "Changed outside");
    const std::string head = HeadLog();
    EXPECT_NE(head.find("D /project/a.txt\n"), std::string::npos) << head;
    EXPECT_NE(head.find("A /project/" + std::string(row.target) + " (from /project/a.txt:"),
              std::string::npos)
        << head;
    for (const std::string& folder : row.newFolders)
        EXPECT_NE(head.find("A /project/" + folder + "\n"), std::string::npos) << head;
    for (const std::string& file : row.unversionedFiles)
        EXPECT_EQ(head.find(file), std::string::npos) << head;
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/" + std::string(row.target))}), content);

    std::string status;
    for (const std::string& file : row.unversionedFiles)
        status += "?       " + P(file) + "\n";
    EXPECT_EQ(wc().Status(), status);
    EXPECT_EQ(testsupport::ReadFile(P(row.target)), content);
    EXPECT_EQ(LinesFor(LogLines(log), "Deleted :", "a.txt"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(RenamedFile, ChooserNewFolderTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.sentence);
                         });

} // namespace
} // namespace providertest
