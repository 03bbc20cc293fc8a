#include "provider/core/known_paths_seam.h"
#include "provider/session/folder_groups.h"
#include "tests/provider/session/known_paths.h"
#include "tests/provider/session/watch_fixture.h"

namespace {

using ChangeQueuesTest = WatchTest;

// Handing the changed paths out one by one comes to an end, whatever becomes of each path.
TEST_F(ChangeQueuesTest, HandingOutChangedPathsEnds) {
    {
        CLockHolder hold(ProviderLock);
        ChangedPathQueue = {"/p/b.c", "/p/A.c", "/p/a.C", "/p/c.c"};
    }
    std::vector<std::pair<CStr, LONG>> handed;
    CStr path;
    LONG remaining = -1;
    while (TakeNextChangedPath(path, remaining)) {
        handed.emplace_back(path, remaining);
        ASSERT_LT(handed.size(), 10u);
    }
    // Names that differ in letter case alone are two files: both are handed out.
    EXPECT_EQ(handed, (std::vector<std::pair<CStr, LONG>>{
                          {"/p/A.c", 3}, {"/p/a.C", 2}, {"/p/b.c", 1}, {"/p/c.c", 0}}));
    EXPECT_EQ(path, "/p/c.c"); // left as it was by the last, empty look
}

TEST_F(ChangeQueuesTest, RenameMovesAKnownPath) {
    CLockHolder hold(ProviderLock);
    Fill(KnownPaths, {"/p/old.c", "/p/OLD.c", "/p"});
    // Only the file of that exact name moves.
    RenameKnownPath("/p/OLD.c", "/p/new.c");
    EXPECT_EQ(Paths(KnownPaths), (PathSet{"/p", "/p/new.c", "/p/old.c"}));
}

// Forgetting a removed folder takes what lies below it, and nothing beside it whose name only
// begins the same way or differs in letter case alone.
TEST_F(ChangeQueuesTest, ForgettingARemovedTreeTakesItsPathsFromTheKnownAndRemovedOnes) {
    {
        CLockHolder hold(ProviderLock);
        Fill(KnownPaths, {"/p", "/p/d", "/p/D/x.c", "/p/d/e/y.c", "/p/d.c", "/p/d-2/z.c", "/p/dd"});
        RemovedSet = {"/p/d/x.c", "/p/d-2/z.c"};
    }
    ForgetRemovedTree("/p/d");
    CLockHolder hold(ProviderLock);
    EXPECT_EQ(Paths(KnownPaths), (PathSet{"/p", "/p/D/x.c", "/p/d.c", "/p/d-2/z.c", "/p/dd"}));
    EXPECT_EQ(RemovedSet, PathSet{"/p/d-2/z.c"});
}

TEST_F(ChangeQueuesTest, TheSharedTableResetEmptiesEveryQueue) {
    CLockHolder hold(ProviderLock);
    ChangedPathQueue = {"/a"};
    Fill(KnownPaths, {"/a"});
    RenamedMap = {{"/a", "/b"}};
    RemovedSet = {"/a"};
    IgnoreSet = {"/a"};
    ReadOnlyRestoreMap = {{"/a", 1u}};
    ResetSharedTables();
    EXPECT_TRUE(ChangedPathQueue.empty() && Paths(KnownPaths).empty() && RenamedMap.empty() &&
                RemovedSet.empty() && IgnoreSet.empty() && ReadOnlyRestoreMap.empty());
}

TEST(FolderGroups, GroupsByFolderInByteOrderAndDropsRepeats) {
    FolderGroups groups;
    GroupAddFilesByFolder({"C:/w/a.c", "C:\\w\\b.c", "C:/w/a.c", "C:/W/c.c"}, {1, 2, 3, 4}, groups);
    ASSERT_EQ(groups.size(), 2u);
    auto it = groups.begin();
    EXPECT_EQ(it->first, "C:/W");
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_EQ(it->second[0].Name, "c.c");
    EXPECT_EQ(it->second[0].Flags, 4u);
    ++it;
    EXPECT_EQ(it->first, "C:/w");
    ASSERT_EQ(it->second.size(), 2u);
    EXPECT_EQ(it->second[0].Name, "a.c");
    EXPECT_EQ(it->second[0].Flags, 1u);
    EXPECT_EQ(it->second[1].Name, "b.c");
    EXPECT_EQ(it->second[1].Flags, 2u);

    FolderGroups plain;
    GroupFilesByFolder({"/x/y.c", "/x/y.c"}, plain);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain["/x"].size(), 1u);
    EXPECT_EQ(plain["/x"][0].Flags, 0u);
}

} // namespace
