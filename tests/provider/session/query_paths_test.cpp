// The pieces the status query takes a path apart into, against CFilePath's own answers, and the
// known-paths set's positions that the query uses again from file to file.
#include "provider/core/filepath.h"
#include "provider/session/change_queues.h"
#include "provider/session/session_cache.h"
#include "provider/session/status_flags.h"
#include "tests/provider/session/known_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sessiontest {
namespace {

TEST(QueriedPath, SplitsAsCFilePathAndNormalPathDo) {
    const std::vector<std::string> paths = {"/wc/sub/file.txt",
                                            "/wc/sub/",
                                            "C:\\wc\\sub\\file.txt",
                                            "C:\\file.txt",
                                            "C:",
                                            "C:/",
                                            "file.txt",
                                            "",
                                            "/",
                                            "/file.txt",
                                            "//server/share/f",
                                            "//server",
                                            "///x",
                                            "/a//b///c.txt",
                                            "a/b",
                                            "\\\\srv\\share\\f.c",
                                            "/wc/Sub/FILE.TXT",
                                            "/a/b/"};
    // A doubled "/" or a "\\" at every place of a longer path.
    std::vector<std::string> all = paths;
    const std::string base = "/working/copy/folder/file.txt";
    // The end position counts too, which appends the separator. The base has 29 characters, so 30
    // places with two separators each add 60 paths; place 8, for example, gives
    // /working//copy/folder/file.txt.
    for (size_t at = 0; at <= base.size(); ++at) {
        all.push_back(base.substr(0, at) + "/" + base.substr(at));
        all.push_back(base.substr(0, at) + "\\" + base.substr(at));
    }
    for (const std::string& path : all) {
        SCOPED_TRACE("path \"" + path + "\"");
        CStr normal, folder, name;
        SplitQueriedPath(path.c_str(), normal, folder, name);
        const CFilePath file(path.c_str());
        // The whole path and the name must equal CFilePath's text as it is. Its folder goes
        // through NormalPath first, because SplitQueriedPath hands the folder out in normal form.
        EXPECT_EQ(normal, file.GetPath());
        EXPECT_EQ(folder, NormalPath(file.GetFolder()));
        EXPECT_EQ(name, file.GetName());
    }
}

class KnownPathSetTest : public ::testing::Test {
protected:
    void SetUp() override { Fill(set, {"/wc", "/wc/a.c", "/wc/b.c", "/wc/d.c", "/wc/sub"}); }
    KnownPathSet set;
};

TEST_F(KnownPathSetTest, InsertNearFindsOrAddsThePathWhateverPositionItIsGiven) {
    const std::vector<std::string> paths = {"/wc/a.c", "/WC/B.C", "/wc/c.c", "/wc/sub", "/a", "/zz"};
    for (const std::string& path : paths) {
        // The fixture's set is used here just for its size: five paths give six start positions,
        // the last being end().
        for (size_t start = 0; start <= Paths(set).size(); ++start) {
            SCOPED_TRACE(path + " from position " + std::to_string(start));
            KnownPathSet fresh;
            Fill(fresh, {"/wc", "/wc/a.c", "/wc/b.c", "/wc/d.c", "/wc/sub"});
            auto near = fresh.begin();
            std::advance(near, start);
            const bool known = fresh.count(path) != 0;
            const size_t before = Paths(fresh).size();
            auto at = fresh.InsertNear(path, near);
            ASSERT_NE(at, fresh.end());
            EXPECT_EQ(CStr(*at), CStr(path));
            EXPECT_EQ(Paths(fresh).size(), before + (known ? 0 : 1));
            // Finding the path again by value shows that a poor start position did not put it out
            // of reach.
            EXPECT_EQ(fresh.count(path), 1u);
        }
    }
}

TEST_F(KnownPathSetTest, OnlyAPathLeavingTheSetChangesItsRemovals) {
    // Adding paths and erasing one that is not there must leave this count alone, while a real
    // removal must change it. By how much is left open, so the checks ask for a different value.
    const uint64_t start = set.Removals();
    set.insert("/wc/e.c");
    set.InsertNear("/wc/f.c", set.end());
    EXPECT_EQ(set.erase("/wc/none"), 0u);
    EXPECT_EQ(set.Removals(), start);
    EXPECT_EQ(set.erase("/WC/A.C"), 0u); // another file
    EXPECT_EQ(set.Removals(), start);
    EXPECT_EQ(set.erase("/wc/a.c"), 1u);
    EXPECT_NE(set.Removals(), start);
    const uint64_t afterErase = set.Removals();
    set.clear();
    EXPECT_NE(set.Removals(), afterErase);
}

// The status query's memo of a folder follows the cache's maps, and forgets what may have left them.
TEST(FolderMemo, FollowsTheMapsAndIsEmptiedWhenEntriesMayLeave) {
    CSessionCache cache;
    const CStr folder = "/wc/sub";
    EXPECT_EQ(cache.MemoFor(folder).Texts, nullptr);
    // A folder in another letter case is another folder.
    cache.StatusTexts["/WC/SUB"]["a.c"].Text = "?";
    cache.ServerFetched.insert("/wc/SUB");
    EXPECT_EQ(cache.MemoFor(folder).Texts, nullptr);
    EXPECT_FALSE(cache.MemoFor(folder).Fetched);
    // The memo was already asked for while the maps had nothing for this folder. Entries added
    // later must still appear, so an earlier empty answer may not stick.
    cache.StatusTexts[folder]["a.c"].Text = "M";
    cache.ServerFetched.insert(folder);
    CSessionCache::FolderMemo& memo = cache.MemoFor(folder);
    ASSERT_NE(memo.Texts, nullptr);
    EXPECT_EQ(memo.Texts->at("a.c").Text, "M");
    EXPECT_TRUE(memo.Fetched);
    EXPECT_EQ(memo.Checkout, nullptr);
    // CheckoutNames had nothing for the folder until now, so the memo's null pointer has to be
    // looked up anew when MemoFor is called again.
    cache.CheckoutNames[folder].insert("a.c");
    ASSERT_NE(cache.MemoFor(folder).Checkout, nullptr);

    // All three parts of the memo must go at once; a pointer kept here could lead into a map entry
    // that is no longer there.
    cache.ForgetPath(folder);
    EXPECT_EQ(cache.MemoFor(folder).Texts, nullptr);
    EXPECT_EQ(cache.MemoFor(folder).Checkout, nullptr);
    EXPECT_FALSE(cache.MemoFor(folder).Fetched);

    // A renewal swaps a fresh cache in: nothing of the old maps is remembered.
    cache.StatusTexts[folder]["b.c"].Text = " ";
    ASSERT_NE(cache.MemoFor(folder).Texts, nullptr);
    CSessionCache fresh;
    // The old maps live on in the local cache until the test ends, so a leftover pointer would
    // still read b.c instead of crashing. The null check below is what reveals it.
    cache.Swap(fresh);
    EXPECT_EQ(cache.MemoFor(folder).Texts, nullptr);
}

} // namespace
} // namespace sessiontest
