// COrbelCvs::CollectFiles: the paths below a folder, from the disk.
#include "tests/provider/compare/compare_fixture.h"

#include <filesystem>
#include <set>

namespace comparetest {
namespace {

// Checks which paths a session's CollectFiles puts in a set for a folder of the fixture's working
// copy. Collect runs the call on a fresh set, expects it to succeed and hands the paths back as
// plain strings, so that they compare with those At builds. A test that needs more than the
// fixture's three files adds them first. Whole sets are compared, so a surplus path fails a test
// just as a missing one does.
class CollectFilesTest : public CompareTest {
protected:
    std::set<std::string> Collect(const std::string& folder, bool recursive) {
        std::set<CStr> paths;
        EXPECT_TRUE(session().CollectFiles(folder.c_str(), paths, recursive));
        return {paths.begin(), paths.end()};
    }
    std::string At(const std::string& rel) { return wc().Path(rel).string(); }
};

TEST_F(CollectFilesTest, WithoutRecursionTheSubFoldersThemselvesAreAdded) {
    testsupport::WriteTree(wc().Root(), {{"empty/", ""}, {"sub/deep/d.txt", "d\n"}});
    EXPECT_EQ(Collect(wc().Root().string(), false),
              (std::set<std::string>{At("a.txt"), At("b.txt"), At("empty"), At("sub")}));
}

TEST_F(CollectFilesTest, WithRecursionOnlyFilesAndNothingOfTheAdministrativeFolder) {
    testsupport::WriteTree(wc().Root(), {{"empty/", ""}, {"sub/deep/d.txt", "d\n"}});
    EXPECT_EQ(Collect(wc().Root().string(), true),
              (std::set<std::string>{At("a.txt"), At("b.txt"), At("sub/c.txt"), At("sub/deep/d.txt")}));
}

TEST_F(CollectFilesTest, BackslashesInTheFolderBecomeSlashesAndTheSetGrows) {
    std::string folder = At("sub");
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    std::set<CStr> paths{"already there"};
    EXPECT_TRUE(session().CollectFiles(folder.c_str(), paths, true));
    EXPECT_EQ(paths, (std::set<CStr>{"already there", CStr(At("sub/c.txt"))}));
}

TEST_F(CollectFilesTest, AFolderThatCannotBeSearchedAddsNothing) {
    // Collect also expects true from the call, so a missing folder, or a file given as the folder,
    // counts as success with an empty result.
    EXPECT_TRUE(Collect(At("no-such-folder"), true).empty());
    EXPECT_TRUE(Collect(At("a.txt"), false).empty());
}

TEST_F(CollectFilesTest, ALinkToAFolderIsAnEntryNeverFollowed) {
    // The link points to the root, which holds sub itself: following it would lead through
    // sub/loop/sub/loop without end.
    std::filesystem::create_directory_symlink(wc().Root(), wc().Path("sub/loop"));
    EXPECT_EQ(Collect(At("sub"), true), (std::set<std::string>{At("sub/c.txt"), At("sub/loop")}));
}

} // namespace
} // namespace comparetest
