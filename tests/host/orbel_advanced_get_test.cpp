// scc-host against the real provider: a script answers the advanced get dialog that
// SccGetCommandOptions shows, and the get that follows carries out the chosen switch.
#include "tests/host/host_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"
#include "tests/support/svn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a whole switch from trunk to a branch through a script. The test builds a repository
// whose branch differs from trunk, queues the dialog's answers, asks for the get options and then
// runs the get, which must receive the record the dialog filled. Success is judged on the working
// copy itself, by its URL and file content, besides the transcript.
class OrbelAdvancedGetTest : public testsupport::SandboxTest {};

TEST_F(OrbelAdvancedGetTest, AScriptedDialogChoosesASwitchThatTheGetCarriesOut) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repository = testsupport::Repository::Create(svn, Path("repo"));
    repository.Import({{"a.txt", "a\n"}}, "project/trunk");
    svn.Run({"mkdir", "-m", "branches", repository.Url("project/branches")});
    // The copy needs project/branches to exist already, hence the mkdir before it.
    svn.Run({"copy", "-m", "branch", repository.Url("project/trunk"), repository.Url("project/branches/b1")});
    testsupport::WorkingCopy branch = repository.Checkout(Path("bwc"), "project/branches/b1");
    // Changing the file on the branch alone lets the last check tell the two apart: trunk still
    // holds "a", so reading "on branch" proves the switch brought new content.
    branch.Write("a.txt", "on branch\n");
    branch.Commit("branch change");
    testsupport::WorkingCopy wc = repository.Checkout(Path("wc"), "project/trunk");
    // A known binding: nothing is predicted, so nothing is asked at OK.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"halvyn:module", "/project/trunk"},
                                      {"halvyn:tags", "/project/tags"},
                                      {"halvyn:branches", "/project/branches"}})
        wc.PropSet(name, value);
    wc.Commit("binding");

    // The dialog line must precede get-command-options, because that call shows the dialog and
    // needs its answers waiting.
    auto script = Path("switch.scc");
    testsupport::WriteFile(
        script, "initialize \"Script Host\"\n"
                "open-project u p \"$WC\" \"\"\n"
                "dialog 1034 check 1152 check 1274 set-text 1276 \"/project/branches/b1\" click 1\n"
                "get-command-options get\n"
                "get \"$WC/a.txt\"\n");
    testsupport::RunOptions options;
    options.env = {{"WC", wc.Root().string()}};
    testsupport::RunResult r = hosttest::RunOrbelScript(script, options);
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(r.err.find("headless driver"), std::string::npos) << r.err;
    // A kept record shows that the choice outlived the options call and was there for the get.
    EXPECT_NE(r.out.find("options record: kept"), std::string::npos) << r.out;
    EXPECT_EQ(wc.Url(), repository.Url("project/branches/b1")) << r.out;
    EXPECT_EQ(wc.Read("a.txt"), "on branch\n");
}

} // namespace
