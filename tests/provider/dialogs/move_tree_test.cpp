// Moving a renamed item back to its old name: folders with everything in them, links as links,
// nothing replaced, and the folder watcher told to pass over both names.
#include "provider/core/process_state.h"
#include "provider/dialogs/move_tree.h"
#include "provider/session/change_queues.h"
#include "tests/support/testsupport.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

class MoveTreeTest : public testsupport::SandboxTest {
protected:
    // The moves leave names in queues that outlive a test; clearing them lets the next one start
    // with none.
    void TearDown() override { ClearChangeQueues(); }
    std::string P(const char* rel) { return Path(rel).generic_string(); }
};

TEST_F(MoveTreeTest, AFolderMovesWithItsContentAndItsLinksStayLinks) {
    WriteFile(Path("outside/target.txt"), "outside\n");
    WriteFile(Path("lib2/x.txt"), "x\n");
    WriteFile(Path("lib2/deep/y.txt"), "y\n");
    // The link holds a full path, so it still points to the same folder after the move and its
    // text can be compared unchanged.
    fs::create_directory_symlink(Path("outside"), Path("lib2/link"));
    ::chmod(P("lib2/deep").c_str(), 0750);

    MoveTree(P("lib2"), P("lib"));

    EXPECT_FALSE(fs::exists(Path("lib2")));
    EXPECT_EQ(ReadFile(Path("lib/x.txt")), "x\n");
    EXPECT_EQ(ReadFile(Path("lib/deep/y.txt")), "y\n");
    EXPECT_TRUE(fs::is_symlink(Path("lib/link")));
    EXPECT_EQ(fs::read_symlink(Path("lib/link")), Path("outside"));
    // The link's target was neither moved nor emptied.
    EXPECT_EQ(ReadFile(Path("outside/target.txt")), "outside\n");
    // Mode 0750 set above: all for the owner, read and execute for the group, nothing for others.
    // The folder at the new place must not fall back to default permissions.
    EXPECT_EQ(fs::status(Path("lib/deep")).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // IgnoreSet is read under ProviderLock. The lock is taken only now, after MoveTree has
    // returned.
    CLockHolder hold(ProviderLock);
    EXPECT_EQ(IgnoreSet.count(P("lib2")), 1u);
    EXPECT_EQ(IgnoreSet.count(P("lib")), 1u);
}

TEST_F(MoveTreeTest, NothingAtTheOldNameIsEverReplaced) {
    WriteFile(Path("new.txt"), "moved\n");
    WriteFile(Path("old.txt"), "there meanwhile\n");
    WriteFile(Path("dir2/a.txt"), "moved a\n");
    WriteFile(Path("dir2/b.txt"), "moved b\n");
    // Only a.txt exists on both sides, so the folder move meets one name that is taken and one
    // that is free.
    WriteFile(Path("dir/a.txt"), "there meanwhile\n");

    MoveTree(P("new.txt"), P("old.txt"));
    MoveTree(P("dir2"), P("dir"));

    EXPECT_EQ(ReadFile(Path("old.txt")), "there meanwhile\n");
    EXPECT_EQ(ReadFile(Path("new.txt")), "moved\n");
    EXPECT_EQ(ReadFile(Path("dir/a.txt")), "there meanwhile\n");
    EXPECT_EQ(ReadFile(Path("dir2/a.txt")), "moved a\n");
    // A conflict does not stop the rest: b.txt has moved into the existing folder while a.txt
    // stayed behind in dir2.
    EXPECT_EQ(ReadFile(Path("dir/b.txt")), "moved b\n");
    // A missing item moves nothing.
    MoveTree(P("nothing"), P("somewhere"));
    // Not even an empty folder may appear under the new name.
    EXPECT_FALSE(fs::exists(Path("somewhere")));
}

} // namespace
