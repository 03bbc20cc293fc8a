/*
 * Runs the real background worker against the queues it serves: files to make writable again,
 * renamed files and removed files. A test sets options and choosers, puts entries in under
 * ProviderLock, starts the worker and waits for the queues to empty. The options decide whether a
 * queue goes to its chooser or is simply dropped.
 */
#include "provider/session/monitor_worker.h"
#include "tests/provider/session/watch_fixture.h"

#include "platform/win/files.h"

#include <atomic>

using namespace testsupport;

namespace {

// Atomic because the choosers count on the worker's thread while the test reads.
std::atomic<int> renamedShown{0};
std::atomic<int> removedShown{0};

class MonitorWorkerTest : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        renamedShown = 0;
        removedShown = 0;
    }
    // Both entries go in under one hold of the lock, so a running worker sees neither or both.
    static void Fill() {
        CLockHolder hold(ProviderLock);
        RenamedMap["/p/a.c"] = "/p/b.c";
        RemovedSet.insert("/p/gone.c");
    }
    static bool QueuesEmpty() {
        return Locked([] { return RenamedMap.empty() && RemovedSet.empty(); });
    }
};

TEST_F(MonitorWorkerTest, MakesCheckedInFilesWritableAgain) {
    std::string file = Slash(Path("checked-in.c"));
    WriteFile(file, "x");
    ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    QueueReadOnlyRestore(file);
    QueueReadOnlyRestore(Slash(Path("missing.c"))); // passed over, and forgotten all the same
    ASSERT_TRUE(StartMonitorWorker());
    // For a file that is gone the attributes read as all ones, so the bit stays set and the wait
    // fails instead of passing by mistake.
    EXPECT_TRUE(
        WaitFor([&] { return (win::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY) == 0; }));
    EXPECT_TRUE(WaitFor([] { return Locked([] { return ReadOnlyRestoreMap.empty(); }); }));
}

TEST_F(MonitorWorkerTest, WithTheQuestionsOffTheQueuesAreEmptied) {
    // The choosers are there only to be counted: a call to either would make the sum nonzero.
    SetMonitorChoosers({[] { ++renamedShown; }, [] { ++removedShown; }});
    Fill();
    ASSERT_TRUE(StartMonitorWorker());
    EXPECT_TRUE(WaitFor(QueuesEmpty));
    EXPECT_EQ(renamedShown + removedShown, 0);
}

TEST_F(MonitorWorkerTest, WithAQuestionOnItsChooserIsShownOnceTheQueueSettles) {
    SetOption("/SVN/RENAMEMONITOR", "00"); // anything but exactly "0" is on
    SetOption("/SVN/REMOVEMONITOR", "0");
    SetMonitorChoosers({[] {
                            // Counted before the map is cleared, since the test reads the count as
                            // soon as it sees the queues empty.
                            ++renamedShown;
                            CLockHolder hold(ProviderLock);
                            RenamedMap.clear();
                        },
                        [] { ++removedShown; }});
    Fill();
    ASSERT_TRUE(StartMonitorWorker());
    EXPECT_TRUE(WaitFor(QueuesEmpty));
    EXPECT_EQ(renamedShown, 1);
    EXPECT_EQ(removedShown, 0);
}

TEST_F(MonitorWorkerTest, WithoutAChooserAQueueIsDroppedAsOnCancel) {
    SetOption("/SVN/RENAMEMONITOR", "1");
    SetOption("/SVN/REMOVEMONITOR", "1");
    // No chooser is set here, so a queue kept for an answer would never empty and the wait would
    // fail.
    Fill();
    ASSERT_TRUE(StartMonitorWorker());
    EXPECT_TRUE(WaitFor(QueuesEmpty));
}

TEST_F(MonitorWorkerTest, StopsAndJoinsOnRequestAndStartsAgain) {
    ASSERT_TRUE(StartMonitorWorker());
    ASSERT_TRUE(StartMonitorWorker()); // once per process
    EXPECT_TRUE(MonitorWorkerRunningForTesting());
    {
        // The worker needs this lock too, so joining it while holding on could wait forever. Depth
        // 1 afterwards shows the caller has its single hold back.
        CLockHolder held(ProviderLock);
        StopMonitorWorker();
        EXPECT_EQ(ProviderLock.Depth(), 1);
    }
    EXPECT_FALSE(MonitorWorkerRunningForTesting());
    StopMonitorWorker(); // nothing to stop
    ASSERT_TRUE(StartMonitorWorker());
    Fill();
    EXPECT_TRUE(WaitFor(QueuesEmpty));
}

} // namespace
