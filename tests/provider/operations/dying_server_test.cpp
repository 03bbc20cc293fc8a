// A check-in whose connection dies while the client is still sending: the environment's process lives
// on (its SIGPIPE left at the default, as scc-host has it), the call fails with the client's own
// words, and the working copy is usable for the next call. A check-in whose server dies right after
// the commit went in: tried again, it leaves the repository holding the files as they stand.
#include "tests/support/cutting_tunnel/cutting_tunnel.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/testsupport.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::CuttingTunnel;
using testsupport::RunOptions;
using testsupport::RunResult;

constexpr int kFiles = 200;
constexpr size_t kFileSize = 64 * 1024;
// Far below what the check-in sends (the files do not compress much), far above anything else.
constexpr size_t kCutAfter = 2 * 1024 * 1024;

std::string FileName(int i) {
    std::string number = std::to_string(i);
    return "f" + std::string(3 - number.size(), '0') + number + ".txt";
}

// Letters at random: a delta of one against another is about as large as the file.
std::string RandomText(std::mt19937& random) {
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(kFileSize, ' ');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = (i % 64 == 63) ? '\n' : static_cast<char>(letter(random));
    return text;
}

class DyingServerTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        std::mt19937 random(2024);
        testsupport::Tree tree;
        for (int i = 0; i < kFiles; ++i)
            tree[FileName(i)] = RandomText(random);
        repo_->Import(tree, "project");
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Write;
        server_.emplace(*repo_, config);
    }
    void TearDown() override { server_.reset(); }

    // The working copy through a tunnel that dies once the check-in has sent kCutAfter bytes.
    void CheckOutThroughCuttingTunnel() {
        tunnel_.emplace(sandbox().Env(), sandbox().Root(), server_->Port(), kCutAfter);
        url_ = CuttingTunnel::Url("repo/project");
        svn_->Checkout(url_, Path("wc"));
        wc_.emplace(Path("wc"), *svn_);
        std::mt19937 random(7);
        for (int i = 0; i < kFiles; ++i)
            wc_->Write(FileName(i), RandomText(random));
    }

    RunResult RunHost(const std::string& script) {
        std::filesystem::path file = Path("script.scc");
        testsupport::WriteFile(file, script);
        RunOptions options;
        options.timeout = std::chrono::minutes(4);
        return testsupport::RunProgram({testsupport::BuildArtifact("scc-host").string(), "--provider",
                                        testsupport::BuildArtifact("liborbel.so").string(), file.string()},
                                       options);
    }

    std::string AllFiles() const {
        std::string names;
        for (int i = 0; i < kFiles; ++i)
            names += " \"" + wc_->Path(FileName(i)).string() + "\"";
        return names;
    }

    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::SvnServe> server_;
    std::optional<CuttingTunnel> tunnel_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::string url_;
};

TEST_F(DyingServerTest, ACheckinCutOffWhileSendingFailsWithTheClientsTextAndTheHostLivesOn) {
    CheckOutThroughCuttingTunnel();
    const long before = repo_->Head();
    const std::string files = AllFiles();
    RunResult run = RunHost("initialize \"Dying Server\"\n"
                            "open-project tester project \"" +
                            wc_->Root().string() + "\" \"" + url_ +
                            "\"\n"
                            "expect SCC_OK\n"
                            "answer-boxes ok\n"
                            "echo first-checkin\n"
                            "checkin --comment \"cut off\"" +
                            files +
                            "\n"
                            "echo second-checkin\n"
                            "checkin --comment \"again\"" +
                            files +
                            "\n"
                            "expect SCC_OK\n"
                            "close-project\n"
                            "uninitialize\n");
    ASSERT_EQ(run.signal, 0) << run.Describe();
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(tunnel_->Cut());

    const size_t first = run.out.find("first-checkin");
    const size_t second = run.out.find("second-checkin");
    ASSERT_NE(first, std::string::npos) << run.out;
    ASSERT_NE(second, std::string::npos) << run.out;
    const std::string firstCall = run.out.substr(first, second - first);
    EXPECT_NE(firstCall.find("result: -15"), std::string::npos) << firstCall;
    EXPECT_NE(firstCall.find("Write error in pipe"), std::string::npos) << firstCall;

    // The second check-in committed every file as it stands, and left no lock behind.
    EXPECT_EQ(repo_->Head(), before + 1);
    EXPECT_EQ(wc_->Status(), "");
    testsupport::Tree committed = testsupport::ReadTree(Path("wc"));
    svn_->Run({"export", "-q", url_, Path("export").string()});
    EXPECT_TRUE(testsupport::ReadTree(Path("export")) == committed);
}

} // namespace

namespace providertest {
namespace {

// The server dies right after a commit went in (its post-commit hook kills it), so the client never
// hears that it did.
class LostAnswerTest : public HostServerProjectTest {};

TEST_F(LostAnswerTest, ACheckinRetriedAfterItsCommitLandedUnheardCommitsTheFilesAsTheyNowStand) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"c.txt", "c\n"}}, true);
    OpenServedProject(true);
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    std::vector<std::string> files;
    for (const std::string& name : names) {
        swc().Write(name, swc().Read(name) + "first\n");
        files.push_back(swc().Path(name).string());
    }
    const std::filesystem::path hook = repo().Path() / "hooks" / "post-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\nkill -9 $PPID\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    const long before = repo().Head();
    EXPECT_EQ(env().Checkin(files, host::Comment::Of("unheard"), 0), SCC_E_NONSPECIFICERROR);
    ASSERT_EQ(repo().Head(), before + 1);

    std::filesystem::remove(hook);
    server().Stop();
    server().Start();
    // The environment goes on changing one file before it tries again. The update before the
    // retry meets the landed commit as a conflict in that file; the person's conflict tool keeps
    // their side, which already holds what landed, and adds a line to it.
    swc().Write("b.txt", swc().Read("b.txt") + "second\n");
    const std::filesystem::path tool = Path("keep-mine");
    testsupport::WriteFile(tool, "#!/bin/sh\nprintf 'merged\\n' >> \"$1\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    SetOption("/DIFF/CONFTOOL", "1");
    SetOption("/DIFF/CONFEXE", tool.string());
    EXPECT_EQ(env().Checkin(files, host::Comment::Of("again"), 0), SCC_OK);
    for (const std::string& name : names)
        EXPECT_EQ(svn().Cat(server().Url("project/" + name)), swc().Read(name)) << name;
    EXPECT_EQ(swc().Status(), "");
}

// An update whose server goes away in the middle of 400 files: the get fails, and the calls after it
// work in the working copy without anyone cleaning it up from outside.
class CutUpdateTest : public HostServerProjectTest {
protected:
    static constexpr int kUpdated = 400;

    // The served working copy reached through a tunnel that dies once the server has sent
    // cutAfter bytes on one connection.
    void ServeThroughTunnel(size_t cutAfter) {
        std::mt19937 random(11);
        testsupport::Tree tree;
        for (int i = 0; i < kUpdated; ++i)
            tree[FileName(i)] = RandomText(random).substr(0, 16 * 1024);
        ServeWorkingCopy(tree, true);
        tunnel_.emplace(sandbox().Env(), sandbox().Root(), server().Port(), cutAfter,
                        testsupport::CuttingTunnel::Side::Server);
        const std::string prefix = "svn://127.0.0.1:" + std::to_string(server().Port()) + "/";
        ASSERT_EQ(server().Url().rfind(prefix, 0), 0u) << server().Url();
        tunnelUrl_ = CuttingTunnel::Url(server().Url().substr(prefix.size()));
        svn().Run({"relocate", server().Url("project"), tunnelUrl_ + "/project", swc().Root().string()});
    }

    // A colleague changes every file.
    void ChangeEveryFileElsewhere() {
        testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
        std::mt19937 random(12);
        for (int i = 0; i < kUpdated; ++i)
            other.Write(FileName(i), RandomText(random).substr(0, 16 * 1024));
        other.Commit("every file");
    }

    void OpenThroughTunnel() {
        ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        ASSERT_EQ(env().TestSetTestMode().result, 1);
        ASSERT_EQ(env()
                      .OpenProject({"tester", "project", swc().Root().string(), tunnelUrl_},
                                   host::Comment::None(), 0)
                      .result,
                  SCC_OK);
    }

    std::vector<std::string> AllFiles() {
        std::vector<std::string> files;
        for (int i = 0; i < kUpdated; ++i)
            files.push_back(swc().Path(FileName(i)).string());
        return files;
    }

    // Whether `svn status` shows a folder locked for a running operation.
    bool StatusShowsALock() {
        std::istringstream lines(swc().Status());
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line[2] == 'L')
                return true;
        return false;
    }

    std::optional<CuttingTunnel> tunnel_;
    std::string tunnelUrl_;
};

TEST_F(CutUpdateTest, AGetCutOffMidUpdateLeavesAWorkingCopyTheNextGetAndCheckinUse) {
    ServeThroughTunnel(1024 * 1024);
    ChangeEveryFileElsewhere();
    OpenThroughTunnel();
    const std::vector<std::string> files = AllFiles();

    EXPECT_EQ(env().Get(files, 0), SCC_E_NONSPECIFICERROR);
    ASSERT_TRUE(tunnel_->Cut());
    EXPECT_FALSE(StatusShowsALock()) << swc().Status();

    EXPECT_EQ(env().Get(files, 0), SCC_OK);
    EXPECT_EQ(swc().Status(), "");
    for (int i : {0, kUpdated / 2, kUpdated - 1})
        EXPECT_TRUE(swc().Read(FileName(i)) == svn().Cat(server().Url("project/" + FileName(i))))
            << FileName(i);
    swc().Write(FileName(7), "mine\n");
    EXPECT_EQ(env().Checkin({swc().Path(FileName(7)).string()}, host::Comment::Of("after the cut"), 0),
              SCC_OK);
    EXPECT_EQ(svn().Cat(server().Url("project/" + FileName(7))), "mine\n");
    EXPECT_FALSE(StatusShowsALock()) << swc().Status();
}

} // namespace
} // namespace providertest
