// scc-host against the real provider: a script works the history dialog as a person does, selecting
// three revisions for the difference dialog and clicking a link of the log text, which opens through the
// xdg-open found first on the PATH.
#include "tests/host/host_fixture.h"
#include "tests/host/host_process.h"
#include "tests/support/files.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/svn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// a.txt: "one", "two", "three" in three revisions; the last one's message holds a web address.
class OrbelHistoryStepsTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "one\n"}}, "project");
        wc_.emplace(repo_->Checkout(Path("wc"), "project"));
        wc_->Write("a.txt", "two\n");
        wc_->Commit("two");
        wc_->Write("a.txt", "three\n");
        wc_->Commit("three, see http://example.com/bug?id=3&x=1 for why");
        wc_->Update();
        // Programs that record their arguments, one per line.
        bin_ = sandbox().MakeDir("bin");
        fs::create_directories(Path("seen"));
        testsupport::WriteFile(bin_ / "xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + Path("opened").string() + "'\n");
        testsupport::WriteFile(bin_ / "tool",
                               "#!/bin/sh\ni=0\nfor a in \"$@\"; do i=$((i+1)); cat \"$a\" > '" +
                                   Path("seen").string() + "'/$i; done\n");
        for (const char* name : {"xdg-open", "tool"})
            fs::permissions(bin_ / name, fs::perms::owner_all);
    }

    // Runs the script to its end with WC naming the working copy and the stand-ins first on the PATH.
    std::string Run(const std::string& script) {
        testsupport::WriteFile(Path("history.scc"), script);
        testsupport::RunOptions options;
        options.env = {{"WC", wc_->Root().string()}, {"PATH", bin_.string() + ":/usr/bin:/bin"}};
        testsupport::RunResult r = hosttest::RunOrbelScript(Path("history.scc"), options);
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_EQ(r.err.find("headless driver"), std::string::npos) << r.err;
        return r.out;
    }
    std::string Seen(int index) {
        const fs::path copy = Path("seen") / std::to_string(index);
        return fs::exists(copy) ? testsupport::ReadFile(copy) : std::string("<none>");
    }
    std::string File() const { return wc_->Path("a.txt").string(); }

    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    fs::path bin_;
};

// The line of a control in the lines of a block, from its id on; empty when none.
std::string ControlLine(const std::vector<std::string>& block, size_t from, int id) {
    const std::string start = "    " + std::to_string(id) + " ";
    for (size_t i = from; i < block.size(); ++i)
        if (block[i].rfind(start, 0) == 0)
            return block[i];
    return {};
}

size_t IndexOf(const std::vector<std::string>& block, const std::string& prefix) {
    for (size_t i = 0; i < block.size(); ++i)
        if (block[i].rfind(prefix, 0) == 0)
            return i;
    return block.size();
}

TEST_F(OrbelHistoryStepsTest, DifferenceWithThreeRevisionsSelectedComparesThemThreeWays) {
    providertest::WriteSetting("DIFF", "DIFFTOOL", "1");
    providertest::WriteSetting("DIFF", "DIFFEXE", (bin_ / "tool").c_str());
    const std::string out = Run("initialize \"Script Host\"\n"
                                "open-project u p \"$WC\" \"\"\n"
                                "dialog 1001 select-rows 1026 0 1 2 click 1044 click 2\n"
                                "dialog 1002 click 1\n"
                                "history \"$WC/a.txt\"\n");
    const std::vector<std::string> block = hosttest::BlockOf(out, "history \"$WC/a.txt\"");
    EXPECT_TRUE(std::find(block.begin(), block.end(), "  dialog 1001 step: select-rows 1026 0 1 2") !=
                block.end())
        << out;
    // Every row chosen when Difference was clicked.
    const size_t diff = IndexOf(block, "  dialog 1002 \"");
    ASSERT_LT(diff, block.size()) << out;
    const std::string rows = ControlLine(block, IndexOf(block, "  dialog 1001 step: click 1044"), 1026);
    EXPECT_NE(rows.find("; selected 0,1,2"), std::string::npos) << out;
    // The newest first, the oldest second, the middle one as ancestor.
    EXPECT_NE(ControlLine(block, diff, 1013).find("\"V:3 ("), std::string::npos) << out;
    EXPECT_NE(ControlLine(block, diff, 1021).find("\"V:1 ("), std::string::npos) << out;
    EXPECT_NE(ControlLine(block, diff, 1024).find("\"V:2 ("), std::string::npos) << out;
    EXPECT_NE(std::find(block.begin(), block.end(),
                        "  dialog 1002 \"Diff local file with source control version\" "
                        "ended with 1"),
              block.end())
        << out;
    EXPECT_EQ(block.back(), "  result: 0 SCC_OK") << out;
    EXPECT_EQ(Seen(1), "three\n");
    EXPECT_EQ(Seen(2), "one\n");
    EXPECT_EQ(Seen(3), "two\n");
}

TEST_F(OrbelHistoryStepsTest, AClickedLinkOfTheLogTextOpensThroughXdgOpenAsOneArgument) {
    const std::string out = Run("initialize \"Script Host\"\n"
                                "open-project u p \"$WC\" \"\"\n"
                                "dialog 1001 select 1026 0 click-link 1008 0 click 2\n"
                                "history \"$WC/a.txt\"\n");
    const std::vector<std::string> block = hosttest::BlockOf(out, "history \"$WC/a.txt\"");
    EXPECT_NE(ControlLine(block, IndexOf(block, "  dialog 1001 step: click-link 1008 0"), 1008)
                  .find("; links \"http://example.com/bug?id=3&x=1\""),
              std::string::npos)
        << out;
    EXPECT_EQ(block.back(), "  result: 0 SCC_OK") << out;
    // The opener is not waited for: it may still be writing.
    const fs::path opened = Path("opened");
    const std::string want = "http://example.com/bug?id=3&x=1\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!fs::exists(opened) || testsupport::ReadFile(opened) != want) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(opened)) << out;
    EXPECT_EQ(testsupport::ReadFile(opened), want);
}

} // namespace
