// Whether a folder's check-out list may be there, asked without the working copy's root: it must say
// "maybe" whenever reading the list through the root could find (or fail to read) anything.
#include "provider/session/checkout_list.h"
#include "tests/provider/session/checkout_list_read.h"
#include "tests/provider/session/watch_fixture.h"

#include <filesystem>

using namespace testsupport;

namespace {

class CheckoutListPresenceTest : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        svn.emplace(sandbox());
        repo.emplace(Repository::Create(*svn, Path("repo")));
        repo->Import({{"a.c", "a"}, {"sub/deeper/d.c", "d"}, {"sub/s.c", "s"}, {"other/o.c", "o"}});
        wc.emplace(repo->Checkout(Path("wc")));
        root = Slash(wc->Root());
    }

    // Each folder: may its list be there, and does reading it through the root find names.
    void ExpectLists(const std::vector<std::pair<std::string, bool>>& folders) {
        for (const auto& [rel, present] : folders) {
            const std::string folder = rel.empty() ? root : root + "/" + rel;
            SCOPED_TRACE(folder);
            EXPECT_EQ(CheckoutListMayExist(folder), present);
            CheckoutNameSet names;
            const bool read = ReadCheckoutList(nullptr, folder, names);
            // Only a folder whose list may be there can have names.
            if (!present) {
                EXPECT_FALSE(read);
            }
        }
    }

    std::optional<Svn> svn;
    std::optional<Repository> repo;
    std::optional<WorkingCopy> wc;
    std::string root;
};

TEST_F(CheckoutListPresenceTest, NoListAnywhereNeedsNoRoot) {
    ExpectLists({{"", false}, {"sub", false}, {"sub/deeper", false}, {"other", false}});
    EXPECT_FALSE(CheckoutListMayExist(Slash(Path("elsewhere"))));
    EXPECT_FALSE(CheckoutListMayExist("relative/folder"));
}

TEST_F(CheckoutListPresenceTest, AListIsSeenAsItComesAndGoes) {
    UpdateCheckoutList(nullptr, root + "/sub/deeper", {GroupedFile{"d.c", 0}}, true, nullptr);
    ExpectLists({{"", false}, {"sub", false}, {"sub/deeper", true}, {"other", false}});
    UpdateCheckoutList(nullptr, root, {GroupedFile{"a.c", 0}}, true, nullptr);
    ExpectLists({{"", true}, {"sub", false}, {"sub/deeper", true}});
    std::filesystem::remove_all(wc->Path(".svn/zarnik.halvyn.d"));
    std::filesystem::remove(wc->Path(".svn/zarnik.halvyn"));
    ExpectLists({{"", false}, {"sub/deeper", false}});
}

// Work that looks at each admin folder once still sees a list that comes meanwhile.
TEST_F(CheckoutListPresenceTest, AListThatComesWhileAdminFoldersAreLookedAtOnceIsSeen) {
    AdminFolderLooks looks;
    ExpectLists({{"", false}, {"sub", false}, {"sub/deeper", false}});
    UpdateCheckoutList(nullptr, root + "/sub/deeper", {GroupedFile{"d.c", 0}}, true, nullptr);
    ExpectLists({{"", false}, {"sub", false}, {"sub/deeper", true}});
    UpdateCheckoutList(nullptr, root, {GroupedFile{"a.c", 0}}, true, nullptr);
    ExpectLists({{"", true}, {"sub/deeper", true}});
}

TEST_F(CheckoutListPresenceTest, WhatCannotBeReadAsAListCountsAsThere) {
    // A folder in the list's place, and a file where the lists' folder belongs.
    std::filesystem::create_directories(wc->Path(".svn/zarnik.halvyn"));
    EXPECT_TRUE(CheckoutListMayExist(root));
    WriteFile(wc->Path(".svn/zarnik.halvyn.d"), "not a folder");
    EXPECT_TRUE(CheckoutListMayExist(root + "/sub"));
}

TEST_F(CheckoutListPresenceTest, AListBelowAnotherWorkingCopyAboveCounts) {
    // The root of a nested checkout is the folder itself; the outer root must not hide its list.
    WorkingCopy inner = repo->Checkout(wc->Path("other/inner"), "sub");
    const std::string innerRoot = Slash(inner.Root());
    EXPECT_FALSE(CheckoutListMayExist(innerRoot + "/deeper"));
    UpdateCheckoutList(nullptr, innerRoot + "/deeper", {GroupedFile{"d.c", 0}}, true, nullptr);
    EXPECT_TRUE(CheckoutListMayExist(innerRoot + "/deeper"));
    EXPECT_TRUE(std::filesystem::exists(inner.Path(".svn/zarnik.halvyn.d/deeper/zarnik.halvyn")));
    EXPECT_FALSE(CheckoutListMayExist(root + "/sub/deeper"));
}

} // namespace
