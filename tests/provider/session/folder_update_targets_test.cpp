// A recursive folder get leaves out of its update the sub-folders the folder's own update brings
// whole, and brings exactly what an update naming every folder of the repository brings.
#include "provider/session/update_reach.h"
#include "tests/provider/session/wcprep_fixture.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using wcpreptest::WcPrep;

struct FolderCase {
    const char* folder;
    const char* state;
    bool updatedWithRoot;
};

// Each folder's state before the get, and whether the root's own update reaches it whole.
const FolderCase kCases[] = {
    {"full", "versioned at full depth", true},
    {"full/deep", "versioned at full depth below another", true},
    {"sub", "versioned at full depth, from the checkout", true},
    {"sparse", "files only", false},
    {"sparse/in", "left out by its parent's depth", false},
    {"thin", "immediates", false},
    {"thin/kid", "empty, below a folder of depth immediates", false},
    {"gone", "missing on disk", false},
    {"turned", "switched to another folder", false},
    {"turned/t2", "inside a switched folder", false},
    {"cut", "excluded", false},
    {"plain", "the folder the switched one points at", true},
    {"props", "with a property changed", true},
    {"removed", "scheduled for deletion", false},
};

class FolderUpdateTargets : public WcPrep {
protected:
    void SetUp() override {
        WcPrep::SetUp();
        repo().Import({{"full/f.txt", "f\n"},
                       {"full/deep/g.txt", "g\n"},
                       {"sparse/s.txt", "s\n"},
                       {"sparse/in/i.txt", "i\n"},
                       {"thin/t.txt", "t\n"},
                       {"thin/kid/k.txt", "k\n"},
                       {"gone/m.txt", "m\n"},
                       {"turned/u.txt", "u\n"},
                       {"turned/t2/v.txt", "v\n"},
                       {"cut/x.txt", "x\n"},
                       {"plain/u.txt", "p\n"},
                       {"plain/t2/v.txt", "q\n"},
                       {"props/r.txt", "r\n"},
                       {"removed/d.txt", "d\n"}});
        wc().Update();
        twin_.emplace(repo().Checkout(Path("twin")));
        Arrange(wc());
        Arrange(*twin_);
    }

    // The states of the table's folders, made by the real client.
    void Arrange(const testsupport::WorkingCopy& copy) {
        const auto at = [&copy](const char* rel) { return copy.Path(rel).string(); };
        svn().Run({"update", "--set-depth", "files", at("sparse")});
        svn().Run({"update", "--set-depth", "immediates", at("thin")});
        svn().Run({"update", "--set-depth", "exclude", at("cut")});
        svn().Run({"switch", "--ignore-ancestry", repo().Url("plain"), at("turned")});
        std::filesystem::remove_all(copy.Path("gone"));
        svn().Run({"propset", "some:prop", "v", at("props")});
        svn().Run({"rm", at("removed")});
    }

    std::optional<testsupport::WorkingCopy> twin_;
};

TEST_F(FolderUpdateTargets, OnlyFoldersTheRootsUpdateBringsWholeAreLeftOutAndTheGetBringsWhatSvnDoes) {
    const std::set<CStr> reached = FoldersUpdatedWithRoot(session().Client, CStr(wc().Root().string()));
    for (const FolderCase& item : kCases)
        EXPECT_EQ(reached.count(CStr(item.folder)) != 0, item.updatedWithRoot)
            << item.folder << ": " << item.state;

    // A colleague changes every file and adds one to every folder.
    testsupport::WorkingCopy colleague = repo().Checkout(Path("colleague"));
    for (const FolderCase& item : kCases) {
        colleague.AddFile(std::string(item.folder) + "/new.txt", "new\n");
        for (const auto& entry : std::filesystem::directory_iterator(colleague.Path(item.folder)))
            if (entry.is_regular_file() && entry.path().filename() != "new.txt")
                colleague.Write(entry.path().lexically_relative(colleague.Root()).string(), "changed\n");
    }
    colleague.Write("sub/c.txt", "changed\n");
    colleague.Commit("colleague");

    // The oracle: svn updating the twin with the folder and every folder the repository lists.
    ASSERT_TRUE(SvnUpdateEveryListedFolder(*twin_).Ok());

    ASSERT_TRUE(session().GetFolder(wc().Root().c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Picture(wc()), Picture(*twin_));
    EXPECT_EQ(wc().Read("full/deep/g.txt"), "changed\n");
}

} // namespace
