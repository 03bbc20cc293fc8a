// Repository listings: the tree made of a flat listing, a real repository folder listed, and the
// environment's file list from the per-burst cache.
#include "tests/provider/session/wcprep_fixture.h"

#include <algorithm>

namespace {

using wcpreptest::WcPrep;

// Copies the literals into CStr elements, so comparing two lists compares text and not pointers.
std::vector<CStr> Texts(std::initializer_list<const char*> items) {
    return std::vector<CStr>(items.begin(), items.end());
}

// Writes the children in stored order, without the entry's own name. A folder is followed by its
// own children in braces, so A/ holding b.txt beside an empty B/ reads "A{b.txt},B{}".
std::string Describe(const ListingEntry& entry) {
    std::string text;
    for (const ListingEntry& child : entry.Children) {
        if (!text.empty())
            text += ",";
        text += child.Name;
        if (child.IsFolder)
            text += "{" + Describe(child) + "}";
    }
    return text;
}

TEST(ListingTree, FoldersHoldTheirItemsWhereverTheTreeGrows) {
    ListingEntry root;
    // Enough siblings that the vectors reallocate while later items still look their folders up.
    std::vector<CStr> items = Texts({"A/", "A/b.txt", "C/", "C/D/", "C/D/e.txt"});
    // Forty more folders, f0/ to f39/, bring the root to 42 children. A pointer kept to A or C
    // from before would dangle once the vector moved.
    for (int i = 0; i < 40; ++i)
        items.push_back(CStr("f") + std::to_string(i).c_str() + "/");
    // These two come long after their folders, so the parent has to be found by its path and not
    // taken as the last folder seen.
    items.push_back("C/D/late.txt");
    items.push_back("A/later.txt");
    ASSERT_TRUE(BuildListingTree(items, root));
    // A and C keep the places 0 and 1 they had in the listing.
    EXPECT_EQ(Describe(root.Children[0]), "b.txt,later.txt");
    EXPECT_EQ(Describe(root.Children[1]), "D{e.txt,late.txt}");
    EXPECT_TRUE(root.Children[0].IsFolder);
    EXPECT_FALSE(root.Children[0].Children[0].IsFolder);

    std::vector<CStr> folders, files;
    ListingEntry small;
    ASSERT_TRUE(BuildListingTree(Texts({"A/", "A/b.txt", "C/", "C/D/", "C/D/e.txt"}), small));
    // Both collectors put the given prefix before each path and go depth first. Folder paths lose
    // the final "/" of the listing, and the root itself is not among them.
    CollectListedFolderPaths("P", small, folders);
    CollectListedFilePaths("P", small, files);
    EXPECT_EQ(folders, Texts({"P/A", "P/C", "P/C/D"}));
    EXPECT_EQ(files, Texts({"P/A/b.txt", "P/C/D/e.txt"}));
}

TEST(ListingTree, AFolderWithoutItsParentEndsTheListingAFileIsLeftOut) {
    ListingEntry root;
    // X/ was never listed, so X/y.txt is dropped, yet B/ after it still gets in and the result is
    // true.
    EXPECT_TRUE(BuildListingTree(Texts({"a.txt", "X/y.txt", "B/"}), root));
    EXPECT_EQ(Describe(root), "a.txt,B{}");

    ListingEntry broken;
    // Here the orphan is a folder: building stops at X/Y/, B/ is never reached, and a.txt, placed
    // earlier, stays in the tree despite the false result.
    EXPECT_FALSE(BuildListingTree(Texts({"a.txt", "X/Y/", "B/"}), broken));
    EXPECT_EQ(Describe(broken), "a.txt");
}

TEST(ListingTree, AFolderListedTwiceIsOneEntry) {
    ListingEntry root;
    ASSERT_TRUE(BuildListingTree(Texts({"A/", "A/", "A/x"}), root));
    EXPECT_EQ(Describe(root), "A{x}");
}

TEST_F(WcPrep, ARepositoryFolderIsListedWithFilesAndFoldersToldApart) {
    // One level only: sub is known to be a folder, but its c.txt is not fetched.
    ListingEntry top;
    ASSERT_TRUE(session().FetchFileList(url().c_str(), top)) << GetLastErrorText();
    EXPECT_EQ(Describe(top), "a.txt,b.txt,sub{}");

    ListingEntry all;
    ASSERT_TRUE(session().ListRepositoryFolder(url().c_str(), all, true));
    EXPECT_EQ(Describe(all), "a.txt,b.txt,sub{c.txt}");
}

TEST_F(WcPrep, AMissingRepositoryFolderFailsWithTheClientsText) {
    ListingEntry top;
    EXPECT_FALSE(session().FetchFileList((url() + "/nothing-here").c_str(), top));
    // Only the beginning is compared; the error code that follows is left open.
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0);
    EXPECT_TRUE(top.Children.empty());
}

TEST_F(WcPrep, TheEnvironmentsFileListComesFromOneFetchPerBurst) {
    // Imported straight into the repository, so these files are not on disk and can only come from
    // the server.
    repo().Import({{"Docs/x.vsscc", "v\n"}, {"Docs/read.txt", "r\n"}, {"p.vsscc", "v\n"}});
    const CStr folder = wc().Root().c_str();

    // With both flags false nothing is asked for, which counts as success with an empty list.
    CStrList none;
    EXPECT_TRUE(session().PopulateList(folder.c_str(), none, false, false));
    EXPECT_TRUE(none.empty());

    CStrList names;
    ASSERT_TRUE(session().PopulateList(folder.c_str(), names, true, false)) << GetLastErrorText();
    // Set order, letter case ignored; folders end in "/"; .vsscc files stay out.
    const std::string root = wc().Root().string();
    EXPECT_EQ(names, Texts({(root + "/a.txt").c_str(), (root + "/b.txt").c_str(), (root + "/Docs/").c_str(),
                            (root + "/sub/").c_str()}));
    auto lines = output().Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fetching file list for: " + root), 1);

    // Cleared so that a line from a second fetch would be the only one to show up below.
    output().Clear();
    CStrList again{"kept"};
    ASSERT_TRUE(session().PopulateList(folder.c_str(), again, true, false));
    EXPECT_EQ(again.size(), 5u); // appended to, not emptied
    EXPECT_EQ(again[0], "kept");
    EXPECT_TRUE(output().Lines().empty()); // no second fetch within the burst

    // The last flag asks for files at all depths: no folder entries, and here the .vsscc files are
    // included.
    CStrList deep;
    ASSERT_TRUE(session().PopulateList(folder.c_str(), deep, false, true));
    // Sorted by plain CStr order, which puts "/Docs" before "/a.txt", unlike the list above that
    // ignores case.
    std::sort(deep.begin(), deep.end());
    EXPECT_EQ(deep, Texts({(root + "/Docs/read.txt").c_str(), (root + "/Docs/x.vsscc").c_str(),
                           (root + "/a.txt").c_str(), (root + "/b.txt").c_str(), (root + "/p.vsscc").c_str(),
                           (root + "/sub/c.txt").c_str()}));
}

TEST_F(WcPrep, AFolderGetOfAFileFailsAndOfTheProjectBringsNewFolders) {
    EXPECT_FALSE(session().GetFolder(wc().Path("a.txt").c_str(), false));
    EXPECT_EQ(GetLastErrorText(), "Update folder called for nonfolder path");

    // Neither A nor A/B exists in the working copy, so the get has to create both before the file.
    repo().Import({{"A/B/deep.txt", "d\n"}});
    ASSERT_TRUE(session().GetFolder(wc().Root().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(ReadFile(wc().Path("A/B/deep.txt")), "d\n");
    auto lines = output().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Updating folder: " + wc().Root().string()), lines.end());
}

TEST_F(WcPrep, OffLineTheFileListIsRefused) {
    // A project URL the repository does not have leaves the session off-line for the call opened
    // next.
    COrbelCvs& offline = OpenProject(url() + "/no-such-project");
    offline.BeginCall();
    // The entry put in beforehand shows that a refusal leaves the caller's list untouched.
    CStrList names{"kept"};
    EXPECT_FALSE(offline.PopulateList(wc().Root().c_str(), names, true, false));
    EXPECT_EQ(GetLastErrorText(), "Not available offline");
    EXPECT_EQ(names, Texts({"kept"}));
    offline.EndCall();
}

} // namespace
