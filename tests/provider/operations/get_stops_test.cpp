// SccGet that stops: the files' server status cannot be had (the server went away after the project
// was opened, the repository is no longer the one the working copy was made from), or the person
// declines to settle old conflicts in a later folder. The environment hears why, and the folders
// before the stop are as a get folder by folder leaves them.
#include "tests/provider/operations/file_ops_fixture.h"

#include "tests/support/runner.h"
#include "tests/support/svn.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace providertest {
namespace {

// The text of the last box with the caption among boxes.
std::string LastText(const std::vector<ui::BoxRecord>& boxes, const std::string& caption) {
    std::string text;
    for (const ui::BoxRecord& box : boxes)
        if (box.request.caption == caption)
            text = box.request.text;
    return text;
}

// Returns once more than `pause` has passed since `since`: long enough for a new burst of calls to
// begin. No result is decided by it.
void PauseLongerThan(std::chrono::steady_clock::time_point since, std::chrono::milliseconds pause) {
    const auto until = since + pause + std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
}

class GetStopsTest : public FileOpsTest {};

// Another program at work in the working copy holds its write lock: the get fails, and that lock is
// neither taken nor broken, so the other program's work goes through once it goes on.
TEST_F(GetStopsTest, AGetMeetingAnotherProgramsLockLeavesThatLockToIt) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("a.txt", "a from a colleague\n");
    other.Commit("colleague");
    wc().Write("b.txt", "b edited\n");
    // `svn commit` holds the working copy's lock while it waits in its editor for "go" (a minute at
    // most).
    const std::filesystem::path go = Path("go");
    const std::filesystem::path editor = Path("editor.sh");
    testsupport::WriteFile(editor, "#!/bin/sh\nn=0\nwhile [ ! -f '" + go.string() +
                                       "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                       "echo outside > \"$1\"\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    testsupport::RunResult outside;
    std::thread program([&] {
        testsupport::RunOptions options;
        options.env = testsupport::SvnToolEnv();
        outside = testsupport::RunProgram({"svn", "commit", "--force-interactive", "--config-dir",
                                           sandbox().SvnConfigDir().string(), "--editor-cmd", editor.string(),
                                           wc().Root().string()},
                                          options);
    });
    // The program goes on, also when the test stops early.
    struct GoOn {
        std::filesystem::path go;
        std::thread& program;
        void Now() {
            if (!program.joinable())
                return;
            testsupport::WriteFile(go, "");
            program.join();
        }
        ~GoOn() { Now(); }
    } goOn{go, program};
    const auto locked = [&] { return wc().Status().find("  L ") != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!locked() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(locked()) << wc().Status();

    Open(true);
    EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(locked()) << wc().Status();
    EXPECT_EQ(wc().Read("a.txt"), "a\n");

    goOn.Now();
    EXPECT_EQ(outside.exitCode, 0) << outside.Describe();
    EXPECT_EQ(svn().Cat(repo().Url("project/b.txt")), "b edited\n");
    EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a from a colleague\n");
}

TEST_F(GetStopsTest, AGetWhoseRepositoryChangedItsUuidFailsWithTheReasonAndKeepsTheFiles) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("a.txt", "a from a colleague\n");
    other.Commit("colleague");
    testsupport::RunTool({"svnadmin", "setuuid", repo().Path().string()});
    Open();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("doesn't match expected UUID"), std::string::npos)
        << LastBoxText("SVN error");
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(wc().InfoItem("revision", "a.txt"), "1");
}

// The server stops after the project was opened and found on-line; the background check is off, so
// the project's answer stands and the gate lets the get through to the status fetch.
class GetServerGoneTest : public HostServerProjectTest {};

TEST_F(GetServerGoneTest, AGetWhoseServerStatusFailsAfterTheGateFailsWithTheReasonAndKeepsTheFiles) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"stale.txt", "s\n"}});
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    other.Write("stale.txt", "s2\n");
    other.Commit("newer");
    WriteUserValue("Software\\Zarnik Software\\Halvyn\\SVN", "AUTOONLINE", "0");
    WriteSetting("SVN", "PLUGINSESSION_TIME", "10");
    OpenServedProject(false);
    // Found on-line by a call that asks the server; its cached status goes with its burst.
    ASSERT_EQ(env().QueryInfoEx({swc().Path("a.txt").string()}).result, SCC_OK);
    const auto asked = std::chrono::steady_clock::now();
    server().Stop();
    PauseLongerThan(asked, std::chrono::milliseconds(10));

    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Get({swc().Path("stale.txt").string()}, 0), SCC_E_NONSPECIFICERROR);
    // Not the gate's refusal: no off-line question, the error box with the client's reason.
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{"SVN error"});
    const std::string reason = LastText(boxes().Boxes(), "SVN error");
    EXPECT_NE(reason.find("COM.Vexor.Error"), std::string::npos) << reason;
    EXPECT_NE(reason.find(server().Url()), std::string::npos) << reason;
    EXPECT_EQ(swc().Read("stale.txt"), "s\n");
    EXPECT_EQ(swc().InfoItem("revision", "stale.txt"), "1");
}

// Folders "one" and "two" a colleague changed; two/b.txt holds a conflict from before, two/c.txt is
// out of date as well.
class LaterFolderConflictTest : public GetStopsTest {
protected:
    void MakeConflictInSecondFolder() {
        MakeWorkingCopy({{"one/a.txt", "a\n"}, {"two/b.txt", "b\n"}, {"two/c.txt", "c\n"}});
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        other.Write("one/a.txt", "a from a colleague\n");
        other.Write("two/b.txt", "theirs\n");
        other.Write("two/c.txt", "c from a colleague\n");
        other.Commit("colleague");
        wc().Write("two/b.txt", "mine\n");
        wc().Update("two/b.txt");
        ASSERT_EQ(StatusColumn("two/b.txt", 0), 'C');
        head_ = std::to_string(repo().Head());
    }
    SCCRTN GetAll() { return env().Get({P("one/a.txt"), P("two/b.txt"), P("two/c.txt")}, 0); }
    std::string head_;
};

TEST_F(LaterFolderConflictTest, DecliningOldConflictsOfALaterFolderLeavesTheEarlierFoldersUpdated) {
    MakeConflictInSecondFolder();
    Open();
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDNO).Containing("Are you sure that conflicts resolved?"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("reopen conflict editor"));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(GetAll(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled by user");
    // The first folder is at HEAD; nothing of the declined one moved.
    EXPECT_EQ(wc().InfoItem("revision", "one/a.txt"), head_);
    EXPECT_EQ(wc().Read("one/a.txt"), "a from a colleague\n");
    EXPECT_EQ(wc().Status("one"), "");
    EXPECT_EQ(wc().InfoItem("revision", "two/c.txt"), "1");
    EXPECT_EQ(wc().Read("two/c.txt"), "c\n");
    EXPECT_EQ(StatusColumn("two/b.txt", 0), 'C');
}

TEST_F(LaterFolderConflictTest, OldConflictsOfALaterFolderSettledGoOnWithThatFolder) {
    MakeConflictInSecondFolder();
    Open();
    ui().driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).Containing("Are you sure that conflicts resolved?"));
    EXPECT_EQ(GetAll(), SCC_OK);
    for (const char* file : {"one/a.txt", "two/c.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(wc().InfoItem("revision", file), head_);
    }
    EXPECT_EQ(wc().Read("two/c.txt"), "c from a colleague\n");
    EXPECT_EQ(StatusColumn("two/b.txt", 0), 'M');
    EXPECT_EQ(wc().Status("one"), "");
}

} // namespace
} // namespace providertest
