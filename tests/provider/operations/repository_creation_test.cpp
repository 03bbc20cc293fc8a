// A new local repository made through the repository component, and what is refused: other
// schemes, a repository already there, a folder that cannot be made.
#include "tests/support/provider/session_fixture.h"

#include "tests/support/components/libsvn_process.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives CreateRepository on a session from the base fixture and checks the result from outside,
// with svnlook and a real svn client working in the same sandbox. The accepted forms are a plain
// path and file URLs; the refused ones are checked by the exact error text and by what is left on
// disk. The fixture owns the svn client, but keeps only a plain pointer to the session and never
// deletes it. SetUp has to run before session() or svn() is used, since both dereference members
// it fills.
class RepositoryCreation : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        // The base goes first: the client is built from sandbox() and the session comes from
        // NewSession().
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        session_ = &NewSession();
    }
    void TearDown() override {
        SessionTest::TearDown();
        svn_.reset();
    }
    COrbelCvs& session() { return *session_; }
    const testsupport::Svn& svn() const { return *svn_; }

private:
    std::optional<testsupport::Svn> svn_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(RepositoryCreation, ALocalPathOrFileUrlGetsARepositoryThatTakesAFirstCommit) {
    struct Case {
        std::string asked;
        std::string folder;
    } cases[] = {
        {Path("made/by path").string(), Path("made/by path").string()},
        {testsupport::FileUrl(Path("made/by url")), Path("made/by url").string()},
        {"file://localhost" + Path("made/local host").string(), Path("made/local host").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Each case compares the whole output, so lines from the case before must go first.
        output().Clear();
        ASSERT_TRUE(session().CreateRepository(c.asked.c_str())) << GetLastErrorText();
        EXPECT_EQ(output().Lines(), std::vector<std::string>{"Creating new Repository"});
        // A new repository stands at revision 0. The mkdir below works on a URL and so commits at
        // once, which makes the youngest revision 1.
        EXPECT_EQ(testsupport::RunTool({"svnlook", "youngest", c.folder}), "0\n");
        // A first commit goes in.
        const std::string url = testsupport::FileUrl(c.folder);
        svn().Run({"mkdir", "-m", "first", url + "/trunk"});
        EXPECT_EQ(testsupport::RunTool({"svnlook", "youngest", c.folder}), "1\n");
    }
}

TEST_F(RepositoryCreation, AnEmptyFolderThatExistsIsUsed) {
    std::filesystem::create_directories(Path("empty"));
    ASSERT_TRUE(session().CreateRepository(Path("empty").c_str())) << GetLastErrorText();
    EXPECT_EQ(testsupport::RunTool({"svnlook", "youngest", Path("empty").string()}), "0\n");
}

TEST_F(RepositoryCreation, WhatCannotBeMadeIsRefusedWithItsReason) {
    // Sets up the "already exists" row; the last check of this test looks at the same repository
    // again.
    ASSERT_TRUE(session().CreateRepository(Path("existing").c_str()));
    // A plain file in the place of a parent folder, so that nothing can be created below it.
    testsupport::WriteFile(Path("a file"), "x");
    struct Case {
        std::string asked;
        std::string error;
    } cases[] = {
        {"svn://127.0.0.1/repo", "Repositories can be created  only using \"file:\" protocol."},
        {"http://host/repo", "Repositories can be created  only using \"file:\" protocol."},
        // The scheme is taken as written.
        {"FILE://" + Path("upper").string(), "Repositories can be created  only using \"file:\" protocol."},
        {Path("existing").string(), "Local repository already exists"},
        // The reason names the folder that could not be made.
        {Path("a file/below").string(), "Cannot create directory: " + Path("a file/below").string()},
        {testsupport::FileUrl(Path("zero")) + "%00end",
         "Cannot create directory: " + Path("zero").string() + "%00end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        output().Clear();
        // The first three rows expect the same text, so an error left by one row could otherwise
        // pass for the next row's.
        SetLastErrorText("");
        EXPECT_FALSE(session().CreateRepository(c.asked.c_str()));
        EXPECT_EQ(GetLastErrorText(), c.error);
        EXPECT_EQ(output().Lines(), std::vector<std::string>{"Creating new Repository"});
    }
    // The row with %00 expects the escape undecoded in its message. Were it decoded, the path
    // would end at the null character and a folder "zero" could appear.
    EXPECT_FALSE(std::filesystem::exists(Path("zero")));
    EXPECT_FALSE(std::filesystem::exists(Path("upper")));
    // The refused repository is as it was.
    EXPECT_EQ(testsupport::RunTool({"svnlook", "youngest", Path("existing").string()}), "0\n");
}

TEST_F(RepositoryCreation, AFolderHoldingOtherFilesIsRefusedByTheComponent) {
    testsupport::WriteFile(Path("busy/notes.txt"), "mine");
    EXPECT_FALSE(session().CreateRepository(Path("busy").c_str()));
    // Find returning 0 means the text starts with this prefix; the HRESULT digits after it are
    // left open.
    EXPECT_EQ(GetLastErrorText().Find("COM.Dallow.Error, HRESULT=0x"), 0) << GetLastErrorText();
    EXPECT_EQ(testsupport::ReadFile(Path("busy/notes.txt")), "mine");
}

} // namespace
