// SccDirQueryInfo end to end for folders that are not part of the working copy they lie in: the
// answer says whether the repository has them, below the nearest controlled ancestor's URL.
#include "tests/support/host/host_project_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class DirStatusTest : public providertest::HostProjectTest {};

TEST_F(DirStatusTest, AFolderOutsideTheWorkingCopyIsAskedOfTheRepository) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/c.txt", "c\n"}});
    // Made in the repository after the check-out, so the working copy does not have them.
    svn().Run({"mkdir", "--parents", "-m", "later", repo().Url("project/later/inner"),
               repo().Url("project/my later"), repo().Url("project/sub/nested")});
    for (const char* rel : {"later/inner", "my later", "sub/nested", "local only/inner", "sub/local"})
        std::filesystem::create_directories(wc().Path(rel));
    OpenProject();
    struct Row {
        const char* rel;
        LONG status;
    } rows[] = {
        {"later", 1},      {"later/inner", 1},      {"my later", 1},  {"sub/nested", 1},
        {"local only", 0}, {"local only/inner", 0}, {"sub/local", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rel);
        // Not part of the working copy, as svn sees it.
        ASSERT_NE(svn().Try({"info", wc().Path(row.rel).string()}).exitCode, 0);
        host::StatusResult result = env().DirQueryInfo({wc().Path(row.rel).string()});
        EXPECT_EQ(result.result, SCC_OK);
        EXPECT_EQ(result.status, std::vector<LONG>{row.status});
    }
}

// Names on this system may end in blanks; such a folder is in the repository like any other.
TEST_F(DirStatusTest, AFolderWhoseNameEndsInABlankIsInTheRepository) {
    MakeWorkingCopy({{"dir /a.txt", "a\n"}, {"dir /inner /b.txt", "b\n"}});
    OpenProject();
    for (const char* rel : {"dir ", "dir /inner "}) {
        SCOPED_TRACE(std::string("\"") + rel + "\"");
        host::StatusResult result = env().DirQueryInfo({wc().Path(rel).string()});
        EXPECT_EQ(result.result, SCC_OK);
        EXPECT_EQ(result.status, std::vector<LONG>{1});
    }
    EXPECT_EQ(FlagsOf("dir /a.txt") & SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED);
    EXPECT_EQ(FlagsOf("dir /inner /b.txt") & SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED);
}

} // namespace
