// The per-folder status cache: one load per folder, the working copy's spelling of names, files
// on disk, and a folder that is no working copy.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/multi_entity.h"

#include <fstream>

namespace {

class MultiEntity : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        IKwCVSMultiEntity* raw = nullptr;
        ASSERT_TRUE(CreateMultiEntity(&raw));
        entity_ = RootPtr<IKwCVSMultiEntity>::Adopt(raw);
    }
    IKwCVSMultiEntity& entity() { return *entity_.get(); }
    std::string In(const std::string& rel) { return wc().Path(rel).string(); }

    RootPtr<IKwCVSMultiEntity> entity_;
};

TEST_F(MultiEntity, GivesTheStoredSpellingAndRevision) {
    wc().AddFile("ReadMe.txt", "r\n");
    wc().AddFile("A.txt", "upper\n");
    wc().Commit("readme");
    wc().Update();
    CStr name = "untouched";
    ASSERT_TRUE(entity().GetStoredName(In("readme.TXT").c_str(), name));
    EXPECT_EQ(name, "ReadMe.txt");
    // An exact name is its own file; a spelling two files share in other cases is neither.
    ASSERT_TRUE(entity().GetStoredName(In("A.txt").c_str(), name));
    EXPECT_EQ(name, "A.txt");
    name = "untouched";
    EXPECT_FALSE(entity().GetStoredName(In("a.TXT").c_str(), name));
    EXPECT_EQ(name, "untouched");
    CStr revision;
    ASSERT_TRUE(entity().GetStatusText(In("ReadMe.txt").c_str(), revision));
    EXPECT_EQ(revision, "2");
    EXPECT_FALSE(entity().GetStatusText(In("readme.txt").c_str(), revision));
    EXPECT_TRUE(entity().HasEntry(In("a.txt").c_str()));
    EXPECT_TRUE(entity().IsOnDisk(In("A.txt").c_str()));
    EXPECT_FALSE(entity().IsOnDisk(In("A.TXT").c_str()));
    EXPECT_TRUE(entity().HasEntry(In("sub").c_str()));
    EXPECT_FALSE(entity().IsOnDisk(In("sub").c_str())); // folders are not listed as files
    name = "untouched";
    EXPECT_FALSE(entity().GetStoredName(In("none.txt").c_str(), name));
    EXPECT_EQ(name, "untouched");
}

TEST_F(MultiEntity, AnUnversionedFileDoesNotStopTheLoad) {
    wc().Write("loose.txt", "l\n");
    EXPECT_TRUE(entity().IsOnDisk(In("loose.txt").c_str()));
    EXPECT_FALSE(entity().HasEntry(In("loose.txt").c_str()));
    EXPECT_TRUE(entity().HasEntry(In("a.txt").c_str()));
    EXPECT_TRUE(entity().HasEntry(In("b.txt").c_str()));
}

TEST_F(MultiEntity, AFolderIsLoadedOnceUntilForgotten) {
    EXPECT_TRUE(entity().HasEntry(In("a.txt").c_str()));
    wc().AddFile("late.txt", "x\n");
    EXPECT_FALSE(entity().HasEntry(In("late.txt").c_str()));
    EXPECT_FALSE(entity().IsOnDisk(In("late.txt").c_str()));
    EXPECT_TRUE(entity().ForgetFolder(NormalPath(wc().Root().string()).c_str()));
    EXPECT_TRUE(entity().HasEntry(In("late.txt").c_str()));
    EXPECT_TRUE(entity().IsOnDisk(In("late.txt").c_str()));
}

TEST_F(MultiEntity, AFolderOutsideAWorkingCopyAnswersNothing) {
    auto folder = sandbox().MakeDir("plain");
    std::ofstream((folder / "f.txt").string()) << "f";
    EXPECT_FALSE(entity().IsOnDisk((folder / "f.txt").c_str()));
    EXPECT_FALSE(entity().HasEntry((folder / "f.txt").c_str()));
    CStr text;
    EXPECT_FALSE(entity().GetStatusText(nullptr, text));
    EXPECT_FALSE(entity().GetStoredName(nullptr, text));
    EXPECT_FALSE(entity().IsOnDisk(nullptr));
    EXPECT_FALSE(entity().HasEntry(nullptr));
}

TEST_F(MultiEntity, AWorkingCopyRootInAPlainFolderAnswersItsOwnRevision) {
    // The project folder's parent is no working copy; a file of that parent asked first must not
    // hide the root asked later.
    std::ofstream((wc().Root().parent_path() / "beside.txt").string()) << "b";
    wc().Write("a.txt", "changed\n");
    wc().Commit("change");
    wc().Update();
    const std::string root = wc().Root().string();
    EXPECT_FALSE(entity().HasEntry((wc().Root().parent_path() / "beside.txt").c_str()));
    CStr revision;
    ASSERT_TRUE(entity().GetStatusText(root.c_str(), revision));
    EXPECT_EQ(revision, wc().InfoItem("revision"));
    EXPECT_TRUE(entity().HasEntry(root.c_str()));
    // Only the root itself: its files still belong to its own folder's entry.
    EXPECT_FALSE(entity().HasEntry((wc().Root().parent_path() / "a.txt").c_str()));
}

TEST_F(MultiEntity, TheSessionCacheForgetsAFolderEverywhere) {
    CSessionCache cache;
    const CStr folder = NormalPath(wc().Root().string());
    cache.StatusTexts[folder]["a.txt"].Text = "x";
    cache.ServerFetched.insert(folder);
    cache.SetPathFlags(folder, kPathControlled, 0);
    ASSERT_TRUE(cache.FolderCache->HasEntry(In("a.txt").c_str()));
    wc().AddFile("late.txt", "x\n");
    cache.ForgetPath(wc().Root().string() + "/");
    EXPECT_TRUE(cache.StatusTexts.empty());
    EXPECT_TRUE(cache.ServerFetched.empty());
    EXPECT_TRUE(cache.TestPathFlags(folder, kPathControlled)); // flags outlive a forget
    EXPECT_TRUE(cache.FolderCache->HasEntry(In("late.txt").c_str()));
}

TEST(PathFlags, SetAndClearRules) {
    CSessionCache cache;
    cache.SetPathFlags("/p", 0, 4);
    EXPECT_TRUE(cache.TestPathFlags("/p", 0));
    EXPECT_FALSE(cache.TestPathFlags("/p", 4));
    cache.SetPathFlags("/q", 4, 0);
    EXPECT_TRUE(cache.TestPathFlags("/q/", 4));
    EXPECT_FALSE(cache.TestPathFlags("/Q", 4)); // another folder
    cache.SetPathFlags("/q", 2, 4);
    EXPECT_TRUE(cache.TestPathFlags("/q", 2));
    EXPECT_FALSE(cache.TestPathFlags("/q", 6));
    EXPECT_FALSE(cache.TestPathFlags("/none", 0));
}

} // namespace
