#include "provider/dialogs/dialogs.h"

#include "provider/core/dialog_seams.h"
#include "provider/dialogs/ask_message_dlg.h"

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

} // namespace

void InstallDialogsPart() {
    CAskMessageDlg::RegisterTemplate();
    DialogEntries entries;
    entries.CommitMessageDialog = &RunCommitMessageDialog;
    InstallDialogEntries(entries);
}
