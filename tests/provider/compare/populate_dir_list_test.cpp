// SccPopulateDirList end to end: the folders (and, when asked, the files) that the repository holds
// below a project folder, also those the working copy does not have yet.
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/recorded.h"

#include <utility>
#include <vector>

namespace comparetest {
namespace {

using Told = std::vector<std::pair<bool, std::string>>; // (is folder, name)

// Gives the tests below a project whose repository is one commit ahead of its working copy, so an
// answer read from the disk alone would miss late.txt and newdir.
class PopulateDirListTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/c.txt", "c\n"}});
        // Committed from elsewhere: the project's working copy does not have these yet.
        testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
        other.Write("late.txt", "l\n");
        other.Write("newdir/deep/n.txt", "n\n");
        // Naming newdir is enough to add deep/n.txt as well, since `svn add` descends into a
        // folder.
        other.svn().Run({"add", other.Path("late.txt").string(), other.Path("newdir").string()});
        other.Commit("from elsewhere");
        OpenProject();
    }
    Told Populate(const std::vector<std::string>& folders, LONG options) {
        // Taken before the call, so that entries recorded earlier stay out of the result.
        const size_t from = env().recorder().RecordCount();
        // An ASSERT would not compile here, because it returns without a value; after a failing
        // call the entries are still collected and compared.
        EXPECT_EQ(env().PopulateDirList(folders, options), SCC_OK);
        Told told;
        for (const host::DirEntry& entry : providertest::Recorded<host::DirEntry>(env().recorder(), from))
            told.emplace_back(entry.folder, entry.name);
        return told;
    }
    std::string At(const std::string& rel) { return wc().Path(rel).string(); }
};

TEST_F(PopulateDirListTest, OneLevelGivesTheRepositorysFolders) {
    EXPECT_EQ(Populate({At("")}, SCC_PDL_ONELEVEL), (Told{{true, At("newdir")}, {true, At("sub")}}));
    // Asking must not bring newdir to disk: the answer above came from the repository.
    EXPECT_FALSE(std::filesystem::exists(wc().Path("newdir")));
}

TEST_F(PopulateDirListTest, FilesComeOnlyWhenAskedFor) {
    // The order is compared too: files and folders come mixed, by name.
    EXPECT_EQ(Populate({At("")}, SCC_PDL_INCLUDEFILES),
              (Told{{false, At("a.txt")}, {false, At("late.txt")}, {true, At("newdir")}, {true, At("sub")}}));
}

TEST_F(PopulateDirListTest, RecursionReachesFoldersBelowFolders) {
    // Without the files flag n.txt is left out, yet the folder deep that holds it is named.
    EXPECT_EQ(Populate({At("")}, SCC_PDL_RECURSIVE),
              (Told{{true, At("newdir")}, {true, At("newdir/deep")}, {true, At("sub")}}));
    // A folder stands directly before what lies in it.
    EXPECT_EQ(Populate({At("")}, SCC_PDL_RECURSIVE | SCC_PDL_INCLUDEFILES),
              (Told{{false, At("a.txt")},
                    {false, At("late.txt")},
                    {true, At("newdir")},
                    {true, At("newdir/deep")},
                    {false, At("newdir/deep/n.txt")},
                    {true, At("sub")},
                    {false, At("sub/c.txt")}}));
}

TEST_F(PopulateDirListTest, AFolderThatCannotBeListedYieldsNothingAndTheOthersStillCome) {
    const std::string outside = Path("not-a-working-copy").string();
    std::filesystem::create_directories(outside);
    // Answers follow the order of the folders passed, so sub/c.txt comes before a.txt, and the
    // root's own answer stops at one level. The folder without a working copy adds no entry, and
    // Populate still expects SCC_OK.
    EXPECT_EQ(Populate({outside, At("sub"), At("")}, SCC_PDL_INCLUDEFILES), (Told{{false, At("sub/c.txt")},
                                                                                  {false, At("a.txt")},
                                                                                  {false, At("late.txt")},
                                                                                  {true, At("newdir")},
                                                                                  {true, At("sub")}}));
}

} // namespace
} // namespace comparetest
