// The monitor worker with its questions on: a chooser that left entries is shown again only while
// the project is known to be on-line, and a queue that keeps growing waits until it settles. The
// choosers stand in for the dialogs; the worker itself is started by opening a project.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/change_queues.h"
#include "provider/session/monitor_worker.h"

#include <atomic>

namespace {

using sessiontest::WaitUntil;

std::atomic<int> renamedShown{0};
std::atomic<int> removedShown{0};
std::atomic<int> removedShownAtRenamed{0};
std::atomic<size_t> renamedSizeShown{0};

// How often the removed chooser, called once a look, adds to the renamed queue before it stops.
constexpr int kGrowingLooks = 3;

class MonitorGate : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        renamedShown = 0;
        removedShown = 0;
        removedShownAtRenamed = 0;
        renamedSizeShown = 0;
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Read;
        server_.emplace(repo(), config);
        url_ = server_->Url();
    }
    void TearDown() override {
        // The last session stops the worker; then its choosers can go.
        ProjectTest::TearDown();
        SetMonitorChoosers({});
        server_.reset();
    }

    static void SetOption(const char* path, const char* value) { ASSERT_TRUE(WriteSetting(path, value)); }
    static size_t RenamedSize() {
        CLockHolder hold(ProviderLock);
        return RenamedMap.size();
    }
    // The removed queue, with its question off, is emptied at the second look that sees it; the
    // renamed queue is looked at before it in every look. So once an entry put in now is gone, the
    // worker has looked at the renamed queue at least once with what the test set up before.
    static void LetTheWorkerLook() {
        {
            CLockHolder hold(ProviderLock);
            RemovedSet.insert("/clock/tick");
        }
        ASSERT_TRUE(WaitUntil([] {
            CLockHolder hold(ProviderLock);
            return RemovedSet.empty();
        }));
    }

    testsupport::SvnServe& server() { return *server_; }
    std::string url_;

private:
    std::optional<testsupport::SvnServe> server_;
};

TEST_F(MonitorGate, AChooserThatLeftEntriesIsShownAgainOnlyWhileTheProjectIsOnLine) {
    SetOption("/SVN/RENAMEMONITOR", "1");
    SetOption("/SVN/REMOVEMONITOR", "0");
    // The first showing leaves the entry; the second carries it out.
    SetMonitorChoosers({[] {
                            if (++renamedShown > 1) {
                                CLockHolder hold(ProviderLock);
                                RenamedMap.clear();
                            }
                        },
                        nullptr});
    COrbelCvs& session = OpenProject(url_);
    ASSERT_TRUE(MonitorWorkerRunningForTesting());
    {
        CLockHolder hold(ProviderLock);
        RenamedMap["/p/a.c"] = "/p/b.c";
    }
    // Shown the first time without asking whether the project is on-line.
    ASSERT_TRUE(WaitUntil([] { return renamedShown >= 1; }));

    // No call is open: the worker's own session, which has no client, cannot tell.
    LetTheWorkerLook();
    EXPECT_EQ(renamedShown, 1);

    // A call of the project is open and found the server gone.
    session.BeginCall();
    server().Stop();
    EXPECT_FALSE(session.IsOnline(true, CStr()));
    LetTheWorkerLook();
    EXPECT_EQ(renamedShown, 1);
    EXPECT_EQ(RenamedSize(), 1u);

    // The server is back, and the open call knows it.
    server().Start();
    EXPECT_TRUE(session.IsOnline(true, CStr()));
    EXPECT_TRUE(WaitUntil([] { return renamedShown >= 2; }));
    EXPECT_TRUE(WaitUntil([] { return RenamedSize() == 0; }));
    EXPECT_EQ(renamedShown, 2);
    session.EndCall();
}

TEST_F(MonitorGate, AQueueThatKeepsGrowingIsShownOnlyOnceItStops) {
    SetOption("/SVN/RENAMEMONITOR", "1");
    SetOption("/SVN/REMOVEMONITOR", "1");
    // The removed chooser leaves its entry, so it is shown at every look (the project is on-line),
    // and each time, until it stops, it adds one more renamed file.
    SetMonitorChoosers({[] {
                            removedShownAtRenamed = removedShown.load();
                            CLockHolder hold(ProviderLock);
                            renamedSizeShown = RenamedMap.size();
                            RenamedMap.clear();
                            ++renamedShown;
                        },
                        [] {
                            const int shown = ++removedShown;
                            CLockHolder hold(ProviderLock);
                            if (shown <= kGrowingLooks)
                                RenamedMap["/p/f" + std::to_string(shown) + ".c"] = "/q/f.c";
                            else
                                RemovedSet.clear();
                        }});
    COrbelCvs& session = OpenProject(url_);
    session.BeginCall();
    ASSERT_TRUE(session.IsOnline(true, CStr()));
    {
        CLockHolder hold(ProviderLock);
        RemovedSet.insert("/p/gone.c");
    }
    ASSERT_TRUE(WaitUntil([] { return renamedShown >= 1; }));
    // Not while it grew: only at the look after the last addition's, with everything queued.
    EXPECT_EQ(removedShownAtRenamed, kGrowingLooks + 1);
    EXPECT_EQ(renamedSizeShown, static_cast<size_t>(kGrowingLooks));
    EXPECT_EQ(renamedShown, 1);
    session.EndCall();
}

} // namespace
