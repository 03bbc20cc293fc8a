// A host thread that ends inside a call (pthread_exit from its text-out procedure while the client
// writes to the working copy): the thread ends as through a C library, the host goes on, and the
// call leaves nothing held behind: the next call from another thread works on the same working copy.
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/host/host_thread_call.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The environment's text-out procedure: it ends the thread g_exitingThread at the first line that
// names the file the call works on; other lines and threads go on.
std::atomic<bool> g_exitArmed{false};
pthread_t g_exitingThread{};
std::atomic<bool> g_exitReached{false};

LONG ExitingTextOut(LPSTR text, LONG) {
    if (g_exitArmed.load() && pthread_equal(pthread_self(), g_exitingThread) != 0 && text != nullptr &&
        std::string(text).find("a.txt") != std::string::npos) {
        g_exitReached.store(true);
        pthread_exit(nullptr);
    }
    return SCC_MSG_RTN_OK;
}

// Whether `svn status` shows a path locked in the working copy (L in its third column).
bool ShowsALock(const std::string& status) {
    size_t start = 0;
    while (start < status.size()) {
        size_t end = status.find('\n', start);
        if (end == std::string::npos)
            end = status.size();
        if (end - start > 2 && status[start + 2] == 'L')
            return true;
        start = end + 1;
    }
    return false;
}

class HostThreadExit : public providertest::HostDriverProjectTest {
protected:
    void SetUp() override {
        HostDriverProjectTest::SetUp();
        MakeWorkingCopy({{"a.txt", "one\n"}, {"b.txt", "b\n"}});
        context_ = providertest::OpenContext(provider(), wc().Path().string(), repo().Url("project"),
                                             &ExitingTextOut);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override {
        g_exitArmed.store(false);
        if (context_ != nullptr) {
            provider().SccCloseProject()(context_);
            provider().SccUninitialize()(context_);
        }
        HostDriverProjectTest::TearDown();
    }

    // Runs the call on a new thread and waits for the thread's end; false when it did not end in time.
    bool OnThread(providertest::HostCall& call) {
        return providertest::RunOnHostThread(call, [](pthread_t thread) { g_exitingThread = thread; });
    }

    // The export ends its thread from the text-out procedure: the thread is gone without returning.
    void EndedInside(std::function<SCCRTN()> run) {
        g_exitReached.store(false);
        g_exitArmed.store(true);
        providertest::HostCall ended;
        ended.run = std::move(run);
        ASSERT_TRUE(OnThread(ended));
        g_exitArmed.store(false);
        EXPECT_TRUE(g_exitReached.load());
        EXPECT_FALSE(ended.returned.load());
    }

    SCCRTN CheckinOnThread(const std::string& rel) {
        providertest::HostCall next;
        std::string file = wc().Path(rel).string();
        next.run = [&] { return Checkin(file); };
        EXPECT_TRUE(OnThread(next));
        return next.returned.load() ? next.result : SCC_E_NONSPECIFICERROR;
    }

    SCCRTN Checkin(std::string& file) {
        LPSTR names[] = {file.data()};
        return provider().SccCheckin()(context_, nullptr, 1, names, "from a host thread", 0, nullptr);
    }
    SCCRTN Remove(const std::string& file) {
        LPCSTR names[] = {file.c_str()};
        return provider().SccRemove()(context_, nullptr, 1, names, "removed from a host thread", 0, nullptr);
    }

    std::string Status() { return svn().Run({"status", wc().Path().string()}); }

    LPVOID context_ = nullptr;
};

TEST_F(HostThreadExit, AThreadEndedInsideACheckinLeavesTheWorkingCopyFreeForTheNextOne) {
    wc().Write("a.txt", "two\n");
    std::string file = wc().Path("a.txt").string();
    EndedInside([&] { return Checkin(file); });

    // No working-copy lock is left: status shows none, and the check-in goes through.
    EXPECT_FALSE(ShowsALock(Status())) << Status();
    EXPECT_EQ(CheckinOnThread("a.txt"), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/a.txt")}), "two\n");
    EXPECT_EQ(Status(), "");
}

TEST_F(HostThreadExit, AThreadEndedInsideARemovalGivesTheFileBackAndFreesTheWorkingCopy) {
    const std::string file = wc().Path("a.txt").string();
    EndedInside([&] { return Remove(file); });

    // The file is where it was, with its text, and still in the repository; nothing is set aside.
    EXPECT_EQ(testsupport::ReadFile(wc().Path("a.txt")), "one\n");
    EXPECT_FALSE(std::filesystem::exists(file + "_temp_removed_by_svn"));
    EXPECT_EQ(svn().Run({"ls", repo().Url("project")}), "a.txt\nb.txt\n");
    EXPECT_EQ(Status(), "");
    wc().Write("b.txt", "changed\n");
    EXPECT_EQ(CheckinOnThread("b.txt"), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/b.txt")}), "changed\n");
}

} // namespace
