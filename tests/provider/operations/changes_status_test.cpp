// IKwScc::GetFileStatus in-process: the 9-column text and the out-of-date answer of one file, when
// the server is asked, and what an off-line project leaves alone.
#include "tests/support/provider/project_fixture.h"

#include <filesystem>

namespace {

class FileStatus : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        url_ = repo().Url();
        session_ = &OpenProject(url_);
    }
    void TearDown() override {
        if (inCall_)
            session_->EndCall();
        ProjectTest::TearDown();
    }
    void BeginCall() {
        ASSERT_TRUE(session_->BeginCall());
        inCall_ = true;
    }
    // Another working copy changes a.txt in the repository.
    void ChangeInRepository() {
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        other.Write("a.txt", "a2\n");
        other.Commit("newer");
    }
    // GetFileStatus of rel in the working copy, starting from text.
    bool Status(const std::string& rel, bool fromServer, std::string& text) {
        CStr value(text);
        bool answer = session_->GetFileStatus(wc().Path(rel).c_str(), fromServer, value);
        text = value;
        return answer;
    }

    std::string url_;
    COrbelCvs* session_ = nullptr;
    bool inCall_ = false;
};

TEST_F(FileStatus, OutOfDateOnlyWhenTheServerIsAsked) {
    ChangeInRepository();
    wc().Write("b.txt", "b2\n");
    BeginCall();
    std::string text;
    EXPECT_FALSE(Status("a.txt", false, text));
    EXPECT_EQ(text, std::string(9, ' '));
    // Asked again with the server in the same burst: the folder is fetched once more.
    EXPECT_TRUE(Status("a.txt", true, text));
    EXPECT_EQ(text, "       *M");
    EXPECT_FALSE(Status("b.txt", true, text));
    EXPECT_EQ(text, "M        ");
}

TEST_F(FileStatus, AMissingFileIsAlwaysAskedOfTheServer) {
    ChangeInRepository();
    std::filesystem::remove(wc().Path("a.txt"));
    BeginCall();
    std::string text;
    EXPECT_TRUE(Status("a.txt", false, text));
    EXPECT_EQ(text, "!      *M");
}

TEST_F(FileStatus, AFileTheCacheDoesNotKnowKeepsTheGivenText) {
    BeginCall();
    std::string text = "given";
    EXPECT_FALSE(Status("nowhere.txt", true, text));
    EXPECT_EQ(text, "given");
    // Without an open call there is no cache to read.
    session_->EndCall();
    inCall_ = false;
    text.clear();
    EXPECT_FALSE(Status("a.txt", true, text));
    EXPECT_EQ(text, "");
}

TEST_F(FileStatus, OffLineAnswersFalseAndLeavesTheText) {
    ChangeInRepository();
    std::filesystem::rename(repo().Path(), Path("repo-away"));
    BeginCall();
    std::string text = "       *M";
    EXPECT_FALSE(Status("a.txt", true, text));
    EXPECT_EQ(text, "       *M");
    std::filesystem::rename(Path("repo-away"), repo().Path());
}

} // namespace
