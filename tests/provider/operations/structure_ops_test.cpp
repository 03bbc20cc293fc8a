// Switch, merge, tags and module creation on a connected session over a real file:// repository:
// what the advanced get hands over to, checked against the real svn client.
#include "provider/core/advanced_get_options.h"
#include "provider/core/settings.h"
#include "provider/core/ikwscc.h"
#include "provider/session/externals.h"
#include "tests/provider/operations/urls_fixture.h"

#include <vector>

namespace urlstest {
namespace {

// Sends switch, merge and tag requests through session.Get, where the options object selects the
// operation, and module creation through CreateModule. SetUp lays out a trunk, a branch copied
// from it and one further commit on the branch, so the two differ only in a.txt: "a" on trunk, "on
// branch" on the branch. The tests then act on the trunk working copy or directly on repository
// URLs, and read the outcome back with the svn client, the files on disk and the session's output
// lines.
class StructureOpsTest : public UrlSessionTest {
protected:
    void SetUp() override {
        UrlSessionTest::SetUp();
        // trunk and a branch of it that differs in one file.
        repo().Import({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}}, "trunk");
        // A copy between URLs commits at once; --parents also creates the "branches" folder, which
        // the tag test later copies into.
        svn().Run({"copy", "--parents", "-m", "branch", repo().Url("trunk"), repo().Url("branches/b1")});
        wc_.emplace(repo().Checkout(Path("wc"), "trunk"));
        // A second working copy, used only to commit the branch's change, so that wc_ stays on
        // trunk with no changes.
        svn().Run({"checkout", "-q", repo().Url("branches/b1"), Path("bwc").string()});
        testsupport::WorkingCopy branch(Path("bwc"), svn());
        branch.Write("a.txt", "on branch\n");
        branch.Commit("branch change");
    }
    void TearDown() override {
        // Dropped while the repository it was checked out from is still set up.
        wc_.reset();
        UrlSessionTest::TearDown();
    }
    // A merge of the branch's change (its revisions after the copy) into the working copy.
    CAdvancedGetOptions BranchMerge() {
        CAdvancedGetOptions options = Options(CAdvancedGetOptions::Merge);
        options.MergeStartPath = "/branches/b1";
        // Revision 2 is the copy itself, so the range from 2 to HEAD contains just the "branch
        // change" commit.
        options.MergeStartRevision = "2";
        options.MergeEndPath = "/branches/b1";
        options.MergeEndRevision = "HEAD";
        return options;
    }
    std::string P(const std::string& rel) { return wc_->Path(rel).string(); }
    std::optional<testsupport::WorkingCopy> wc_;
};

TEST_F(StructureOpsTest, SwitchingToABranchAndBackCarriesEveryFolderOver) {
    COrbelCvs& session = NewSession();
    CAdvancedGetOptions options = Options(CAdvancedGetOptions::Switch);
    options.SwitchPath = "/branches/b1";
    // The two files lie in different folders, so the root and "sub" both come up for switching.
    ASSERT_TRUE(session.Get({P("a.txt"), P("sub/b.txt")}, &options)) << GetLastErrorText();
    // Only files were named, yet the working copy's root has moved: the switch applies to the
    // folder that holds them.
    EXPECT_EQ(SvnItem(P(""), "url"), repo().Url("branches/b1"));
    EXPECT_EQ(wc_->Read("a.txt"), "on branch\n");
    // The sub-folder lies below the root already switched: skipped, not switched twice.
    bool skipped = false;
    for (const std::string& line : output().Lines())
        skipped = skipped || line == "Skipping path: " + P("sub");
    EXPECT_TRUE(skipped);

    // Back: the branch is now the common tree.
    options.RootModule = "/branches/b1";
    options.SwitchPath = "/trunk";
    ASSERT_TRUE(session.Get({P("a.txt")}, &options)) << GetLastErrorText();
    EXPECT_EQ(SvnItem(P(""), "url"), repo().Url("trunk"));
    EXPECT_EQ(wc_->Read("a.txt"), "a\n");
}

TEST_F(StructureOpsTest, ADryRunMergeChangesNothingAndTheRealOneBringsTheBranchChange) {
    COrbelCvs& session = NewSession();
    CAdvancedGetOptions options = BranchMerge();
    options.DryRun = 1;
    ASSERT_TRUE(session.Get({P("a.txt")}, &options)) << GetLastErrorText();
    EXPECT_EQ(wc_->Read("a.txt"), "a\n");
    // An empty status also rules out property changes, which comparing the file's text alone would
    // miss.
    EXPECT_EQ(wc_->Status(), "");
    bool announced = false;
    for (const std::string& line : output().Lines())
        announced = announced || line == "Merging files in: " + wc_->Root().string() + " (Dry Run)";
    EXPECT_TRUE(announced);
    // The same options and session are used again, so the dry-run flag is the only difference
    // between the two calls.
    options.DryRun = 0;
    ASSERT_TRUE(session.Get({P("a.txt")}, &options)) << GetLastErrorText();
    EXPECT_EQ(wc_->Read("a.txt"), "on branch\n");
}

TEST_F(StructureOpsTest, AMergeConflictIsOfferedForResolutionUnlessThatIsSwitchedOff) {
    struct Row {
        const char* launchConflict; // /SVN/LAUNCHCONFLICT
        char state;                 // the file's state afterwards
    } rows[] = {
        // The question's default answers resolve the file now (the person's tool writes the merged
        // text) and mark it.
        {"1", 'M'},
        {"0", 'C'},
    };
    const std::filesystem::path tool = Path("merge");
    // Stands in for the merge tool: it writes "merged" to the path it gets as first argument. That
    // differs from trunk's "a", so the resolved file shows as M.
    testsupport::WriteFile(tool, "#!/bin/sh\nprintf 'merged\\n' > \"$1\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ASSERT_TRUE(WriteSetting("/DIFF/CONFTOOL", "1"));
    ASSERT_TRUE(WriteSetting("/DIFF/CONFEXE", tool.string()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.launchConflict);
        wc_->Update();
        // Clears the merge result or conflict of the row before, so that both rows start from
        // trunk's text.
        svn().Run({"revert", "-R", wc_->Root().string()});
        // Changes the same single line that the branch changed, which is what makes the merge
        // conflict.
        wc_->Write("a.txt", "local\n");
        // Written before the session is created, so a session that reads its settings at the start
        // sees this row's value.
        ASSERT_TRUE(WriteSetting("/SVN/LAUNCHCONFLICT", row.launchConflict));
        COrbelCvs& session = NewSession();
        CAdvancedGetOptions options = BranchMerge();
        options.MergeFolders = 0;
        // Get answers true in both rows: a conflict left in the file does not count as a failure.
        EXPECT_TRUE(session.Get({P("a.txt")}, &options)) << GetLastErrorText();
        EXPECT_EQ(wc_->Status("a.txt").substr(0, 1), std::string(1, row.state));
        ReleaseSession(session);
    }
}

TEST_F(StructureOpsTest, ATagIsCopiedAndRecordedForTheTagReader) {
    // The first copy goes below /tags, which SetUp does not create; /branches is there already.
    svn().Run({"mkdir", "-m", "tags", repo().Url("tags")});
    COrbelCvs& session = NewSession();
    CAdvancedGetOptions options = Options(CAdvancedGetOptions::TagOrBranch);
    options.CopySource = "/trunk";
    options.CopyDestination = "/tags/rel-1";
    options.LogMessage = "tagging";
    options.CurrentModule = "/trunk";
    options.TagName = "rel-1";
    options.CreateTag = 1;
    // No files are passed, since a tag is made from the repository paths in the options alone.
    ASSERT_TRUE(session.Get({}, &options)) << GetLastErrorText();
    EXPECT_EQ(svn().Run({"cat", repo().Url("tags/rel-1/a.txt")}), "a\n");
    options.CopyDestination = "/branches/fix";
    options.TagName = "fix";
    options.CreateTag = 0;
    ASSERT_TRUE(session.Get({}, &options)) << GetLastErrorText();

    std::vector<TagEntry> tags;
    ASSERT_TRUE(session.GetTags(repo().Url("trunk").c_str(), tags));
    // The entries come back in the order they were made, and CreateTag decides IsTag: 1 for
    // "rel-1", 0 for "fix".
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].Name, "rel-1");
    EXPECT_EQ(tags[0].Url, "/tags/rel-1");
    EXPECT_TRUE(tags[0].IsTag);
    EXPECT_EQ(tags[1].Name, "fix");
    EXPECT_FALSE(tags[1].IsTag);
    const std::string value = svn().Run({"propget", "--strict", "subclipse:tags", repo().Url("trunk")});
    // The stored list ends with a CR LF of its own; --strict keeps svn from adding a newline that
    // would hide it.
    EXPECT_EQ(value.substr(value.size() - 2), "\r\n");
}

TEST_F(StructureOpsTest, ANameThatWouldBreakTheTagListIsRefusedBeforeAnythingIsMade) {
    COrbelCvs& session = NewSession();
    // The tag list is kept as text in one property, where a comma or a line break inside a name
    // would be taken for a separator.
    for (const char* name : {"a,b", "two\nlines"}) {
        CAdvancedGetOptions options = Options(CAdvancedGetOptions::TagOrBranch);
        options.CopySource = "/trunk";
        options.CopyDestination = "/tags/x";
        options.CurrentModule = "/trunk";
        options.TagName = name;
        const long before = repo().Head();
        EXPECT_FALSE(session.Get({}, &options));
        // The false answer alone would not show that nothing was made; an unchanged head rules out
        // both the copy and a commit of the tag list.
        EXPECT_EQ(repo().Head(), before);
    }
}

TEST_F(StructureOpsTest, AModuleIsMadeWithItsMissingParentsUnderANewOrAnExistingParent) {
    COrbelCvs& session = NewSession();
    // Neither x nor x/y exists yet, so a single call has to create three levels.
    ASSERT_TRUE(session.CreateModule(repo().Url("trunk").c_str(), "x/y/z")) << GetLastErrorText();
    EXPECT_EQ(svn().Run({"list", repo().Url("trunk/x/y")}), "z/\n");
    // Here the parent x exists, and y from the first call must still be listed beside the new w.
    ASSERT_TRUE(session.CreateModule(repo().Url("trunk/x").c_str(), "w")) << GetLastErrorText();
    EXPECT_EQ(svn().Run({"list", repo().Url("trunk/x")}), "w/\ny/\n");
    // A folder that is there already is a failure with the client's own words.
    EXPECT_FALSE(session.CreateModule(repo().Url("trunk/x").c_str(), "w"));
    EXPECT_NE(GetLastErrorText().find("E160020"), std::string::npos) << GetLastErrorText();
}

} // namespace
} // namespace urlstest
