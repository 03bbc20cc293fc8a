// Revision properties and the module mark of repository folders through the session's client,
// with the real svn client as the oracle.
#include "tests/support/provider/session_fixture.h"

namespace {

// Tests look for this at position 0 of the last error text. The digits after 0x are left open, so
// the check does not depend on which code the client reports.
constexpr const char* kClientFailure = "COM.Vexor.Error, HRESULT=0x";

// SetUp makes the svn client and the session but no repository, because the tests differ in
// whether revision properties may change. A test calls MakeRepository before repo(), which would
// otherwise dereference an empty optional.
class RevisionProperties : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        session_ = &NewSession();
    }
    void TearDown() override {
        SessionTest::TearDown();
        // The repository was created from *svn_, so it is dropped before that client.
        repo_.reset();
        svn_.reset();
    }
    // A repository whose revision 1 imports "project/a.txt".
    void MakeRepository(bool allowRevpropChanges) {
        testsupport::RepositoryOptions options;
        // Subversion refuses to change a revision property unless the repository's
        // pre-revprop-change hook allows it, so tests of successful changes pass true.
        options.allowRevpropChanges = allowRevpropChanges;
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo"), options));
        repo_->Import({{"project/a.txt", "a\n"}}, "", "first import");
    }
    std::string RevProp(const std::string& name, const std::string& revision) {
        // --no-newline keeps svn from adding a line end, so the result compares exactly with the
        // stored value; the bare -- keeps a name from being read as an option.
        return svn_->Run({"propget", "--no-newline", "--revprop", "-r", revision, "--", name, repo_->Url()});
    }

    COrbelCvs& session() { return *session_; }
    const testsupport::Repository& repo() { return *repo_; }
    const testsupport::Svn& svn() { return *svn_; }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(RevisionProperties, ReadAndChangeTheLogOfARevision) {
    MakeRepository(true);
    const std::string url = repo().Url();
    CStr value;
    ASSERT_TRUE(session().GetRevisionProperty(url.c_str(), "svn:log", "1", value)) << GetLastErrorText();
    EXPECT_EQ(value, "first import");

    // CR LF goes in and a bare LF is stored, the form Subversion keeps for the text of its own
    // svn: properties.
    ASSERT_TRUE(session().SetRevisionProperty(url.c_str(), "svn:log", "changed\r\nlog", "1", false))
        << GetLastErrorText();
    EXPECT_EQ(RevProp("svn:log", "1"), "changed\nlog");
    ASSERT_TRUE(session().SetRevisionProperty(url.c_str(), "zarnik:note", "n", "1", false));
    EXPECT_EQ(RevProp("zarnik:note", "1"), "n");

    // An unset revision property reads empty.
    value = "before";
    ASSERT_TRUE(session().GetRevisionProperty(url.c_str(), "zarnik:none", "1", value));
    EXPECT_EQ(value, "");
}

TEST_F(RevisionProperties, ForceGoesThroughToTheClient) {
    MakeRepository(true);
    const std::string url = repo().Url();
    const std::string author = RevProp("svn:author", "1");
    // An author with a line end is refused unless forced.
    SetLastErrorText("");
    EXPECT_FALSE(session().SetRevisionProperty(url.c_str(), "svn:author", "two\nlines", "1", false));
    EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
    EXPECT_EQ(RevProp("svn:author", "1"), author);
    // The same value as in the refused call: the last argument alone makes the difference.
    ASSERT_TRUE(session().SetRevisionProperty(url.c_str(), "svn:author", "two\nlines", "1", true))
        << GetLastErrorText();
    EXPECT_EQ(RevProp("svn:author", "1"), "two\nlines");
}

TEST_F(RevisionProperties, ARepositoryThatRefusesChangesKeepsItsLog) {
    MakeRepository(false);
    const std::string url = repo().Url();
    SetLastErrorText("");
    // Force is true and the change still fails: it overrides the client's check of a value, not
    // the repository's refusal.
    EXPECT_FALSE(session().SetRevisionProperty(url.c_str(), "svn:log", "changed", "1", true));
    EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
    EXPECT_EQ(RevProp("svn:log", "1"), "first import");

    CStr value = "before";
    // The repository ends at revision 1, so 99 does not exist. That is a failure and leaves value
    // alone, unlike an unset property, which succeeds and empties it.
    EXPECT_FALSE(session().GetRevisionProperty(url.c_str(), "svn:log", "99", value));
    EXPECT_EQ(value, "before");
}

TEST_F(RevisionProperties, TheModuleMarkIsReadAtOneRevisionOfTheFolder) {
    MakeRepository(true);
    const std::string project = repo().Url("project");
    testsupport::WorkingCopy wc = repo().Checkout(Path("wc"));
    wc.PropSet("halvyn:module", "old", "project");
    wc.Commit("mark"); // r2
    wc.PropSet("halvyn:module", "new", "project");
    wc.Commit("mark again"); // r3
    // The folder goes away: only a peg revision finds it in the past.
    wc.svn().Run({"rm", wc.Path("project").string()});
    wc.Commit("gone"); // r4

    CStr value;
    // The revision has to serve as the peg too: looked up from r4, where the folder is gone, the
    // URL would not be found even for r2.
    ASSERT_TRUE(session().GetModuleProperty(project.c_str(), "2", value)) << GetLastErrorText();
    EXPECT_EQ(value, "old");
    ASSERT_TRUE(session().GetModuleProperty(project.c_str(), "3", value)) << GetLastErrorText();
    EXPECT_EQ(value, "new");
    // At r1 the folder exists without a mark, so the call succeeds and replaces the "new" left by
    // the call before.
    ASSERT_TRUE(session().GetModuleProperty(project.c_str(), "1", value));
    EXPECT_EQ(value, "");

    value = "before";
    SetLastErrorText("");
    EXPECT_FALSE(session().GetModuleProperty(project.c_str(), "HEAD", value));
    EXPECT_EQ(value, "before");
    EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
}

} // namespace
