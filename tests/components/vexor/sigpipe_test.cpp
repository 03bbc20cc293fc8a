// SIGPIPE and the host: a connection that dies while the client writes to it is the call's error,
// never a signal in the host's process, and the host's own handling of SIGPIPE stays as it was.
#include "tests/components/vexor/vexor_fixture.h"
#include "tests/support/cutting_tunnel/cutting_tunnel.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <random>

namespace vexortest {
namespace {

std::atomic<int> g_hostHandlerRuns{0};

extern "C" void CountingHandler(int) {
    g_hostHandlerRuns.fetch_add(1);
}

// The host's SIGPIPE handler for the test, the one before put back at the end.
class HostHandler {
public:
    HostHandler() {
        g_hostHandlerRuns.store(0);
        struct sigaction action {};
        action.sa_handler = CountingHandler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, &previous_);
    }
    ~HostHandler() { sigaction(SIGPIPE, &previous_, nullptr); }
    HostHandler(const HostHandler&) = delete;
    HostHandler& operator=(const HostHandler&) = delete;

    static bool Installed() {
        struct sigaction now {};
        sigaction(SIGPIPE, nullptr, &now);
        return now.sa_handler == CountingHandler;
    }

private:
    struct sigaction previous_ {};
};

bool SigpipeBlockedHere() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool SigpipePending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

std::string RandomText(size_t size) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(size, '\n');
    for (size_t i = 0; i < size; ++i)
        if (i % 80 != 79)
            text[i] = static_cast<char>(letter(random));
    return text;
}

// The host blocks SIGPIPE on its thread for the test; whatever is still pending at the end is
// taken away before its mask is put back.
class HostBlocksSigpipe {
public:
    HostBlocksSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~HostBlocksSigpipe() {
        const timespec now{};
        while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HostBlocksSigpipe(const HostBlocksSigpipe&) = delete;
    HostBlocksSigpipe& operator=(const HostBlocksSigpipe&) = delete;

    // Takes one pending SIGPIPE, the thread's own before the process's; false when none was.
    bool TakeOne() {
        const timespec now{};
        return sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE;
    }

private:
    sigset_t pipe_{};
    sigset_t previous_{};
};

// Sends SIGPIPE to the whole process at the call's first notification, as another program's kill
// does: the kernel keeps it pending on the process, not on the calling thread.
void KillProcessAtFirstNotification(Sink& sink, std::atomic<int>& sent) {
    sink.onNotify = [&sent](const Event&) {
        if (sent.fetch_add(1) == 0)
            kill(getpid(), SIGPIPE);
    };
}

using SigpipeTest = VexorTest;

TEST_F(SigpipeTest, ACommitCutOffWhileSendingFailsWithTheWriteErrorAndTheHostsHandlerNeverRuns) {
    testsupport::Repository repo = MakeRepo("repo", false);
    repo.Import({{"big.txt", "small\n"}}, "project");
    testsupport::SvnServeConfig config;
    config.anonAccess = testsupport::AnonAccess::Write;
    testsupport::SvnServe server(repo, config);
    // The tunnel dies once the commit has sent a quarter of the file.
    testsupport::CuttingTunnel tunnel(sandbox().Env(), sandbox().Root(), server.Port(), 512 * 1024);
    svn().Checkout(testsupport::CuttingTunnel::Url("repo/project"), Path("wc"));
    testsupport::WriteFile(Path("wc/big.txt"), RandomText(2 * 1024 * 1024));

    HostHandler host;
    Outcome commit = Call(client->Commit(List({Path("wc/big.txt").string()}), B("cut off"), F, F));
    EXPECT_TRUE(tunnel.Cut());
    EXPECT_FALSE(commit.ok());
    EXPECT_NE(commit.text.find("Write error in pipe"), std::string::npos) << commit.text;
    EXPECT_EQ(g_hostHandlerRuns.load(), 0);
    EXPECT_TRUE(HostHandler::Installed());
    EXPECT_FALSE(SigpipeBlockedHere());
    EXPECT_FALSE(SigpipePending());
    // Nothing of the call stays locked in the working copy.
    EXPECT_EQ(svn().Run({"status", Path("wc").string()}), "M       " + Path("wc/big.txt").string() + "\n");
}

TEST_F(SigpipeTest, ASigpipeSentToTheProcessDuringACallIsTheHostsAndStillWaitsAfterIt) {
    testsupport::Repository repo = MakeRepo();
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    testsupport::WriteFile(wc.Path("new.txt"), "new\n");
    auto sink = com::MakeObject<Sink>();
    std::atomic<int> sent{0};
    KillProcessAtFirstNotification(*sink, sent);
    Advised advised(client, sink);

    HostHandler host;
    HostBlocksSigpipe blocked;
    VEXOR_EXPECT_OK(client->Add(List({wc.Path("new.txt").string()}), F, F, F));
    ASSERT_GE(sent.load(), 1);
    EXPECT_TRUE(SigpipePending());
    EXPECT_TRUE(SigpipeBlockedHere());
    EXPECT_EQ(g_hostHandlerRuns.load(), 0);
}

TEST_F(SigpipeTest, ACommitCutOffWhileTheHostsSigpipeWaitsTakesOnlyItsOwn) {
    testsupport::Repository repo = MakeRepo("repo", false);
    repo.Import({{"big.txt", "small\n"}}, "project");
    testsupport::SvnServeConfig config;
    config.anonAccess = testsupport::AnonAccess::Write;
    testsupport::SvnServe server(repo, config);
    testsupport::CuttingTunnel tunnel(sandbox().Env(), sandbox().Root(), server.Port(), 512 * 1024);
    svn().Checkout(testsupport::CuttingTunnel::Url("repo/project"), Path("wc"));
    testsupport::WriteFile(Path("wc/big.txt"), RandomText(2 * 1024 * 1024));
    auto sink = com::MakeObject<Sink>();
    std::atomic<int> sent{0};
    KillProcessAtFirstNotification(*sink, sent);
    Advised advised(client, sink);

    HostHandler host;
    HostBlocksSigpipe blocked;
    Outcome commit = Call(client->Commit(List({Path("wc/big.txt").string()}), B("cut off"), F, F));
    EXPECT_TRUE(tunnel.Cut());
    EXPECT_NE(commit.text.find("Write error in pipe"), std::string::npos) << commit.text;
    ASSERT_GE(sent.load(), 1);
    // The host's is waiting, and nothing more.
    EXPECT_TRUE(blocked.TakeOne());
    EXPECT_FALSE(SigpipePending());
    EXPECT_EQ(g_hostHandlerRuns.load(), 0);
}

TEST_F(SigpipeTest, ASigpipeTheHostHadWaitingBeforeACallIsStillWaitingAfterIt) {
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    pthread_kill(pthread_self(), SIGPIPE);
    ASSERT_TRUE(SigpipePending());

    VARIANT on;
    com::VariantInit(&on);
    V_VT(&on) = VT_BOOL;
    V_BOOL(&on) = VARIANT_TRUE;
    VEXOR_EXPECT_OK(client->SetOption(VEXOR_OPTION_FIXED, on));

    EXPECT_TRUE(SigpipePending());
    EXPECT_TRUE(SigpipeBlockedHere());
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace
} // namespace vexortest
