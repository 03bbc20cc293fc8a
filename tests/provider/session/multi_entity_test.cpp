// The per-folder status cache: one load per folder, the working copy's spelling of names, files
// on disk, and a folder that is no working copy.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/multi_entity.h"
#include "provider/session/vexor_calls.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Each folder of a working copy in a different state: what one status of the whole tree loads for a
// folder is exactly what that folder's own load finds, and the folders it cannot vouch for (a
// nested working copy, a link, a plain folder, one missing on disk) are left to their own loads.
// So is what a status of the tree that asked the repository as well hands over.
TEST_F(MultiEntity, OneStatusOfATreeLoadsEachFolderAsItsOwnLoadWould) {
    const testsupport::Svn& svn = wc().svn();
    wc().AddFile("deep/inner/i.txt", "i\n");
    wc().AddFile("same/same", "a file named as its folder\n");
    wc().AddFile("gone/g.txt", "g\n");
    wc().Commit("folders");
    wc().Update();
    wc().Write("sub/c.txt", "edited\n");                    // modified
    wc().AddFile("sub/added.txt", "new\n");                 // scheduled for addition
    svn.Run({"rm", wc().Path("b.txt").string()});           // scheduled for deletion
    std::filesystem::remove(wc().Path("deep/inner/i.txt")); // missing
    wc().Write("deep/loose.txt", "unversioned\n");
    std::filesystem::remove_all(wc().Path("gone"));  // a versioned folder missing on disk
    svn.Checkout(repo().Url(), wc().Path("nested")); // a working copy of its own inside
    std::filesystem::create_directory_symlink(wc().Path("sub"), wc().Path("link"));
    std::filesystem::create_directories(wc().Path("plain"));
    wc().Write("plain/p.txt", "p\n");

    const std::vector<std::string> rels = {"",     "sub",    "deep",       "deep/inner", "same",
                                           "gone", "nested", "nested/sub", "link",       "plain"};
    const std::set<std::string> byTree = {"", "sub", "deep", "deep/inner", "same"};
    std::set<CStr, PathLess> folders;
    for (const std::string& rel : rels)
        folders.insert(NormalPath(wc().Path(rel).string()));

    // A colleague's change waits in the repository, for the status that asks it to report.
    testsupport::WorkingCopy colleague = wc().CheckoutAnother(Path("colleague"));
    colleague.Write("sub/c.txt", "from a colleague\n");
    colleague.AddFile("deep/news.txt", "news\n");
    colleague.Commit("colleague");

    const CStr root = NormalPath(wc().Root().string());
    const std::vector<std::pair<const char*, std::function<void(CCVSMultiEntity&)>>> loads = {
        {"its own walk", [&](CCVSMultiEntity& tree) { tree.LoadFolders(root, folders); }},
        {"a walk asking the repository",
         [&](CCVSMultiEntity& tree) {
             CCVSMultiEntity::FolderItems items(tree.WantedOf(folders));
             IVexorStatusWalkPtr walk(CreateVexorClient());
             ASSERT_TRUE(walk);
             ASSERT_TRUE(SUCCEEDED(walk->WalkServerStatus(ToBstr(root.c_str()), VARIANT_TRUE, VARIANT_FALSE,
                                                          VARIANT_TRUE, &items)));
             tree.LoadFolders(items);
         }},
    };
    CRoot<CCVSMultiEntity> own;
    for (const std::string& rel : rels)
        own.LoadFolder((wc().Path(rel).string() + "/asked.txt").c_str());
    for (const auto& [how, load] : loads) {
        SCOPED_TRACE(how);
        CRoot<CCVSMultiEntity> tree;
        load(tree);
        for (const std::string& rel : rels)
            EXPECT_EQ(tree.Folders.count(NormalPath(wc().Path(rel).string())), byTree.count(rel)) << rel;
        for (const std::string& rel : rels)
            tree.LoadFolder((wc().Path(rel).string() + "/asked.txt").c_str());
        ASSERT_EQ(tree.Folders.size(), own.Folders.size());
        for (const auto& [folder, entity] : own.Folders) {
            const auto loaded = tree.Folders.find(folder);
            ASSERT_NE(loaded, tree.Folders.end()) << folder;
            EXPECT_EQ(loaded->second.FolderEntries, entity.FolderEntries) << folder;
            EXPECT_EQ(loaded->second.DiskNames, entity.DiskNames) << folder;
            EXPECT_EQ(loaded->second.FolderVersioned, entity.FolderVersioned) << folder;
            EXPECT_EQ(loaded->second.RootsAsked, entity.RootsAsked) << folder;
        }
    }
    // The states above are all there: a load that read nothing would compare equal too.
    const CCVSMultiEntity::CFolderEntity& sub = own.Folders.at(NormalPath(wc().Path("sub").string()));
    EXPECT_EQ(sub.FolderEntries.count("added.txt"), 1u);
    EXPECT_EQ(sub.FolderEntries.at("c.txt"), CStr(wc().InfoItem("revision", "sub/c.txt")));
    EXPECT_EQ(own.Folders.at(NormalPath(wc().Root().string())).FolderEntries.count("b.txt"), 1u);
    EXPECT_EQ(own.Folders.at(NormalPath(wc().Path("deep/inner").string())).FolderEntries.count("i.txt"), 1u);
    EXPECT_EQ(own.Folders.at(NormalPath(wc().Path("deep").string())).DiskNames.count("loose.txt"), 1u);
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
