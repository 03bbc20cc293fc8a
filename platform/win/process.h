// Child processes. A program always starts from an argument vector (posix_spawn): no shell
// ever sees the arguments.
//
// The process handle is signalled when the child has ended; by then everything it wrote to
// captured streams has been collected. Children are reaped by one library thread that polls
// their pidfds, so no SIGCHLD handler is installed and a host's handlers stay untouched.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win {

// ---- Win32-shaped ----

// STILL_ACTIVE while the child runs; its exit status afterwards, 128 + the signal for a child
// ended by a signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// ---- argument vectors ----

enum class StdStream {
    Null,    // /dev/null
    Inherit, // this process's own stream
    Capture, // collected through a pipe (output and error only)
};

struct ProcessOptions {
    // The child's working folder; empty keeps the caller's.
    std::string workingFolder;
    // Variables set for the child on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Text the child reads as its standard input; without it the input is /dev/null (or this
    // process's own with inheritInput).
    std::optional<std::string> inputText;
    bool inheritInput = false;
    StdStream output = StdStream::Capture;
    StdStream error = StdStream::Capture;
};

// Starts argv[0] (looked up on PATH when it holds no "/") with argv as its arguments. Returns
// the process handle, or NULL with the last error set: ERROR_FILE_NOT_FOUND for a missing
// program, ERROR_ACCESS_DENIED for one that cannot be run, ERROR_DIRECTORY for a working
// folder that is not a folder, ERROR_INVALID_PARAMETER for an empty vector or a bad variable.
HANDLE StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                    DWORD* processId = nullptr);

// What the ended child wrote to its captured streams (empty for a stream not captured).
// FALSE with ERROR_IO_PENDING while the child still runs.
BOOL GetProcessOutput(HANDLE process, std::string* output, std::string* error);

struct CapturedRun {
    DWORD exitCode = 0;
    std::string output;
    std::string error;
};

// Starts the program with its output and error captured, waits for its end and collects
// both. FALSE (last error as StartProcess) when it cannot be started.
BOOL RunAndCapture(const std::vector<std::string>& argv, CapturedRun& result,
                   const ProcessOptions& options = {});

// The path a program name stands for: a name holding "/" is taken as a path (relative to the
// current folder), any other is looked up in the absolute folders of PATH. A name ending in
// ".exe" that is not found is looked for again without it. Empty when there is none, with
// *error (when given) set to ERROR_FILE_NOT_FOUND or ERROR_ACCESS_DENIED.
std::string FindProgram(const std::string& name, DWORD* error = nullptr);

} // namespace win
