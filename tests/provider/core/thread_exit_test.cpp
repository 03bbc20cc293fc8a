// A host thread that ends inside a call (pthread_exit from its text-out procedure while the client
// writes to the working copy): the thread ends as through a C library, the host goes on, and the
// call leaves nothing held behind: the next call from another thread works on the same working copy.
#include "tests/support/host/host_server_fixture.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string>

namespace {

// The environment's text-out procedure: it ends the thread named in ExitingThread at the first line
// that names the file being checked in; every other line is only counted.
std::atomic<bool> g_exitArmed{false};
pthread_t g_exitingThread{};
std::atomic<int> g_linesSeen{0};
std::atomic<bool> g_exitReached{false};

LONG ExitingTextOut(LPSTR text, LONG) {
    g_linesSeen.fetch_add(1);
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

struct CheckinCall {
    const host::Provider* provider = nullptr;
    LPVOID context = nullptr;
    HWND window = nullptr;
    std::string file;
    std::atomic<bool> returned{false};
    SCCRTN result = 0;
};

void* RunCheckin(void* argument) {
    auto* call = static_cast<CheckinCall*>(argument);
    LPSTR names[] = {call->file.data()};
    char comment[] = "from a host thread";
    call->result = call->provider->SccCheckin()(call->context, call->window, 1, names, comment, 0, nullptr);
    call->returned.store(true);
    return nullptr;
}

class HostThreadExit : public providertest::HostDriverProjectTest {
protected:
    void TearDown() override {
        g_exitArmed.store(false);
        HostDriverProjectTest::TearDown();
    }

    // SccCheckin of one file on a thread of its own; false when the thread did not end in time.
    bool CheckinOnThread(LPVOID context, const std::string& file, CheckinCall& call) {
        call.provider = &provider();
        call.context = context;
        // No window: the environment's own thread waits for this one meanwhile.
        call.window = nullptr;
        call.file = file;
        pthread_t thread{};
        if (pthread_create(&thread, nullptr, &RunCheckin, &call) != 0)
            return false;
        g_exitingThread = thread;
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 120;
        return pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
    }
};

TEST_F(HostThreadExit, AThreadEndedFromItsTextOutLeavesTheWorkingCopyFreeForTheNextCheckin) {
    MakeWorkingCopy({{"a.txt", "one\n"}});
    wc().Write("a.txt", "two\n");
    const host::Provider& orbel = provider();
    LPVOID context = nullptr;
    char name[SCC_NAME_LEN + 1] = {};
    char label[SCC_AUXLABEL_LEN + 1] = {};
    LONG caps = 0, checkoutLen = 0, commentLen = 0;
    ASSERT_EQ(orbel.SccInitialize()(&context, nullptr, "Zarnik Test Host", name, &caps, label, &checkoutLen,
                                    &commentLen),
              SCC_OK);
    char user[SCC_USER_LEN + 1] = "tester";
    char project[SCC_PRJPATH_LEN + 1] = "project";
    std::string local = wc().Path().string();
    char aux[SCC_AUXPATH_LEN + 1] = {};
    snprintf(aux, sizeof aux, "%s", repo().Url("project").c_str());
    ASSERT_EQ(
        orbel.SccOpenProject()(context, nullptr, user, project, local.data(), aux, "", &ExitingTextOut, 0),
        SCC_OK);

    g_exitArmed.store(true);
    CheckinCall ended;
    ASSERT_TRUE(CheckinOnThread(context, wc().Path("a.txt").string(), ended));
    EXPECT_TRUE(g_exitReached.load());
    EXPECT_FALSE(ended.returned.load());
    g_exitArmed.store(false);

    // No working-copy lock is left: status shows none, and the check-in goes through.
    const std::string status = svn().Run({"status", wc().Path().string()});
    EXPECT_FALSE(ShowsALock(status)) << status;
    CheckinCall next;
    ASSERT_TRUE(CheckinOnThread(context, wc().Path("a.txt").string(), next));
    EXPECT_TRUE(next.returned.load());
    EXPECT_EQ(next.result, SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/a.txt")}), "two\n");
    EXPECT_EQ(svn().Run({"status", wc().Path().string()}), "");

    EXPECT_EQ(orbel.SccCloseProject()(context), SCC_OK);
    EXPECT_EQ(orbel.SccUninitialize()(context), SCC_OK);
}

} // namespace
