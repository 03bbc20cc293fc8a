// A session with a project open on a real working copy of a file:// repository.
#pragma once

#include "provider/core/settings.h"
#include "tests/support/provider/session_fixture.h"

namespace sessiontest {

class ProjectTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"sub/c.txt", "c\n"}});
        wc_.emplace(repo_->Checkout(Path("wc")));
    }
    void TearDown() override {
        SessionTest::TearDown();
        wc_.reset();
        repo_.reset();
        svn_.reset();
    }

    COrbelCvs& OpenProject(const std::string& url) {
        COrbelCvs& session = NewSession();
        EXPECT_TRUE(session.SetUserName("tester"));
        EXPECT_TRUE(session.SetProject(wc().Root().c_str(), url.c_str()));
        return session;
    }

    static void SetSessionTime(const char* value) {
        ASSERT_TRUE(WriteSetting("/SVN/PLUGINSESSION_TIME", value));
    }

    static CProjectRecord* Record(const std::string& url) {
        CLockHolder hold(ProviderLock);
        return FindProjectRecord(url);
    }

    const testsupport::Repository& repo() { return *repo_; }
    const testsupport::WorkingCopy& wc() { return *wc_; }
    const testsupport::Svn& svn() { return *svn_; }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

// The same with the project open in a session of its own, inside a call bracket for the whole test.
class OpenCallTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        session_ = &OpenProject(repo().Url());
        session_->BeginCall();
    }
    void TearDown() override {
        if (session_ != nullptr)
            session_->EndCall();
        ProjectTest::TearDown();
    }

    COrbelCvs& session() { return *session_; }

    // svn's answer without its line end.
    static std::string Trim(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        return text;
    }

private:
    COrbelCvs* session_ = nullptr;
};

} // namespace sessiontest
