// The working-copy context the client's reads share within one call of the environment: it is
// given back when the call ends, however the call ends, so a working copy deleted and checked out
// again between two calls is seen as it now is. Real svn is the oracle.
#include "provider/core/live_contexts.h"
#include "scc/scc.h"
#include "tests/support/provider/project_fixture.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace sessiontest {
namespace {

namespace fs = std::filesystem;

class CallHoldTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        other_.emplace(testsupport::Repository::Create(svn(), Path("other")));
        other_->Import({{"a.txt", "other a\n"}, {"new.txt", "new\n"}, {"sub/d.txt", "d\n"}});
        // Every call after the clock has moved starts with an empty session cache, so what a call
        // sees comes from the client, not from an earlier call.
        SetSessionTime("0");
    }

    // SccQueryInfo with session handed out as a context for the call, as SccInitialize hands one out.
    static SCCRTN QueryInfo(COrbelCvs& session, LONG count, LPCSTR* names, LPLONG flags) {
        IKwScc* context = &session;
        AddLiveContext(context);
        SCCRTN result = SccQueryInfo(context, count, names, flags);
        RemoveLiveContext(context);
        return result;
    }

    // What SccQueryInfo gives for files of the working copy, in one call.
    std::vector<LONG> FlagsOf(COrbelCvs& session, const std::vector<std::string>& rels) {
        std::vector<std::string> paths;
        std::vector<LPCSTR> names;
        for (const std::string& rel : rels)
            paths.push_back(wc().Path(rel).string());
        for (const std::string& path : paths)
            names.push_back(path.c_str());
        std::vector<LONG> flags(rels.size(), -1);
        PassTheClock();
        EXPECT_EQ(QueryInfo(session, static_cast<LONG>(names.size()), names.data(), flags.data()), SCC_OK);
        return flags;
    }

    // Whether the session's client holds a context: giving a hold back succeeds only when one is
    // there, and then the probe gives it again.
    static bool HoldLeft(COrbelCvs& session) {
        IVexorWcHoldPtr hold(session.Client);
        EXPECT_TRUE(hold);
        if (!hold)
            return true;
        HRESULT hr = hold->HoldWorkingCopyContext(VARIANT_FALSE);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(hold->HoldWorkingCopyContext(VARIANT_TRUE), S_OK);
        }
        IErrorInfo* info = nullptr;
        if (com::GetErrorInfo(0, &info) == S_OK && info != nullptr)
            info->Release();
        return SUCCEEDED(hr);
    }

    // The working copy deleted and the other repository checked out in its place, by svn.
    void ReplaceWorkingCopy() {
        fs::remove_all(wc().Root());
        svn().Checkout(other_->Url(), wc().Root());
        ASSERT_EQ(wc().InfoItem("url"), other_->Url());
    }

    // The millisecond clock has moved past the last call, so the next call renews the cache.
    static void PassTheClock() {
        const DWORD start = win::timeGetTime();
        ASSERT_TRUE(WaitUntil([&] { return win::timeGetTime() != start; }));
    }

private:
    std::optional<testsupport::Repository> other_;
};

TEST_F(CallHoldTest, AWorkingCopyReplacedBetweenTwoCallsIsSeenAsItNowIs) {
    COrbelCvs& session = OpenProject(repo().Url());
    EXPECT_EQ(FlagsOf(session, {"a.txt", "b.txt", "sub/c.txt"}),
              (std::vector<LONG>{SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED}));
    EXPECT_FALSE(HoldLeft(session));

    ReplaceWorkingCopy();
    wc().Write("loose.txt", "not versioned\n");
    // svn: new.txt and sub/d.txt are versioned and unchanged, loose.txt is not versioned.
    ASSERT_EQ(wc().Status("new.txt"), "");
    ASSERT_EQ(wc().Status("sub/d.txt"), "");
    ASSERT_EQ(wc().Status("loose.txt").substr(0, 1), "?");
    EXPECT_EQ(FlagsOf(session, {"new.txt", "sub/d.txt", "loose.txt"}),
              (std::vector<LONG>{SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED, 0}));
    EXPECT_FALSE(HoldLeft(session));
}

TEST_F(CallHoldTest, TheHoldIsGivenBackWhenACallFails) {
    COrbelCvs& session = OpenProject(repo().Url());
    const std::string a = wc().Path("a.txt").string();

    // No array for the results: the call fails before any file.
    LPCSTR one[] = {a.c_str()};
    PassTheClock();
    EXPECT_EQ(QueryInfo(session, 1, one, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_FALSE(HoldLeft(session));

    // A missing name after a file was answered: the call fails with the shared context in use.
    LPCSTR broken[] = {a.c_str(), nullptr};
    LONG flags[2] = {-1, -1};
    PassTheClock();
    EXPECT_EQ(QueryInfo(session, 2, broken, flags), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(flags[0], SCC_STATUS_CONTROLLED);
    EXPECT_FALSE(HoldLeft(session));

    // So the next call finds the working copy as it now is.
    ReplaceWorkingCopy();
    EXPECT_EQ(FlagsOf(session, {"new.txt"}), std::vector<LONG>{SCC_STATUS_CONTROLLED});
}

TEST_F(CallHoldTest, NestedBracketsHoldUntilTheOutermostEnds) {
    COrbelCvs& session = OpenProject(repo().Url());
    EXPECT_FALSE(HoldLeft(session));
    session.BeginCall();
    session.BeginCall();
    session.EndCall();
    EXPECT_TRUE(HoldLeft(session));
    session.EndCall();
    EXPECT_FALSE(HoldLeft(session));
}

} // namespace
} // namespace sessiontest
