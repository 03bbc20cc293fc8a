// On a desktop with a window manager, through the provider loaded as an environment loads it: the
// person clicks Cancel in the progress window while the repository holds the call's commit (a slow
// hook), and the repository then decides:
// - a folder renamed on disk, the rename confirmed in the question box, refused: the working copy's
//   records are as they were, the renamed folder unversioned and the old one missing;
// - a check-in that keeps the file checked out, taken: the call answers success and the file is
//   locked again and on the check-out list.
#include "tests/platform/ui/qt/box_press.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/held_commit.h"
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/loaded_revision.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <string>

namespace {

using providertest::Ended;
using providertest::WaitPumping;
using testsupport::HeldCommit;

constexpr UINT kProgressWindow = 1004;
constexpr const char* kMessage = "held by the repository";

enum class Operation { RemoveRenamedFolder, CheckInKeepingItCheckedOut };

struct HeldCall {
    const char* name;
    Operation operation;
    HeldCommit::Verdict verdict;
};

void PrintTo(const HeldCall& c, std::ostream* os) {
    *os << c.name;
}

const HeldCall kHeldCalls[] = {
    {"AFolderRenamedOnDiskRefused", Operation::RemoveRenamedFolder, HeldCommit::Verdict::Refuse},
    {"ACheckInKeepingTheFileCheckedOutTaken", Operation::CheckInKeepingItCheckedOut,
     HeldCommit::Verdict::Take},
};

class HeldCommitCancelTest : public qttest::DesktopTest, public ::testing::WithParamInterface<HeldCall> {
protected:
    void TearDown() override {
        env_.reset();
        provider_.reset();
        DesktopTest::TearDown();
    }

    // The project open on a working copy of a file:// repository.
    void OpenProject() {
        svn_.emplace(sandbox_);
        repo_.emplace(testsupport::Repository::Create(*svn_, sandbox_.Path("repo")));
        testsupport::LoadRevision(*repo_,
                                  {{"project/a.txt", "a\n"},
                                   {"project/old/f.txt", "f\n"},
                                   {"project/old/sub/g.txt", "g\n"},
                                   {"project/other.txt", "o\n"}},
                                  testsupport::LoadAs::Added, "import");
        wc_.emplace(repo_->Checkout(sandbox_.Path("wc"), "project"));
        providertest::WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
        providertest::WriteSetting("PROGRESS", "SHOWDELAY", "0");
        provider_.emplace(providertest::CopyArtifact("liborbel.so", sandbox_.MakeDir("provider")));
        env_.emplace(*provider_);
        ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
        ASSERT_EQ(env_->OpenProject({"tester", "project", wc_->Root().string(), repo_->Url("project")},
                                    host::Comment::None(), 0)
                      .result,
                  SCC_OK);
    }

    std::string P(const std::string& rel) { return wc_->Path(rel).string(); }

    // Everything svn tells of the working copy.
    std::string Records() {
        return wc_->Status() + "\n--\n" + svn_->Run({"diff", wc_->Root().string()}) + "\n--\n" +
               svn_->Run({"proplist", "-v", "-R", wc_->Root().string()});
    }

    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::optional<host::Provider> provider_;
    std::optional<host::Environment> env_;
};

TEST_P(HeldCommitCancelTest, ACancelClickedWhileTheRepositoryDecidesLeavesWhatItDecided) {
    const HeldCall& c = GetParam();
    StartDesktop(1280, 800);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    const bool renamed = c.operation == Operation::RemoveRenamedFolder;
    if (renamed) {
        std::filesystem::rename(P("old"), P("renamed"));
    } else {
        auto checkout = std::async(std::launch::async,
                                   [&] { return env_->Checkout({P("a.txt")}, host::Comment::None(), 0); });
        const providertest::PumpedUntilEnded<SCCRTN> checkoutEnds(checkout);
        ASSERT_TRUE(WaitPumping([&] { return Ended(checkout); }));
        ASSERT_EQ(checkout.get(), SCC_OK);
        wc_->Write("a.txt", "edited\n");
    }
    const std::string before = Records();
    const long head = repo_->Head();
    HeldCommit held(repo_->Path(), sandbox_.Path("held"), kMessage, c.verdict);

    auto call = std::async(std::launch::async, [&] {
        const host::Comment comment = host::Comment::Of(kMessage);
        return renamed ? env_->RemoveDir({P("old")}, comment, 0)
                       : env_->Checkin({P("a.txt")}, comment, SCC_KEEP_CHECKEDOUT);
    });
    const providertest::PumpedUntilEnded<SCCRTN> callEnds(call);
    if (renamed) {
        const std::string question = qttest::PressOnTheBox(call, IDYES, "Question");
        ASSERT_NE(question.find("is renamed to"), std::string::npos) << question;
    }
    const HWND progress = scope_->WaitForWindow(kProgressWindow);
    ASSERT_NE(progress, nullptr) << "the progress window did not show";
    ASSERT_TRUE(WaitPumping([&] { return held.Held() || Ended(call); }));
    ASSERT_FALSE(Ended(call)) << "the call ended before its commit reached the repository";
    ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(progress, IDCANCEL));
    // The call hears of the click when it next looks, at most every 50 ms: the repository holds
    // the commit a while after it, as a slow hook would.
    WaitPumping([] { return false; }, std::chrono::milliseconds(200));
    held.Release();

    // A box that shows is answered, so that the call ends whatever it says.
    const std::string box = qttest::PressOnTheBox(call, IDOK);
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    if (c.verdict == HeldCommit::Verdict::Refuse) {
        EXPECT_NE(box.find(HeldCommit::kRefusal), std::string::npos) << box;
        EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
        EXPECT_EQ(repo_->Head(), head);
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(wc_->Read("renamed/sub/g.txt"), "g\n");
    } else {
        EXPECT_EQ(box, "");
        EXPECT_EQ(call.get(), SCC_OK);
        EXPECT_EQ(repo_->Head(), head + 1);
        EXPECT_EQ(svn_->Cat(repo_->Url("project/a.txt")), "edited\n");
        const std::string status = wc_->Status("a.txt");
        EXPECT_EQ(status, "     K  " + P("a.txt") + "\n");
        const std::filesystem::path list = wc_->Root() / ".svn" / "zarnik.halvyn";
        ASSERT_TRUE(std::filesystem::exists(list));
        EXPECT_NE(testsupport::ReadFile(list).find("a.txt"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, HeldCommitCancelTest, ::testing::ValuesIn(kHeldCalls),
                         [](const ::testing::TestParamInfo<HeldCall>& info) { return info.param.name; });

} // namespace
