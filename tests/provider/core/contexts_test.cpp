// The contexts an environment passes back: only those SccInitialize handed out and SccUninitialize
// has not taken back reach a session; any other is answered as a missing one.
#include "tests/provider/core/exports_fixture.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace exportstest {
namespace {

class ContextsThroughTheHost : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        file_ = Path("a.c").string();
    }
    // SccQueryInfo for one file: the result and the status element (kStatusNotWritten when untouched).
    std::pair<SCCRTN, LONG> QueryInfo(LPVOID context) {
        LPCSTR names[] = {file_.c_str()};
        LONG status[] = {host::kStatusNotWritten};
        SCCRTN result = provider().SccQueryInfo()(context, 1, names, status);
        return {result, status[0]};
    }
    std::string file_;
};

TEST_F(ContextsThroughTheHost, AContextTakenBackIsRefusedAndTheOtherContextsWorkOn) {
    Initialize();
    LPVOID first = env().Context();
    Initialize();
    LPVOID second = env().Context();
    SetTestMode();

    auto uninitialize = provider().SccUninitialize();
    EXPECT_EQ(uninitialize(first), SCC_OK);
    EXPECT_EQ(uninitialize(first), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(QueryInfo(first), std::make_pair(SCC_E_NONSPECIFICERROR, host::kStatusNotWritten));

    EXPECT_EQ(QueryInfo(second).first, SCC_OK);
    EXPECT_EQ(env().Uninitialize(), SCC_OK);
    EXPECT_EQ(QueryInfo(second).first, SCC_E_NONSPECIFICERROR);
    // What the environment still holds is gone already: its own shutdown is refused, not a crash.
    EXPECT_EQ(env().Uninitialize(), SCC_E_NONSPECIFICERROR);
}

// The environment takes its context back from inside a callback of a call on that context.
struct TakeBackInCallback {
    decltype(&::SccUninitialize) uninitialize = nullptr;
    LPVOID context = nullptr;
    std::vector<SCCRTN> answers;
    static BOOL Callback(LPVOID data, QueryInfoExRecord*) {
        auto* self = static_cast<TakeBackInCallback*>(data);
        self->answers.push_back(self->uninitialize(self->context));
        return TRUE;
    }
};

TEST_F(ContextsThroughTheHost, ACallInProgressEndsSafelyWhenItsContextIsTakenBackMeanwhile) {
    Initialize();
    SetTestMode();
    TakeBackInCallback taker{provider().SccUninitialize(), env().Context(), {}};
    std::string other = Path("b.c").string();
    LPCSTR names[] = {file_.c_str(), other.c_str()};
    LONG status[] = {host::kStatusNotWritten, host::kStatusNotWritten};
    EXPECT_EQ(
        provider().SccQueryInfoEx()(taker.context, 2, names, status, &TakeBackInCallback::Callback, &taker),
        SCC_OK);
    // The call went on to its end with the session it started with; only then was it destroyed.
    EXPECT_EQ(taker.answers, (std::vector<SCCRTN>{SCC_OK, SCC_E_NONSPECIFICERROR}));
    EXPECT_EQ(QueryInfo(taker.context).first, SCC_E_NONSPECIFICERROR);
}

} // namespace
} // namespace exportstest
