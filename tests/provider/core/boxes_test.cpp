// What an environment sees of the provider's boxes and its background thread, through the host
// library on real working copies, outside test mode: the boxes reach the dialog layer's driver.
#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/ui/test_driver.h"
#include "platform/win/window.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/artifacts.h"
#include "tests/support/sandbox.h"
#include "tests/support/svn.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace boxestest {
namespace {

// The threads of this process, by id.
std::set<std::string> ProcessThreads() {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// Those of `ids` still running.
std::vector<std::string> StillRunning(const std::set<std::string>& ids) {
    std::set<std::string> now = ProcessThreads();
    std::vector<std::string> running;
    std::set_intersection(ids.begin(), ids.end(), now.begin(), now.end(), std::back_inserter(running));
    return running;
}

using providertest::UnreadablePage;

// A fresh copy of liborbel.so under an environment, a working copy of a real repository, and a
// headless driver of the test's own: a box without an answer fails the test.
class ProviderBoxes : public providertest::DriverSandboxTest {
protected:
    void SetUp() override {
        DriverSandboxTest::SetUp();
        provider_ =
            std::make_unique<host::Provider>(providertest::CopyArtifact("liborbel.so", Path("provider")));
        env_ = std::make_unique<host::Environment>(*provider_);
    }
    void TearDown() override {
        env_.reset();
        provider_.reset();
        DriverSandboxTest::TearDown();
    }

    host::Environment& env() { return *env_; }
    host::Provider& provider() { return *provider_; }

    // A working copy of a repository holding a.txt, opened as the environment's project.
    testsupport::WorkingCopy OpenWorkingCopy() {
        testsupport::Svn svn(sandbox());
        testsupport::Repository repository = testsupport::Repository::Create(svn, Path("repo"));
        repository.Import({{"a.txt", "a\n"}}, "project");
        testsupport::WorkingCopy wc = repository.Checkout(Path("wc"), "project");
        EXPECT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        host::OpenProjectResult opened =
            env().OpenProject({"ann", "project", wc.Root().string(), ""}, host::Comment::None(), 0);
        EXPECT_EQ(opened.result, SCC_OK);
        return wc;
    }

private:
    std::unique_ptr<host::Provider> provider_;
    std::unique_ptr<host::Environment> env_;
};

TEST_F(ProviderBoxes, AFailingOperationShowsItsReasonInTheSvnErrorBoxOverTheEnvironment) {
    testsupport::WorkingCopy wc = OpenWorkingCopy();
    ASSERT_TRUE(env().ProjectOpen());
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    // An environment that passes a count of names but no array: the check-out fails with its
    // reason, which the frame shows.
    SCCRTN result =
        provider().SccCheckout()(env().Context(), env().WindowForTesting(), 1, nullptr, "", 0, nullptr);
    EXPECT_EQ(result, SCC_E_NONSPECIFICERROR);

    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_EQ(boxes[0].request.caption, "SVN error");
    EXPECT_EQ(boxes[0].request.text, "The environment passed no file names.");
    EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_ICONERROR));
    // The session's boxes are the kit's, over the environment's window, which is given back after.
    EXPECT_TRUE(boxes[0].request.kit);
    EXPECT_EQ(boxes[0].request.owner, env().WindowForTesting());
    EXPECT_TRUE(win::IsWindowEnabled(env().WindowForTesting()));

    // In test mode the same failure shows nothing.
    ASSERT_EQ(env().TestSetTestMode().result, 1);
    EXPECT_EQ(provider().SccCheckout()(env().Context(), env().WindowForTesting(), 1, nullptr, "", 0, nullptr),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(driver().Boxes().size(), 1u);
}

TEST_F(ProviderBoxes, AFaultInAFrameIsShownWithTheExportsLineAndTheProjectWorksOn) {
    testsupport::WorkingCopy wc = OpenWorkingCopy();
    ASSERT_TRUE(env().ProjectOpen());
    UnreadablePage page;
    ASSERT_TRUE(page.Ok());
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Unexpected exception"));
    LONG status[1] = {};
    EXPECT_EQ(provider().SccQueryInfo()(env().Context(), 1, page.As<LPCSTR>(), status),
              SCC_E_NONSPECIFICERROR);

    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].request.text;
    EXPECT_EQ(text.rfind("Access Violation\nFile \t- " + provider().path().string() + "\nOffset \t- 0x", 0),
              0u)
        << text;
    EXPECT_NE(text.find(" \t Line 1537"), std::string::npos) << text;
    EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_ICONERROR));

    // The host goes on, and so does the session: it closes its project and opens it again.
    BOOL supported = FALSE;
    EXPECT_EQ(
        provider().SccGetExtendedCapabilities()(env().Context(), SCC_EXCAP_POPULATELIST_DIR, &supported),
        SCC_OK);
    EXPECT_EQ(env().CloseProject(), SCC_OK);
    host::OpenProjectResult reopened =
        env().OpenProject({"ann", "project", wc.Root().string(), ""}, host::Comment::None(), 0);
    EXPECT_EQ(reopened.result, SCC_OK);
    EXPECT_TRUE(env().ProjectOpen());
    EXPECT_EQ(driver().Boxes().size(), 1u);
}

TEST_F(ProviderBoxes, OnlyTheLastContextsUninitializeStopsTheBackgroundThread) {
    std::set<std::string> before = ProcessThreads();
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    std::set<std::string> started;
    for (const std::string& id : ProcessThreads())
        if (before.count(id) == 0)
            started.insert(id);
    // The first context started the background check.
    ASSERT_FALSE(started.empty());

    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    EXPECT_EQ(env().Uninitialize(), SCC_OK);
    // Another context still lives: its thread runs on.
    EXPECT_FALSE(StillRunning(started).empty());

    EXPECT_EQ(env().Uninitialize(), SCC_OK);
    EXPECT_EQ(env().OpenContexts(), 0u);
    // Stopped and joined by the call itself; the deadline only keeps a failure from hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!StillRunning(started).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(StillRunning(started).empty());
}

} // namespace
} // namespace boxestest
