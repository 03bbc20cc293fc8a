// A project's authentication context: a reopened project attaches the context its record keeps, and
// one that cannot be attached any more is replaced by a new, logged-on context and then released.
// Against an svnserve that lets no one in without a password, so only the right context gets through.
#include "tests/support/provider/project_fixture.h"

#include "components/components.h"
#include "components/logon/auth_store.h"
#include "components/logon/logon.h"

#include <algorithm>

namespace {

const char* const kUser = "tester";
const char* const kPassword = "Tester-Secret-7";

class AuthContexts : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        testsupport::SvnServeConfig config;
        config.users = {{kUser, kPassword}};
        config.anonAccess = testsupport::AnonAccess::None;
        server_.emplace(repo(), config);
        url_ = server_->Url();
        ASSERT_TRUE(components::Registered());
        ASSERT_TRUE(SUCCEEDED(logon_.CreateInstance(CLSID_VexorLogon)));
    }
    void TearDown() override {
        logon_ = nullptr;
        ProjectTest::TearDown();
        server_.reset();
    }

    LONG RecordContext() {
        CLockHolder hold(ProviderLock);
        CProjectRecord* record = FindProjectRecord(url_);
        return record != nullptr ? record->SessionId : -1;
    }
    // What a logon dialog does: the user and password go into the project's context.
    void LogOnWithPassword(LONG id) {
        ASSERT_TRUE(SUCCEEDED(logon_->LogonUser(id, com::_bstr_t(kUser), com::_bstr_t(kPassword))));
    }
    bool HasLine(const std::string& line) {
        auto lines = output().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool Live(LONG id) { return logon::AuthStore::Instance().Find(id) != nullptr; }

    std::optional<testsupport::SvnServe> server_;
    std::string url_;
    IVexorLogon2Ptr logon_;
};

const char* const kAuthenticatingLine = "Authenticating with default user - tester";

TEST_F(AuthContexts, AReopenedProjectAttachesTheStoredContext) {
    COrbelCvs& first = OpenProject(url_);
    const LONG id = RecordContext();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(HasLine(kAuthenticatingLine));
    // The default user has no password: the server refuses until the context holds one.
    EXPECT_FALSE(first.IsUrlReachable(url_.c_str()));
    LogOnWithPassword(id);
    EXPECT_TRUE(first.IsUrlReachable(url_.c_str()));

    // Another session opening the same URL, and the first reopening its project, both attach the
    // context with the password: no new logon, the same id.
    output().Clear();
    COrbelCvs& second = OpenProject(url_);
    EXPECT_FALSE(HasLine(kAuthenticatingLine));
    EXPECT_EQ(RecordContext(), id);
    EXPECT_TRUE(second.IsUrlReachable(url_.c_str())) << GetLastErrorText();

    ASSERT_TRUE(first.SetProject(nullptr, nullptr));
    ASSERT_TRUE(first.SetProject(wc().Root().c_str(), url_.c_str()));
    EXPECT_FALSE(HasLine(kAuthenticatingLine));
    EXPECT_EQ(RecordContext(), id);
    EXPECT_TRUE(first.IsUrlReachable(url_.c_str())) << GetLastErrorText();
    EXPECT_TRUE(Live(id));
}

TEST_F(AuthContexts, AContextThatIsGoneIsReplacedByANewLoggedOnOne) {
    OpenProject(url_);
    const LONG stale = RecordContext();
    ASSERT_GT(stale, 0);
    LogOnWithPassword(stale);
    ASSERT_TRUE(SUCCEEDED(logon_->ReleaseContext(stale)));

    output().Clear();
    COrbelCvs& second = OpenProject(url_);
    EXPECT_TRUE(HasLine(kAuthenticatingLine));
    const LONG fresh = RecordContext();
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, stale);
    std::shared_ptr<logon::AuthContext> context = logon::AuthStore::Instance().Find(fresh);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->Get().loggedOn);
    // The password went with the old context: the new one has the default user only.
    EXPECT_FALSE(second.IsUrlReachable(url_.c_str()));
    LogOnWithPassword(fresh);
    EXPECT_TRUE(second.IsUrlReachable(url_.c_str())) << GetLastErrorText();
}

TEST_F(AuthContexts, TheReplacedContextIsReleased) {
    OpenProject(url_);
    const LONG old = RecordContext();
    ASSERT_GT(old, 0);
    // The context refuses to be attached but is still held by the store: only a release through
    // the logon component lets go of it.
    std::shared_ptr<logon::AuthContext> context = logon::AuthStore::Instance().Find(old);
    ASSERT_NE(context, nullptr);
    context->Release();
    context.reset();

    OpenProject(url_);
    const LONG fresh = RecordContext();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(Live(fresh));
    // Released already by the provider: a second release finds nothing.
    EXPECT_TRUE(FAILED(logon_->ReleaseContext(old)));
}

TEST_F(AuthContexts, TheLastSessionReleasesTheRecordsContext) {
    COrbelCvs& session = OpenProject(url_);
    const LONG id = RecordContext();
    ASSERT_TRUE(Live(id));
    ReleaseSession(session);
    EXPECT_FALSE(Live(id));
}

} // namespace
