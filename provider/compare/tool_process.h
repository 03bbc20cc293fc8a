// Where the outside tools are found and how the tools a person looks at are started and waited for.
#pragma once

#include "platform/win/unique_handle.h"
#include "provider/core/cstr.h"

#include <string>
#include <vector>

class IKwScc;

// The built-in compare, view and conflict editor, installed beside the library.
inline constexpr const char* kBuiltInEditor = "VedOvevazorAzadur";

// The folder of the library's own file, without a trailing "/"; empty when it cannot be found.
std::string ToolFolder();

// The built-in editor's path in ToolFolder. Empty, with LastErrorText saying why, when the folder
// cannot be found or the editor is not installed there.
std::string BuiltInEditorPath();

// A captured tool (diff, diff3): the one in ToolFolder when it is there, else the one on the PATH.
// Empty when there is none.
std::string CapturedToolPath(const char* name);

// Starts argv[0] with argv as its arguments, sharing this process's standard streams. A program
// that cannot be started gives an invalid handle and LastErrorText naming it.
win::UniqueHandle StartToolProcess(const std::vector<std::string>& argv);

// Waits for the tool to end, keeping the thread's windows alive: the session's PollCancel every
// 25 ms. A cancel does not end the wait; the tool does.
void WaitForTool(IKwScc& session, HANDLE process);

// Starts the tool and, when "/SVN/NONMODALVIEWCOMPARE" reads exactly "0" (or always when
// waitAlways), waits for it. False when it could not be started. exitCode, when given, receives
// the tool's exit code once it was waited for (STILL_ACTIVE when it was not).
bool RunTool(IKwScc& session, const std::vector<std::string>& argv, bool waitAlways,
             DWORD* exitCode = nullptr);
