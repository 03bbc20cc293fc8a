// IVexorKeepLocal: deletions scheduled and undone in the working copy's records only; the files on
// disk, edits included, stay exactly as they were. Real svn is the oracle.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

class KeepLocalTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        repo.emplace(MakeRepo("repo", false));
        repo->Import({{"a.txt", "a\n"}, {"dir/b.txt", "b\n"}});
        wc.emplace(repo->Checkout(Path("wc")));
        keepLocal = client;
        ASSERT_TRUE(keepLocal);
    }
    std::string P(const std::string& rel) const { return wc->Path(rel).string(); }

    std::optional<testsupport::Repository> repo;
    std::optional<testsupport::WorkingCopy> wc;
    IVexorKeepLocalPtr keepLocal;
};

TEST_F(KeepLocalTest, ADeletionLeavesFilesAndFoldersOnDiskAndItsRevertLeavesEditsAlone) {
    wc->Write("a.txt", "edited\n");
    VEXOR_OK(keepLocal->DeleteKeepLocal(List({P("a.txt"), P("dir")}), T));
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "D");
    EXPECT_EQ(wc->Status("dir").substr(0, 1), "D");
    EXPECT_EQ(wc->Read("a.txt"), "edited\n");
    EXPECT_EQ(wc->Read("dir/b.txt"), "b\n");

    VEXOR_OK(keepLocal->RevertKeepLocal(List({P("a.txt")}), F));
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "M");
    EXPECT_EQ(wc->Read("a.txt"), "edited\n");
}

TEST_F(KeepLocalTest, AFoldersDeletionIsUndoneWithEverythingBelowItOnlyWhenAskedToRecurse) {
    wc->Write("dir/b.txt", "edited\n");
    VEXOR_OK(keepLocal->DeleteKeepLocal(List({P("dir")}), T));
    // Without recurse only the folder itself comes back; its files stay scheduled.
    VEXOR_OK(keepLocal->RevertKeepLocal(List({P("dir")}), F));
    EXPECT_EQ(wc->Status("dir"), "D       " + P("dir/b.txt") + "\n");

    VEXOR_OK(keepLocal->RevertKeepLocal(List({P("dir")}), T));
    EXPECT_EQ(wc->Status("dir"), "M       " + P("dir/b.txt") + "\n");
    EXPECT_EQ(wc->Read("dir/b.txt"), "edited\n");
}

TEST_F(KeepLocalTest, AModifiedFileIsKeptEvenWithoutForce) {
    wc->Write("a.txt", "edited\n");
    VEXOR_OK(keepLocal->DeleteKeepLocal(List({P("a.txt")}), F));
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "D");
    EXPECT_EQ(wc->Read("a.txt"), "edited\n");
}

// A committed deletion sends only what the repository holds: a folder scheduled for addition is taken
// out of the working copy alone, and a switched one (whose deletion would delete another folder of the
// repository) is refused before anything is sent or changed.
TEST_F(KeepLocalTest, ACommittedDeletionLeavesTheRepositoryAloneForANewFolderAndRefusesASwitchedOne) {
    fs::create_directories(P("fresh"));
    wc->Write("fresh/c.txt", "c\n");
    wc->svn().Run({"add", "-q", P("fresh")});
    const long head = repo->Head();

    LONG revision = 0;
    VEXOR_OK(keepLocal->CommitDeletion(B(P("fresh")), B("drop"), &revision));
    EXPECT_EQ(revision, -1);
    EXPECT_EQ(wc->Status("fresh"), "?       " + P("fresh") + "\n");
    EXPECT_EQ(wc->Read("fresh/c.txt"), "c\n");

    wc->svn().Run({"mkdir", "-q", "-m", "other", repo->Url("other")});
    wc->svn().Run({"switch", "-q", "--ignore-ancestry", repo->Url("other"), P("dir")});
    const std::string switched = wc->Status("dir");
    EXPECT_FALSE(Succeeded(Call(keepLocal->CommitDeletion(B(P("dir")), B("drop"), &revision))));
    EXPECT_EQ(repo->Head(), head + 1);
    EXPECT_EQ(wc->Status("dir"), switched);
    EXPECT_EQ(wc->svn().Run({"ls", repo->Url()}), "a.txt\ndir/\nother/\n");
}

// A committed deletion of a folder that the repository lost since the working copy's base revision,
// each row's folder "sub" with an edit of the person's inside: a deletion (of the folder or of the
// folder above it) is only caught up with, every file kept on disk; a folder moved away (itself or
// with the folder above it) fails as out of date, with the working copy and the disk as they were.
TEST_F(KeepLocalTest, ACommittedDeletionCatchesUpWithADeletionAndRefusesAFolderMovedAway) {
    struct Row {
        const char* top;
        // The colleague's command on the top's URL with these endings.
        const char* verb;
        const char* from;
        const char* to; // none for a deletion
        bool caughtUp;
    };
    const Row rows[] = {
        {"deleted", "rm", "/sub", nullptr, true},
        {"parentdeleted", "rm", "", nullptr, true},
        {"moved", "mv", "/sub", "/sub2", false},
        {"parentmoved", "mv", "", "2", false},
    };
    testsupport::Tree tree;
    for (const Row& row : rows)
        tree[std::string(row.top) + "/sub/f.txt"] = "f\n";
    repo->Import(tree);
    wc->Update();
    for (const Row& row : rows) {
        wc->Write(std::string(row.top) + "/sub/f.txt", "edited\n");
        std::vector<std::string> command{row.verb, "-q", "-m", "colleague", repo->Url(row.top) + row.from};
        if (row.to != nullptr)
            command.push_back(repo->Url(row.top) + row.to);
        wc->svn().Run(command);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.top);
        const std::string sub = P(std::string(row.top) + "/sub");
        const std::string status = wc->Status(row.top);
        const long head = repo->Head();
        LONG revision = 0;
        const Outcome outcome = Call(keepLocal->CommitDeletion(B(sub), B("drop"), &revision));
        EXPECT_EQ(repo->Head(), head);
        EXPECT_EQ(wc->Read(std::string(row.top) + "/sub/f.txt"), "edited\n");
        if (row.caughtUp) {
            EXPECT_TRUE(Succeeded(outcome));
            EXPECT_EQ(revision, head);
            EXPECT_EQ(wc->Status(std::string(row.top) + "/sub"), "?       " + sub + "\n");
        } else {
            EXPECT_FALSE(outcome.ok());
            EXPECT_NE(outcome.text.find("out of date"), std::string::npos) << outcome.text;
            EXPECT_EQ(revision, -1);
            EXPECT_EQ(wc->Status(row.top), status);
        }
    }
}

} // namespace
} // namespace vexortest
