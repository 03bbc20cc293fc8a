#include "provider/dialogs/dialogs.h"

#include "provider/compare/history_dlg.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/translate.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/dialogs/edit_param_dlg.h"
#include "provider/dialogs/file_chooser_dlg.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/dialogs/properties_sheet.h"
#include "provider/dialogs/revision_graph_view.h"
#include "provider/session/monitor_worker.h"

namespace {

int RunCommitMessageDialog(IKwScc& session, CommitMessageDialogData& data) {
    CAskMessageDlg dialog(nullptr);
    dialog.SetSession(&session);
    dialog.Message = data.Message;
    dialog.Tracker.UseBugId = data.UseBugId;
    dialog.Tracker.NumericOnly = data.NumericBugId;
    dialog.Tracker.WarnIfNoIssue = data.WarnIfNoIssue;
    dialog.Tracker.Label = data.BugIdLabel;
    dialog.Tracker.LogRegex1 = data.LogRegex1;
    dialog.Tracker.LogRegex2 = data.LogRegex2;
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        data.Message = dialog.Message;
        data.BugId = dialog.BugId;
    }
    return result;
}

int RunFileChooser(HWND owner, const CStrList& names, CStr& chosen) {
    CFileChooserDlg dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.Files = names;
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK)
        chosen = dialog.Chosen;
    return result;
}

// The one-value editor without a parent: the history dialog's author and date commands.
int EditOneValue(const CStr& caption, CStr& value) {
    CEditParam editor;
    editor.Caption = caption;
    editor.SetValue(value);
    const int result = static_cast<int>(editor.DoModal());
    if (result == IDOK)
        editor.GetValue(value);
    return result;
}

int RunPropertiesSheet(HWND owner, IKwScc* session, const char* file) {
    CKwSccPropertiesSheet sheet(session, file, Tr("Zarnik Halvyn x64 properties"),
                                owner != nullptr ? CWnd::FromHandle(owner) : nullptr, 0);
    return static_cast<int>(sheet.DoModal());
}

} // namespace

void InstallDialogsPart() {
    CAskMessageDlg::RegisterTemplate();
    CKwSccPropertiesSheet::RegisterTemplates();
    CFileChooserDlg::RegisterTemplate();
    CEditParam::RegisterTemplate();
    RegisterBindingDialogTemplates();
    CChooserDlg::RegisterTemplates();
    InstallHistoryDialog();
    HistoryDialogHooks history;
    history.FillGraph = &FillHistoryGraph;
    history.EditValue = &EditOneValue;
    InstallHistoryDialogHooks(history);
    InstallProgressWindow();
    MonitorChoosers choosers;
    choosers.ShowRenamedChooser = &ShowRenamedChooser;
    choosers.ShowRemovedChooser = &ShowRemovedChooser;
    SetMonitorChoosers(choosers);
    DialogEntries entries;
    entries.CommitMessageDialog = &RunCommitMessageDialog;
    entries.PropertiesSheet = &RunPropertiesSheet;
    entries.FileChooser = &RunFileChooser;
    InstallDialogEntries(entries);
}
