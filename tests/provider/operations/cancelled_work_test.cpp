// Calls cancelled from the progress window in the middle of their work: what a call had begun is
// put back whole whatever the person presses meanwhile, a call stopped before its work says so and
// leaves every file as it was, and the get after one cut off as it closed its folders completes
// them.
#include "tests/provider/operations/file_ops_fixture.h"
#include "tests/support/host/recorded.h"
#include "tests/support/loaded_revision.h"
#include "tests/support/throttled_relay.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace providertest {
namespace {

constexpr UINT kProgressWindow = 1004;

// "<folder>f0042.txt": names of one length, so that none is a part of another.
std::string Numbered(const std::string& folder, int i) {
    const std::string number = std::to_string(i);
    return folder + "f" + std::string(4 - number.size(), '0') + number + ".txt";
}
std::string Text(int i) {
    return "text " + std::to_string(i) + "\n";
}

// The first rows of a status and how many there are, for a failure message.
std::string Rows(const std::string& status) {
    std::istringstream lines(status);
    std::string shown;
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (count < 5)
            shown += line + "\n";
    return std::to_string(count) + " rows, first:\n" + shown;
}

// How many output lines the environment received since `from` start with `label`.
size_t LinesSince(host::Environment& env, size_t from, const std::string& label) {
    size_t count = 0;
    for (const host::OutputLine& line : Recorded<host::OutputLine>(env.recorder(), from))
        count += line.text.rfind(label, 0) == 0 ? 1 : 0;
    return count;
}

// The person presses the progress window's Cancel once `ready()` holds while the window shows.
void CancelWhen(testui::HeadlessDriver& driver, const std::future<SCCRTN>& call,
                const std::function<bool()>& ready) {
    HWND progress = nullptr;
    ASSERT_TRUE(WaitPumping([&] {
        progress = driver.LastDialog(kProgressWindow).hwnd;
        return (progress != nullptr && win::IsWindowVisible(progress) && ready()) || Ended(call);
    }));
    ASSERT_FALSE(Ended(call)) << "the call ended before the person could cancel it";
    ASSERT_TRUE(driver.Drive(progress, testui::Script().Click(IDCANCEL)));
}

class CancelledRemoveTest : public FileOpsTest {
protected:
    static constexpr int kFiles = 3000;

    void SetUp() override {
        FileOpsTest::SetUp();
        testsupport::Tree files;
        for (int i = 0; i < kFiles; ++i)
            files["project/" + Numbered("big/", i)] = Text(i);
        testsupport::LoadRevision(repo(), files, testsupport::LoadAs::Added, "import");
        CheckOutProject();
        // The window shows at once: the commit of a few thousand deletions is short.
        WriteSetting("PROGRESS", "SHOWDELAY", "0");
    }
};

// Cancelled while the commit sends the deletions, the removal's roll-back (the deletions
// unscheduled, the files moved back from aside) still runs whole: a later check-in of one of the
// files must not delete it in the repository.
TEST_F(CancelledRemoveTest, ARemovalCancelledDuringItsCommitPutsEveryFileBackWithNothingScheduled) {
    Open();
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(P(Numbered("big/", i)));
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    const long before = repo().Head();
    const size_t from = env().recorder().RecordCount();
    // Options 0 keep the local copies, and the comment given spares the message dialog.
    auto call =
        std::async(std::launch::async, [&] { return env().Remove(files, host::Comment::Of("gone"), 0); });
    const PumpedUntilEnded<SCCRTN> callEnds(call);
    // Scheduling writes one "Deleted :" line a file, the commit another as it sends each deletion:
    // a few of the commit's lines in, the rest of its deletions take it a second or more.
    ASSERT_NO_FATAL_FAILURE(CancelWhen(
        ui().driver(), call, [&] { return LinesSince(env(), from, "Deleted :") >= kFiles + kFiles / 20; }));
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
    const std::string box = LastBoxText("SVN error");
    EXPECT_NE(box.find("The operation was cancelled"), std::string::npos) << box;
    ASSERT_EQ(repo().Head(), before) << "the commit went through before the Cancel reached it";

    // Nothing scheduled, aside, unversioned or locked: the working copy is as it was.
    const std::string status = wc().Status();
    EXPECT_TRUE(status.empty()) << Rows(status);
    for (int i = 0; i < kFiles; i += 499)
        EXPECT_EQ(wc().Read(Numbered("big/", i)), Text(i)) << Numbered("big/", i);
    std::istringstream listed(svn().Run({"list", repo().Url("project/big")}));
    size_t inRepository = 0;
    for (std::string name; std::getline(listed, name);)
        ++inRepository;
    EXPECT_EQ(inRepository, static_cast<size_t>(kFiles));
    EXPECT_EQ(svn().Cat(repo().Url("project/" + Numbered("big/", kFiles - 1))), Text(kFiles - 1));

    // The person edits one of them and checks it in: a change, not a deletion.
    const std::string edited = Numbered("big/", 7);
    wc().Write(edited, "edited\n");
    ASSERT_EQ(env().Checkin({P(edited)}, host::Comment::Of("edit"), 0), SCC_OK);
    const std::string changes = svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()});
    EXPECT_NE(changes.find("   M /project/" + edited + "\n"), std::string::npos) << changes;
    EXPECT_EQ(changes.find("   D "), std::string::npos) << changes;
    EXPECT_EQ(svn().Try({"cat", repo().Url("project/" + edited)}).out, "edited\n");
}

// The served working copy's files as the tests look at them.
class ServedFilesTest : public HostServerProjectTest {
protected:
    std::string S(const std::string& rel) { return swc().Path(rel).string(); }
    bool Writable(const std::string& rel) {
        struct stat info {};
        return stat(S(rel).c_str(), &info) == 0 && (info.st_mode & 0222) != 0;
    }
    // The names of the root folder's check-out list, as its bytes show them.
    std::string CheckoutList() {
        std::filesystem::path list = swc().Root() / ".svn" / "zarnik.halvyn";
        return std::filesystem::exists(list) ? testsupport::ReadFile(list) : std::string();
    }
    std::string LastBoxText(const std::string& caption) { return boxes().LastBoxText(caption); }
};

// A working copy served by svnserve, opened through a slow line in front of it.
class SlowServerProjectTest : public ServedFilesTest {
protected:
    // The project's files are loaded into the repository first; `bytesPerSecond` is what the line
    // passes of the server's answers.
    void ServeThroughSlowLine(const testsupport::Tree& files, size_t bytesPerSecond) {
        testsupport::LoadRevision(repo(), files, testsupport::LoadAs::Added, "import");
        ServeWorkingCopy({{"readme.txt", "r\n"}}, true);
        relay_.emplace(server().Port(), bytesPerSecond);
        const std::string url = relay_->Url(repo().Path().filename().string() + "/project");
        svn().Run({"relocate", url, swc().Root().string()});
        // The window shows at once, as soon as the call's first step.
        WriteSetting("PROGRESS", "SHOWDELAY", "0");
        ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        ASSERT_EQ(
            env()
                .OpenProject({"tester", "project", swc().Root().string(), url}, host::Comment::None(), 0)
                .result,
            SCC_OK);
    }

    testsupport::ThrottledRelay& relay() { return *relay_; }

private:
    std::optional<testsupport::ThrottledRelay> relay_;
};

class CancelledUncheckoutTest : public SlowServerProjectTest {
protected:
    static constexpr int kFiles = 1000;
    // The server's status of a thousand files changed in the repository (over half a megabyte)
    // takes the line many seconds.
    static constexpr size_t kBytesPerSecond = 32 * 1024;

    static std::string Edited(int i) { return "edited " + std::to_string(i) + "\n"; }

    // Every file checked out and edited by the person; a colleague changed each of them since.
    void SetUp() override {
        SlowServerProjectTest::SetUp();
        testsupport::Tree before, after;
        for (int i = 0; i < kFiles; ++i) {
            before["project/" + Numbered("", i)] = Text(i);
            after["project/" + Numbered("", i)] = "colleague " + std::to_string(i) + "\n";
        }
        ASSERT_NO_FATAL_FAILURE(ServeThroughSlowLine(before, kBytesPerSecond));
        ASSERT_EQ(env().Checkout(Files(), host::Comment::None(), 0), SCC_OK);
        for (int i = 0; i < kFiles; ++i)
            swc().Write(Numbered("", i), Edited(i));
        testsupport::LoadRevision(repo(), after, testsupport::LoadAs::Changed, "a colleague's change");
    }

    std::vector<std::string> Files() {
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i)
            files.push_back(S(Numbered("", i)));
        return files;
    }
};

// Stopped while it fetches the files' status from the server, the undo check-out has decided
// nothing yet: it answers that the person cancelled it, and no file loses its edit or its check-out.
TEST_F(CancelledUncheckoutTest, AnUndoCheckOutCancelledInItsStatusFetchSaysSoAndUndoesNothing) {
    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    const size_t from = env().recorder().RecordCount();
    const std::vector<std::string> files = Files();
    auto call = std::async(std::launch::async, [&] { return env().Uncheckout(files, 0); });
    const PumpedUntilEnded<SCCRTN> callEnds(call);
    ASSERT_NO_FATAL_FAILURE(CancelWhen(boxes().driver(), call,
                                       [&] { return LinesSince(env(), from, "Fetching status for :") > 0; }));
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled by user");
    for (const ui::BoxRecord& box : boxes().Boxes())
        EXPECT_NE(box.request.caption, "Undo Check Out question") << box.request.text;

    const std::string list = CheckoutList();
    for (int i = 0; i < kFiles; ++i) {
        const std::string file = Numbered("", i);
        ASSERT_EQ(swc().Read(file), Edited(i)) << file;
        ASSERT_NE(list.find(file), std::string::npos) << file << " left the check-out list";
        ASSERT_TRUE(Writable(file)) << file;
    }
}

// A colleague changed every file of big/d0 to big/d9. The get's update of big closes each of the ten
// folders once its files are in place, then big itself: the line stalls just before that last close,
// and the person cancels there. Every file is current and nothing is out of date, but big is left
// incomplete.
class GetCancelledAsItClosesTest : public SlowServerProjectTest {
protected:
    static constexpr int kFolders = 10;
    static constexpr int kFilesEach = 5;
    static constexpr int kFiles = kFolders * kFilesEach;

    static std::string File(int i) { return Numbered("big/d" + std::to_string(i / kFilesEach) + "/", i); }
    static std::string Colleague(int i) { return "colleague " + std::to_string(i) + "\n"; }

    void SetUp() override {
        SlowServerProjectTest::SetUp();
        testsupport::Tree before{{"project/mine.txt", "mine\n"}}, after;
        for (int i = 0; i < kFiles; ++i) {
            before["project/" + File(i)] = Text(i);
            after["project/" + File(i)] = Colleague(i);
        }
        // The line is slow only where it stalls.
        ASSERT_NO_FATAL_FAILURE(ServeThroughSlowLine(before, 64 * 1024 * 1024));
        testsupport::LoadRevision(repo(), after, testsupport::LoadAs::Changed, "a colleague's change");
        swc().Write("mine.txt", "my edit\n");
    }

    std::vector<std::string> Files() {
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i)
            files.push_back(S(File(i)));
        return files;
    }
};

TEST_F(GetCancelledAsItClosesTest, TheNextGetCompletesTheFolderAboveThoughNoFileIsOutOfDate) {
    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    relay().HoldAnswer("( update ", "close-dir", kFolders + 1);
    const std::vector<std::string> files = Files();
    auto call = std::async(std::launch::async, [&] { return env().Get(files, 0); });
    {
        const PumpedUntilEnded<SCCRTN> callEnds(call);
        // The client may still be working through what came before the stall: the person cancels
        // once the last of the ten folders is closed, its files in place.
        ASSERT_NO_FATAL_FAILURE(CancelWhen(boxes().driver(), call, [&] {
            if (!relay().Holding())
                return false;
            for (int i = kFiles - kFilesEach; i < kFiles; ++i)
                if (swc().Read(File(i)) != Colleague(i))
                    return false;
            // Its own row shows it locked by the update, no longer incomplete.
            const std::string row =
                swc().Status("big/d" + std::to_string(kFolders - 1), {"--depth", "empty"});
            return !row.empty() && row[0] != '!';
        }));
        // The client hears of a Cancel at most every 50 ms, and the rest of the update takes less:
        // the line stays stalled a while after the click, as a real stall would.
        WaitPumping([] { return false; }, std::chrono::milliseconds(200));
        relay().LetGo();
        ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    }
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
    EXPECT_NE(LastBoxText("SVN error").find("The operation was cancelled"), std::string::npos)
        << LastBoxText("SVN error");
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(swc().Read(File(i)), Colleague(i)) << File(i);
    ASSERT_EQ(swc().Status(), "!       " + S("big") + "\nM       " + S("mine.txt") + "\n");

    auto next = std::async(std::launch::async, [&] { return env().Get(files, 0); });
    const PumpedUntilEnded<SCCRTN> nextEnds(next);
    ASSERT_TRUE(WaitPumping([&] { return Ended(next); }));
    EXPECT_EQ(next.get(), SCC_OK) << LastBoxText("SVN error");
    EXPECT_EQ(swc().Status(), "M       " + S("mine.txt") + "\n");
    EXPECT_EQ(swc().Status({}, {"-u"}).find('*'), std::string::npos) << "out of date after the next get";
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(swc().Read(File(i)), Colleague(i)) << File(i);
}

// Without a Cancel, the undo check-out of edited files goes through whether the server answers or
// not: without it the working copy's word decides.
struct ServerState {
    const char* name;
    bool stopped;
};

void PrintTo(const ServerState& c, std::ostream* os) {
    *os << c.name;
}

class UncheckoutByServerTest : public ServedFilesTest, public ::testing::WithParamInterface<ServerState> {};

TEST_P(UncheckoutByServerTest, EditedFilesAreRevertedUncheckedAndReadOnly) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, true);
    // Away from the start, the project knows it is off-line: its working copy says where it belongs.
    if (GetParam().stopped)
        server().Stop();
    OpenServedProject(false);
    const std::vector<std::string> files = {S("a.txt"), S("b.txt")};
    ASSERT_EQ(env().Checkout(files, host::Comment::None(), 0), SCC_OK);
    swc().Write("a.txt", "a edited\n");
    swc().Write("b.txt", "b edited\n");
    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDYESTOALL).ForCaption("Undo Check Out question"));

    ASSERT_EQ(env().Uncheckout(files, 0), SCC_OK);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{"Undo Check Out question"});
    EXPECT_EQ(swc().Read("a.txt"), "a\n");
    EXPECT_EQ(swc().Read("b.txt"), "b\n");
    EXPECT_EQ(swc().Status(), "");
    const std::string list = CheckoutList();
    for (const char* file : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(list.find(file), std::string::npos);
        EXPECT_FALSE(Writable(file));
    }
}

const ServerState kServerStates[] = {
    {"OverAReachableServer", false},
    {"WithTheServerStopped", true},
};

INSTANTIATE_TEST_SUITE_P(Servers, UncheckoutByServerTest, ::testing::ValuesIn(kServerStates),
                         [](const ::testing::TestParamInfo<ServerState>& info) { return info.param.name; });

} // namespace
} // namespace providertest
