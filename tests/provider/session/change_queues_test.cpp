/*
 * Pins down the path tables shared under ProviderLock and the grouping of a call's files by
 * folder. The tables outlive a single test, so the table tests fill them by assignment with the
 * lock held and compare what is left after the call. TakeNextChangedPath and ForgetRemovedTree are
 * called with the lock released, RenameKnownPath and ResetSharedTables with it held. The grouping
 * tests use none of these tables: they pass paths, with or without flags, and compare the folders,
 * names and flags that come out.
 */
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
    // Counts what is left after the path just taken: four queued paths give 3, 2, 1, 0, in byte
    // order whatever order they were queued in.
    LONG remaining = -1;
    while (TakeNextChangedPath(path, remaining)) {
        handed.emplace_back(path, remaining);
        // Four paths are queued; one handed out over and over stops here instead of looping for
        // good.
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
        // In byte order '-' (0x2D) and '.' (0x2E) come before '/' (0x2F), so /p/d-2/z.c and /p/d.c
        // stand between /p/d and /p/d/e/y.c: a walk that ended at the first path not below the
        // folder would miss y.c.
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
    // One entry per table, so that a single table the reset skipped makes the check fail.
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
    // Flags go with paths by index. The third path repeats the first, so its 3 is dropped and a.c
    // keeps 1. The backslashes of the second still lead to C:/w, while C:/W is a folder of its own
    // and sorts first.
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

// Each path's folder and name as CFilePath reads them, in input order per folder; only a byte-exact
// repeat is dropped.
TEST(FolderGroups, SplitsEveryShapeOfPathAsAFilePathDoes) {
    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    struct Case {
        const char* what;
        std::vector<CStr> paths;
        Groups groups;
    };
    // A repeat is judged on the text as given: of /w/a.c, /w//a.c and /w/a.c the third goes, but
    // the second stays though it yields the same folder and name. A name without a slash is read
    // as a folder with an empty file name.
    const Case cases[] = {
        {"folders that come and go back", {"/x/1", "/y/2", "/x/3"}, {{"/x", {"1", "3"}}, {"/y", {"2"}}}},
        {"a sub-folder between files of its folder",
         {"/w/a.c", "/w/sub/x.c", "/w/b.c"},
         {{"/w", {"a.c", "b.c"}}, {"/w/sub", {"x.c"}}}},
        {"dot segments, doubled and back slashes, a trailing slash",
         {"/w/./a.c", "/w/sub/../b.c", "/w//c.c", "\\w\\d.c", "/w/e/"},
         {{"/w", {"a.c", "b.c", "c.c", "d.c", "e"}}}},
        {"the same file spelt twice is kept twice",
         {"/w/a.c", "/w//a.c", "/w/a.c"},
         {{"/w", {"a.c", "a.c"}}}},
        {"a file at the top and a name with no folder", {"/a", "plain"}, {{"", {"a"}}, {"plain", {""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderGroups groups;
        GroupFilesByFolder(c.paths, groups);
        Groups got;
        for (const auto& [folder, files] : groups) {
            got.emplace_back(folder, std::vector<std::string>{});
            for (const GroupedFile& file : files)
                got.back().second.push_back(file.Name);
        }
        EXPECT_EQ(got, c.groups);
    }
}

TEST(FolderGroups, ACallOfThousandsOfFilesKeepsEachOnceWithItsFlags) {
    std::vector<CStr> paths;
    std::vector<uint32_t> flags;
    for (int round = 0; round < 2; ++round)
        for (int folder = 0; folder < 50; ++folder)
            for (int file = 0; file < 40; ++file) {
                paths.push_back("/wc/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt");
                // The round shows in the flags: d3/f7 carries 307 the first time and 10307 the
                // second, so finding 307 below means the first occurrence was kept.
                flags.push_back(static_cast<uint32_t>(round * 10000 + folder * 100 + file));
            }
    FolderGroups groups;
    GroupAddFilesByFolder(paths, flags, groups);
    ASSERT_EQ(groups.size(), 50u);
    for (int folder = 0; folder < 50; ++folder) {
        // Indexing adds an empty entry for a missing folder, which the size check then catches.
        const auto& files = groups["/wc/d" + std::to_string(folder)];
        ASSERT_EQ(files.size(), 40u);
        for (int file = 0; file < 40; ++file) {
            EXPECT_EQ(files[file].Name, "f" + std::to_string(file) + ".txt");
            EXPECT_EQ(files[file].Flags, static_cast<uint32_t>(folder * 100 + file));
        }
    }
}

} // namespace
