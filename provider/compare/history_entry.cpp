// How the export and the choosing dialogs open the history dialog.
#include "provider/compare/history_dlg.h"

#include "provider/core/dialog_seams.h"

// Runs the dialog modally for one file and returns its result code. A null owner gives a dialog
// without a parent, and a null file becomes an empty path.
int RunHistoryDialog(HWND owner, IKwScc& context, const char* file, bool* reload) {
    CHistoryDlg dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.FilePath = file != nullptr ? file : "";
    dialog.SetContext(&context);
    const int result = static_cast<int>(dialog.DoModal());
    // Copied whatever the result code is, since the file may have been overwritten before the
    // dialog was cancelled.
    if (reload != nullptr)
        *reload = dialog.Reloaded != 0;
    return result;
}

int ChooseRepositoryRevision(CWnd* parent, IKwScc& context, const CStr& url, CStr& revision) {
    CHistoryDlg dialog(parent);
    dialog.ChooseRevision = true;
    dialog.ProjectUrl = url;
    dialog.SetContext(&context);
    const int result = static_cast<int>(dialog.DoModal());
    // Any result other than IDOK leaves the caller's revision as it was.
    if (result == IDOK)
        revision = dialog.SelectedRevision;
    return result;
}

void InstallHistoryDialog() {
    CHistoryDlg::RegisterTemplate();
    InstallHistoryCommands();
    DialogEntries entries;
    entries.HistoryDialog = &RunHistoryDialog;
    InstallDialogEntries(entries);
}
