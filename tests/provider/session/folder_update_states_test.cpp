// A recursive folder get from each state a person's working copy may be in, with a colleague's
// change waiting that touches every folder and adds new ones: whether the working copy leaves out
// anything the repository holds, and that the get brings what svn brings updating the folder and
// every folder the repository lists.
#include "provider/session/update_reach.h"
#include "tests/provider/session/wcprep_fixture.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wcpreptest::WcPrep;

struct StateCase {
    const char* name;
    // Made by the real client on both working copies before the colleague's change.
    std::function<void(const testsupport::Svn& svn, const testsupport::WorkingCopy& copy,
                       const std::string& url)>
        arrange;
    // Whether nothing is left out, so that the root's update alone brings every folder.
    bool nothingLeftOut;
    friend void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }
};

void SetDepth(const testsupport::Svn& svn, const testsupport::WorkingCopy& copy, const char* depth,
              const char* rel) {
    svn.Run({"update", "--set-depth", depth, "--", copy.Path(rel).string()});
}

const StateCase kStates[] = {
    {"EveryFolderWhole", [](auto&, auto&, auto&) {}, true},
    {"AFolderWithAPropertyChanged",
     [](auto& svn, auto& copy, auto&) {
         svn.Run({"propset", "some:prop", "v", "--", copy.Path("a").string()});
     },
     true},
    {"AFileChangedAndAnotherAdded",
     [](auto&, auto& copy, auto&) {
         copy.Write("a/b/g.txt", "mine\n");
         copy.AddFile("a/mine.txt", "mine\n");
     },
     true},
    {"AFolderOfDepthFiles", [](auto& svn, auto& copy, auto&) { SetDepth(svn, copy, "files", "a"); }, false},
    {"AFolderExcluded", [](auto& svn, auto& copy, auto&) { SetDepth(svn, copy, "exclude", "a/b"); }, false},
    {"AFileExcluded", [](auto& svn, auto& copy, auto&) { SetDepth(svn, copy, "exclude", "d/i.txt"); }, false},
    {"AFolderOfDepthImmediates", [](auto& svn, auto& copy, auto&) { SetDepth(svn, copy, "immediates", "a"); },
     false},
    {"AFolderSwitched",
     [](auto& svn, auto& copy, auto& url) {
         svn.Run({"switch", "--ignore-ancestry", url + "/d", copy.Path("a/b").string()});
     },
     true},
    {"AFolderMissingOnDisk", [](auto&, auto& copy, auto&) { fs::remove_all(copy.Path("a/b")); }, true},
    {"AFileWhereAFolderWas",
     [](auto&, auto& copy, auto&) {
         fs::remove_all(copy.Path("a/b/c"));
         copy.Write("a/b/c", "a file\n");
     },
     true},
    {"AFolderScheduledForDeletion",
     [](auto& svn, auto& copy, auto&) {
         svn.Run({"rm", "--", copy.Path("d").string()});
     },
     true},
    {"AFolderAtAnOlderRevision",
     [](auto& svn, auto& copy, auto&) {
         svn.Run({"update", "-r", "1", "--", copy.Path("a/b").string()});
     },
     true},
    {"AnUnversionedFolderWhereTheRepositoryAddsOne",
     [](auto&, auto& copy, auto&) { copy.Write("news/mine.txt", "mine\n"); }, true},
    {"AWorkingCopyOfItsOwnWhereTheRepositoryAddsAFolder",
     [](auto& svn, auto& copy, auto& url) {
         svn.Run({"checkout", url + "/d", copy.Path("news").string()});
     },
     true},
};

class FolderUpdateStates : public WcPrep, public ::testing::WithParamInterface<StateCase> {
protected:
    void SetUp() override {
        WcPrep::SetUp();
        repo().Import({{"a/f.txt", "f\n"}, {"a/b/g.txt", "g\n"}, {"a/b/c/h.txt", "h\n"}, {"d/i.txt", "i\n"}});
        wc().Update();
        twin_.emplace(repo().Checkout(Path("twin")));
        GetParam().arrange(svn(), wc(), repo().Url());
        GetParam().arrange(svn(), *twin_, repo().Url());
    }

    std::optional<testsupport::WorkingCopy> twin_;
};

TEST_P(FolderUpdateStates, TheGetOfTheRootBringsWhatSvnBringsUpdatingEveryListedFolder) {
    // A colleague changes every file, adds one to every folder and adds folders of their own.
    testsupport::WorkingCopy colleague = repo().Checkout(Path("colleague"));
    for (const char* folder : {"", "a", "a/b", "a/b/c", "d"}) {
        const std::string prefix = *folder == '\0' ? std::string() : std::string(folder) + "/";
        colleague.AddFile(prefix + "new.txt", "new\n");
        for (const auto& entry : fs::directory_iterator(colleague.Path(folder)))
            if (entry.is_regular_file() && entry.path().filename() != "new.txt")
                colleague.Write(entry.path().lexically_relative(colleague.Root()).string(), "changed\n");
    }
    colleague.AddFile("news/deeper/n.txt", "n\n");
    colleague.AddFile("a/b/fresh/x.txt", "x\n");
    colleague.Commit("colleague");

    const CStr root(wc().Root().string());
    EXPECT_EQ(NothingLeftOutBeside(root).get(), GetParam().nothingLeftOut);

    // The oracle: svn updating the twin with the folder and every folder the repository lists.
    SvnUpdateEveryListedFolder(*twin_);

    ASSERT_TRUE(session().GetFolder(root.c_str(), true)) << GetLastErrorText();
    EXPECT_EQ(Picture(wc()), Picture(*twin_));
}

using FolderGoneFromTheRepository = WcPrep;

TEST_F(FolderGoneFromTheRepository, AGetOfItFailsAndLeavesItAsItWas) {
    repo().Import({{"a/f.txt", "f\n"}, {"a/b/g.txt", "g\n"}});
    wc().Update();
    svn().Run({"rm", "-m", "gone", repo().Url("a")});
    const CStr folder(wc().Path("a").string());
    ASSERT_TRUE(NothingLeftOutBeside(folder).get());

    EXPECT_FALSE(session().GetFolder(folder.c_str(), true));
    EXPECT_NE(GetLastErrorText().find("a"), CStr::npos) << GetLastErrorText();
    EXPECT_EQ(wc().Read("a/b/g.txt"), "g\n");
    EXPECT_EQ(svn().Run({"status", wc().Root().string()}), "");
}

INSTANTIATE_TEST_SUITE_P(States, FolderUpdateStates, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

} // namespace
