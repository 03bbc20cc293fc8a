// IKwScc::ListDirectory and IKwScc::GetInfo against real repositories, with svn as the oracle.
#include "provider/session/info_record.h"
#include "tests/provider/compare/compare_fixture.h"

namespace comparetest {
namespace {

// The start of the client's error text; the failure tests look for it at position 0, so text put
// before it would fail them.
constexpr const char* kClientFailure = "COM.Vexor.Error, HRESULT=0x";

TEST_F(CompareTest, ListingAFileUrlGivesWhatSvnListGivesFoldersEndingInASlash) {
    for (bool recursive : {false, true}) {
        CStrList entries;
        ASSERT_TRUE(session().ListDirectory(repo().Url().c_str(), entries, recursive)) << GetLastErrorText();
        std::vector<std::string> expected =
            Lines(svn().Run(recursive ? std::vector<std::string>{"list", "-R", repo().Url()}
                                      : std::vector<std::string>{"list", repo().Url()}));
        EXPECT_EQ(Texts(entries), expected) << "recursive " << recursive;
    }
    // Two empty lists would pass the comparison with svn as well; the names written out here rule
    // that out and fix the order, a folder before its content.
    CStrList all;
    ASSERT_TRUE(session().ListDirectory(repo().Url().c_str(), all, true));
    EXPECT_EQ(Texts(all), (std::vector<std::string>{"a.txt", "b.txt", "sub/", "sub/c.txt"}));
}

TEST_F(CompareTest, ListingAppendsToWhatTheListHeld) {
    CStrList entries{"kept"};
    ASSERT_TRUE(session().ListDirectory(repo().Url("sub").c_str(), entries, false));
    // Names count from the listed folder: "c.txt", not "sub/c.txt".
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"kept", "c.txt"}));
}

TEST_F(CompareTest, ListingIsAtHeadEvenForAWorkingCopyBehindIt) {
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.AddFile("new.txt", "n\n");
    other.Commit("new file");
    CStrList entries;
    // The working copy at wc() was never updated after the other one's commit, so new.txt can only
    // come from the repository's newest revision, although a local path is passed.
    ASSERT_TRUE(session().ListDirectory(wc().Root().c_str(), entries, false)) << GetLastErrorText();
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"a.txt", "b.txt", "new.txt", "sub/"}));
}

TEST_F(CompareTest, ListingAnSvnserveUrl) {
    testsupport::SvnServe server(repo(), {.anonAccess = testsupport::AnonAccess::Read});
    CStrList entries;
    ASSERT_TRUE(session().ListDirectory(server.Url().c_str(), entries, true)) << GetLastErrorText();
    EXPECT_EQ(Texts(entries), Lines(svn().Run({"list", "-R", server.Url()})));
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"a.txt", "b.txt", "sub/", "sub/c.txt"}));
}

TEST_F(CompareTest, AFailingListingIsFalseWithTheClientsTextAndKeepsTheList) {
    testsupport::SvnServe server(repo(), {.anonAccess = testsupport::AnonAccess::Read});
    // Stopped before the first request, so the server's address is well formed but nobody answers
    // there. The other address fails differently: its repository answers, but the folder is
    // missing.
    server.Stop();
    const std::string urls[] = {repo().Url("no-such-folder"), server.Url()};
    for (const std::string& url : urls) {
        CStrList entries{"kept"};
        // Emptied in each round, or the text left by the first address could satisfy the checks
        // for the second.
        SetLastErrorText("");
        EXPECT_FALSE(session().ListDirectory(url.c_str(), entries, false)) << url;
        EXPECT_EQ(GetLastErrorText().Find(kClientFailure), 0) << GetLastErrorText();
        // An HRESULT has at most eight hexadecimal digits, so more than ten further characters
        // mean that something follows the bare code.
        EXPECT_GT(GetLastErrorText().GetLength(), CStr(kClientFailure).GetLength() + 10);
        EXPECT_EQ(Texts(entries), (std::vector<std::string>{"kept"}));
    }
}

TEST_F(CompareTest, InfoOfAWorkingFileHoldsWhatSvnInfoSays) {
    const std::string file = wc().Path("a.txt").string();
    // Drops what the setup may have printed, so that the single line expected below is GetInfo's
    // own.
    output().Clear();
    InfoRecord record;
    ASSERT_TRUE(session().GetInfo(file.c_str(), "", "", false, &record)) << GetLastErrorText();
    EXPECT_EQ(output().Lines(), (std::vector<std::string>{"Get extended info for : " + file}));
    EXPECT_EQ(record.Url, SvnItem(file, "url"));
    EXPECT_EQ(record.RepositoryRoot, SvnItem(file, "repos-root-url"));
    EXPECT_EQ(std::to_string(record.Revision), SvnItem(file, "revision"));
    // Version is the revision of the item's last change, while Revision is the one the item is at;
    // the two may differ.
    EXPECT_EQ(std::to_string(record.Version), SvnItem(file, "last-changed-revision"));
    EXPECT_EQ(record.Text12, SvnItem(file, "repos-uuid"));
    EXPECT_EQ(record.Text16, SvnItem(file, "last-changed-author"));
    EXPECT_EQ(record.Text46, SvnItem(file, "wc-root"));
    // This text and Flag34 are checked against fixed values, not against svn. Flag34 is true here
    // for a working file and false in the next test, where a URL is asked for.
    EXPECT_EQ(record.Text20, "normal");
    EXPECT_TRUE(record.Flag34);
    EXPECT_TRUE(record.LockText.IsEmpty());
}

TEST_F(CompareTest, InfoOfAUrlAtARevision) {
    wc().Write("a.txt", "a2\n");
    wc().Commit("second");
    const std::string url = repo().Url("a.txt");
    InfoRecord record;
    // Filled beforehand to show that GetInfo empties this field for a URL, which has no working
    // copy root, instead of leaving the old text.
    record.Text46 = "before";
    // Of the two revisions the first one chooses the state reported: "1" with "HEAD" gives
    // revision 1, though revision 2 exists by now.
    ASSERT_TRUE(session().GetInfo(url.c_str(), "1", "HEAD", false, &record)) << GetLastErrorText();
    EXPECT_EQ(record.Url, url);
    EXPECT_EQ(record.RepositoryRoot, repo().Url());
    EXPECT_EQ(record.Revision, 1);
    EXPECT_EQ(record.Version, 1);
    EXPECT_FALSE(record.Flag34);
    EXPECT_TRUE(record.Text46.IsEmpty());
    EXPECT_EQ(record.Value36, 2); // revision 1's "a\n", not HEAD's "a2\n"

    // The same record is used again, so the numbers of revision 1 must be overwritten; Value36
    // goes from 2 to 3, the length of "a2\n".
    ASSERT_TRUE(session().GetInfo(url.c_str(), "HEAD", "HEAD", false, &record));
    EXPECT_EQ(record.Revision, 2);
    EXPECT_EQ(record.Version, 2);
    EXPECT_EQ(record.Value36, 3);
}

TEST_F(CompareTest, RecursiveInfoLeavesTheLastEntryInTheRecord) {
    const std::string folder = wc().Root().string();
    InfoRecord record;
    // There is one record for many entries: each later entry replaces the earlier one, and a
    // caller who needs them all cannot use this form.
    ASSERT_TRUE(session().GetInfo(folder.c_str(), "", "", true, &record)) << GetLastErrorText();
    std::vector<std::string> urls = Lines(svn().Run({"info", "-R", "--show-item", "url", folder}));
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(urls.empty());
    // With -R svn prints the URL, blanks and then the path on a line. Blanks inside a URL are
    // escaped, so the first blank ends it; without one, find gives npos and the whole line is
    // kept.
    const std::string last = urls.back().substr(0, urls.back().find(' '));
    EXPECT_EQ(record.Url, last);
    EXPECT_EQ(record.Url, repo().Url("sub/c.txt"));
}

TEST_F(CompareTest, InfoTakesBackslashesAsSeparators) {
    std::string file = wc().Path("sub/c.txt").string();
    std::string backslashed = file;
    // Turns every slash of the full path, also those in the folders above the working copy, so the
    // file is found only if all of them are turned back.
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    InfoRecord record;
    ASSERT_TRUE(session().GetInfo(backslashed.c_str(), "", "", false, &record)) << GetLastErrorText();
    EXPECT_EQ(record.Url, repo().Url("sub/c.txt"));
}

TEST_F(CompareTest, TheLockTextComesFromALockAndStaysWithoutOne) {
    wc().Lock("a.txt", "busy editing");
    InfoRecord record;
    ASSERT_TRUE(session().GetInfo(wc().Path("a.txt").c_str(), "", "", false, &record)) << GetLastErrorText();
    // Find gives -1 when the text is absent; the lock text may hold more than the comment.
    EXPECT_NE(record.LockText.Find("busy editing"), -1) << record.LockText;

    // The lock text is written only when there is a lock. The URL below shows that the record was
    // refilled for b.txt while the old lock text stayed, so a caller reusing a record has to clear
    // it.
    record.LockText = "from before";
    ASSERT_TRUE(session().GetInfo(wc().Path("b.txt").c_str(), "", "", false, &record));
    EXPECT_EQ(record.Url, repo().Url("b.txt"));
    EXPECT_EQ(record.LockText, "from before");
}

TEST_F(CompareTest, InfoOfAMissingPathIsFalseWithTheClientsText) {
    InfoRecord record;
    // A marker that must outlive the call: a failing GetInfo leaves the URL as it was.
    record.Url = "untouched";
    SetLastErrorText("");
    EXPECT_FALSE(session().GetInfo(repo().Url("missing.txt").c_str(), "HEAD", "HEAD", false, &record));
    EXPECT_EQ(GetLastErrorText().Find(kClientFailure), 0) << GetLastErrorText();
    EXPECT_EQ(record.Url, "untouched");
}

} // namespace
} // namespace comparetest
