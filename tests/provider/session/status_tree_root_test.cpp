// Whether one status of a folders' common tree is cheaper than a status of each: the tree's items
// beyond the folders' own, counted on disk, against what the folders' own calls would cost.
#include "provider/core/process_state.h"
#include "provider/session/status_tree_root.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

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
    }
}

} // namespace
} // namespace providertest
