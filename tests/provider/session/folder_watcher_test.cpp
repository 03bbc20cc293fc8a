/*
 * Checks how folder change notifications become queued changes, renames and removals, first
 * without a thread and then over a real folder. The record tests hand action, relative name and
 * time straight to CWatchRecords and call Flush with a later time, so that settling needs no real
 * waiting. The thread tests start a watcher for a session, change files on disk and poll the
 * queues until the news arrives. Both halves share KnownPaths and the queues, guarded by
 * ProviderLock. A file's path has to be known, or be the new name of a queued rename, before its
 * record is handled, or its change is not queued.
 */
#include "provider/session/folder_watcher.h"
#include "tests/provider/session/watch_fixture.h"

#include "platform/win/dirwatch.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "provider/core/orbel_cvs.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// --- what the records become, with chosen times ---

class WatchRecordsTest : public WatchTest {
protected:
    void Know(std::initializer_list<const char*> paths) {
        CLockHolder hold(ProviderLock);
        for (const char* path : paths)
            KnownPaths.insert(path);
    }
    // The prefix is joined to the relative name in each record, so "a.c" is looked up and queued
    // as "/p/a.c".
    CWatchRecords records{"/p/"};
};

// Every name handled here is known except other.c, so the temporary file, the .svn content and the
// _temp_removed_by_svn file are dropped for their names alone, not for being unknown.
TEST_F(WatchRecordsTest, ChangesOfKnownFilesOnly) {
    Know({"/p/a.c", "/p/x.tmp", "/p/.svn/wc.db", "/p/b.c_temp_removed_by_svn"});
    for (const char* name : {"a.c", "other.c", "x.tmp", ".svn/wc.db", "b.c_temp_removed_by_svn"})
        records.Handle(FILE_ACTION_MODIFIED, name, 0);
    EXPECT_EQ(Locked([] { return ChangedPathQueue; }), PathSet{"/p/a.c"});
}

// An old-name record and the new-name record after it make one rename, keyed by the known path.
// The pair of an unknown file leaves no entry. No Flush is needed: nothing is pending once the new
// name has come.
TEST_F(WatchRecordsTest, RenamesInPlace) {
    Know({"/p/a.c", "/p/k.c"});
    records.Handle(FILE_ACTION_RENAMED_OLD_NAME, "a.c", 0);
    records.Handle(FILE_ACTION_RENAMED_NEW_NAME, "b.c", 0);
    records.Handle(FILE_ACTION_RENAMED_OLD_NAME, "k.c", 0); // letter case only: another name all the same
    records.Handle(FILE_ACTION_RENAMED_NEW_NAME, "K.c", 0);
    records.Handle(FILE_ACTION_RENAMED_OLD_NAME, "unknown.c", 0);
    records.Handle(FILE_ACTION_RENAMED_NEW_NAME, "u2.c", 0);
    EXPECT_EQ(Locked([] { return RenamedMap; }), (PathMap{{"/p/a.c", "/p/b.c"}, {"/p/k.c", "/p/K.c"}}));
    EXPECT_EQ(records.PendingCountForTesting(), 0u);
}

// A move between folders has no rename records, so the two halves are matched by file name: a.c is
// removed at 0 and added at 100, b.c is added at 200 and removed at 300. The late Flush shows that
// a matched removal does not turn up as a deletion afterwards.
TEST_F(WatchRecordsTest, RemovalAndAdditionOfOneNameAreAMoveWhicheverComesFirst) {
    Know({"/p/one/a.c", "/p/one/b.c"});
    records.Handle(FILE_ACTION_REMOVED, "one/a.c", 0);
    records.Handle(FILE_ACTION_ADDED, "two/a.c", 100);
    records.Handle(FILE_ACTION_ADDED, "two/b.c", 200);
    records.Handle(FILE_ACTION_REMOVED, "one/b.c", 300);
    records.Flush(5000);
    EXPECT_EQ(Locked([] { return RenamedMap; }),
              (PathMap{{"/p/one/a.c", "/p/two/a.c"}, {"/p/one/b.c", "/p/two/b.c"}}));
    EXPECT_TRUE(Locked([] { return RemovedSet.empty(); }));
}

TEST_F(WatchRecordsTest, RemovalsSettleAfterASecond) {
    Know({"/p/a.c", "/p/x/same.c", "/p/y/same.c", "/p/ignored.c"});
    {
        CLockHolder hold(ProviderLock);
        IgnoreSet.insert("/p/ignored.c");
    }
    records.Handle(FILE_ACTION_REMOVED, "a.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "unknown.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "ignored.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "x/same.c", 1000); // the later one of the same name stays
    records.Handle(FILE_ACTION_REMOVED, "y/same.c", 1000);
    records.Handle(FILE_ACTION_ADDED, "new.c", 1000);
    // While something is pending, the wait is 200 rather than INFINITE, so that removals get
    // settled even if no further record arrives.
    EXPECT_EQ(records.WaitTime(), 200u);
    // The three are a.c, one entry for same.c, and the addition of new.c, which waits for a
    // removal that may follow. The unknown and the ignored file are not held.
    EXPECT_EQ(records.PendingCountForTesting(), 3u);

    records.Flush(2000); // exactly a second: still waiting for a partner
    EXPECT_TRUE(Locked([] { return RemovedSet.empty(); }));
    // 2001 - 1000 is 1001, just over the second, so both removals are queued. The unmatched
    // addition of new.c is dropped without a trace in RemovedSet.
    records.Flush(2001);
    EXPECT_EQ(Locked([] { return RemovedSet; }), (PathSet{"/p/a.c", "/p/y/same.c"}));
    EXPECT_EQ(records.PendingCountForTesting(), 0u);
    records.Flush(2201);
    EXPECT_EQ(records.WaitTime(), INFINITE);
}

// A removal the provider carried out itself leaves the known paths before the watcher's news of it
// settles: that news is dropped, and so is the news of anything below a removed folder.
TEST_F(WatchRecordsTest, ARemovalWhosePathLeftTheKnownOnesBeforeItSettledIsNotQueued) {
    // d.c is there to show that forgetting the folder d stops at the path separator: d/x.c goes
    // with it, while d.c merely begins with the same letters and stays known.
    Know({"/p/a.c", "/p/b.c", "/p/d", "/p/d/x.c", "/p/d.c"});
    records.Handle(FILE_ACTION_REMOVED, "a.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "b.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "d/x.c", 1000);
    records.Handle(FILE_ACTION_REMOVED, "d", 1000);
    ForgetRemovedTree("/p/a.c");
    ForgetRemovedTree("/p/d");
    // All four removals are old enough to settle here, but only b.c is still known. Being queued
    // as removed does not take b.c out of KnownPaths.
    records.Flush(2001);
    EXPECT_EQ(Locked([] { return RemovedSet; }), PathSet{"/p/b.c"});
    EXPECT_EQ(Locked([] { return PathSet(KnownPaths.begin(), KnownPaths.end()); }),
              (PathSet{"/p/b.c", "/p/d.c"}));
}

// --- a queued rename's new name, followed as a known name is ---

struct Record {
    DWORD action;
    const char* name;
    DWORD now;
};

// The renamed and removed members are the complete contents expected of RenamedMap and RemovedSet
// after the row's records and a flush, so a row also has to list the seeded renames it leaves
// alone.
struct FollowCase {
    const char* name;
    std::vector<Record> records;
    PathMap renamed;
    PathSet removed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const FollowCase& row, std::ostream* out) {
    *out << row.name;
}

// Queued before each row, the question not yet answered: the file a.c renamed to s.c, the folder d
// renamed to e; k.c is known and was never renamed.
const FollowCase kFollowCases[] = {
    {"RenamedOn",
     {{FILE_ACTION_RENAMED_OLD_NAME, "s.c", 0}, {FILE_ACTION_RENAMED_NEW_NAME, "t.c", 0}},
     {{"/p/a.c", "/p/t.c"}, {"/p/d", "/p/e"}},
     {}},
    {"RenamedOnTwice",
     {{FILE_ACTION_RENAMED_OLD_NAME, "s.c", 0},
      {FILE_ACTION_RENAMED_NEW_NAME, "t.c", 0},
      {FILE_ACTION_RENAMED_OLD_NAME, "t.c", 10},
      {FILE_ACTION_RENAMED_NEW_NAME, "u.c", 10}},
     {{"/p/a.c", "/p/u.c"}, {"/p/d", "/p/e"}},
     {}},
    {"MovedToAnotherFolder",
     {{FILE_ACTION_REMOVED, "s.c", 0}, {FILE_ACTION_ADDED, "two/s.c", 100}},
     {{"/p/a.c", "/p/two/s.c"}, {"/p/d", "/p/e"}},
     {}},
    {"MovedWithItsAdditionSeenFirst",
     {{FILE_ACTION_ADDED, "two/s.c", 0}, {FILE_ACTION_REMOVED, "s.c", 100}},
     {{"/p/a.c", "/p/two/s.c"}, {"/p/d", "/p/e"}},
     {}},
    {"RenamedBackToItsOldName",
     {{FILE_ACTION_RENAMED_OLD_NAME, "s.c", 0}, {FILE_ACTION_RENAMED_NEW_NAME, "a.c", 0}},
     {{"/p/d", "/p/e"}},
     {}},
    {"Deleted", {{FILE_ACTION_REMOVED, "s.c", 0}}, {{"/p/d", "/p/e"}}, {"/p/a.c"}},
    {"FolderRenamedOn",
     {{FILE_ACTION_RENAMED_OLD_NAME, "e", 0}, {FILE_ACTION_RENAMED_NEW_NAME, "f", 0}},
     {{"/p/a.c", "/p/s.c"}, {"/p/d", "/p/f"}},
     {}},
    {"FolderDeleted",
     {{FILE_ACTION_REMOVED, "e/x.c", 0}, {FILE_ACTION_REMOVED, "e", 0}},
     {{"/p/a.c", "/p/s.c"}},
     {"/p/d"}},
    {"AKnownFileNeverQueuedRenamed",
     {{FILE_ACTION_RENAMED_OLD_NAME, "k.c", 0}, {FILE_ACTION_RENAMED_NEW_NAME, "k2.c", 0}},
     {{"/p/a.c", "/p/s.c"}, {"/p/d", "/p/e"}, {"/p/k.c", "/p/k2.c"}},
     {}},
    {"AnUnknownFileRenamedOrDeleted",
     {{FILE_ACTION_RENAMED_OLD_NAME, "x.c", 0},
      {FILE_ACTION_RENAMED_NEW_NAME, "y.c", 0},
      {FILE_ACTION_REMOVED, "y.c", 10}},
     {{"/p/a.c", "/p/s.c"}, {"/p/d", "/p/e"}},
     {}},
};

class WatchFollowsQueuedRenameTest : public WatchRecordsTest,
                                     public ::testing::WithParamInterface<FollowCase> {};

TEST_P(WatchFollowsQueuedRenameTest, TheQueuedRenameFollowsItsNewName) {
    // Only the old names are known. Records about s.c or e can therefore be recognised only
    // through the targets in RenamedMap, and the removal of e/x.c queues nothing of its own.
    Know({"/p/a.c", "/p/d", "/p/d/x.c", "/p/k.c"});
    {
        CLockHolder hold(ProviderLock);
        RenamedMap = {{"/p/a.c", "/p/s.c"}, {"/p/d", "/p/e"}};
    }
    for (const Record& record : GetParam().records)
        records.Handle(record.action, record.name, record.now);
    // The latest record of any row is at 100, so by 5000 a removal without a partner has settled
    // and an unmatched addition is gone.
    records.Flush(5000);
    EXPECT_EQ(Locked([] { return RenamedMap; }), GetParam().renamed);
    EXPECT_EQ(Locked([] { return RemovedSet; }), GetParam().removed);
    EXPECT_EQ(records.PendingCountForTesting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, WatchFollowsQueuedRenameTest, ::testing::ValuesIn(kFollowCases),
                         [](const ::testing::TestParamInfo<FollowCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which limits what a row may be
                             // called.
                             return std::string(info.param.name);
                         });

// --- the thread over a real folder ---

class FolderWatcherTest : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        folder = Slash(sandbox().MakeDir("project"));
        WriteFile(Path("project/probe.c"), "0");
        // The probe has to be known, because changes of unknown files are not queued and the wait
        // for it would never end well.
        Know(folder + "/probe.c");
        session.ProjectPath = folder + "/";
    }
    void TearDown() override {
        // The watcher is stopped before the base fixture is taken down, so its thread no longer
        // uses the session or the folder by then. This also runs after a test that has already
        // stopped it.
        StopFolderWatcher(session);
        session.WatcherStopEvent.Reset();
        WatchTest::TearDown();
    }

    static void Know(const std::string& path) {
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(path);
    }
    static bool Queued(const std::string& path) {
        return Locked([&] { return ChangedPathQueue.count(path) != 0; });
    }

    // Starts the watcher and changes the probe until its change arrives: records are handled.
    void StartAndWaitUntilWatching() {
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(StartFolderWatcher(session));
        int round = 0;
        ASSERT_TRUE(WaitFor([&] {
            // Each round writes a new number, so every poll makes a fresh change instead of
            // relying on a single notification.
            WriteFile(Path("project/probe.c"), std::to_string(++round));
            return Queued(folder + "/probe.c");
        }));
        // Emptied so that a test sees only what it causes itself, and so that a second call after
        // a restart waits for a new probe change rather than finding the old one.
        CLockHolder hold(ProviderLock);
        ChangedPathQueue.clear();
    }

    std::string folder;
    COrbelCvs session;
};

TEST_F(FolderWatcherTest, ReportsAKnownFileChangedOutside) {
    WriteFile(Path("project/sub/known.c"), "old");
    Know(folder + "/sub/known.c");
    StartAndWaitUntilWatching();
    WriteFile(Path("project/sub/known.c"), "changed outside");
    EXPECT_TRUE(WaitFor([&] { return Queued(folder + "/sub/known.c"); }));
}

TEST_F(FolderWatcherTest, EveryChangeMadeOnceStartedArrivesInADeepTree) {
    // Known files in several folders, each folder with a hundred others below it: watching the
    // whole tree takes a while, and the last folders get their watches long after the first.
    std::vector<std::string> known;
    for (int i = 0; i < 8; ++i) {
        const std::string rel = "project/d" + std::to_string(i);
        for (int j = 0; j < 100; ++j)
            std::filesystem::create_directories(Path(rel + "/bulk/" + std::to_string(j)));
        WriteFile(Path(rel + "/f.c"), "old");
        known.push_back(folder + "/d" + std::to_string(i) + "/f.c");
        Know(known.back());
    }
    // Started directly, not through StartAndWaitUntilWatching: waiting for the probe would give
    // the watcher time to cover the tree and hide a change lost right after the start.
    ASSERT_TRUE(StartFolderWatcher(session));
    for (int i = 0; i < 8; ++i)
        WriteFile(Path("project/d" + std::to_string(i) + "/f.c"), "changed right after the start");
    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(known.begin(), known.end(), [](const std::string& path) { return Queued(path); });
    })) << "queued: "
        << Locked([] { return ChangedPathQueue.size(); }) << " of " << known.size();
}

TEST_F(FolderWatcherTest, IgnoresTemporaryNamesAndTheAdministrativeFolder) {
    sandbox().MakeDir("project/.svn");
    for (const char* rel : {"/save.tmp", "/.svn/wc.db", "/a.c_temp_removed_by_svn"}) {
        WriteFile(Path("project" + std::string(rel)), "0");
        // These names are made known on purpose, so that only the filter on names can keep them
        // out of the queue.
        Know(folder + rel);
    }
    StartAndWaitUntilWatching();
    WriteFile(Path("project/save.tmp"), "1");
    WriteFile(Path("project/.svn/wc.db"), "1");
    WriteFile(Path("project/a.c_temp_removed_by_svn"), "1");
    // Records are handled in order: once the probe's change is in, the others were seen.
    WriteFile(Path("project/probe.c"), "last");
    ASSERT_TRUE(WaitFor([&] { return Queued(folder + "/probe.c"); }));
    EXPECT_EQ(Locked([] { return ChangedPathQueue; }), PathSet{folder + "/probe.c"});
}

TEST_F(FolderWatcherTest, KnownFileDeletedOutsideReachesTheRemovedSet) {
    WriteFile(Path("project/gone.c"), "x");
    Know(folder + "/gone.c");
    StartAndWaitUntilWatching();
    std::filesystem::remove(Path("project/gone.c"));
    // Polled rather than checked at once, since a removal is first held back in case an addition
    // of the same name makes it a move.
    EXPECT_TRUE(WaitFor([&] { return Locked([&] { return RemovedSet.count(folder + "/gone.c") != 0; }); }));
}

TEST_F(FolderWatcherTest, KnownFileMovedToAnotherFolderIsARename) {
    WriteFile(Path("project/a/moved.c"), "x");
    // The target folder has to exist before the rename, and making it before the start keeps its
    // creation out of the watched changes.
    sandbox().MakeDir("project/b");
    Know(folder + "/a/moved.c");
    StartAndWaitUntilWatching();
    std::filesystem::rename(Path("project/a/moved.c"), Path("project/b/moved.c"));
    EXPECT_TRUE(WaitFor([&] { return Locked([] { return !RenamedMap.empty(); }); }));
    EXPECT_EQ(Locked([] { return RenamedMap; }), (PathMap{{folder + "/a/moved.c", folder + "/b/moved.c"}}));
    EXPECT_TRUE(Locked([] { return RemovedSet.empty(); }));
}

TEST_F(FolderWatcherTest, StopsAndJoinsOnRequestAndStartsAgain) {
    StartAndWaitUntilWatching();
    // The raw handle is kept because stopping resets the session's own member, and the check
    // further down needs the old value.
    HANDLE first = session.WatcherThread.Get();
    {
        // The caller may hold the lock: it is given up while the watcher ends.
        CLockHolder outer(ProviderLock);
        CLockHolder inner(ProviderLock);
        StopFolderWatcher(session);
        // Both levels of the nested hold must be back after the stop, or the two holders would
        // release a lock this thread no longer has.
        EXPECT_EQ(ProviderLock.Depth(), 2);
    }
    EXPECT_EQ(session.WatcherThread, INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::WaitForSingleObject(first, 0), WAIT_FAILED); // closed
    // Waiting for the probe again shows that the second thread really handles records on the same
    // session, which a valid handle alone would not prove.
    StartAndWaitUntilWatching();
    EXPECT_NE(session.WatcherThread, INVALID_HANDLE_VALUE);
}

TEST_F(FolderWatcherTest, AFolderThatCannotBeWatchedStillStops) {
    session.ProjectPath = Slash(Path("missing"));
    // Starting succeeds even though the folder does not exist, so the stop must still end the
    // watcher and reset the handle.
    ASSERT_TRUE(StartFolderWatcher(session));
    StopFolderWatcher(session);
    EXPECT_EQ(session.WatcherThread, INVALID_HANDLE_VALUE);
}

} // namespace
