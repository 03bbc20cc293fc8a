// Runs an outside program for a test and captures what it prints.
//
// Deliberately independent of platform/win's process layer, so that tests of that layer can
// use this runner as their oracle. Programs start from an argument vector with posix_spawnp:
// no shell ever sees the arguments.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RunOptions {
    // Working folder of the child; empty keeps the caller's.
    std::filesystem::path workDir;
    // Text fed to the child's stdin; without it stdin is /dev/null, so nothing ever waits for input.
    std::optional<std::string> stdinText;
    // The child (and whatever it started in its process group) is killed once this has passed.
    std::chrono::milliseconds timeout{std::chrono::minutes(2)};
    // Environment changes for the child only: a value sets the variable, nullopt removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

struct RunResult {
    std::vector<std::string> argv;
    int exitCode = -1; // exit status when the child exited, else -1
    int signal = 0;    // signal that ended the child, else 0
    bool timedOut = false;
    std::string out;
    std::string err;

    bool Ok() const { return exitCode == 0 && signal == 0 && !timedOut; }
    // Command line, how it ended and both outputs: for failure messages.
    std::string Describe() const;
};

// Thrown by the checked helpers when a command ends other than expected.
class CommandFailed : public std::runtime_error {
public:
    explicit CommandFailed(RunResult result);
    const RunResult& result() const { return result_; }

private:
    RunResult result_;
};

// Starts argv[0] (looked up on PATH when it holds no "/") and waits for it, reading stdout and
// stderr at the same time. Throws std::system_error when the program cannot be started.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// RunProgram, throwing CommandFailed unless the program exited with status 0.
RunResult RunProgramChecked(const std::vector<std::string>& argv, const RunOptions& options = {});

// Quotes a command line for messages only (it is never executed through a shell).
std::string QuoteCommandLine(const std::vector<std::string>& argv);

// --- lower level, shared with long-running children such as SvnServe ---

struct SpawnRequest {
    std::vector<std::string> argv;
    std::filesystem::path workDir;
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    int stdinFd = -1;  // -1: /dev/null
    int stdoutFd = -1; // -1: /dev/null
    int stderrFd = -1; // -1: /dev/null
    // Puts the child at the head of a new process group, so the whole group can be killed.
    bool newProcessGroup = true;
};

// Spawns the child and returns its pid; throws std::system_error on failure.
int Spawn(const SpawnRequest& request);

} // namespace testsupport
