// The log of a file (records per revision, followed back through copies) and of a project (rows
// per changed path by date), against `svn log -v` and `svn cat` on a real file:// repository.
#include "tests/provider/operations/history_fixture.h"

#include "provider/operations/history_text.h"
#include "tests/support/components/libsvn_process.h"

#include <map>
#include <string>
#include <vector>

namespace historytest {
namespace {

using FileHistory = HistoryTest;
using ProjectHistory = HistoryTest;

// Pairs the two lists by position, so the order matters as much as the content. `svns` is taken by
// value because it is reversed in place, while the caller's entry stays in svn's order.
void ExpectSameChangedPaths(const std::vector<CChangedPath>& ours, std::vector<CChangedPath> svns) {
    // Ours keep the client's last changed path first.
    std::reverse(svns.begin(), svns.end());
    // Must come before the loop, which indexes both vectors with one counter. A fatal assertion in
    // a helper returns from the helper alone, so the calling test still goes on to its next check.
    ASSERT_EQ(ours.size(), svns.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(svns[i].Path);
        EXPECT_EQ(ours[i].Path, svns[i].Path);
        EXPECT_EQ(ours[i].Action, svns[i].Action);
        EXPECT_EQ(ours[i].CopyFromPath, svns[i].CopyFromPath);
        EXPECT_EQ(ours[i].CopyFromRevision, svns[i].CopyFromRevision);
    }
}

// Starts from the newest name of the file and expects each older record to carry the name it had
// then. Going back, the folder copy in r5 turns branches/rel/b.cpp into trunk/b.cpp, and the
// rename in r3 turns that into trunk/a.cpp.
TEST_F(FileHistory, AUrlIsFollowedBackThroughAFolderCopyAndARename) {
    MakeHistory();
    const std::string target = repo().Url("branches/rel/b.cpp");
    HistoryMap history;
    output().Clear();
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 0, "HEAD"))
        << GetLastErrorText();
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Getting history for file :" + target});

    const std::vector<SvnLogEntry> svnLog = SvnLog(target);
    // Equal sizes here, together with the lookup of each svn revision in the loop below, show that
    // the map holds the same revisions as svn's log and no extra ones.
    ASSERT_EQ(history.size(), svnLog.size());
    const std::map<std::string, std::string> expectedPaths = {
        // The copying revisions (5 and 3) still name the file by its new name.
        {"6", repo().Url("branches/rel/b.cpp")}, {"5", repo().Url("branches/rel/b.cpp")},
        {"4", repo().Url("trunk/b.cpp")},        {"3", repo().Url("trunk/b.cpp")},
        {"2", repo().Url("trunk/a.cpp")},        {"1", repo().Url("trunk/a.cpp")},
    };
    for (const SvnLogEntry& expected : svnLog) {
        SCOPED_TRACE("r" + expected.revision);
        ASSERT_EQ(history.count(expected.revision), 1u);
        const CHistoryEntry& entry = history.at(expected.revision);
        EXPECT_EQ(entry.Revision, expected.revision);
        EXPECT_EQ(entry.Author, expected.author);
        EXPECT_EQ(entry.Date, expected.date);
        EXPECT_EQ(entry.Message, expected.message);
        ExpectSameChangedPaths(entry.ChangedPaths, expected.changedPaths);
        EXPECT_EQ(entry.Path, expectedPaths.at(expected.revision));
        // The path a record carries names the file in its revision.
        EXPECT_EQ(svn().Cat(entry.Path + "@" + expected.revision),
                  svn().Run({"cat", "-r", expected.revision, target}));
    }
    // Oldest first, by number.
    EXPECT_EQ(history.begin()->first, "1");
}

// Guards the match of a copied folder against a path: it has to end at a slash. Compared as bare
// text, "/trunk" also begins "/trunk2/x.txt", and following the copy from /branches/rel would turn
// the older records into "/branches/rel2/x.txt".
TEST_F(FileHistory, APathThatMerelyStartsWithACopiedFolderIsNotRewritten) {
    MakeHistory();
    // r7 replaced /trunk by a copy while editing /trunk2/x.txt: x.txt never moved.
    const std::string target = repo().Url("trunk2/x.txt");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 0, "HEAD"))
        << GetLastErrorText();
    ASSERT_EQ(history.count("7"), 1u);
    const CHistoryEntry& replaced = history.at("7");
    // Proves that r7 really holds the misleading copy. Without this check the loop below could
    // pass merely because the history had nothing to mislead it. The flag accumulates, since the
    // copy may stand anywhere among the changed paths.
    bool trunkCopied = false;
    for (const CChangedPath& changed : replaced.ChangedPaths)
        trunkCopied |= changed.Path == "/trunk" && changed.CopyFromPath == "/branches/rel";
    EXPECT_TRUE(trunkCopied);
    for (const auto& [revision, entry] : history) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(entry.Path, target);
    }
}

// A local path, unlike a URL, is not rewritten at copies: each record keeps the path that was
// asked for, even for revisions in which the file had another name in the repository.
TEST_F(FileHistory, AWorkingFileKeepsItsPathWhichTheClientFollowsBack) {
    MakeHistory();
    const std::string file = P("trunk/b.cpp");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(file.c_str(), history, false, true, 0, "HEAD"))
        << GetLastErrorText();
    const std::vector<SvnLogEntry> svnLog = SvnLog(file);
    ASSERT_EQ(history.size(), svnLog.size());
    for (const auto& [revision, entry] : history) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(entry.Path, file);
        // Older revisions of the working file are reached through the same path.
        CStr content;
        ASSERT_TRUE(session().ExportRevision(entry.Path.c_str(), revision.c_str(), content))
            << GetLastErrorText();
        EXPECT_EQ(content, svn().Run({"cat", "-r", revision, file}));
    }
}

// The fifth argument limits the number of records and the last one names the newest revision to
// begin at. Two records from HEAD give r6 and r5; three from r5 give r5, r4 and r3. With r5
// shared, the map ends up with four entries, not five.
TEST_F(FileHistory, PagesAddToOneMapAndTheLaterRecordWins) {
    MakeHistory();
    const std::string target = repo().Url("branches/rel/b.cpp");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 2, "HEAD"));
    EXPECT_EQ(history.size(), 2u);
    // Plants a text the repository does not have, so that an overwritten record can be told from
    // one left alone.
    history["5"].Message = "stale";
    // The next page starts at the oldest revision held, so it comes again.
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 3, "5"));
    std::vector<std::string> revisions;
    for (const auto& [revision, entry] : history)
        revisions.push_back(revision);
    EXPECT_EQ(revisions, (std::vector<std::string>{"3", "4", "5", "6"}));
    EXPECT_EQ(history.at("5").Message, "branch");
    // The page began at the copying revision, so it followed the copy itself.
    EXPECT_EQ(history.at("5").Path, repo().Url("branches/rel/b.cpp"));
    EXPECT_EQ(history.at("4").Path, repo().Url("trunk/b.cpp"));
}

// The copy sources come with the changed paths, so without them there is nothing to rewrite a URL
// by. The log itself still runs back across the copies, hence six records, each under the URL
// asked for.
TEST_F(FileHistory, WithoutChangedPathsNothingIsFollowed) {
    MakeHistory();
    const std::string target = repo().Url("branches/rel/b.cpp");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, false, 0, "HEAD"));
    ASSERT_EQ(history.size(), 6u);
    for (const auto& [revision, entry] : history) {
        SCOPED_TRACE(revision);
        EXPECT_TRUE(entry.ChangedPaths.empty());
        EXPECT_EQ(entry.Path, target);
    }
    // Strict node history stops at the copy that made the branch.
    history.clear();
    // The map has to be emptied first because a call adds to what is there: the six old entries
    // would hide that strict history yields just r6 and r5.
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, true, false, 0, "HEAD"));
    EXPECT_EQ(history.size(), 2u);
}

// A failure must neither clear the map nor add to it, since the caller may already hold earlier
// pages in it.
TEST_F(FileHistory, AFailedLogKeepsWhatTheMapHeldAndSaysWhy) {
    MakeHistory();
    HistoryMap history;
    history["1"].Message = "before";
    // Empties the error text beforehand, so that what is found afterwards was set by the failing
    // call.
    SetLastErrorText("");
    EXPECT_FALSE(
        session().GetFileHistory(repo().Url("trunk/none.cpp").c_str(), history, false, true, 0, "HEAD"));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.at("1").Message, "before");

    // An object that has just been constructed, without the setup behind session(), has to report
    // failure through the same error text instead of crashing. Here the exact HRESULT and the line
    // end after it are checked too.
    COrbelCvs bare;
    EXPECT_FALSE(bare.GetFileHistory(repo().Url("trunk/b.cpp").c_str(), history, false, true, 0, "HEAD"));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x80004003\r\n"), 0) << GetLastErrorText();
}

// Changed paths in a log are plain text while URLs are escaped, so the URL must be decoded to
// match "/new dir" and encoded again after the rewrite. Escaping it without decoding would turn
// "50%25%20a.txt" into "50%2525%2520a.txt".
TEST_F(FileHistory, AnEscapedUrlIsFollowedAndEscapedAgain) {
    repo().Import({{"my dir/50% a.txt", "a\n"}}, "", "first");
    Svn({"move", repo().Url("my dir"), repo().Url("new dir"), "-m", "move"});
    const std::string target = repo().Url("new dir/50% a.txt");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 0, "HEAD"))
        << GetLastErrorText();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.at("2").Path, target);
    // The expected URL is spelled out by hand, which checks the escaping against literal text and
    // not against the helper that built `target`.
    EXPECT_EQ(history.at("1").Path, repo().Url() + "/my%20dir/50%25%20a.txt");
    // Needs the peg revision: the move in r2 took "my dir" out of HEAD, so the path can be found
    // only as of r1.
    EXPECT_EQ(svn().Cat(std::string(history.at("1").Path) + "@1"), "a\n");
}

// The rewritten paths must keep the server's root in front. Exporting each record by its own path
// and revision then shows that the URLs can be used as they stand, including trunk/a.cpp, a name
// that the rename in r3 removed.
TEST_F(FileHistory, OnAServerTheCopyIsFollowedInTheServersUrls) {
    MakeHistory();
    testsupport::SvnServeConfig config;
    config.anonAccess = testsupport::AnonAccess::Read;
    testsupport::SvnServe server(repo(), config);
    const std::string target = server.Url("branches/rel/b.cpp");
    HistoryMap history;
    ASSERT_TRUE(session().GetFileHistory(target.c_str(), history, false, true, 0, "HEAD"))
        << GetLastErrorText();
    ASSERT_EQ(history.size(), 6u);
    EXPECT_EQ(history.at("5").Path, target);
    EXPECT_EQ(history.at("4").Path, server.Url("trunk/b.cpp"));
    EXPECT_EQ(history.at("2").Path, server.Url("trunk/a.cpp"));
    for (const auto& [revision, entry] : history) {
        SCOPED_TRACE(revision);
        CStr ours;
        ASSERT_TRUE(session().ExportRevision(entry.Path.c_str(), revision.c_str(), ours))
            << GetLastErrorText();
        EXPECT_EQ(ours, svn().Run({"cat", "-r", revision, target}));
    }
}

TEST_F(ProjectHistory, OneRowPerChangedPathOrderedByDate) {
    MakeHistory();
    ProjectHistoryMap rows;
    output().Clear();
    ASSERT_TRUE(session().GetProjectHistory(repo().Url().c_str(), rows)) << GetLastErrorText();
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Getting project history"});

    // svn's log, oldest first, a row per changed path, the last one first.
    std::vector<SvnLogEntry> svnLog = ParseSvnLog(svn().Run({"log", "-v", repo().Url()}));
    std::reverse(svnLog.begin(), svnLog.end());
    std::vector<std::string> expected;
    // A row's text is the log message with the copy source directly behind it, no separator
    // between: copying /trunk with the message "branch" reads "branch/trunk". For a path that was
    // not copied the source is empty and the message stands alone.
    for (const SvnLogEntry& entry : svnLog)
        for (auto it = entry.changedPaths.rbegin(); it != entry.changedPaths.rend(); ++it)
            expected.push_back("r" + entry.revision + " " + entry.author + " " + std::string(it->Action) +
                               " " + std::string(it->Path) + " " + entry.message +
                               std::string(it->CopyFromPath));
    std::vector<std::string> ours;
    std::string lastDate;
    for (const auto& [date, row] : rows) {
        EXPECT_EQ(date, row.Date);
        // Equal dates are allowed, because the rows of one revision share its date. The dates are
        // compared as text, which is also how the map orders them.
        EXPECT_GE(std::string(date), lastDate);
        lastDate = date;
        // The whole date, bracketed day included.
        EXPECT_NE(row.Date.Find("("), -1) << row.Date;
        ours.push_back("r" + row.Revision + " " + row.Author + " " + row.Action + " " + row.Path + " " +
                       row.Text);
    }
    // Revisions committed within one second share a date text and keep their order.
    EXPECT_EQ(ours, expected);

    // A second call adds every row again.
    const size_t first = rows.size();
    // `rows` is deliberately not emptied: unlike the file history, where a revision has one entry
    // that is replaced, rows with the same date stay side by side, so the count doubles.
    ASSERT_TRUE(session().GetProjectHistory(repo().Url().c_str(), rows));
    EXPECT_EQ(rows.size(), 2 * first);
}

TEST_F(ProjectHistory, ARevisionWithoutChangedPathsGivesOneEmptyRow) {
    // Revision 0 changes nothing; with a log message it is part of the log.
    repo().Import({{"a.txt", "a\n"}}, "", "first");
    // `svnadmin setrevprop` reads the property's value from a file, so the message has to be
    // written to one first.
    testsupport::WriteFile(Path("log0"), "the start");
    testsupport::RunTool(
        {"svnadmin", "setrevprop", repo().Path().string(), "-r", "0", "svn:log", Path("log0").string()});
    ProjectHistoryMap rows;
    ASSERT_TRUE(session().GetProjectHistory(repo().Url().c_str(), rows)) << GetLastErrorText();
    ASSERT_EQ(rows.size(), 2u);
    // r0 carries the date the repository was created, so its row sorts first. Its text stays empty
    // although the revision has the message "the start".
    const CProjectHistoryRow& empty = rows.begin()->second;
    EXPECT_EQ(empty.Revision, "0");
    EXPECT_EQ(empty.Action, "");
    EXPECT_EQ(empty.Path, "");
    EXPECT_EQ(empty.Text, "");
    const CProjectHistoryRow& added = std::next(rows.begin())->second;
    EXPECT_EQ(added.Revision, "1");
    EXPECT_EQ(added.Action, "A");
    EXPECT_EQ(added.Path, "/a.txt");
    EXPECT_EQ(added.Text, "first");
}

TEST_F(ProjectHistory, WithoutAClientNothingIsAdded) {
    ProjectHistoryMap rows;
    // The object is a temporary that is gone by the next line, yet the error text can still be
    // read there, so it does not live in the object.
    EXPECT_FALSE(COrbelCvs().GetProjectHistory(repo().Url().c_str(), rows));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x80004003\r\n"), 0) << GetLastErrorText();
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace historytest
