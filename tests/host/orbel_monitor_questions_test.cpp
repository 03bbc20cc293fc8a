// scc-host against the real provider with file monitoring on: a file deleted or renamed on disk while
// the script waits brings the monitor worker's question up on the provider's own thread; the transcript
// shows it as it happens, the script's steps answer it, and the repository gets the change.
#include "tests/host/host_process.h"
#include "tests/support/files.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/svn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Changes files behind the back of a running scc-host process and checks both its transcript and
// the repository afterwards. SetUp imports a.txt and b.txt as revision 1, checks them out and
// switches both monitor settings on. RunActingAt starts the host, waits for the script to reach
// its wait-dialog statement, makes the change on disk and returns the transcript once the host has
// exited. The tests then read the block under that statement for the dialog's lines and ask
// Subversion what was committed.
class OrbelMonitorQuestionsTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "project");
        wc_.emplace(repo_->Checkout(Path("wc"), "project"));
        providertest::WriteSetting("SVN", "REMOVEMONITOR", "1");
        providertest::WriteSetting("SVN", "RENAMEMONITOR", "1");
    }

    // Runs the script (WC names the working copy) until it waits for the dialog, does `act`, and lets the
    // run end; the transcript, with the run's exit status checked.
    std::string RunActingAt(const std::string& script, const std::string& waitLine,
                            const std::function<void()>& act) {
        testsupport::WriteFile(Path("monitor.scc"), script);
        hosttest::BackgroundHost host(Path("monitor.scc"), Path("transcript"),
                                      {{"WC", wc_->Root().string()}});
        // The act has to come after the earlier statements, so that the project is open and the
        // dialog's steps are queued when the file changes. The closing newline keeps a longer line
        // with the same beginning from matching. A timeout is only recorded, since a gtest ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(host.WaitForTranscript("> " + waitLine + "\n")) << host.Transcript() << host.Errors();
        act();
        EXPECT_EQ(host.WaitForExit(), 0) << host.Transcript() << host.Errors();
        EXPECT_EQ(host.Errors().find("headless driver"), std::string::npos) << host.Errors();
        return host.Transcript();
    }

    // Asks the repository by its address, so the answer does not depend on how far the working
    // copy is updated; -v adds the changed paths the tests look for.
    std::string LastLog() const { return svn_->Run({"log", "-v", "-l", "1", repo_->Url()}); }
    std::string File(const std::string& name) const { return wc_->Path(name).string(); }

    // Empty until SetUp, because each is made with the help of the one before it; they are
    // destroyed in the reverse order.
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

// Compares whole lines, so the indentation and the end of a line have to match too.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(OrbelMonitorQuestionsTest, AFileDeletedOnDiskIsRemovedThroughTheQuestionTheScriptAnswers) {
    const std::string out = RunActingAt("initialize \"Script Host\"\n"
                                        "open-project u p \"$WC\" \"\"\n"
                                        "query-info \"$WC/a.txt\" \"$WC/b.txt\"\n"
                                        "dialog 1035 set-text 1042 \"a.txt is gone\" click 1 click 1\n"
                                        "wait-dialog 1035 120000\n"
                                        "close-project\n",
                                        "wait-dialog 1035 120000", [&] { fs::remove(File("a.txt")); });
    const std::vector<std::string> block = hosttest::BlockOf(out, "wait-dialog 1035 120000");
    // front() and back() below are undefined on an empty vector, hence the hard stop.
    ASSERT_FALSE(block.empty()) << out;
    EXPECT_EQ(block.front(), "  dialog 1035 \"Remove file(s)\" opened -> steps") << out;
    EXPECT_TRUE(Has(block, "    1115 tree view; items [x]\"" + File("a.txt") + "\"; selected none")) << out;
    EXPECT_TRUE(Has(block, "  dialog 1035 step: set-text 1042 \"a.txt is gone\"")) << out;
    // The steps click control 1 twice, yet the dialog is expected to end with 2, so a click on 1
    // is not what its result reports.
    EXPECT_TRUE(Has(block, "  dialog 1035 \"Remove file(s)\" ended with 2")) << out;
    EXPECT_EQ(block.back(), "  dialog 1035 ended") << out;

    const std::string log = LastLog();
    EXPECT_NE(log.find("   D /project/a.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("a.txt is gone"), std::string::npos) << log;
    // The commit must hold the deleted file alone, and the listing below shows b.txt still there.
    EXPECT_EQ(log.find("b.txt"), std::string::npos) << log;
    EXPECT_EQ(svn_->Run({"ls", repo_->Url("project")}), "b.txt\n");
}

TEST_F(OrbelMonitorQuestionsTest, AFileRenamedOnDiskIsRenamedAndCommittedThroughTheQuestionTheScriptAnswers) {
    const std::string out =
        RunActingAt("initialize \"Script Host\"\n"
                    "open-project u p \"$WC\" \"\"\n"
                    "query-info \"$WC/a.txt\" \"$WC/b.txt\"\n"
                    "dialog 1033 set-text 1042 \"a.txt is c.txt now\" click 1 click 1\n"
                    "wait-dialog 1033 120000\n"
                    "close-project\n",
                    "wait-dialog 1033 120000", [&] { fs::rename(File("a.txt"), File("c.txt")); });
    const std::vector<std::string> block = hosttest::BlockOf(out, "wait-dialog 1033 120000");
    ASSERT_FALSE(block.empty()) << out;
    EXPECT_EQ(block.front(), "  dialog 1033 \"Rename file(s)\" opened -> steps") << out;
    EXPECT_TRUE(Has(block, "    1115 tree view; items [x]\"" + File("a.txt") + "  -->>  " + File("c.txt") +
                               "\"; selected none"))
        << out;
    EXPECT_TRUE(Has(block, "  dialog 1033 \"Rename file(s)\" ended with 2")) << out;
    EXPECT_EQ(block.back(), "  dialog 1033 ended") << out;

    const std::string log = LastLog();
    // The new name must be a copy with history: a.txt as it was in revision 1, the import. The
    // deletion of the old name is expected in the same revision, since LastLog gives just one.
    EXPECT_NE(log.find("   A /project/c.txt (from /project/a.txt:1)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("   D /project/a.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("a.txt is c.txt now"), std::string::npos) << log;
    EXPECT_EQ(wc_->Read("c.txt"), "a\n");
    // An empty status means that nothing is left to commit for the new name.
    EXPECT_EQ(wc_->Status("c.txt"), "");
}

} // namespace
