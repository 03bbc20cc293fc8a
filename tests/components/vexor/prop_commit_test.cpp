// IVexorPropCommit: one property of a working file committed alone. Real svn is the oracle.
#include "tests/components/vexor/vexor_fixture.h"

namespace vexortest {
namespace {

// Sets up one repository with a single file and one checkout of it. Each test changes properties
// with the real client, commits one through CommitOf, and then asks svn what reached the
// repository and what stayed local.
class PropCommitTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        // The repository and the checkout are optionals because they can be made only once the
        // base SetUp has run, not when the fixture is constructed.
        repo.emplace(MakeRepo("repo", false));
        repo->Import({{"a.txt", "a\n"}});
        wc.emplace(repo->Checkout(Path("wc")));
        // Asks the client for its property commit interface. If it has none the assertion fails
        // here, and the test body does not run.
        commit = client;
        ASSERT_TRUE(commit);
    }
    std::string P(const std::string& rel) const { return wc->Path(rel).string(); }
    // The revision is passed by reference, so a test can choose its starting value and see what
    // the call wrote to it.
    Outcome CommitOf(const std::string& rel, const std::string& name, LONG& revision) {
        return Call(commit->CommitProperty(B(P(rel)), B(name), B("Add property"), &revision));
    }

    std::optional<testsupport::Repository> repo;
    std::optional<testsupport::WorkingCopy> wc;
    IVexorPropCommitPtr commit;
};

TEST_F(PropCommitTest, OnlyTheNamedPropertyIsCommittedAndItsDeletionToo) {
    // Three local changes on one file: its text and two properties. The commit below may take just
    // one of them.
    wc->Write("a.txt", "edited\n");
    wc->PropSet("team:owner", "alice", "a.txt");
    wc->PropSet("team:other", "local", "a.txt");
    LONG revision = 0;
    ASSERT_TRUE(Succeeded(CommitOf("a.txt", "team:owner", revision)));
    EXPECT_EQ(revision, repo->Head());
    EXPECT_EQ(svn().PropGet("team:owner", repo->Url("a.txt")), "alice");
    EXPECT_EQ(svn().Cat(repo->Url("a.txt")), "a\n");
    // svn propget ends with exit code 1 when the property is not set, which shows that the other
    // property did not reach the repository.
    EXPECT_EQ(svn().Try({"propget", "team:other", repo->Url("a.txt")}).exitCode, 1);
    // The first status column is for the text and the second for the properties, so "MM" means
    // both still differ from the base.
    EXPECT_EQ(wc->Status("a.txt").substr(0, 2), "MM") << "the text and the other property stay local";

    // A deleted property has no value left to send, yet it is still a local change. The same call
    // has to commit the removal.
    svn().Run({"propdel", "team:owner", P("a.txt")});
    ASSERT_TRUE(Succeeded(CommitOf("a.txt", "team:owner", revision)));
    EXPECT_EQ(revision, repo->Head());
    EXPECT_EQ(svn().Try({"propget", "team:owner", repo->Url("a.txt")}).exitCode, 1);
    EXPECT_EQ(wc->Read("a.txt"), "edited\n");
}

TEST_F(PropCommitTest, NothingIsCommittedForAnUnchangedValueOrAFileNotInTheRepositoryYet) {
    wc->AddFile("new.txt", "n\n");
    wc->PropSet("team:owner", "alice", "new.txt");
    // Taken after the local changes and before the calls, so an equal head afterwards proves that
    // neither call made a revision.
    const long head = repo->Head();
    for (const char* rel : {"a.txt", "new.txt"}) {
        SCOPED_TRACE(rel);
        // Starts at 0, so the -1 expected below must have been written by the call. It tells
        // "nothing committed" apart from a failure, as the call itself succeeds.
        LONG revision = 0;
        ASSERT_TRUE(Succeeded(CommitOf(rel, "team:owner", revision)));
        EXPECT_EQ(revision, -1);
        EXPECT_EQ(repo->Head(), head);
    }
    // The new file must still be scheduled for addition: the call neither commits the file for the
    // sake of its property nor reverts it.
    EXPECT_EQ(wc->Status("new.txt").substr(0, 1), "A");
}

TEST_F(PropCommitTest, AFileChangedInTheRepositorySinceItsBaseIsOutOfDate) {
    // The colleague's commit changes the text while wc stays at its old base. The property change
    // made here then conflicts with nothing in content, but the file is out of date all the same.
    testsupport::WorkingCopy other = repo->Checkout(Path("other"));
    other.Write("a.txt", "theirs\n");
    other.Commit("theirs");
    const long head = repo->Head();
    wc->PropSet("team:owner", "alice", "a.txt");
    LONG revision = 0;
    Outcome outcome = CommitOf("a.txt", "team:owner", revision);
    EXPECT_FALSE(outcome.ok());
    EXPECT_NE(outcome.text.find("out of date"), std::string::npos) << outcome.text;
    EXPECT_EQ(repo->Head(), head);
    // The failed commit must not bring the colleague's text into the working file either.
    EXPECT_EQ(wc->Read("a.txt"), "a\n");
}

} // namespace
} // namespace vexortest
