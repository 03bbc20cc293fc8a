// The history dialog's commands on its file as a whole: the difference dialog on the chosen
// revisions, the conflict tool, and a change of the file's MIME type committed on its own.
#include "provider/compare/history_dlg.h"

#include "platform/ui/resources.h"
#include "provider/compare/history_commands.h"
#include "provider/core/busy_guard.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/filepath.h"
#include "provider/core/iroot.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

namespace {

constexpr const char* kMimeType = "svn:mime-type";
constexpr const char* kUnassigned = "_unassigned_";

void HistoryDifference(CHistoryDlg& dialog) {
    CStrList revisions;
    for (int row = dialog.RevisionList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = dialog.RevisionList.GetNextItem(row, LVNI_SELECTED))
        revisions.push_back(CStr(dialog.RevisionList.GetItemText(row, 0)));
    if (revisions.size() != 2 && revisions.size() != 3) {
        dialog.MessageBox(Tr("Exactly two or three version must be checked for difference"), Tr("Warning"),
                          MB_OK | MB_ICONERROR);
        return;
    }
    if (!dialog.Context)
        return;
    CStr path = CFilePath(dialog.FilePath).GetPath();
    dialog.Context->CanonicalizePath(path, 0);
    RunDiffDialog(dialog.GetSafeHwnd(), *dialog.Context.get(), path.c_str(), &revisions);
}

void HistorySolveConflict(CHistoryDlg& dialog) {
    if (!dialog.Context)
        return;
    LONG status = 0;
    if (!dialog.Context->QueryInfo(dialog.FilePath.c_str(), &status, false)) {
        dialog.MessageBox(GetLastErrorText().c_str(), "Error", MB_OK | MB_ICONERROR);
        return;
    }
    if ((status & SCC_STATUS_MERGED) == 0) {
        dialog.MessageBox(Tr("File does not have any conflicts."), Tr("Information"), MB_OK);
        return;
    }
    // The session's own type is made at the provider's top, so it is asked for, not cast to.
    COrbelCvs* found = nullptr;
    if (!dialog.Context->GetInterface(IID_COrbelCvs, reinterpret_cast<void**>(&found)))
        found = nullptr;
    const auto session = RootPtr<COrbelCvs>::Adopt(found);
    if (!session) {
        dialog.Context->ResolveConflict(dialog.FilePath.c_str(), true);
        return;
    }
    // No tool ran: the file stays in conflict, and the person who asked here hears why here.
    bool noToolRan = false;
    session->LaunchConflictTool(dialog.FilePath.c_str(), noToolRan);
    if (noToolRan)
        dialog.MessageBox(GetLastErrorText().c_str(), Tr("Error"), MB_OK | MB_ICONERROR);
}

// Only the property is committed: the file's other local edits stay as they are, and a property
// change that failed commits nothing.
void HistoryChangeType(CHistoryDlg& dialog) {
    if (!dialog.Context)
        return;
    bool failed = false;
    {
        CBusyGuard busy(dialog);
        const CStr path = CFilePath(dialog.FilePath).GetPath();
        // What the box shows: the chosen item, or a type the person typed.
        CString item;
        dialog.TypeCombo.GetWindowText(item);
        // The type without the usual extensions that follow it after blanks.
        const CStr type(item.substr(0, item.find(' ')));
        failed = !dialog.Context->CommitProperty(path.c_str(), kMimeType,
                                                 type == kUnassigned ? nullptr : &type, "Commit property");
    }
    if (failed)
        dialog.MessageBox((CStr(Tr("Can not change file type\n\n")) + GetLastErrorText()).c_str(),
                          Tr("Error"), MB_OK | MB_ICONERROR);
}

} // namespace

void InstallHistoryCommands() {
    HistoryDialogHooks hooks;
    hooks.Difference = &HistoryDifference;
    hooks.SolveConflict = &HistorySolveConflict;
    hooks.ChangeType = &HistoryChangeType;
    hooks.VersionCommand = &HistoryVersionCommand;
    InstallHistoryDialogHooks(hooks);
}
