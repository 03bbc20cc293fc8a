// Swapping two session caches, as a renewal does before it frees the old contents: everything
// changes sides, and neither keeps a memo into maps it no longer holds.
#include "provider/session/session_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionCacheSwap, EverythingChangesSidesAndNoMemoOutlivesIt) {
    CSessionCache old;
    old.StatusTexts["/wc"]["a.txt"] = {"M", "e", 7};
    old.CheckoutNames["/wc"].insert("a.txt");
    old.ListedNames["/wc"].insert("a.txt");
    old.ServerFetched.insert("/wc");
    old.SessionValues["value"] = CSessionValue(CStr("1"));
    old.ExternalsCache["/wc"].push_back({"ext", "", "file:///r"});
    old.SetPathFlags("/wc", kPathControlled, 0);
    // A memo that points into the old maps.
    CSessionCache::FolderMemo& memo = old.MemoFor("/wc");
    ASSERT_NE(memo.Texts, nullptr);
    ASSERT_NE(memo.FindText("a.txt"), memo.Texts->end());
    IKwCVSMultiEntity* oldFolders = old.FolderCache.get();

    CSessionCache fresh;
    IKwCVSMultiEntity* freshFolders = fresh.FolderCache.get();
    fresh.Swap(old);

    EXPECT_EQ(fresh.StatusTexts["/wc"]["a.txt"].Text, "M");
    EXPECT_EQ(fresh.StatusTexts["/wc"]["a.txt"].Extended, "e");
    EXPECT_EQ(fresh.StatusTexts["/wc"]["a.txt"].RevisionText(), "7");
    EXPECT_EQ(fresh.CheckoutNames["/wc"].count("a.txt"), 1u);
    EXPECT_EQ(fresh.ListedNames["/wc"].count("a.txt"), 1u);
    EXPECT_EQ(fresh.ServerFetched.count("/wc"), 1u);
    EXPECT_EQ(fresh.SessionValues.count("value"), 1u);
    EXPECT_EQ(fresh.ExternalsCache["/wc"].size(), 1u);
    EXPECT_TRUE(fresh.TestPathFlags("/wc", kPathControlled));
    EXPECT_EQ(fresh.FolderCache.get(), oldFolders);

    EXPECT_TRUE(old.StatusTexts.empty());
    EXPECT_TRUE(old.CheckoutNames.empty());
    EXPECT_TRUE(old.ServerFetched.empty());
    EXPECT_TRUE(old.SessionValues.empty());
    EXPECT_TRUE(old.PathFlags.empty());
    EXPECT_EQ(old.FolderCache.get(), freshFolders);
    // The renewed side finds nothing for the folder, its memo included.
    CSessionCache::FolderMemo& renewed = old.MemoFor("/wc");
    EXPECT_EQ(renewed.Texts, nullptr);
    EXPECT_EQ(renewed.Checkout, nullptr);
    EXPECT_FALSE(renewed.Fetched);
}

} // namespace
