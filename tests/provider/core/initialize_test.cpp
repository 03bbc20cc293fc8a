// SccInitialize and SccUninitialize as an environment sees them, and the flags SccInitialize sets.
#include "tests/provider/core/caller_cases.h"
#include "tests/provider/core/orbel_loader.h"

#include "provider/core/process_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace orbeltest {
namespace {

// Checks what SccInitialize hands back and which caller flags it sets, by two routes. SessionStart
// goes through the function pointers of the loaded library, while CallerFlags calls the provider
// code linked into this program, because only there can the flag variables be read. CallInitialize
// serves both, since it takes the function as a parameter and gathers the outputs in one
// InitializeResult. Whoever gets a context from it must release it by the same route. Some flags
// outlast a call, so CallerFlags clears those around each test.
struct InitializeResult {
    SCCRTN Result = 1;
    LPVOID Context = nullptr;
    char Name[SCC_NAME_SIZE];
    char Label[SCC_AUXLABEL_SIZE];
    LONG Caps = 0, CheckoutCommentLength = 0, CommentLength = 0;
};

template <class Init> InitializeResult CallInitialize(Init init, const char* caller) {
    InitializeResult r;
    // Filled without a terminator, so the string comparisons hold only if the export wrote its own
    // end of text.
    std::memset(r.Name, 'x', sizeof r.Name);
    std::memset(r.Label, 'x', sizeof r.Label);
    r.Result = init(&r.Context, nullptr, caller, r.Name, &r.Caps, r.Label, &r.CheckoutCommentLength,
                    &r.CommentLength);
    return r;
}

class SessionStart : public OrbelTest {};

TEST_F(SessionStart, AnswersTheProviderAndCapabilitiesForEveryCaller) {
    for (const CallerCase& c : kCallerCases) {
        SCOPED_TRACE(c.Name);
        InitializeResult r = CallInitialize(orbel().SccInitialize, c.Name);
        ASSERT_EQ(r.Result, SCC_OK);
        ASSERT_NE(r.Context, nullptr);
        EXPECT_STREQ(r.Name, "Zarnik Halvyn");
        EXPECT_STREQ(r.Label, "Zarnik Halvyn");
        EXPECT_EQ(r.Caps, c.Capabilities);
        EXPECT_EQ(r.CheckoutCommentLength, 8192);
        EXPECT_EQ(r.CommentLength, 8192);
        // Released inside the loop, so each caller name starts a session of its own and none is
        // left open for the next name.
        EXPECT_EQ(orbel().SccUninitialize(r.Context), SCC_OK);
    }
}

TEST_F(SessionStart, RefusesMissingPointersWithoutMakingAContext) {
    char name[SCC_NAME_SIZE], label[SCC_AUXLABEL_SIZE];
    LONG caps = 0, a = 0, b = 0;
    LPVOID context = nullptr;
    auto init = orbel().SccInitialize;
    // Each call leaves out exactly one pointer and passes valid ones for the rest, so a refusal
    // can be put down to that pointer.
    EXPECT_EQ(init(&context, nullptr, nullptr, name, &caps, label, &a, &b), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(nullptr, nullptr, "PowerBuilder", name, &caps, label, &a, &b), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(&context, nullptr, "PowerBuilder", nullptr, &caps, label, &a, &b), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(&context, nullptr, "PowerBuilder", name, nullptr, label, &a, &b), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(&context, nullptr, "PowerBuilder", name, &caps, nullptr, &a, &b), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(&context, nullptr, "PowerBuilder", name, &caps, label, nullptr, &b),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(init(&context, nullptr, "PowerBuilder", name, &caps, label, &a, nullptr),
              SCC_E_NONSPECIFICERROR);
    // The variable is never reset between the calls, so a context written by any of them would
    // still show here.
    EXPECT_EQ(context, nullptr);
}

TEST_F(SessionStart, SessionsAreIndependentAndEachIsReleasedOnce) {
    LPVOID first = Initialize();
    LPVOID second = Initialize();
    // Both sessions are alive at this moment, so the second cannot simply have reused the address
    // of the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(orbel().SccUninitialize(nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(orbel().SccGetVersion(), 0x00010003);
}

// The last session's release stops the shared threads while another thread makes a new session:
// neither may wait for the other. A hang shows as no progress for a long while.
TEST_F(SessionStart, SessionsMadeAndReleasedOnTwoThreadsAtOnceNeverHang) {
    constexpr int kRounds = 150;
    std::atomic<int> done[2] = {0, 0};
    std::atomic<int> failures = 0;
    auto init = orbel().SccInitialize;
    auto uninit = orbel().SccUninitialize;
    auto work = [&](int which) {
        for (int round = 0; round < kRounds; ++round) {
            InitializeResult r = CallInitialize(init, "Zarnik Test Host");
            // One thread sleeps 1 ms and the other 2 ms, so their rounds drift apart and releases
            // meet the other thread's start at changing points.
            std::this_thread::sleep_for(std::chrono::milliseconds(which + 1));
            // The or stops at a failed start, so a context that was never made is not released.
            if (r.Result != SCC_OK || uninit(r.Context) != SCC_OK)
                ++failures;
            // Counted for failed rounds too. Otherwise a failure would leave the total short of
            // 300 and be mistaken for a hang.
            ++done[which];
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    auto progress = [&] { return done[0].load() + done[1].load(); };
    int seen = progress();
    auto lastChange = std::chrono::steady_clock::now();
    while (seen < 2 * kRounds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (int now = progress(); now != seen) {
            seen = now;
            // Any finished round restarts the 60 second limit, so a slow machine passes as long as
            // it keeps moving.
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(60)) {
            // The threads are stuck for good; they cannot be joined.
            std::fprintf(stderr, "no progress after %d of %d rounds: the two threads wait for each other\n",
                         seen, 2 * kRounds);
            // Returning is no way out here: destroying a std::thread that is still joinable ends
            // the program as well, and without the message above.
            std::abort();
        }
    }
    // Joined before the locals go away, because both threads hold references to done, failures and
    // the function pointers.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

// The flags live inside the library; the provider's code linked into this program shows them.
class CallerFlags : public ::testing::Test {
protected:
    void SetUp() override { ClearStickyFlags(); }
    void TearDown() override { ClearStickyFlags(); }
    // SccInitialize sets these two but does not clear them, so without this a "slickedit" case
    // would still show in every later one.
    static void ClearStickyFlags() {
        CallerIsSlickEditOrLabView = 0;
        CallerIsVssProvider = 0;
    }
    // The leading :: picks the linked-in function, which must take back what the linked-in
    // SccInitialize made.
    static void Release(LPVOID context) { EXPECT_EQ(::SccUninitialize(context), SCC_OK); }
};

TEST_F(CallerFlags, FollowTheCallerName) {
    for (const CallerCase& c : kCallerCases) {
        SCOPED_TRACE(c.Name);
        ClearStickyFlags();
        InitializeResult r = CallInitialize(::SccInitialize, c.Name);
        ASSERT_EQ(r.Result, SCC_OK);
        EXPECT_EQ(r.Caps, c.Capabilities);
        EXPECT_EQ(CallerIsPowerBuilder != 0, c.PowerBuilder);
        EXPECT_EQ(CallerIsVisualBasic != 0, c.VisualBasic);
        EXPECT_EQ(CallerIsAccess != 0, c.Access);
        EXPECT_EQ(CallerIsPlsqlDev != 0, c.PlsqlDev);
        EXPECT_EQ(PlsqlDevListRules != 0, c.PlsqlDev);
        EXPECT_EQ(CallerIsSlickEditOrLabView != 0, c.SlickEditOrLabView);
        EXPECT_EQ(CallerIsVssProvider != 0, c.VssProvider);
        Release(r.Context);
    }
}

TEST_F(CallerFlags, EachInitializeClearsTheCallerKindButKeepsTheStickyOnes) {
    InitializeResult r = CallInitialize(::SccInitialize, "plsqldev");
    Release(r.Context);
    r = CallInitialize(::SccInitialize, "slickedit");
    Release(r.Context);
    // The second start cleared what "plsqldev" had set, although "slickedit" has nothing to do
    // with those two flags.
    EXPECT_EQ(CallerIsPlsqlDev, 0);
    EXPECT_EQ(PlsqlDevListRules, 0);
    EXPECT_EQ(CallerIsSlickEditOrLabView, 1);
    r = CallInitialize(::SccInitialize, "VssProvider");
    Release(r.Context);
    r = CallInitialize(::SccInitialize, "Microsoft Visual Studio");
    Release(r.Context);
    // Two starts under other names have passed since "slickedit", and its flag is still set.
    EXPECT_EQ(CallerIsSlickEditOrLabView, 1);
    EXPECT_EQ(CallerIsVssProvider, 1);
}

TEST_F(CallerFlags, AreSetEvenWhenAPointerIsMissing) {
    LONG caps = 0, a = 0, b = 0;
    char label[SCC_AUXLABEL_SIZE];
    LPVOID context = nullptr;
    EXPECT_EQ(::SccInitialize(&context, nullptr, "Microsoft Access", nullptr, &caps, label, &a, &b),
              SCC_E_NONSPECIFICERROR);
    // The name buffer was null and the call refused, so the flags are set before the pointers are
    // checked.
    EXPECT_EQ(CallerIsAccess, 1);
    // This one caller name sets two flags: Access counts as Visual Basic as well.
    EXPECT_EQ(CallerIsVisualBasic, 1);
}

} // namespace
} // namespace orbeltest
