/*
 * Finds the tools on disk, starts them and waits for them. The path lookups build on the folder of
 * the library's module, while RunTool goes through StartToolProcess and then, if it has to wait,
 * WaitForTool. Failures to find the editor or to start a program are left as a text through
 * SetLastErrorText, so callers only test for an empty path, an invalid handle or false.
 */
#include "provider/compare/tool_process.h"

#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/handle.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/timeapi.h"
#include "provider/core/ikwscc.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

std::string ToolFolder() {
    // The library's own module; before start-up has kept it, the module that holds this code.
    HMODULE module = ModuleHandle != nullptr
                         ? ModuleHandle
                         : win::ModuleOfAddress(reinterpret_cast<const void*>(&ToolFolder));
    return win::ModuleFolder(module);
}

std::string BuiltInEditorPath() {
    const std::string folder = ToolFolder();
    if (folder.empty()) {
        SetLastErrorText(Tr("The provider's own folder cannot be found."));
        return {};
    }
    std::string path = folder + "/" + kBuiltInEditor;
    if (!win::PathFileExistsA(path.c_str())) {
        CStr text;
        text.Format(Tr("The built-in editor is not installed: %s"), path.c_str());
        SetLastErrorText(text);
        return {};
    }
    return path;
}

std::string CapturedToolPath(const char* name) {
    const std::string folder = ToolFolder();
    if (!folder.empty()) {
        // FindProgram only tests the copy in the folder; the path returned is the one built here.
        // With no folder or no such copy, the bare name is looked up instead.
        std::string beside = folder + "/" + name;
        if (!win::FindProgram(beside).empty())
            return beside;
    }
    return win::FindProgram(name);
}

win::UniqueHandle StartToolProcess(const std::vector<std::string>& argv) {
    win::ProcessOptions options;
    options.inheritInput = true;
    options.output = win::StdStream::Inherit;
    options.error = win::StdStream::Inherit;
    win::UniqueHandle process;
    // An empty vector or an empty program name skips the start and falls into the same error
    // branch as a failed one.
    if (!argv.empty() && !argv.front().empty())
        process.Reset(win::StartProcess(argv, options));
    if (!process.Valid()) {
        CStr text;
        text.Format(Tr("The program \"%s\" cannot be started."), argv.empty() ? "" : argv.front().c_str());
        SetLastErrorText(text);
    }
    return process;
}

void WaitForTool(IKwScc& session, HANDLE process) {
    // The zero timeout makes this a poll, so PollCancel gets its turn between checks. Any result
    // other than WAIT_TIMEOUT ends the loop, a failed wait included.
    while (win::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        bool cancelled = false;
        session.PollCancel(&cancelled);
        win::Sleep(25);
    }
}

bool RunTool(IKwScc& session, const std::vector<std::string>& argv, bool waitAlways, DWORD* exitCode) {
    // Set before the start, so the caller also reads STILL_ACTIVE when the tool could not be
    // started.
    if (exitCode != nullptr)
        *exitCode = STILL_ACTIVE;
    win::UniqueHandle process = StartToolProcess(argv);
    if (!process.Valid())
        return false;
    CStr modeless = "0";
    session.GetOption("/SVN/NONMODALVIEWCOMPARE", modeless);
    if (waitAlways || modeless == "0") {
        WaitForTool(session, process.Get());
        if (exitCode != nullptr)
            win::GetExitCodeProcess(process.Get(), exitCode);
    }
    return true;
}
