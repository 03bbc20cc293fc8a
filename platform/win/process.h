// Child processes. A program always starts from an argument vector (posix_spawn): no shell
// ever sees the arguments. A Windows-style command line is first split into arguments by the
// Windows rules (cmdline.h).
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

#define STARTF_USESTDHANDLES 0x00000100u
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NO_WINDOW 0x08000000u
#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))

typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

namespace win {

// ---- Win32-shaped ----

// Handles on this process's standard input, output and error (file descriptors 0, 1, 2), usable
// as a child's standard handles. Closing one does not close the descriptor.
HANDLE GetStdHandle(DWORD which);

// The command line is split by the Windows rules; its first argument becomes the child's
// argv[0]. Without an application name that first argument is the program, looked up on PATH
// when it holds no "/". With one, the application name is the program (relative to the current
// folder, never searched) and an empty first argument (a line beginning with a blank) is
// replaced by it. "\" in the program and the folder becomes "/"; a program "x.exe" that does
// not exist is looked for as "x". An environment block ("A=B\0C=D\0\0") replaces the whole
// environment. With STARTF_USESTDHANDLES the child gets the three given handles (NULL or a
// handle without a descriptor gives /dev/null); otherwise it shares this process's streams.
// Creation flags are accepted and ignored. hThread is a second handle on the process.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPVOID processAttributes,
                    LPVOID threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// STILL_ACTIVE while the child runs; its exit status afterwards. A child ended by
// TerminateProcess gives the code passed there, one ended by another signal 128 + the signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Kills the child (SIGKILL). FALSE with ERROR_ACCESS_DENIED when it has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);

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
