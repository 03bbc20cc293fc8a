// On-line and off-line with svnserve stopped and started, in a call bracket and through the
// background check (run with a short period here).
#include "tests/support/provider/project_fixture.h"

#include "platform/win/registry.h"
#include "provider/session/online_check.h"

#include <cstring>

namespace {

using sessiontest::WaitUntil;

// Each test gets its own svnserve over the fixture's repository, with url_ as its address, and
// stops or starts it to move a project off-line or on-line. Two things are watched: what IsOnline
// answers in the calling thread, and the Online flag that the background check keeps in the
// project's record.
class Online : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Read;
        server_.emplace(repo(), config);
        url_ = server_->Url();
    }
    void TearDown() override {
        // Sessions go first: the last one stops the background check.
        ProjectTest::TearDown();
        // Some tests cut this timing to 5 and 2; setting it here after each test keeps the short
        // period out of the next one.
        SetOnlineCheckTimingForTesting(100, 602);
        server_.reset();
    }
    testsupport::SvnServe& server() { return *server_; }
    // Reads under ProviderLock because the background check writes the flag from its own thread. A
    // URL without a record reads as off-line.
    bool RecordOnline(const std::string& url) {
        CLockHolder hold(ProviderLock);
        CProjectRecord* record = FindProjectRecord(url);
        return record != nullptr && record->Online;
    }
    // Plants a state that only the background check can then correct. The record must exist, so
    // the project is opened first.
    void SetRecordOnline(const std::string& url, bool online) {
        CLockHolder hold(ProviderLock);
        FindProjectRecord(url)->Online = online;
    }
    // Waits for two more passes of the background check, so at least one whole pass ran.
    static void WaitForWholePass() {
        // With a count of 7 at the start, pass 8 may have been under way already; pass 9 began
        // after the call, so waiting for 9 covers one whole pass.
        int start = OnlineCheckPassCountForTesting();
        ASSERT_TRUE(WaitUntil([start] { return OnlineCheckPassCountForTesting() >= start + 2; }));
    }
    static void SetAutoOnline(const char* value) {
        HKEY key = nullptr;
        ASSERT_EQ(win::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn\\SVN", 0,
                                       nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value includes its terminating null, so an empty string is stored
        // as one byte: the value exists and is empty, which is not the same as absent.
        win::RegSetValueExA(key, "AUTOONLINE", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(std::strlen(value) + 1));
        win::RegCloseKey(key);
    }

    // Empty until SetUp, since the server is built from the repository and its configuration;
    // TearDown resets it after the sessions are closed.
    std::optional<testsupport::SvnServe> server_;
    std::string url_;
};

// Within a bracket the first answer is kept. It stays true after the server stops, until a forced
// call asks again and replaces it with false; that false is then kept in the same way after the
// restart, until the next forced call.
TEST_F(Online, ABracketAsksTheServerOnceUnlessForced) {
    COrbelCvs& session = OpenProject(url_);
    session.BeginCall();
    EXPECT_TRUE(session.IsOnline(false, CStr()));
    server().Stop();
    EXPECT_TRUE(session.IsOnline(false, CStr())); // the answer of this burst
    EXPECT_FALSE(session.IsOnline(true, CStr()));
    EXPECT_FALSE(session.IsOnline(false, CStr()));
    EXPECT_EQ(GetLastErrorText(), "Invalid or offline SVNURL");
    server().Start();
    EXPECT_FALSE(session.IsOnline(false, CStr()));
    EXPECT_TRUE(session.IsOnline(true, CStr()));
    session.EndCall();
}

// With no BeginCall there is no burst to keep an answer for, so each unforced call follows the
// server at once.
TEST_F(Online, OutsideABracketTheServerIsAskedEveryTime) {
    COrbelCvs& session = OpenProject(url_);
    EXPECT_TRUE(session.IsOnline(false, CStr()));
    server().Stop();
    EXPECT_FALSE(session.IsOnline(false, CStr()));
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    server().Start();
    EXPECT_TRUE(session.IsOnline(false, CStr()));
}

// The steps are those of the bracket test, but with TestMode set the second unforced call already
// sees the stopped server.
TEST_F(Online, InTestModeEveryCallAsks) {
    COrbelCvs& session = OpenProject(url_);
    TestMode = 1;
    session.BeginCall();
    EXPECT_TRUE(session.IsOnline(false, CStr()));
    server().Stop();
    EXPECT_FALSE(session.IsOnline(false, CStr()));
    session.EndCall();
}

TEST_F(Online, OffLineFetchesLocalStatusOnly) {
    COrbelCvs& session = OpenProject(url_);
    // Stopped before the bracket opens, so no on-line answer can be left over from earlier in the
    // call.
    server().Stop();
    session.BeginCall();
    output().Clear();
    const std::string root = wc().Root().string();
    ASSERT_TRUE(session.FetchStatus(root.c_str(), true, false));
    const std::vector<std::string> expected = {"Fetching status for : " + root, "Work in off-line mode."};
    EXPECT_EQ(output().Lines(), expected);
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(url_);
    ASSERT_NE(cache, nullptr);
    // The folder's status was stored, but the folder is not marked as fetched from the server: the
    // local half of the work was done.
    EXPECT_EQ(cache->StatusTexts.count(NormalPath(root)), 1u);
    EXPECT_TRUE(cache->ServerFetched.empty());
    // Released by hand because hold lives to the end of the test, and EndCall must not run with
    // the lock still held here.
    hold.Release();
    session.EndCall();
}

TEST_F(Online, TheBackgroundCheckFollowsTheServer) {
    SetOnlineCheckTimingForTesting(5, 2);
    OpenProject(url_);
    {
        CLockHolder hold(ProviderLock);
        ASSERT_NE(FindProjectRecord(url_)->SessionId, 0);
    }
    server().Stop();
    EXPECT_TRUE(WaitUntil([&] { return !RecordOnline(url_); }));
    server().Start();
    EXPECT_TRUE(WaitUntil([&] { return RecordOnline(url_); }));
}

// A file repository has no server to stop, so the flag is set wrong by hand. No call asks IsOnline
// here; only the background check can set it right.
TEST_F(Online, AFileProjectGetsTheBackgroundResult) {
    SetOnlineCheckTimingForTesting(5, 2);
    const std::string fileUrl = repo().Url();
    ASSERT_EQ(fileUrl.rfind("file:///", 0), 0u);
    OpenProject(fileUrl);
    SetRecordOnline(fileUrl, false);
    EXPECT_TRUE(WaitUntil([&] { return RecordOnline(fileUrl); }));
}

// The server runs throughout, so a flag that stays false after a whole pass shows that the check
// skipped it. The setting is changed with the project still open and takes effect without opening
// it again.
TEST_F(Online, WithAutoOnlineOffTheServerIsNeverAsked) {
    SetAutoOnline("0");
    SetOnlineCheckTimingForTesting(5, 2);
    OpenProject(url_);
    SetRecordOnline(url_, false);
    WaitForWholePass();
    EXPECT_FALSE(RecordOnline(url_));
    SetAutoOnline("");
    EXPECT_TRUE(WaitUntil([&] { return RecordOnline(url_); })); // empty counts as on
}

// The planted record claims to be on-line at an address where no server is expected. If the check
// asked there, the flag would turn false; the open project keeps the check running meanwhile.
TEST_F(Online, ARecordWithoutAContextIsNotChecked) {
    SetOnlineCheckTimingForTesting(5, 2);
    OpenProject(url_);
    const std::string other = "svn://127.0.0.1:1/none";
    {
        CLockHolder hold(ProviderLock);
        CProjectRecord record;
        record.Url = other;
        record.Online = true;
        ProjectMap.emplace(other, std::move(record));
    }
    WaitForWholePass();
    EXPECT_TRUE(RecordOnline(other));
}

TEST_F(Online, TheLastReleaseStopsTheCheckOnItsWay) {
    SetOnlineCheckTimingForTesting(5, 2);
    COrbelCvs& session = OpenProject(url_);
    WaitForWholePass();
    ReleaseSession(session);
    // Looked at without waiting: the check must have ended by the time ReleaseSession returns.
    EXPECT_FALSE(sessiontest::OnlineCheckRunning());
    CLockHolder hold(ProviderLock);
    EXPECT_TRUE(ProjectMap.empty());
}

TEST(OnlineCheckUrl, TurnsWindowsSeparatorsOnly) {
    EXPECT_EQ(OnlineCheckUrl("file:///srv/repo"), "file:///srv/repo");
    EXPECT_EQ(OnlineCheckUrl("svn://host\\repo\\trunk"), "svn://host/repo/trunk");
}

} // namespace
