/*
 * Runs this same test binary as a child process and checks what the runner reports about it.
 * ChildCommand picks the child's behaviour by mode, and each test compares the result's output,
 * exit code, signal and timeout flag with what that mode does. The tests on the working folder and
 * environment need a sandbox, so they use a fixture of their own.
 */
#include "tests/support/runner.h"
#include "tests/support/sandbox.h"
#include "tests/support_selftest/child.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <system_error>

using namespace std::chrono_literals;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::RunProgramChecked;
using testsupport_selftest::ChildCommand;

namespace {

// Undoes the child's echo-args format, in which a NUL ends each argument. Splitting on terminators
// keeps empty arguments: "a\0\0" gives "a" and "". Text after the last NUL would be dropped.
std::vector<std::string> SplitNul(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}

TEST(Runner, PassesArgumentsUnchanged) {
    // Anything a shell would interpret must arrive as written.
    const std::vector<std::string> args{
        "with space", "\"double\"", "'single'",  "a;b",       "$(echo hi)", "`id`", "*",     "~",
        "",           "tab\there",  "new\nline", "a|b&c<d>e", "-n",         "--",   "$HOME",
    };
    auto result = RunProgram(ChildCommand("echo-args", args));
    ASSERT_TRUE(result.Ok()) << result.Describe();
    EXPECT_EQ(SplitNul(result.out), args);
    EXPECT_EQ(result.err, "");
}

TEST(Runner, ReadsBothStreamsAtOnce) {
    // Each stream is far beyond a pipe's buffer: reading one after the other would deadlock.
    const size_t size = 1 << 20;
    auto result = RunProgram(ChildCommand("streams", {std::to_string(size)}));
    // The streams mode returns 3, so complete output and a failing exit code are checked together.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.signal, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.out, std::string(size, 'o'));
    EXPECT_EQ(result.err, std::string(size, 'e'));
}

TEST(Runner, ReportsExitCodes) {
    for (int code : {0, 1, 42, 255}) {
        auto result = RunProgram(ChildCommand("exit", {std::to_string(code)}));
        EXPECT_EQ(result.exitCode, code);
        EXPECT_EQ(result.Ok(), code == 0);
    }
}

TEST(Runner, ReportsDeathBySignal) {
    auto result = RunProgram(ChildCommand("signal"));
    EXPECT_EQ(result.signal, SIGTERM);
    // A child killed by a signal has no exit code, and -1 can't be mistaken for a real one (0 to
    // 255).
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Describe().find("killed by signal"), std::string::npos);
}

TEST(Runner, FeedsStdin) {
    std::string text;
    // More than 2 MiB, beyond a pipe's default buffer. The child writes back while it reads, so
    // the runner has to feed stdin and drain stdout together or both sides would block.
    for (int i = 0; text.size() < (2u << 20); ++i)
        text += "line " + std::to_string(i) + '\0' + " and a NUL\n";
    RunOptions options;
    options.stdinText = text;
    auto result = RunProgram(ChildCommand("cat"), options);
    ASSERT_TRUE(result.Ok()) << result.Describe();
    EXPECT_EQ(result.out, text);
}

TEST(Runner, StdinIsEmptyWithoutText) {
    // cat returns only once its stdin ends, so the child must be given an end of input even when
    // there is no text.
    auto result = RunProgram(ChildCommand("cat"));
    ASSERT_TRUE(result.Ok()) << result.Describe();
    EXPECT_EQ(result.out, "");
}

TEST(Runner, SurvivesChildThatStopsReading) {
    // Writing to a closed pipe must not raise SIGPIPE in the test process.
    RunOptions options;
    // 8 MiB don't fit into a pipe's default buffer, so the text can't all be handed over before
    // the child closes its end.
    options.stdinText = std::string(8u << 20, 'x');
    auto result = RunProgram(ChildCommand("close-stdin"), options);
    EXPECT_EQ(result.exitCode, 0) << result.Describe();
}

TEST(Runner, KillsHungChildAtItsLimit) {
    // In the second mode a grandchild keeps the output pipes open. Killing just the direct child
    // would leave a runner that reads to the end of the streams waiting.
    for (const char* mode : {"hang", "hang-with-grandchild"}) {
        SCOPED_TRACE(mode);
        RunOptions options;
        options.timeout = 500ms;
        auto result = RunProgram(ChildCommand(mode), options);
        EXPECT_TRUE(result.timedOut);
        EXPECT_EQ(result.signal, SIGKILL);
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_FALSE(result.Ok());
    }
}

TEST(Runner, MissingProgramThrows) {
    try {
        RunProgram({"zarnik-no-such-program-here"});
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        // A program that can't be started is reported by an exception carrying the system's error,
        // not by an exit code.
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("zarnik-no-such-program-here"), std::string::npos);
    }
    EXPECT_THROW(RunProgram({}), std::invalid_argument);
}

TEST(Runner, CheckedRunReportsCommandAndStderr) {
    try {
        // Writes ten bytes to each stream and exits with 3, so the message must hold ten times
        // "e".
        RunProgramChecked(ChildCommand("streams", {"10"}));
        FAIL() << "no exception";
    } catch (const testsupport::CommandFailed& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("--zarnik-child streams 10"), std::string::npos) << what;
        EXPECT_NE(what.find("exit code: 3"), std::string::npos) << what;
        EXPECT_NE(what.find("eeeeeeeeee"), std::string::npos) << what;
        EXPECT_EQ(e.result().exitCode, 3);
    }
}

TEST(Runner, QuotesCommandLinesForMessages) {
    // Plain words stay bare and an empty argument becomes ''. A single quote can't stand inside
    // single quotes, so the text is closed, \' added and the quotes reopened.
    EXPECT_EQ(testsupport::QuoteCommandLine({"svn", "commit", "-m", "it's done", "a;b", ""}),
              "svn commit -m 'it'\\''s done' 'a;b' ''");
}

class RunnerInSandbox : public testsupport::SandboxTest {};

TEST_F(RunnerInSandbox, UsesWorkingFolder) {
    RunOptions options;
    options.workDir = sandbox().MakeDir("work dir");
    auto result = RunProgram(ChildCommand("cwd"), options);
    ASSERT_TRUE(result.Ok()) << result.Describe();
    // getcwd gives the path with symbolic links resolved, so the expected path is resolved too.
    EXPECT_EQ(result.out, std::filesystem::canonical(options.workDir).string());

    options.workDir = Path("missing");
    EXPECT_THROW(RunProgram(ChildCommand("cwd"), options), std::system_error);
}

TEST_F(RunnerInSandbox, ChangesTheChildsEnvironmentOnly) {
    sandbox().Env().Set("ZARNIK_RUNNER_A", "parent");
    sandbox().Env().Set("ZARNIK_RUNNER_B", "parent");
    RunOptions options;
    // For a repeated name the last entry wins, and nullopt removes the variable from the child.
    options.env = {
        {"ZARNIK_RUNNER_A", "first"}, {"ZARNIK_RUNNER_B", std::nullopt}, {"ZARNIK_RUNNER_A", "last"}};
    EXPECT_EQ(RunProgram(ChildCommand("env", {"ZARNIK_RUNNER_A"}), options).out, "last");
    EXPECT_EQ(RunProgram(ChildCommand("env", {"ZARNIK_RUNNER_B"}), options).out, "<unset>");
    // HOME isn't among the options, so the child inherits the value the sandbox set.
    EXPECT_EQ(RunProgram(ChildCommand("env", {"HOME"}), options).out, sandbox().Home().string());
    EXPECT_EQ(testsupport::GetEnv("ZARNIK_RUNNER_A"), "parent");
}

} // namespace
