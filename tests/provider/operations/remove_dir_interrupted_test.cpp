// SccRemoveDir kept from finishing: another program holding the working copy's lock, the server gone
// right after the deletion's commit, the environment's thread ended right after it, the commit's
// answer lost with the server. Whatever the folder held stays on disk; the working copy either keeps
// the folder as it was (nothing sent) or has it out of version control once the repository holds
// the deletion; and a recursive get afterwards changes neither.
#include "tests/support/held_commit.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/host/host_thread_call.h"

#include <pthread.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace providertest {
namespace {

namespace fs = std::filesystem;

// The folders removed, one of each kind the person may have: nothing changed in it, a file edited,
// a file scheduled for addition.
constexpr const char* kFolders[] = {"clean", "edited", "added"};

// The environment's text-out procedure: while armed, once the repository holds a new revision (the
// post-commit hook left its mark), the first line that names the removed folder runs the case's
// interruption on the calling thread.
struct Interrupter {
    std::atomic<bool> armed{false};
    std::atomic<bool> reached{false};
    std::string folder;
    fs::path committedMark;
    std::function<void()> interrupt;
};
Interrupter g_interrupter;

LONG InterruptingTextOut(LPSTR text, LONG) {
    if (text != nullptr && g_interrupter.armed.load() &&
        std::string(text).find(g_interrupter.folder) != std::string::npos &&
        fs::exists(g_interrupter.committedMark)) {
        g_interrupter.armed.store(false);
        g_interrupter.reached.store(true);
        g_interrupter.interrupt();
    }
    return SCC_MSG_RTN_OK;
}

enum class Interruption { OtherProgramsLock, ServerGoneAfterCommit, ThreadEndedAfterCommit };

void PrintTo(Interruption c, std::ostream* os) {
    switch (c) {
    case Interruption::OtherProgramsLock:
        *os << "WhileAnotherProgramHoldsTheWorkingCopysLock";
        return;
    case Interruption::ServerGoneAfterCommit:
        *os << "WhenTheServerGoesAwayRightAfterTheCommit";
        return;
    case Interruption::ThreadEndedAfterCommit:
        *os << "WhenTheHostThreadEndsRightAfterTheCommit";
        return;
    }
}

class RemoveDirInterruptedTest : public HostServerProjectTest {
protected:
    void SetUp() override {
        HostServerProjectTest::SetUp();
        testsupport::Tree tree{{"other.txt", "o\n"}};
        for (const char* folder : kFolders) {
            tree[std::string(folder) + "/f.txt"] = "f\n";
            tree[std::string(folder) + "/sub/g.txt"] = "g\n";
        }
        ServeWorkingCopy(tree, true);
        swc().Write("edited/f.txt", "edited\n");
        swc().Write("added/new.txt", "new\n");
        svn().Run({"add", "-q", P("added/new.txt")});
        for (const char* folder : kFolders) {
            disk_[folder] = testsupport::ReadTree(P(folder));
            status_[folder] = swc().Status(folder);
        }
        g_interrupter.committedMark = Path("committed");
        const fs::path hook = repo().Path() / "hooks" / "post-commit";
        testsupport::WriteFile(hook, "#!/bin/sh\n: > '" + g_interrupter.committedMark.string() + "'\n");
        fs::permissions(hook, fs::perms::owner_all);

        context_ = OpenContext(provider(), swc().Root().string(), server().Url(), &InterruptingTextOut);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override {
        g_interrupter.armed.store(false);
        if (context_ != nullptr) {
            provider().SccCloseProject()(context_);
            provider().SccUninitialize()(context_);
        }
        HostServerProjectTest::TearDown();
    }

    std::string P(const std::string& rel) { return swc().Path(rel).string(); }

    // Runs the export on a new host thread and waits (bounded) for the thread's end; the export's
    // answer, or nothing when the thread ended inside it.
    std::optional<SCCRTN> OnHostThread(std::function<SCCRTN()> run) {
        HostCall call;
        call.run = std::move(run);
        if (!RunOnHostThread(call)) {
            // The thread still uses `call`: nothing can go on safely.
            ADD_FAILURE() << "the call did not end in time";
            std::abort();
        }
        if (!call.returned.load())
            return std::nullopt;
        return call.result;
    }

    // SccRemoveDir of the folder, interrupted by `interrupt` once the repository holds the deletion
    // when that is given.
    std::optional<SCCRTN> RemoveDir(const std::string& folder, std::function<void()> interrupt = {}) {
        fs::remove(g_interrupter.committedMark);
        g_interrupter.reached.store(false);
        g_interrupter.folder = folder;
        g_interrupter.interrupt = std::move(interrupt);
        g_interrupter.armed.store(static_cast<bool>(g_interrupter.interrupt));
        const std::string path = P(folder);
        std::optional<SCCRTN> answer = OnHostThread([&] {
            LPCSTR names[] = {path.c_str()};
            return provider().SccRemoveDir()(context_, nullptr, 1, names, "drop folder", 0, nullptr);
        });
        g_interrupter.armed.store(false);
        return answer;
    }

    // The recursive get of the whole project.
    SCCRTN GetAll() {
        const std::string root = swc().Root().string();
        return OnHostThread([&] {
                   LPCSTR names[] = {root.c_str()};
                   return provider().SccGet()(context_, nullptr, 1, names, SCC_GET_ALL | SCC_GET_RECURSIVE,
                                              nullptr);
               })
            .value_or(SCC_E_NONSPECIFICERROR);
    }

    // What `svnlook changed` lists for the repository's youngest revision.
    std::string YoungestChanges() {
        return testsupport::RunProgramChecked({"svnlook", "changed", repo().Path().string()}).out;
    }
    std::string TextOfLastBox() {
        const std::vector<ui::BoxRecord> shown = boxes().Boxes();
        return shown.empty() ? std::string() : shown.back().request.text;
    }

    // The folder left the working copy and the repository holds its deletion; every file of it is
    // on disk as the person had it.
    void ExpectRemovedAndKept(const std::string& folder) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(svn().Try({"ls", server().Url("project/" + folder)}).Ok());
        EXPECT_EQ(swc().Status(folder), "?       " + P(folder) + "\n");
        EXPECT_TRUE(testsupport::ReadTree(P(folder)) == disk_[folder]);
    }
    // The folder is as the person had it, in the repository and in the working copy.
    void ExpectUntouched(const std::string& folder) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(svn().Cat(server().Url("project/" + folder + "/f.txt")), "f\n");
        EXPECT_EQ(swc().Status(folder), status_[folder]);
        EXPECT_TRUE(testsupport::ReadTree(P(folder)) == disk_[folder]);
    }

    LPVOID context_ = nullptr;
    std::map<std::string, testsupport::Tree> disk_;
    std::map<std::string, std::string> status_;
};

class RemoveDirInterruptionTest : public RemoveDirInterruptedTest,
                                  public ::testing::WithParamInterface<Interruption> {};

TEST_P(RemoveDirInterruptionTest, TheFolderIsEitherUntouchedOrOutOfVersionControlWithEveryFileKept) {
    std::optional<testsupport::HeldCommit> held;
    std::future<testsupport::RunResult> otherProgram;
    if (GetParam() == Interruption::OtherProgramsLock) {
        // A commit in a terminal whose hook takes its time holds the working copy locked.
        held.emplace(repo().Path(), Path("held"), "slow hook");
        swc().Write("other.txt", "theirs\n");
        otherProgram = std::async(std::launch::async, [&] {
            return svn().Try({"commit", "-m", "slow hook", P("other.txt")});
        });
        ASSERT_TRUE(WaitUntil([&] { return held->Held(); }));
    }
    for (const char* folder : kFolders) {
        SCOPED_TRACE(folder);
        const long head = repo().Head();
        switch (GetParam()) {
        case Interruption::OtherProgramsLock:
            boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
            EXPECT_EQ(RemoveDir(folder), SCC_E_NONSPECIFICERROR);
            EXPECT_NE(TextOfLastBox().find("locked"), std::string::npos) << TextOfLastBox();
            EXPECT_EQ(repo().Head(), head);
            // Its status shows the other program's lock meanwhile.
            EXPECT_TRUE(testsupport::ReadTree(P(folder)) == disk_[folder]);
            break;
        case Interruption::ServerGoneAfterCommit:
            server().Start();
            EXPECT_EQ(RemoveDir(folder, [&] { server().Stop(); }), SCC_OK);
            EXPECT_TRUE(g_interrupter.reached.load());
            EXPECT_EQ(YoungestChanges(), "D   project/" + std::string(folder) + "/\n");
            break;
        case Interruption::ThreadEndedAfterCommit:
            EXPECT_EQ(RemoveDir(folder, [] { pthread_exit(nullptr); }), std::nullopt);
            EXPECT_TRUE(g_interrupter.reached.load());
            EXPECT_EQ(YoungestChanges(), "D   project/" + std::string(folder) + "/\n");
            break;
        }
    }
    if (held) {
        held->Release();
        EXPECT_TRUE(otherProgram.get().Ok());
    }
    server().Start();

    EXPECT_EQ(GetAll(), SCC_OK);
    for (const char* folder : kFolders) {
        if (GetParam() == Interruption::OtherProgramsLock) {
            ExpectUntouched(folder);
            // Once the other program is done, the removal goes through.
            EXPECT_EQ(RemoveDir(folder), SCC_OK);
            EXPECT_EQ(YoungestChanges(), "D   project/" + std::string(folder) + "/\n");
        }
        ExpectRemovedAndKept(folder);
    }
    EXPECT_EQ(GetAll(), SCC_OK);
    for (const char* folder : kFolders)
        ExpectRemovedAndKept(folder);
    EXPECT_EQ(swc().Read("other.txt"), GetParam() == Interruption::OtherProgramsLock ? "theirs\n" : "o\n");
}

INSTANTIATE_TEST_SUITE_P(SccRemoveDir, RemoveDirInterruptionTest,
                         ::testing::Values(Interruption::OtherProgramsLock,
                                           Interruption::ServerGoneAfterCommit,
                                           Interruption::ThreadEndedAfterCommit),
                         ::testing::PrintToStringParamName());

// The server dies in the commit's hook, so the removal never hears that the repository took the
// deletion, and the working copy still holds the folder: the next removal finishes it.
TEST_F(RemoveDirInterruptedTest, ARemovalWhoseAnswerWasLostIsFinishedByTheNextOne) {
    const fs::path hook = repo().Path() / "hooks" / "post-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\nkill -9 $PPID\n");
    fs::permissions(hook, fs::perms::owner_all);
    for (const char* folder : kFolders) {
        SCOPED_TRACE(folder);
        server().Start();
        const long head = repo().Head();
        boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        EXPECT_EQ(RemoveDir(folder), SCC_E_NONSPECIFICERROR);
        EXPECT_EQ(repo().Head(), head + 1);
        server().Stop();
    }
    fs::remove(hook);
    server().Start();
    for (const char* folder : kFolders) {
        SCOPED_TRACE(folder);
        const long head = repo().Head();
        EXPECT_EQ(RemoveDir(folder), SCC_OK);
        EXPECT_EQ(repo().Head(), head);
        ExpectRemovedAndKept(folder);
    }
    EXPECT_EQ(GetAll(), SCC_OK);
    for (const char* folder : kFolders)
        ExpectRemovedAndKept(folder);
}

} // namespace
} // namespace providertest
