// IKwScc::QuickDiff, RebuildConflictMarkers and SplitConflictFile.
#include "provider/compare/captured_tools.h"

#include "platform/win/process.h"
#include "provider/compare/conflict_markers.h"
#include "provider/compare/tool_process.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

bool RunCapturedTool(const std::vector<std::string>& argv, CapturedResult& result) {
    win::CapturedRun run;
    if (argv.empty() || argv.front().empty() || !win::RunAndCapture(argv, run))
        return false;
    result.ExitCode = run.exitCode;
    result.Output = std::move(run.output);
    result.Error = std::move(run.error);
    return true;
}

bool COrbelCvs::QuickDiff(const char* first, const char* second, bool* same) {
    const std::string diff = CapturedToolPath("diff");
    if (diff.empty()) {
        SetLastErrorText(Tr("The program \"diff\" cannot be found."));
        return false;
    }
    // Blanks and blank lines do not count; "--" keeps a name that begins with "-" a name.
    CapturedResult result;
    if (!RunCapturedTool({diff, "-b", "-B", "-w", "--", CStr(first).c_str(), CStr(second).c_str()}, result)) {
        SetLastErrorText(CStr(Tr("The program \"diff\" cannot be started.")));
        return false;
    }
    // diff answers 0 for the same, 1 for different files and anything else when it could not
    // compare them (a file it cannot read): that is no answer.
    if (result.ExitCode > 1) {
        CStr text;
        text.Format(Tr("The files cannot be compared: %s"), result.Error.c_str());
        SetLastErrorText(text);
        return false;
    }
    if (same != nullptr)
        *same = result.Output.empty();
    return true;
}

bool RebuildConflictMarkers(const char* base, const char* working, const char* repository) {
    const std::string diff3 = CapturedToolPath("diff3");
    if (diff3.empty())
        return false;
    // diff3's order: mine, older, yours.
    CapturedResult result;
    if (!RunCapturedTool({diff3, "-m", "--", working, base, repository}, result) || result.ExitCode > 1 ||
        result.Output.empty())
        return false;
    return ReplaceFileContent(working, TwoSidedMarkers(result.Output, base));
}

bool SplitConflictFile(const char* file, const char* secondFile) {
    std::string text;
    if (!ReadWholeFile(file, text))
        return false;
    std::string first;
    std::string second;
    if (!SplitConflictText(text, first, second))
        return true;
    if (!ReplaceFileContent(file, first))
        return false;
    return secondFile == nullptr || ReplaceFileContent(secondFile, second);
}
