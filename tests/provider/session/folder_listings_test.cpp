// The listings a call's turns read are offered to that call's first load of its names' folders
// alone: taken once, and never left to a call after it on the thread. What a listing says of each
// item is what the disk holds, in the order of the names.
#include "provider/core/process_state.h"
#include "provider/session/folder_listings.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class FolderListingsTest : public testsupport::SandboxTest {};

// Names that a directory hands out in no particular order, some equal but for letter case: each is
// found by its exact spelling only, links are no real folders, and a name not there is not held.
TEST_F(FolderListingsTest, TellEachItemOfAFolderInTheOrderOfItsNames) {
    namespace fs = std::filesystem;
    const std::vector<std::string> files = {"zeta.txt", "Alpha.txt", "alpha.txt", "m",
                                            "B",        "b.c",       "_x",        ".hidden"};
    for (const std::string& name : files)
        testsupport::WriteFile(Path("t/" + name), "f\n");
    fs::create_directories(Path("t/Sub"));
    fs::create_directories(Path("t/") / AdminDirName);
    fs::create_directory_symlink(Path("t/Sub"), Path("t/to-sub"));
    fs::create_symlink(Path("t/nowhere"), Path("t/dangling"));
    const CStr folder(Path("t").string());

    FolderListings listings;
    std::vector<std::pair<CStr, bool>> expected;
    for (const std::string& name : files)
        expected.emplace_back(CStr(name), false);
    expected.emplace_back(CStr("Sub"), true);
    expected.emplace_back(CStr(AdminDirName), true);
    expected.emplace_back(CStr("to-sub"), false);
    expected.emplace_back(CStr("dangling"), false);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listings.Of(folder), expected);

    for (const auto& [name, real] : expected) {
        SCOPED_TRACE(name.c_str());
        EXPECT_TRUE(listings.Holds(folder, name));
        EXPECT_EQ(listings.IsRealFolder(folder, name), real);
    }
    for (const char* absent : {"ALPHA.txt", "sub", "zeta", "", "zz", "0"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(listings.Holds(folder, absent));
        EXPECT_FALSE(listings.IsRealFolder(folder, absent));
    }
    // A folder that cannot be listed holds nothing.
    EXPECT_TRUE(listings.Of(CStr(Path("t/missing").string())).empty());
    EXPECT_FALSE(listings.Holds(CStr(Path("t/missing").string()), "x"));
}

TEST(OfferedListings, AreTakenOnceAndOnlyWhileTheirCallRuns) {
    EXPECT_EQ(TakeOfferedListings(), nullptr);
    FolderListings outer;
    {
        OfferedListings offer(outer);
        FolderListings inner;
        {
            // A call nested on the thread offers its own and takes them.
            OfferedListings nested(inner);
            EXPECT_EQ(TakeOfferedListings(), &inner);
            EXPECT_EQ(TakeOfferedListings(), nullptr);
        }
        EXPECT_EQ(TakeOfferedListings(), &outer);
        EXPECT_EQ(TakeOfferedListings(), nullptr);
    }
    std::optional<OfferedListings> untaken;
    untaken.emplace(outer);
    untaken.reset();
    EXPECT_EQ(TakeOfferedListings(), nullptr);
}

} // namespace
