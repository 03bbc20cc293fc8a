// A file renamed outside the environment into a folder the repository does not have yet: the folder
// reaches the repository in the rename's own commit, with the person's comment, whatever state the
// file and the folder were in; the log names each affected path once.
#include "tests/support/ui/test_driver.h"
#include "tests/provider/dialogs/chooser_fixture.h"
#include "tests/support/new_folder_rename_cases.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

class ChooserNewFolderTest : public ChooserTest, public ::testing::WithParamInterface<NewFolderRenameCase> {};

TEST_P(ChooserNewFolderTest, ARenameIsCommittedInOneRevisionWithTheComment) {
    const NewFolderRenameCase& row = GetParam();
    MakeWorkingCopy({{"a.txt", "a\n"}, {"keep.txt", "k\n"}});
    const auto path = [&](const std::string& rel) { return P(rel); };
    const std::string content = LayOutNewFolderRenameCase(row, svn(), path);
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

    EXPECT_EQ(wc().Status(), StatusAfterNewFolderRename(row, path));
    EXPECT_EQ(testsupport::ReadFile(P(row.target)), content);
    EXPECT_EQ(LinesFor(LogLines(log), "Deleted :", "a.txt"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(RenamedFile, ChooserNewFolderTest, ::testing::ValuesIn(NewFolderRenameCases),
                         [](const ::testing::TestParamInfo<NewFolderRenameCase>& info) {
                             return std::string(info.param.sentence);
                         });

} // namespace
} // namespace providertest
