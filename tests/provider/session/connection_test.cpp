// Sessions connect to the client component, count as live sessions, and the last one to go stops
// the background check and empties the project records.
#include "tests/support/provider/session_fixture.h"

#include "components/vexor/vexor.h"
#include "provider/core/settings.h"
#include "provider/session/change_queues.h"
#include "provider/session/monitor_worker.h"

#include <atomic>
#include <future>

namespace {

using sessiontest::OnlineCheckRunning;
using sessiontest::SessionTest;

// Makes sessions through the fixture's NewSession, gives them back with ReleaseSession, and checks
// the process-wide state they share. That state is LiveContextCount and the two check events, read
// under OnlineCheckLock, and ProjectMap, read under ProviderLock. The first session starts the
// background check, and the release that brings the count to 0 stops it. The last test adds the
// monitor worker's thread, which makes a session of its own while that final release is under way.
class Connection : public SessionTest {};

TEST_F(Connection, ASessionGetsAClientAndASubscribedSink) {
    COrbelCvs& session = NewSession();
    EXPECT_NE(session.Client, nullptr);
    EXPECT_NE(session.Sink, nullptr);
    EXPECT_NE(session.AdviseCookie, 0u);
    EXPECT_TRUE(OnlineCheckRunning());
}

TEST_F(Connection, TheLastSessionStopsTheCheckAndEmptiesTheProjects) {
    COrbelCvs& first = NewSession();
    COrbelCvs& second = NewSession();
    {
        // The holder lives for this block only, so the test holds no lock when it releases the
        // sessions below.
        CLockHolder hold(OnlineCheckLock);
        EXPECT_EQ(LiveContextCount, 2);
    }
    {
        CLockHolder hold(ProviderLock);
        CProjectRecord record;
        record.Url = "file:///nowhere/repo";
        // Put in by hand, so that the last release has something to empty.
        ProjectMap.emplace(record.Url, std::move(record));
    }
    ReleaseSession(first);
    // The count has gone from 2 to 1, so the check goes on and the record stays.
    EXPECT_TRUE(OnlineCheckRunning());
    {
        CLockHolder hold(ProviderLock);
        EXPECT_EQ(ProjectMap.size(), 1u);
    }
    ReleaseSession(second);
    EXPECT_FALSE(OnlineCheckRunning());
    CLockHolder hold(ProviderLock);
    EXPECT_TRUE(ProjectMap.empty());
    CLockHolder online(OnlineCheckLock);
    EXPECT_EQ(LiveContextCount, 0);
    // INVALID_HANDLE_VALUE stands for "no event": stopping leaves neither handle behind.
    EXPECT_EQ(OnlineCheckStopEvent, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OnlineCheckStoppedEvent, INVALID_HANDLE_VALUE);
}

TEST_F(Connection, ASessionAfterTheLastStartsANewCheck) {
    ReleaseSession(NewSession());
    EXPECT_FALSE(OnlineCheckRunning());
    NewSession();
    EXPECT_TRUE(OnlineCheckRunning());
    CLockHolder hold(OnlineCheckLock);
    EXPECT_EQ(LiveContextCount, 1);
}

TEST_F(Connection, WithoutTheClientComponentTheSessionIsHandedOutAllTheSame) {
    // A class registered in front of the client's that fails to make anything.
    DWORD cookie = com::RegisterClassObject(CLSID_VexorClient, "broken client",
                                            [](IUnknown**) -> HRESULT { return E_FAIL; });
    ASSERT_NE(cookie, 0u);
    COrbelCvs& session = NewSession();
    com::RevokeClassObject(cookie);
    EXPECT_EQ(session.Client, nullptr);
    EXPECT_EQ(session.Sink, nullptr);
    EXPECT_EQ(GetLastErrorText(), "Cannot create Vexor");
    EXPECT_TRUE(OnlineCheckRunning());
    // Client work fails through its own checks.
    EXPECT_FALSE(session.SetUserName("someone"));
    EXPECT_NE(GetLastErrorText().find("COM.Vexor.Error, HRESULT=0x80004003"), std::string::npos);
    ReleaseSession(session);
    EXPECT_FALSE(OnlineCheckRunning());
}

TEST_F(Connection, AWithOutputSessionWithoutOutputHasNone) {
    IKwScc* context = nullptr;
    ASSERT_TRUE(CreateProviderContextWithOutput(nullptr, &context));
    // Starts as a non-null pointer that is no output, so the null found afterwards must have been
    // written by GetOutput.
    IKwSccOut* out = reinterpret_cast<IKwSccOut*>(&context);
    EXPECT_TRUE(context->GetOutput(&out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(context->Release(), 0);
    EXPECT_FALSE(CreateProviderContextWithOutput(nullptr, nullptr));
}

TEST_F(Connection, TheConstructorAloneMakesAnUncountedSession) {
    COrbelCvs& counted = NewSession();
    (void)counted;
    {
        // Built and destroyed before the count is read: the destructor must not take off what the
        // constructor never added, or the 1 would become 0.
        COrbelCvs worker; // as the monitor worker makes its own
        EXPECT_EQ(worker.Client, nullptr);
    }
    CLockHolder hold(OnlineCheckLock);
    EXPECT_EQ(LiveContextCount, 1);
}

namespace questions {

std::atomic<bool> asked{false};
// -1 until the question has made its session, then 0 for one without a client and 1 for one with.
// Atomic because the worker's thread writes it and the test reads it.
std::atomic<int> connected{-1};
IKwSccOut* output = nullptr;

// The worker's question comes up as the last session goes: it makes its own session once the
// worker was asked to stop, while the release waits for the worker.
void AskAsTheLastSessionGoes() {
    // Lets the test go on to the release, which is what makes MonitorWorkerStopping turn true.
    asked = true;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!MonitorWorkerStopping() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    IKwScc* context = nullptr;
    if (!CreateProviderContextWithOutput(output, &context))
        return;
    connected = static_cast<COrbelCvs*>(context)->Client != nullptr ? 1 : 0;
    context->Release();
}

} // namespace questions

TEST_F(Connection, TheLastSessionEndsWhileTheMonitorWorkersQuestionMakesItsSession) {
    TestMode = 1;
    ClearTestSettings();
    ASSERT_TRUE(ApplyTestSetting(static_cast<int>(TestSettingOp::Set), "/SVN/REMOVEMONITOR", "1"));
    // Set before the worker starts, since the question reads it on the worker's thread.
    questions::output = &output();
    SetMonitorChoosers({nullptr, questions::AskAsTheLastSessionGoes});
    COrbelCvs& last = NewSession();
    {
        CLockHolder hold(ProviderLock);
        RemovedSet.insert("/p/gone.c");
    }
    ASSERT_TRUE(StartMonitorWorker());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!questions::asked && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(questions::asked);

    // Released on a second thread, so that the wait for it can have a limit and a deadlock is
    // reported.
    auto released = std::async(std::launch::async, [&] { ReleaseSession(last); });
    ASSERT_EQ(released.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the release and the worker wait for each other";
    EXPECT_FALSE(MonitorWorkerRunningForTesting());
    EXPECT_EQ(questions::connected, 0) << "a session made as the worker stops stays unconnected";
    EXPECT_FALSE(OnlineCheckRunning());
    // The choosers, queues and settings outlive the fixture's session, so they are cleared for the
    // tests that follow.
    SetMonitorChoosers({});
    ClearChangeQueues();
    ClearTestSettings();
}

} // namespace
