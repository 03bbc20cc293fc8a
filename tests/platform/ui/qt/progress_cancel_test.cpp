// On a desktop with a window manager, calls on thousands of files through the provider loaded as an
// environment loads it, each cancelled with the mouse from its progress window at a point of its
// work, and the box that says so answered:
// - a get of files a colleague changed, under way: no lock is left, nor the person's edit lost, and
//   the next get brings the rest, also when the update was cut off in the last of ten folders,
//   or as it closed them with every file in place;
// - a removal in its commit: every file is back, nothing is scheduled, the repository keeps them;
// - an undo check-out fetching its status over a slow line: every file keeps its edit and its
//   check-out.
#include "tests/platform/ui/qt/wm_display.h"

#include "tests/platform/ui/qt/box_press.h"

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/host/recorded.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/loaded_revision.h"
#include "tests/support/svnserve.h"
#include "tests/support/throttled_relay.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using providertest::Ended;
using providertest::WaitPumping;

constexpr UINT kProgressWindow = 1004;

// "<folder>f0042.txt": names of one length, so that none is a part of another.
std::string Numbered(const std::string& folder, int i) {
    const std::string number = std::to_string(i);
    return folder + "f" + std::string(4 - number.size(), '0') + number + ".txt";
}

enum class Operation { Get, Remove, UndoCheckOut };

// A call cancelled with the mouse once its output shows `count` lines starting with `label`.
struct CancelledCall {
    const char* name;
    Operation operation;
    int folders; // a get's files lie in big/d0.. (this many folders), or in big/ itself when 0
    size_t line; // bytes a second of the server's answers on a slow line to svnserve; file:// when 0
    const char* label;
    size_t count;
    const char* told; // what the box says
};

void PrintTo(const CancelledCall& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kGetFiles = 3000;
// Files of each folder but the last when a get's files are spread over several: the log of the
// progress window is short when the update reaches the last one, so that a click reaches the
// window at once while most of the update is still to come.
constexpr int kFirstFoldersFiles = 30;
constexpr int kRemovedFiles = 3000;
constexpr int kUndoneFiles = 1000;
// The server's status of the thousand files a colleague changed (over half a megabyte) takes this
// line many seconds.
constexpr size_t kStatusBytesPerSecond = 32 * 1024;

const CancelledCall kCalls[] = {
    {"AGetOfThousandsOfFilesUnderWay", Operation::Get, 0, 0, "Updated :", 100, "The operation was cancelled"},
    // Cut off in the last folder: the next get completes the folder holding the ten.
    {"AGetOverTenFoldersInTheLastOne", Operation::Get, 10, 0, "Updated :", 9 * kFirstFoldersFiles + 100,
     "The operation was cancelled"},
    // Scheduling writes one "Deleted :" line a file, the commit another as it sends each deletion.
    // A click reaches a window with a long log late on a loaded machine: pressed while the deletions
    // are scheduled, it lands there or while the commit sends them, either way before the
    // repository takes them.
    {"ARemovalBeforeTheRepositoryTakesIt", Operation::Remove, 0, 0, "Deleted :", kRemovedFiles / 3,
     "The operation was cancelled"},
    {"AnUndoCheckOutInItsStatusFetch", Operation::UndoCheckOut, 0, kStatusBytesPerSecond,
     "Fetching status for :", 1, "Operation canceled by user"},
};

class ProgressCancelTest : public qttest::DesktopTest, public ::testing::WithParamInterface<CancelledCall> {
protected:
    void TearDown() override {
        // The provider goes before the server it may still be asking, and both before the desktop.
        env_.reset();
        provider_.reset();
        relay_.reset();
        server_.reset();
        DesktopTest::TearDown();
    }

    // A repository, and the provider loaded by an environment whose progress window shows at once.
    void StartProvider() {
        svn_.emplace(sandbox_);
        repo_.emplace(testsupport::Repository::Create(*svn_, sandbox_.Path("repo")));
        providertest::WriteSetting("PROGRESS", "SHOWDELAY", "0");
        provider_.emplace(providertest::CopyArtifact("liborbel.so", sandbox_.MakeDir("provider")));
        env_.emplace(*provider_);
        ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
    }

    // The repository and the working copy of the call, the project open on it.
    void Prepare(const CancelledCall& c) {
        ASSERT_NO_FATAL_FAILURE(StartProvider());
        switch (c.operation) {
        case Operation::Get:
            PrepareGet(c.folders, c.line);
            break;
        case Operation::Remove:
            PrepareRemove(c.line);
            break;
        case Operation::UndoCheckOut:
            PrepareUndoCheckOut(c.line);
            break;
        }
    }

    SCCRTN Call(const CancelledCall& c) {
        switch (c.operation) {
        case Operation::Get:
            return env_->Get(files_, 0);
        case Operation::Remove:
            // Options 0 keep the local copies, and the comment given spares the message dialog.
            return env_->Remove(files_, host::Comment::Of("gone"), 0);
        case Operation::UndoCheckOut:
            return env_->Uncheckout(files_, 0);
        }
        return SCC_E_UNKNOWNERROR;
    }

    void Check(const CancelledCall& c) {
        switch (c.operation) {
        case Operation::Get:
            CheckGet(BigFile(kGetFiles - 1, c.folders), kGetFiles - 1);
            break;
        case Operation::Remove:
            CheckRemove();
            break;
        case Operation::UndoCheckOut:
            CheckUndoCheckOut();
            break;
        }
    }

    // The project holds big/ and mine.txt; a colleague changed every file of big/ since the
    // working copy was checked out, and the person edited mine.txt.
    void PrepareGet(int folders, size_t line) {
        testsupport::Tree before{{"project/mine.txt", "mine\n"}};
        testsupport::Tree after;
        for (int i = 0; i < kGetFiles; ++i) {
            before["project/" + BigFile(i, folders)] = "before " + std::to_string(i) + "\n";
            after["project/" + BigFile(i, folders)] = After(i);
        }
        testsupport::LoadRevision(*repo_, before, testsupport::LoadAs::Added, "import");
        ASSERT_NO_FATAL_FAILURE(OpenProject(line));
        testsupport::LoadRevision(*repo_, after, testsupport::LoadAs::Changed, "a colleague's change");
        wc_->Write("mine.txt", "my edit\n");
        for (int i = 0; i < kGetFiles; ++i)
            files_.push_back(wc_->Path(BigFile(i, folders)).string());
    }
    static std::string After(int i) { return "after " + std::to_string(i) + "\n"; }
    // No lock is left nor the edit lost; the next get brings the rest and leaves no folder
    // incomplete. The last file is file i of the get's.
    void CheckGet(const std::string& last, int i) {
        std::istringstream lines(wc_->Status());
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(line.size() > 2 && line[2] == 'L') << "locked: " << line;
        EXPECT_EQ(wc_->Read("mine.txt"), "my edit\n");

        auto next = std::async(std::launch::async, [&] { return env_->Get(files_, 0); });
        const providertest::PumpedUntilEnded<SCCRTN> nextEnds(next);
        ASSERT_TRUE(WaitPumping([&] { return Ended(next); }, std::chrono::minutes(4)));
        EXPECT_EQ(next.get(), SCC_OK);
        EXPECT_EQ(wc_->Status(), "M       " + wc_->Path("mine.txt").string() + "\n");
        EXPECT_EQ(wc_->Status({}, {"-u"}).find('*'), std::string::npos) << "out of date after the next get";
        EXPECT_EQ(wc_->Read(last), After(i));
    }

    void PrepareRemove(size_t line) {
        testsupport::Tree files;
        for (int i = 0; i < kRemovedFiles; ++i)
            files["project/" + Numbered("big/", i)] = "text " + std::to_string(i) + "\n";
        testsupport::LoadRevision(*repo_, files, testsupport::LoadAs::Added, "import");
        ASSERT_NO_FATAL_FAILURE(OpenProject(line));
        for (int i = 0; i < kRemovedFiles; ++i)
            files_.push_back(wc_->Path(Numbered("big/", i)).string());
        head_ = repo_->Head();
    }
    // The repository keeps every file, and the working copy is as it was.
    void CheckRemove() {
        ASSERT_EQ(repo_->Head(), head_) << "the commit went through before the Cancel reached it";
        const std::string status = wc_->Status();
        EXPECT_TRUE(status.empty()) << status.substr(0, 1000);
        for (int i = 0; i < kRemovedFiles; i += 997)
            EXPECT_EQ(wc_->Read(Numbered("big/", i)), "text " + std::to_string(i) + "\n");
        EXPECT_EQ(svn_->Cat(repo_->Url("project/" + Numbered("big/", kRemovedFiles - 1))),
                  "text " + std::to_string(kRemovedFiles - 1) + "\n");
    }

    // The files checked out and edited through a slow line to svnserve; a colleague changed each
    // of them since.
    void PrepareUndoCheckOut(size_t line) {
        testsupport::Tree before{{"project/readme.txt", "r\n"}};
        testsupport::Tree after;
        for (int i = 0; i < kUndoneFiles; ++i) {
            before["project/" + Numbered("", i)] = "text " + std::to_string(i) + "\n";
            after["project/" + Numbered("", i)] = "colleague " + std::to_string(i) + "\n";
        }
        testsupport::LoadRevision(*repo_, before, testsupport::LoadAs::Added, "import");
        ASSERT_NO_FATAL_FAILURE(OpenProject(line));
        for (int i = 0; i < kUndoneFiles; ++i)
            files_.push_back(wc_->Path(Numbered("", i)).string());
        auto checkout =
            std::async(std::launch::async, [&] { return env_->Checkout(files_, host::Comment::None(), 0); });
        const providertest::PumpedUntilEnded<SCCRTN> checkoutEnds(checkout);
        ASSERT_TRUE(WaitPumping([&] { return Ended(checkout); }));
        ASSERT_EQ(checkout.get(), SCC_OK);
        for (int i = 0; i < kUndoneFiles; ++i)
            wc_->Write(Numbered("", i), "edited " + std::to_string(i) + "\n");
        testsupport::LoadRevision(*repo_, after, testsupport::LoadAs::Changed, "a colleague's change");
    }
    // Every file keeps its edit, its place on the check-out list and its write bits.
    void CheckUndoCheckOut() {
        const std::filesystem::path list = wc_->Root() / ".svn" / "zarnik.halvyn";
        const std::string listed =
            std::filesystem::exists(list) ? testsupport::ReadFile(list) : std::string();
        for (int i = 0; i < kUndoneFiles; ++i) {
            const std::string file = Numbered("", i);
            struct stat info {};
            ASSERT_EQ(wc_->Read(file), "edited " + std::to_string(i) + "\n") << file;
            ASSERT_NE(listed.find(file), std::string::npos) << file << " left the check-out list";
            ASSERT_TRUE(stat(wc_->Path(file).c_str(), &info) == 0 && (info.st_mode & 0222) != 0) << file;
        }
    }

    // A working copy of the repository's project, the project open on it: through file://, or
    // through a slow line to svnserve passing `line` bytes a second of the server's answers.
    void OpenProject(size_t line) {
        std::string url = repo_->Url("project");
        if (line == 0) {
            wc_.emplace(repo_->Checkout(sandbox_.Path("wc"), "project"));
        } else {
            server_.emplace(*repo_, testsupport::SvnServeConfig{.anonAccess = testsupport::AnonAccess::Read});
            svn_->Checkout(server_->Url("project"), sandbox_.Path("wc"));
            wc_.emplace(sandbox_.Path("wc"), *svn_);
            relay_.emplace(server_->Port(), line);
            url = relay_->Url(repo_->Path().filename().string() + "/project");
            svn_->Run({"relocate", url, wc_->Root().string()});
        }
        ASSERT_EQ(
            env_->OpenProject({"tester", "project", wc_->Root().string(), url}, host::Comment::None(), 0)
                .result,
            SCC_OK);
    }

    // The file i of big/, or of big/d0.. when `folders` share them, the last one most.
    static std::string BigFile(int i, int folders) {
        if (folders == 0)
            return Numbered("big/", i);
        return Numbered("big/d" + std::to_string(std::min(i / kFirstFoldersFiles, folders - 1)) + "/", i);
    }

    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::optional<testsupport::SvnServe> server_;
    std::optional<testsupport::ThrottledRelay> relay_;
    std::optional<host::Provider> provider_;
    std::optional<host::Environment> env_;
    std::vector<std::string> files_;
    long head_ = 0;
};

TEST_P(ProgressCancelTest, ACancelClickedInTheProgressWindowStopsTheWorkAndPutsBackWhatItBegan) {
    const CancelledCall& c = GetParam();
    StartDesktop(1280, 800);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(Prepare(c));

    const size_t from = env_->recorder().RecordCount();
    auto call = std::async(std::launch::async, [&] { return Call(c); });
    const providertest::PumpedUntilEnded<SCCRTN> callEnds(call);
    const HWND progress = scope_->WaitForWindow(kProgressWindow);
    ASSERT_NE(progress, nullptr) << "the progress window did not show";
    ASSERT_TRUE(WaitPumping([&] {
        size_t reached = 0;
        for (const host::OutputLine& line : providertest::Recorded<host::OutputLine>(env_->recorder(), from))
            reached += line.text.rfind(c.label, 0) == 0 ? 1 : 0;
        return reached >= c.count || Ended(call);
    }));
    ASSERT_FALSE(Ended(call)) << "the call ended before the person could cancel it";
    ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(progress, IDCANCEL));
    const std::string box = qttest::PressOnTheBox(call, IDOK);
    EXPECT_NE(box.find(c.told), std::string::npos) << box;
    EXPECT_EQ(box.find("locked"), std::string::npos) << box;
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);

    Check(c);
}

// A colleague changed every file of big/d0 to big/d9; the get's update closes each folder once its
// files are in place, then big itself. The line to svnserve stalls just before that last close, and
// the person clicks Cancel there: every file is current, nothing out of date, big incomplete. The
// next get completes it.
class StalledGetCancelTest : public ProgressCancelTest {
protected:
    static constexpr int kFolders = 10;
    static constexpr int kFilesEach = 5;
    static constexpr int kFiles = kFolders * kFilesEach;

    static std::string File(int i) { return Numbered("big/d" + std::to_string(i / kFilesEach) + "/", i); }

    void PrepareStalledGet() {
        testsupport::Tree before{{"project/mine.txt", "mine\n"}};
        testsupport::Tree after;
        for (int i = 0; i < kFiles; ++i) {
            before["project/" + File(i)] = "before " + std::to_string(i) + "\n";
            after["project/" + File(i)] = After(i);
        }
        testsupport::LoadRevision(*repo_, before, testsupport::LoadAs::Added, "import");
        // The line is slow only where it stalls.
        ASSERT_NO_FATAL_FAILURE(OpenProject(64 * 1024 * 1024));
        testsupport::LoadRevision(*repo_, after, testsupport::LoadAs::Changed, "a colleague's change");
        wc_->Write("mine.txt", "my edit\n");
        for (int i = 0; i < kFiles; ++i)
            files_.push_back(wc_->Path(File(i)).string());
    }
};

TEST_F(StalledGetCancelTest, ACancelClickedAsTheUpdateClosesItsFoldersLeavesTheNextGetToCompleteThem) {
    StartDesktop(1280, 800);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(StartProvider());
    ASSERT_NO_FATAL_FAILURE(PrepareStalledGet());

    relay_->HoldAnswer("( update ", "close-dir", kFolders + 1);
    auto call = std::async(std::launch::async, [&] { return env_->Get(files_, 0); });
    const providertest::PumpedUntilEnded<SCCRTN> callEnds(call);
    const HWND progress = scope_->WaitForWindow(kProgressWindow);
    ASSERT_NE(progress, nullptr) << "the progress window did not show";
    // The client may still be working through what came before the stall: the person clicks once
    // the last of the ten folders is closed (its own row shows it locked, no longer incomplete).
    ASSERT_TRUE(WaitPumping([&] {
        if (Ended(call) || !relay_->Holding() || wc_->Read(File(kFiles - 1)) != After(kFiles - 1))
            return Ended(call);
        const std::string row = wc_->Status("big/d" + std::to_string(kFolders - 1), {"--depth", "empty"});
        return !row.empty() && row[0] != '!';
    }));
    ASSERT_FALSE(Ended(call)) << "the call ended before the person could cancel it";
    ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(progress, IDCANCEL));
    // The client hears of a Cancel at most every 50 ms, and the rest of the update takes less: the
    // line stays stalled a while after the click, as a real stall would.
    WaitPumping([] { return false; }, std::chrono::milliseconds(200));
    relay_->LetGo();
    const std::string box = qttest::PressOnTheBox(call, IDOK);
    EXPECT_NE(box.find("The operation was cancelled"), std::string::npos) << box;
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
    ASSERT_EQ(wc_->Status(),
              "!       " + wc_->Path("big").string() + "\nM       " + wc_->Path("mine.txt").string() + "\n");

    CheckGet(File(kFiles - 1), kFiles - 1);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(wc_->Read(File(i)), After(i)) << File(i);
}

INSTANTIATE_TEST_SUITE_P(Calls, ProgressCancelTest, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<CancelledCall>& info) { return info.param.name; });

} // namespace
