#include "provider/dialogs/dialogs.h"

#include "provider/core/dialog_seams.h"
#include "provider/core/module_tree_seam.h"
#include "provider/core/translate.h"
#include "provider/session/url_text.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/dialogs/properties_sheet.h"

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

int RunConnectDialog(HWND owner, IKwScc& session, ConnectDialogData& data) {
    CConnect2CVS dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.SetContext(&session);
    dialog.LocalPath = data.LocalPath;
    // Shown as a person reads it; the client escapes it again.
    dialog.Url = ReadableUrl(data.Url);
    dialog.Module = data.Module;
    dialog.LocalPathEditable = data.AllowChangeLocalPath;
    dialog.RevisionEnabled = data.RevisionEnabled;
    dialog.Options = data.Options;
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        data.Url = dialog.Url;
        data.Module = dialog.Module;
        data.LocalPath = dialog.LocalPath;
        data.UserName = dialog.UserName;
        data.Options = dialog.Options;
    }
    return result;
}

int RunModuleTree(HWND owner, IKwScc& session, ModuleTreeRequest& request) {
    CModuleTreeDlg dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.SetModule(request.PresetModule);
    dialog.SetUrl(request.Url);
    dialog.SetRevision(request.Revision);
    dialog.SetContext(&session);
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        dialog.GetModule(request.Module);
        dialog.GetFileName(request.FileName);
    }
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
    CConnect2CVS::RegisterTemplate();
    CModuleTreeDlg::RegisterTemplate();
    CKwSccPropertiesSheet::RegisterTemplates();
    InstallProgressWindow();
    DialogEntries entries;
    entries.CommitMessageDialog = &RunCommitMessageDialog;
    entries.ConnectDialog = &RunConnectDialog;
    entries.PropertiesSheet = &RunPropertiesSheet;
    InstallDialogEntries(entries);
    InstallModuleTreeDialog(&RunModuleTree);
}
