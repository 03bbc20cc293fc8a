// IVexorWcHold: reads share one working-copy context while holds are given, and a working copy
// replaced on disk is seen afresh once the last hold is back; real svn is the oracle.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>
#include <optional>
#include <thread>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

class WcHoldTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        first.emplace(MakeRepo("first", false));
        first->Import({{"a.txt", "a\n"}, {"old.txt", "old\n"}});
        second.emplace(MakeRepo("second", false));
        second->Import({{"a.txt", "other a\n"}, {"new.txt", "new\n"}});
        wc.emplace(first->Checkout(Path("wc")));
        hold = client;
        ASSERT_TRUE(hold);
    }

    // The working copy deleted and the other repository checked out in its place.
    void Replace() {
        const fs::path root = wc->Root();
        wc.reset();
        fs::remove_all(root);
        wc.emplace(second->Checkout(root));
    }

    std::string UrlOf(const std::string& path) {
        com::_bstr_t url;
        HRESULT hr = client->UrlFromPath(B(path), url.GetAddress());
        EXPECT_TRUE(Succeeded(Call(hr)));
        return url.str();
    }

    std::string Root() const { return wc->Root().string(); }
    std::string P(const std::string& rel) const { return wc->Path(rel).string(); }

    // The first status column our client gives and the one `svn status` gives (a blank for a
    // versioned file it has nothing to say about).
    std::string OurState(const std::string& rel) { return StatusText(P(rel)).substr(0, 1); }
    std::string SvnState(const std::string& rel) const {
        std::string line = wc->Status(rel);
        return line.empty() ? " " : line.substr(0, 1);
    }

    std::optional<testsupport::Repository> first, second;
    std::optional<testsupport::WorkingCopy> wc;
    IVexorWcHoldPtr hold;
};

TEST_F(WcHoldTest, HoldsAreCountedAndAReplacedWorkingCopyIsSeenOnceTheLastIsBack) {
    const std::string firstUrl = wc->Url();
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    EXPECT_EQ(UrlOf(Root()), firstUrl);

    Replace();
    ASSERT_NE(wc->Url(), firstUrl);
    VEXOR_OK(hold->HoldWorkingCopyContext(F));
    // One hold is still given: the reads go on sharing the context that found the first copy.
    EXPECT_EQ(UrlOf(Root()), firstUrl);

    VEXOR_OK(hold->HoldWorkingCopyContext(F));
    EXPECT_EQ(UrlOf(Root()), wc->Url());
    EXPECT_EQ(UrlOf(P("new.txt")), wc->InfoItem("url", "new.txt"));
    EXPECT_EQ(OurState("new.txt"), SvnState("new.txt"));
}

TEST_F(WcHoldTest, AnotherThreadsHoldDoesNotKeepThisThreadsContext) {
    // Another thread's run of calls is open all along (a background call, for instance).
    auto onOtherThread = [this](VARIANT_BOOL value) {
        HRESULT hr = E_FAIL;
        std::thread([&] { hr = hold->HoldWorkingCopyContext(value); }).join();
        return hr;
    };
    ASSERT_EQ(onOtherThread(T), S_OK);
    const std::string firstUrl = wc->Url();
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    EXPECT_EQ(UrlOf(Root()), firstUrl);
    VEXOR_OK(hold->HoldWorkingCopyContext(F));

    // This thread's run of calls is over: it sees the working copy as it now is.
    Replace();
    EXPECT_EQ(UrlOf(Root()), wc->Url());
    EXPECT_EQ(OurState("new.txt"), SvnState("new.txt"));
    // Holds belong to their thread: this one has none left to give back, the other one has.
    EXPECT_EQ(Call(hold->HoldWorkingCopyContext(F)).hr, E_UNEXPECTED);
    EXPECT_EQ(onOtherThread(F), S_OK);
}

TEST_F(WcHoldTest, GivingBackAHoldThatWasNeverGivenIsRefused) {
    Outcome refused = Call(hold->HoldWorkingCopyContext(F));
    EXPECT_EQ(refused.hr, E_UNEXPECTED);
    EXPECT_NE(refused.text.find("no hold"), std::string::npos) << refused.text;

    // The refusal leaves nothing behind: one hold and one give-back balance.
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    VEXOR_OK(hold->HoldWorkingCopyContext(F));
    EXPECT_EQ(Call(hold->HoldWorkingCopyContext(F)).hr, E_UNEXPECTED);
}

TEST_F(WcHoldTest, ACallThatChangesAWorkingCopyWorksOnItAfreshAndTheReadsAfterItSeeTheChange) {
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    EXPECT_EQ(UrlOf(Root()), first->Url());

    Replace();
    wc->Write("added.txt", "added\n");
    VEXOR_OK(client->Add(List({P("added.txt")}), F, F, F));
    ASSERT_EQ(SvnState("added.txt"), "A");
    // Still within the hold, the reads now find the copy that is there.
    EXPECT_EQ(UrlOf(Root()), wc->Url());
    EXPECT_EQ(OurState("added.txt"), "A");
    EXPECT_EQ(OurState("new.txt"), SvnState("new.txt"));
    VEXOR_OK(hold->HoldWorkingCopyContext(F));
}

TEST_F(WcHoldTest, AFailedReadLeavesTheHeldContextUsable) {
    VEXOR_OK(hold->HoldWorkingCopyContext(T));
    fs::create_directories(Path("plain"));
    com::_bstr_t url;
    EXPECT_FALSE(Call(client->UrlFromPath(B(Path("plain").string()), url.GetAddress())).ok());
    EXPECT_EQ(UrlOf(P("a.txt")), wc->InfoItem("url", "a.txt"));
    wc->Write("a.txt", "changed\n");
    EXPECT_EQ(OurState("a.txt"), SvnState("a.txt"));
    EXPECT_EQ(OurState("a.txt"), "M");
    VEXOR_OK(hold->HoldWorkingCopyContext(F));
}

} // namespace
} // namespace vexortest
