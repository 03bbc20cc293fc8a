// Whether a working copy leaves out by its user's choice anything the repository holds, against the
// depths `svn info -R` shows.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

// One row of the table below. Its state is arranged on a checkout of its own, and the answer for
// the asked folder must then match both the row's expectation and what svn prints. An empty asked
// folder stands for the root of the working copy.
struct LeftOutCase {
    const char* state;
    // Made on a fresh checkout by the real client.
    std::function<void(const testsupport::WorkingCopy&)> arrange;
    // The folder asked about, relative to the root.
    const char* asked;
    bool found;
};

// Changes the depth of one item through the real client. With "exclude" the item itself leaves the
// working copy, while "files", "immediates" and "empty" keep the folder and leave out part of what
// is below it.
void SvnUpdateDepth(const testsupport::WorkingCopy& wc, const char* depth, const char* rel) {
    wc.svn().Run({"update", "--set-depth", depth, "--", wc.Path(rel).string()});
}

// The asked folder sets how far the question reaches. With a/b excluded, asking about "a" finds it
// because it lies below, but with a/b at depth files, asking about "d" finds nothing because a/b
// lies beside it.
TEST_F(VexorTest, AnItemExcludedOrAFolderKeptSparseAtOrBelowTheFolderIsFoundAndNothingElse) {
    testsupport::Repository repo = MakeRepo("repo", false);
    repo.Import({{"a/f.txt", "f\n"}, {"a/b/g.txt", "g\n"}, {"a/b/c/h.txt", "h\n"}, {"d/i.txt", "i\n"}});
    const LeftOutCase cases[] = {
        {"nothing left out", [](const auto&) {}, "", false},
        {"a folder deep down excluded", [](const auto& wc) { SvnUpdateDepth(wc, "exclude", "a/b/c"); }, "",
         true},
        {"a file excluded", [](const auto& wc) { SvnUpdateDepth(wc, "exclude", "a/f.txt"); }, "", true},
        {"the folder asked about excluded below it",
         [](const auto& wc) { SvnUpdateDepth(wc, "exclude", "a/b"); }, "a", true},
        {"a folder beside the one asked about excluded",
         [](const auto& wc) { SvnUpdateDepth(wc, "exclude", "d"); }, "a", false},
        {"a folder of depth files", [](const auto& wc) { SvnUpdateDepth(wc, "files", "a/b"); }, "", true},
        {"a folder of depth immediates", [](const auto& wc) { SvnUpdateDepth(wc, "immediates", "a"); }, "",
         true},
        {"the folder asked about of depth empty", [](const auto& wc) { SvnUpdateDepth(wc, "empty", "d"); },
         "d", true},
        {"a folder beside the one asked about kept sparse",
         [](const auto& wc) { SvnUpdateDepth(wc, "files", "a/b"); }, "d", false},
        {"files and folders at other revisions",
         [](const auto& wc) {
             // The commit gives d/i.txt a newer revision and a/b is put at revision 1, so the tree
             // mixes revisions although no item is left out.
             wc.Write("d/i.txt", "changed\n");
             wc.Commit("change", "d/i.txt");
             wc.svn().Run({"update", "-r", "1", "--", wc.Path("a/b").string()});
         },
         "", false},
        {"a folder switched",
         [&repo](const auto& wc) {
             // The folders a/b and d share no history, and svn refuses such a switch unless told
             // to ignore ancestry.
             wc.svn().Run({"switch", "--ignore-ancestry", repo.Url("d"), wc.Path("a/b").string()});
         },
         "", false},
        {"a folder missing on disk", [](const auto& wc) { fs::remove_all(wc.Path("a/b")); }, "", false},
        {"a folder scheduled for deletion",
         [](const auto& wc) {
             wc.svn().Run({"rm", "--", wc.Path("d").string()});
         },
         "", false},
    };
    // The arrangements change the working copy for good, so each row gets a new folder: wc1, wc2
    // and so on. The repository is shared, and the change committed by one row is in the checkouts
    // of the rows after it.
    int copy = 0;
    for (const LeftOutCase& c : cases) {
        SCOPED_TRACE(c.state);
        testsupport::WorkingCopy wc = repo.Checkout(Path("wc" + std::to_string(++copy)));
        c.arrange(wc);
        const std::string asked = wc.Path(c.asked).string();
        // The oracle: svn shows the depth of every excluded item and sparse folder, and no other.
        const bool svnShows = wc.svn().Run({"info", "-R", "--", asked}).find("Depth: ") != std::string::npos;
        // Checks the table itself against svn first, so that a wrong expectation shows up apart
        // from a wrong answer of the component.
        EXPECT_EQ(svnShows, c.found);

        // Starts as the opposite of the expected answer. Where true is expected it begins as
        // VARIANT_FALSE, so a call that succeeds without writing its answer fails the check.
        VARIANT_BOOL found = c.found ? VARIANT_FALSE : VARIANT_TRUE;
        VEXOR_OK(IVexorStatusWalkPtr(client)->FindLeftOut(B(asked), &found));
        EXPECT_EQ(found == VARIANT_TRUE, c.found);
    }
}

TEST_F(VexorTest, LookingForWhatIsLeftOutOutsideAWorkingCopyOrWithoutAnAnswerFails) {
    IVexorStatusWalkPtr walk(client);
    ASSERT_TRUE(walk);
    fs::create_directories(Path("plain"));
    // Starts true, so the check for false below proves that the failing call resets the answer and
    // does not leave the caller's value standing.
    VARIANT_BOOL found = VARIANT_TRUE;
    EXPECT_TRUE(FAILED(walk->FindLeftOut(B(Path("plain").string()), &found)));
    EXPECT_EQ(found, VARIANT_FALSE);
    // The folder is the same plain one that failed above, so E_POINTER shows that the missing
    // answer pointer is what gets reported.
    EXPECT_EQ(Call(walk->FindLeftOut(B(Path("plain").string()), nullptr)).hr, E_POINTER);
}

} // namespace
} // namespace vexortest
