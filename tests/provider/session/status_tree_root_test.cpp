// Whether one status of a folders' common tree is cheaper than a status of each: the tree's items
// beyond the folders' own, counted on disk, against what the folders' own calls would cost.
#include "provider/core/process_state.h"
#include "provider/session/status_tree_root.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace providertest {
namespace {

struct TreeCase {
    const char* what;
    std::vector<std::pair<std::string, int>> folders; // each with the number of files it holds
    std::vector<std::string> named;
    const char* root;   // the tree chosen, "" for none
    int adminItems = 0; // items in the admin folder of "a"
};

const TreeCase kTreeCases[] = {
    {"two folders that hold the whole tree", {{"a/x", 3}, {"a/y", 3}}, {"a/x", "a/y"}, "a"},
    {"two folders that hold many files themselves", {{"a/x", 700}, {"a/y", 700}}, {"a/x", "a/y"}, "a"},
    {"two folders beside a folder of more items than their calls cost",
     {{"a/x", 3}, {"a/y", 3}, {"a/z", 600}},
     {"a/x", "a/y"},
     ""},
    {"two folders beside a folder of items just within what their calls cost",
     {{"a/x", 3}, {"a/y", 3}, {"a/z", 500}},
     {"a/x", "a/y"},
     "a"},
    {"other items spread over deeper folders, more than the calls cost",
     {{"a/x", 3}, {"a/y", 3}, {"a/z/1", 200}, {"a/z/2", 200}, {"a/z/3/deep", 200}},
     {"a/x", "a/y"},
     ""},
    {"a folder and one inside it", {{"a/x", 3}, {"a/x/in", 3}}, {"a/x", "a/x/in"}, "a/x"},
    {"many items in the admin folder, which a status does not read as items",
     {{"a/x", 3}, {"a/y", 3}},
     {"a/x", "a/y"},
     "a",
     700},
    {"one folder alone", {{"a/x", 3}}, {"a/x"}, ""},
};

class StatusTreeRootTest : public testsupport::SandboxTest {};

TEST_F(StatusTreeRootTest, TheCommonFolderIsChosenOnlyWhenItsOtherItemsCostLessThanTheFoldersCalls) {
    int round = 0;
    for (const TreeCase& item : kTreeCases) {
        SCOPED_TRACE(item.what);
        const std::string base = "case" + std::to_string(++round) + "/";
        for (const auto& [folder, files] : item.folders) {
            std::filesystem::create_directories(Path(base + folder));
            for (int i = 0; i < files; ++i)
                testsupport::WriteFile(Path(base + folder + "/f" + std::to_string(i)), "f\n");
        }
        for (int i = 0; i < item.adminItems; ++i)
            testsupport::WriteFile(Path(base + "a/" + AdminDirName + "/r" + std::to_string(i)), "r\n");
        std::vector<CStr> named;
        for (const std::string& folder : item.named)
            named.emplace_back(Path(base + folder).string());
        const CStr expected = *item.root != '\0' ? CStr(Path(base + item.root).string()) : CStr();
        EXPECT_EQ(StatusTreeRoot(named), expected);
        // Read through listings, as a call's turns read them, the tree is the same.
        FolderListings listings;
        EXPECT_EQ(StatusTreeRoot(named, nullptr, &listings), expected);
    }
}

// The listing that decides the tree is what the named folders' loads take as their files on disk: it
// must be the disk's, whatever the items are.
TEST_F(StatusTreeRootTest, EachNamedFolderIsListedWithItsFilesAndLinksAndNoFolder) {
    namespace fs = std::filesystem;
    testsupport::WriteFile(Path("t/a/plain.txt"), "p\n");
    testsupport::WriteFile(Path("t/a/.hidden"), "h\n");
    testsupport::WriteFile(Path("t/a/") / AdminDirName, "a file named as the admin folder\n");
    fs::create_directories(Path("t/a/sub"));
    fs::create_directory_symlink(Path("t/a/sub"), Path("t/a/to-folder"));
    fs::create_symlink(Path("t/a/plain.txt"), Path("t/a/to-file"));
    fs::create_symlink(Path("t/nowhere"), Path("t/a/dangling"));
    fs::create_directories(Path("t/b/") / AdminDirName);
    testsupport::WriteFile(Path("t/b/one.txt"), "1\n");
    testsupport::WriteFile(Path("t/unnamed/u.txt"), "u\n");

    const FolderFileNames expected = {
        {CStr(Path("t/a").string()),
         {"plain.txt", ".hidden", CStr(AdminDirName), "to-folder", "to-file", "dangling"}},
        {CStr(Path("t/b").string()), {"one.txt"}},
    };
    for (const bool throughListings : {false, true}) {
        SCOPED_TRACE(throughListings ? "through a call's listings" : "read by itself");
        FolderListings listings;
        FolderFileNames listed;
        ASSERT_EQ(StatusTreeRoot({CStr(Path("t/a").string()), CStr(Path("t/b").string())}, &listed,
                                 throughListings ? &listings : nullptr),
                  CStr(Path("t").string()));
        EXPECT_EQ(listed, expected);
    }
}

} // namespace
} // namespace providertest
