// The scc-host program as a user runs it: script from a file or standard input, the provider from
// --provider or beside the program, variables from the environment, and its exit status.
#include "tests/host/host_fixture.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::RunResult;

// Each test runs the built program through Host and judges it only by exit status, standard output
// and standard error. Script puts the script text into a file in the sandbox, and Recorder names
// the fake provider that most of the tests load.
class SccHostProgramTest : public testsupport::SandboxTest {
protected:
    // The program's path goes in front, so args holds only what follows the program name, and an
    // empty list runs it bare, as UsageErrors does.
    RunResult Host(const std::vector<std::string>& args, const RunOptions& options = {}) {
        std::vector<std::string> argv = {hosttest::SccHostProgram().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, options);
    }
    // The counter is raised before use, so the first file is script-1.scc and a second script in
    // the same test gets a file of its own. The returned path is also the prefix of the error
    // lines that the program prints for it.
    std::string Script(const std::string& text) {
        auto path = Path("script-" + std::to_string(++scripts_) + ".scc");
        testsupport::WriteFile(path, text);
        return path.string();
    }
    std::string Recorder() const { return hosttest::FakeProviderPath().string(); }

private:
    int scripts_ = 0;
};

TEST_F(SccHostProgramTest, RunsAScriptFileAgainstTheNamedProvider) {
    RunOptions options;
    // This makes the fake answer SccCheckin with -15. The script expects just that result, so a
    // failing call still ends in exit status 0.
    options.env = {{"FAKE_PROVIDER_RESULTS", "SccCheckin=-15"}};
    RunResult r = Host({"--provider", Recorder(),
                        Script("initialize \"Host Test\"\n"
                               "checkin --comment \"a b\" /w/a.c\n"
                               "expect SCC_E_NONSPECIFICERROR\n"
                               "uninitialize\n")},
                       options);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("host: provider " + Recorder() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> checkin --comment \"a b\" /w/a.c\n  result: -15 SCC_E_NONSPECIFICERROR\n"),
              std::string::npos)
        << r.out;
    // The script uninitializes by itself, so no note about the end of the script may follow.
    EXPECT_EQ(r.out.find("end of script"), std::string::npos) << r.out;
}

TEST_F(SccHostProgramTest, ReadsTheScriptFromStandardInput) {
    RunOptions options;
    // 0x00010003 is 1 * 65536 + 3 = 65539: the upper half prints as the 1 and the lower half as
    // the 3 of version 1.3.
    options.stdinText = "get-version\nexpect 0x00010003\n";
    RunResult r = Host({"--provider", Recorder(), "-"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("  version: 1.3\n  result: 65539\n"), std::string::npos) << r.out;
}

TEST_F(SccHostProgramTest, PathsTakeVariablesFromTheEnvironment) {
    RunOptions options;
    // The value holds a space, yet both the quoted $WC and the bare ${WC} must each give one path:
    // a value is not split into words again.
    options.env = {{"WC", "/tmp/some wc"}};
    RunResult r = Host(
        {"--provider", Recorder(), Script("initialize x\nquery-info \"$WC/a.c\" ${WC}/b.c#0\n")}, options);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("  status /tmp/some wc/a.c: 0x00000001 SCC_STATUS_CONTROLLED\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  status /tmp/some wc/b.c#0: 0x00000000 SCC_STATUS_NOTCONTROLLED\n"),
              std::string::npos)
        << r.out;

    // nullopt takes the variable out of the program's environment, so the result does not depend
    // on a WC set where the tests run.
    options.env = {{"WC", std::nullopt}};
    r = Host({"--provider", Recorder(), Script("initialize x\nquery-info $WC/a.c\n")}, options);
    EXPECT_EQ(r.exitCode, 2) << r.Describe();
    EXPECT_NE(r.err.find(":2: variable WC is not set"), std::string::npos) << r.err;
}

TEST_F(SccHostProgramTest, ASyntaxErrorRunsNothing) {
    std::string script = Script("initialize x\nchekout a\nget \"open\n");
    RunResult r = Host({"--provider", Recorder(), script});
    EXPECT_EQ(r.exitCode, 2) << r.Describe();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(script + ":2: unknown statement 'chekout'\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(script + ":3: unterminated quote\n"), std::string::npos) << r.err;
}

TEST_F(SccHostProgramTest, AFailedExpectationGivesExitStatusOne) {
    // initialize does not give -15, so the script stops before echo. The open session is still
    // closed, which the uninitialize line shows.
    RunResult r = Host({"--provider", Recorder(), Script("initialize x\nexpect -15\necho not reached\n")});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  uninitialize result: 0 SCC_OK\n"), std::string::npos) << r.out;
}

TEST_F(SccHostProgramTest, AProviderThatCannotBeLoadedGivesExitStatusThree) {
    // The script itself is sound, so exit status 3 can come only from the provider.
    std::string missing = Path("nowhere/libnone.so").string();
    RunResult r = Host({"--provider", missing, Script("get-version\n")});
    EXPECT_EQ(r.exitCode, 3) << r.Describe();
    EXPECT_NE(r.err.find("cannot load the provider " + missing), std::string::npos) << r.err;
}

TEST_F(SccHostProgramTest, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 2},
        {{"--provider"}, 2},
        {{"--bogus", "x"}, 2},
        {{"a", "b"}, 2},
        {{Path("no-such-script").string()}, 2},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        RunResult r = Host(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.Describe();
    }
    RunResult help = Host({"--help"});
    EXPECT_NE(help.out.find("checkin [--comment TEXT] [--flags FLAGS] FILE..."), std::string::npos)
        << help.out;
}

TEST_F(SccHostProgramTest, WithoutProviderItLoadsLiborbelFromItsOwnFolder) {
    // A copy of the program with its libraries, and the fake provider under the provider's name beside it.
    auto folder = sandbox().MakeDir("bin");
    auto program = hosttest::SccHostProgram();
    for (const char* name : {"libzarnik_host.so", "libzarnik_platform.so"})
        std::filesystem::copy_file(program.parent_path() / name, folder / name);
    std::filesystem::copy_file(program, folder / "scc-host");
    std::filesystem::copy_file(hosttest::FakeProviderPath(), folder / "liborbel.so");
    // No --provider is given. The path printed must be that of the copy, which shows that the
    // search starts from the folder of the running program and not from the one it was built in.
    RunResult r = RunProgram({(folder / "scc-host").string(), Script("get-version\nexpect 0x00010003\n")});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("host: provider " + (folder / "liborbel.so").string() + "\n"), std::string::npos)
        << r.out;
}

} // namespace
