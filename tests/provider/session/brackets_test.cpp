// Project records, the call brackets that keep a session cache through a burst of calls, and the
// status fetch that fills it once per folder.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/status_columns.h"

#include <algorithm>
#include <filesystem>
#include <type_traits>

namespace {

using sessiontest::ProjectTest;

class Projects : public ProjectTest {};

TEST_F(Projects, OpeningMakesTheRecordAndLogsOnOnce) {
    const std::string url = repo().Url();
    OpenProject(url);
    // The whole output is compared, in order: the project line comes before the logon line, and
    // nothing else may be written.
    const std::vector<std::string> expected = {"Open project: " + wc().Root().string(),
                                               "Authenticating with default user - tester"};
    EXPECT_EQ(output().Lines(), expected);
    CProjectRecord* record = Record(url);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->SessionId, 0);
    EXPECT_EQ(record->UserName, "tester");
    EXPECT_TRUE(record->Online);
    EXPECT_FALSE(record->OnlineChecked);
    EXPECT_EQ(record->ActiveCalls, 0);
    EXPECT_FALSE(record->Cache);

    // A second session on the same URL shares the record and its context.
    output().Clear();
    COrbelCvs& second = NewSession();
    // The different user name shows who wins on a shared record: it stays "tester", and the
    // missing "Authenticating" line shows that no second logon took place.
    second.SetUserName("other");
    ASSERT_TRUE(second.SetProject(wc().Root().c_str(), url.c_str()));
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Open project: " + wc().Root().string()});
    // The shared tables are read directly from here on, so the test holds the provider's lock as
    // the provider's own code does.
    CLockHolder hold(ProviderLock);
    EXPECT_EQ(ProjectMap.size(), 1u);
    EXPECT_EQ(record->UserName, "tester");
    EXPECT_EQ(LastProjectUrl, url);
}

TEST_F(Projects, ClosingWritesItsLineOnceAndKeepsTheRecord) {
    const std::string url = repo().Url();
    COrbelCvs& session = OpenProject(url);
    output().Clear();
    ASSERT_TRUE(session.SetProject(nullptr, nullptr));
    // With no project open, closing again still succeeds but adds no second line.
    ASSERT_TRUE(session.SetProject(nullptr, nullptr));
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Closing project: " + wc().Root().string()});
    EXPECT_NE(Record(url), nullptr);
    EXPECT_TRUE(session.ProjectUrl.IsEmpty());
    EXPECT_EQ(session.GetProjectUrl(), url); // the project opened last
}

TEST_F(Projects, ReleasingASessionWithItsProjectOpenStopsTheWatcherSilently) {
    const std::string url = repo().Url();
    COrbelCvs& session = OpenProject(url);
    ASSERT_NE(session.WatcherThread, INVALID_HANDLE_VALUE);
    NewSession(); // keeps the shared tables alive
    // Cleared after both sessions exist, so that whatever is left in the output can come from the
    // release alone.
    output().Clear();
    ReleaseSession(session);
    EXPECT_TRUE(output().Lines().empty());
    EXPECT_NE(Record(url), nullptr);
}

// The local path decides the "Open project" line alone: the logon depends on the URL and still
// runs when the path is empty.
TEST_F(Projects, AnEmptyLocalPathWritesNoOpenLine) {
    COrbelCvs& session = NewSession();
    session.SetUserName("tester");
    ASSERT_TRUE(session.SetProject("", repo().Url().c_str()));
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Authenticating with default user - tester"});
}

TEST_F(Projects, WithoutAClientTheProjectOpensButTheLogonFails) {
    // The failing class object has to be in place while NewSession runs, so that the session is
    // left without a client. It is revoked straight afterwards, and the session does not recover
    // by making a client later.
    DWORD cookie =
        com::RegisterClassObject(CLSID_VexorClient, "broken", [](IUnknown**) -> HRESULT { return E_FAIL; });
    COrbelCvs& session = NewSession();
    com::RevokeClassObject(cookie);
    // A failed logon makes SetProject return false but does not undo the opening: the record and
    // the project path checked below stay set.
    EXPECT_FALSE(session.SetProject(wc().Root().c_str(), repo().Url().c_str()));
    // 0x80004003 is E_POINTER. A find result of 0 means that the text starts with this heading,
    // and more may follow it.
    EXPECT_EQ(GetLastErrorText().find("COM.Vexor.Error, HRESULT=0x80004003\r\n"), 0u);
    EXPECT_NE(Record(repo().Url()), nullptr);
    EXPECT_EQ(session.ProjectPath, wc().Root().string());
}

TEST(ProjectRecord, MovesItsAuthenticationContextInsteadOfSharingIt) {
    // Checked at compile time: a copy would leave two records with one context id, and both would
    // release it.
    static_assert(!std::is_copy_constructible_v<CProjectRecord>);
    static_assert(!std::is_copy_assignable_v<CProjectRecord>);
    CProjectRecord first;
    first.Url = "svn://host/repo";
    CProjectRecord second(std::move(first));
    // Only the record that holds the context releases it; releasing id 0 is nothing.
    EXPECT_EQ(first.SessionId, 0);
    EXPECT_EQ(second.Url, "svn://host/repo");
}

// Opens a project for every test and looks into its record's cache. A mark set in the cache serves
// as the probe: if it is still there the cache was kept, if it is gone the cache was renewed.
class Brackets : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        url_ = repo().Url();
        session_ = &OpenProject(url_);
    }
    COrbelCvs& session() { return *session_; }
    // Null until the first call has made the cache. MarkedCall and Marked call this while they
    // already hold ProviderLock, so the lock must allow the same thread to take it twice.
    CSessionCache* Cache() {
        CLockHolder hold(ProviderLock);
        CProjectRecord* record = FindProjectRecord(url_);
        return record != nullptr ? record->Cache.get() : nullptr;
    }
    // One call that leaves a mark in the cache.
    void MarkedCall() {
        // The cache may not exist before BeginCall, so the mark can be set no earlier than here.
        session().BeginCall();
        {
            CLockHolder hold(ProviderLock);
            Cache()->SetPathFlags("/mark", 8, 0);
        }
        session().EndCall();
    }
    // Uses the cache without a null check, so a call must have been made before.
    bool Marked() {
        CLockHolder hold(ProviderLock);
        return Cache()->TestPathFlags("/mark", 8);
    }
    // Begins a call after a pause of at least two milliseconds.
    void CallAfterPause() {
        // The wait has to come before BeginCall, because that is where the cache's age is judged
        // and the cache renewed.
        LetTimePass(win::timeGetTime());
        session().BeginCall();
        session().EndCall();
    }

    std::string url_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(Brackets, TheCacheIsMadeByTheFirstCallAndCountsCalls) {
    // Opening the project makes the record but no cache yet.
    EXPECT_EQ(Cache(), nullptr);
    session().BeginCall();
    ASSERT_NE(Cache(), nullptr);
    session().BeginCall();
    // Calls nest: two begins count 2, and it takes two ends to get back to 0.
    EXPECT_EQ(Record(url_)->ActiveCalls, 2);
    session().EndCall();
    session().EndCall();
    EXPECT_EQ(Record(url_)->ActiveCalls, 0);
}

TEST_F(Brackets, TheCacheSurvivesABurstAndIsRenewedAfterThePause) {
    // The time is in milliseconds, so 100000 is 100 seconds, far longer than the pause of a few
    // milliseconds. With 0, any pause that the clock can see is too long.
    SetSessionTime("100000");
    MarkedCall();
    CSessionCache* cache = Cache();
    CallAfterPause();
    EXPECT_TRUE(Marked());
    SetSessionTime("0");
    CallAfterPause();
    EXPECT_FALSE(Marked());
    // The contents go but the object stays, so a pointer to the cache outlives a renewal.
    EXPECT_EQ(Cache(), cache); // renewed in place
}

TEST_F(Brackets, ACallWhileAnotherIsActiveNeverRenews) {
    SetSessionTime("100000");
    MarkedCall();
    // This outer call stays open, so the count is 1 when CallAfterPause begins its own. A time of
    // 0 would renew the cache otherwise, and would pull it from under the outer call.
    session().BeginCall();
    SetSessionTime("0");
    CallAfterPause();
    EXPECT_TRUE(Marked());
    session().EndCall();
}

TEST_F(Brackets, TheSettingsNumberRules) {
    struct Case {
        const char* value;
        bool renewed;
    };
    // "abc" renews as "0" does, and "2xyz" counts as its leading 2. "-5" keeps the cache instead
    // of acting as a very short time, and so does the very large number.
    const Case cases[] = {{"abc", true}, {"-5", false}, {"2xyz", true}, {"99999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Back to a long time and a new mark in every round, so that the outcome depends on this
        // round's value and not on the one before.
        SetSessionTime("100000");
        MarkedCall();
        SetSessionTime(c.value);
        // "2xyz" is 2 ms: wait a little longer than that.
        LetTimePass(win::timeGetTime() + 3);
        CallAfterPause();
        EXPECT_EQ(!Marked(), c.renewed);
    }
}

TEST_F(Brackets, ABatchKeepsTheCacheUnlessAnEarlierBatchEnded) {
    // With a time of 0 the next call after a pause would renew the cache, so it is the batch that
    // keeps the mark here.
    SetSessionTime("0");
    MarkedCall();
    InBatch = 1;
    BatchEnded = 0;
    CallAfterPause();
    EXPECT_TRUE(Marked());
    // The flag of an ended batch outweighs the running one: InBatch is still 1, yet the next call
    // renews the cache and sets the flag back to 0.
    BatchEnded = 1;
    CallAfterPause();
    EXPECT_FALSE(Marked());
    EXPECT_EQ(BatchEnded.load(), 0);
    MarkedCall();
    CallAfterPause();
    EXPECT_TRUE(Marked()); // once only
}

TEST_F(Brackets, SessionValuesLiveInTheCacheOfAnOpenCall) {
    session().BeginCall();
    // Written and read inside one open call, as the cache that holds the value may be renewed when
    // a later call begins.
    ASSERT_TRUE(session().SetSessionValue("SCC/OFFLINECHECKED", CSessionValue("Y")));
    CSessionValue value;
    ASSERT_TRUE(session().GetSessionValue("SCC/OFFLINECHECKED", value));
    EXPECT_EQ(value.AsString(), "Y");
    session().EndCall();
}

class StatusFetch : public Brackets {
protected:
    // Reads what a fetch stored without starting one. The two placeholders tell a folder that was
    // never stored from a stored folder that lacks the name. Folders are looked up by their normal
    // path, items by plain name, and the cache must exist already.
    std::string StatusOf(const std::string& folder, const std::string& name) {
        CLockHolder hold(ProviderLock);
        auto& texts = Cache()->StatusTexts;
        auto found = texts.find(NormalPath(folder));
        if (found == texts.end())
            return "<no folder>";
        auto file = found->second.find(name);
        return file != found->second.end() ? std::string(file->second.Text) : "<no file>";
    }
    const std::string root() { return wc().Root().string(); }
};

TEST_F(StatusFetch, OncePerFolderWithinABurstAndFreshAfterThePause) {
    SetSessionTime("100000");
    session().BeginCall();
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    // A text has nine columns: eight from the client and one made from the kind of change on the
    // server. An unchanged item is blank in all nine.
    EXPECT_EQ(StatusOf(root(), "a.txt"), std::string(8, ' ') + " ");
    EXPECT_EQ(StatusOf(root(), "sub"), std::string(8, ' ') + " ");
    EXPECT_EQ(StatusOf(root(), "sub/c.txt"), "<no file>"); // one level only
    session().EndCall();

    // The edit happens between two calls of the same burst, so the cache still holds the old text
    // for this folder.
    wc().Write("a.txt", "changed\n");
    session().BeginCall();
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    EXPECT_EQ(StatusOf(root(), "a.txt")[0], ' '); // not asked again
    // Another folder that has not been fetched yet is still asked for in the same burst.
    ASSERT_TRUE(session().FetchStatus(wc().Path("sub").c_str(), false, false));
    EXPECT_EQ(StatusOf(wc().Path("sub").string(), "c.txt")[0], ' ');
    session().EndCall();

    // The short time and the wait make the next BeginCall renew the cache, so the fetch reads the
    // disk again and finds the edit as "M" in the first column.
    SetSessionTime("0");
    LetTimePass(win::timeGetTime());
    session().BeginCall();
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    EXPECT_EQ(StatusOf(root(), "a.txt")[0], 'M');
    CStr revision;
    session().GetExtendedStatusText(wc().Path("a.txt").c_str(), revision);
    EXPECT_EQ(revision, "1");
    session().EndCall();
}

TEST_F(StatusFetch, ServerStatusIsFetchedOnceMoreAfterALocalFetch) {
    SetSessionTime("100000");
    auto other = wc().CheckoutAnother(Path("other"));
    session().BeginCall();
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    // A colleague's commit changes the server but nothing on this disk, so a local fetch cannot
    // see it and column 7 stays blank.
    other.Write("b.txt", "newer\n");
    other.Commit("newer b");
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    EXPECT_EQ(StatusOf(root(), "b.txt")[7], ' ');
    output().Clear();
    // The second argument asks the server too. A folder fetched locally does not count as fetched
    // for this, so the client is asked again and column 7 turns to "*".
    ASSERT_TRUE(session().FetchStatus(root().c_str(), true, false));
    EXPECT_EQ(StatusOf(root(), "b.txt")[7], '*');
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Fetching status for : " + root()});
    output().Clear();
    ASSERT_TRUE(session().FetchStatus(root().c_str(), true, false));
    EXPECT_TRUE(output().Lines().empty()); // already fetched from the server
    session().EndCall();
}

// The walk of the tree gives every item it sees its own text; an item that only the folder's own
// fetch saw (a loose file gone since) keeps what that fetch stored, as a fetch of the folder would.
TEST_F(StatusFetch, ATreeFetchAfterAFoldersOwnFetchTakesTheWalksTextsAndKeepsWhatOnlyThatFetchSaw) {
    SetSessionTime("100000");
    auto other = wc().CheckoutAnother(Path("other"));
    // "?" in the first column, seven blanks for the rest of the client's part, and a blank ninth
    // column.
    const std::string unversioned = std::string("?") + std::string(7, ' ') + " ";
    session().BeginCall();
    wc().Write("loose.txt", "l\n");
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    ASSERT_EQ(StatusOf(root(), "loose.txt"), unversioned);
    // Removed after the folder's fetch and before the walk, so the walk cannot see it, and its
    // text can come from the earlier fetch alone.
    std::filesystem::remove(wc().Path("loose.txt"));
    other.Write("b.txt", "newer\n");
    other.Commit("newer b");
    const std::vector<CStr> fetched = session().FetchTreeStatus(root().c_str());
    // The result names folders by their normal path, and the root appears once although it had
    // been fetched before.
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), NormalPath(root())), 1);
    // The walk asks the server as well: "*" in column 7 says that something newer is there, and
    // "M" in the ninth that it is a modification.
    EXPECT_EQ(StatusOf(root(), "b.txt"), std::string(7, ' ') + "*M");
    EXPECT_EQ(StatusOf(root(), "a.txt"), std::string(8, ' ') + " ");
    EXPECT_EQ(StatusOf(root(), "loose.txt"), unversioned);
    // A subfolder's items are stored under the subfolder, so one walk fills several folders.
    EXPECT_EQ(StatusOf(wc().Path("sub").string(), "c.txt"), std::string(8, ' ') + " ");
    session().EndCall();
}

TEST_F(StatusFetch, UnversionedItemsAndFoldersOutsideAWorkingCopy) {
    session().BeginCall();
    wc().Write("new.txt", "n\n");
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    EXPECT_EQ(StatusOf(root(), "new.txt"), std::string("?") + std::string(7, ' ') + " ");
    CStr revision;
    session().GetExtendedStatusText(wc().Path("new.txt").c_str(), revision);
    // An unversioned file has no revision to show, so the text is empty.
    EXPECT_EQ(revision, "");

    auto outside = sandbox().MakeDir("outside");
    // A folder outside a working copy is no error: the fetch succeeds but stores no entry, so even
    // the folder is missing from the cache.
    ASSERT_TRUE(session().FetchStatus(outside.c_str(), false, false));
    EXPECT_EQ(StatusOf(outside.string(), "x"), "<no folder>");
    session().EndCall();
}

// There is no cache outside a call. Both methods still return true, and the output is emptied, so
// a caller cannot take its old text for a status.
TEST_F(StatusFetch, WithoutAnOpenCallNothingIsFetchedOrRead) {
    ASSERT_TRUE(session().FetchStatus(root().c_str(), false, false));
    CStr text = "left";
    EXPECT_TRUE(session().GetStatusText(wc().Path("a.txt").c_str(), text));
    EXPECT_EQ(text, "");
}

TEST_F(StatusFetch, ControlledPathsAreRememberedNotControlledOnesAskedAgain) {
    session().BeginCall();
    auto folder = sandbox().MakeDir("later");
    EXPECT_FALSE(session().IsControlled(folder.c_str()));
    {
        // The answer "not controlled" is noted in the cache, but the check after the checkout
        // below must not trust it: the same call then has to find the folder controlled.
        CLockHolder hold(ProviderLock);
        EXPECT_TRUE(Cache()->TestPathFlags(folder.string(), kPathNotControlled));
    }
    repo().Checkout(folder);
    EXPECT_TRUE(session().IsControlled(folder.c_str()));
    EXPECT_TRUE(session().IsControlled(wc().Path("sub").c_str()));
    EXPECT_FALSE(session().IsControlled(wc().Path("a.txt").c_str())); // a file is no folder
    EXPECT_FALSE(session().IsControlled(Path("missing").c_str()));
    // A missing path gives the same false as an uncontrolled one, and the error text tells them
    // apart.
    EXPECT_NE(GetLastErrorText().find("Invalid local path : "), std::string::npos);
    session().EndCall();
}

// The first eight characters of the client's text are the first eight columns, and what follows
// them is the extended text. In "M    K *extra" the split falls after "*". The ninth column comes
// from the kind: 4 gives "A", 6 "D", 7 "R", 8 "M", while 1 and 5 give a blank.
TEST(StatusColumns, NineColumnsFromTheClientsText) {
    struct Case {
        const char* client;
        LONG kind;
        std::string text;
        const char* extended;
    };
    // A client text shorter than eight characters is filled up with zero bytes, not blanks. The
    // expected texts are std::string so that these bytes take part in the comparison.
    const Case cases[] = {
        {"M", 1, std::string("M") + std::string(7, '\0') + " ", ""},
        {"M    K *extra", 8, "M    K *M", "extra"},
        {"        ", 4, std::string(8, ' ') + "A", ""},
        {"        ", 6, std::string(8, ' ') + "D", ""},
        {"        ", 7, std::string(8, ' ') + "R", ""},
        {"        ", 5, std::string(8, ' ') + " ", ""},
        {"", 1, std::string(8, '\0') + " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        CStr extended;
        EXPECT_EQ(MakeStatusText(c.client, c.kind, extended), c.text);
        EXPECT_EQ(extended, c.extended);
    }
}

} // namespace

namespace {

class ClientQueries : public sessiontest::ProjectTest {};

TEST_F(ClientQueries, ModulesAndFoldersOnTheServer) {
    svn().Run({"mkdir", "-m", "m", repo().Url("MyModule")});
    COrbelCvs& session = NewSession();
    CStr resolved;
    // The module is found in spite of other letter case and a trailing slash, and the resolved URL
    // has the server's own spelling without the slash.
    EXPECT_TRUE(session.CheckModuleOnServer((repo().Url() + "/mymodule/").c_str(), &resolved));
    EXPECT_EQ(resolved, repo().Url() + "/MyModule");
    EXPECT_FALSE(session.CheckModuleOnServer((repo().Url() + "/other").c_str(), &resolved));
    EXPECT_EQ(GetLastErrorText(), "Module is not known on server.");
    // The line shows the URL as the caller passed it, not the resolved one.
    EXPECT_EQ(output().Lines().front(), "Checking connection to SVNURL :" + repo().Url() + "/mymodule/");

    EXPECT_TRUE(session.IsUrlDirectory(repo().Url("MyModule").c_str()));
    // A file and a missing item both give false, so this answer does not tell whether the URL
    // exists.
    EXPECT_FALSE(session.IsUrlDirectory(repo().Url("a.txt").c_str()));
    EXPECT_FALSE(session.IsUrlDirectory(repo().Url("none").c_str()));
    EXPECT_TRUE(session.IsUrlReachable(repo().Url().c_str()));
    EXPECT_FALSE(session.IsUrlReachable((repo().Url() + "-missing").c_str()));
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
}

TEST_F(ClientQueries, WithoutAClientAUrlIsUnreachableWithTheErrorsDescriptionAlone) {
    DWORD cookie =
        com::RegisterClassObject(CLSID_VexorClient, "broken", [](IUnknown**) -> HRESULT { return E_FAIL; });
    COrbelCvs& session = NewSession();
    com::RevokeClassObject(cookie);
    // Text set beforehand shows that the failure replaces the last error with an empty one and
    // does not just leave it alone.
    SetLastErrorText("before");
    EXPECT_FALSE(session.IsUrlReachable(repo().Url().c_str()));
    EXPECT_EQ(GetLastErrorText(), ""); // no description: no "COM.Vexor.Error" heading either
}

TEST_F(ClientQueries, OpeningStartsTheWatcherAndClosingStopsIt) {
    COrbelCvs& session = OpenProject(repo().Url());
    HANDLE first = session.WatcherThread.Get();
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(session.SetProject(nullptr, nullptr));
    // Closing must set the handle back to the invalid value, and the same session can then start a
    // watcher again with its next project.
    EXPECT_EQ(session.WatcherThread, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(session.SetProject(wc().Root().c_str(), repo().Url().c_str()));
    EXPECT_NE(session.WatcherThread, INVALID_HANDLE_VALUE);
    // Released with its project open: the watcher is stopped before the session goes.
    ReleaseSession(session);
}

} // namespace
