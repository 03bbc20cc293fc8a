/*
 * Connects the dialog classes to the entry points through which the rest of the program opens
 * them. The typical adapter here builds a dialog on the stack, copies the request into it, runs it
 * modally and copies the answers back only after IDOK, so a cancelled dialog leaves the caller's
 * data as it was. InstallDialogsPart registers the dialog templates and then hands the adapters'
 * addresses to the parts that call them. A template has to be registered before its dialog is
 * opened, since the dialogs are built from template ids.
 */
#include "provider/dialogs/dialogs.h"

#include "provider/compare/history_dlg.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/choose_revision_seam.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/translate.h"
#include "provider/dialogs/advanced_get_dlg.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/edit_param_dlg.h"
#include "provider/dialogs/file_chooser_dlg.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/dialogs/properties_sheet.h"
#include "provider/dialogs/revision_graph_view.h"
#include "provider/session/monitor_worker.h"
#include "provider/session/url_text.h"

namespace {

// The tracker settings go in only; the message travels both ways and the bug id only comes back.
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

// A null owner is allowed and opens the dialog without a parent. chosen is untouched unless a file
// was confirmed.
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
    // The value must be set before DoModal, because the editor copies it into its box while the
    // window is being created.
    editor.SetValue(value);
    const int result = static_cast<int>(editor.DoModal());
    if (result == IDOK)
        editor.GetValue(value);
    return result;
}

int RunConnectDialog(HWND owner, IKwScc& session, ConnectDialogData& data) {
    CConnect2CVS dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.SetContext(&session);
    dialog.LocalPath = data.LocalPath;
    // Shown as a person reads it; the client escapes it again.
    dialog.Url = ReadableUrl(data.Url);
    dialog.Module = data.Module;
    // This flag and RevisionEnabled only steer the dialog and are not copied back.
    dialog.LocalPathEditable = data.AllowChangeLocalPath;
    dialog.RevisionEnabled = data.RevisionEnabled;
    dialog.Options = data.Options;
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        data.Url = dialog.Url;
        data.Module = dialog.Module;
        data.LocalPath = dialog.LocalPath;
        // The user name is an answer only: nothing from data presets it.
        data.UserName = dialog.UserName;
        data.Options = dialog.Options;
    }
    return result;
}

// What the tree browser is asked for and gives back to the parts that show it.
struct ModuleTreeRequest {
    // In: the URL browsed, the module opened at start (may be empty), the revision browsed.
    CStr Url;
    CStr PresetModule;
    // The three browse adapters below leave this alone, so they all browse HEAD.
    CStr Revision = "HEAD";
    // Out after IDOK: the chosen folder (a chosen file's folder) and the chosen item's path, both
    // below Url; the path has a leading "/".
    CStr Module;
    CStr FileName;
};

// Shared by the three browse adapters, which differ in their signatures and in which answers they
// pass on. After a cancel the output fields of the request keep their earlier values.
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

// Turns an optional window into the handle RunModuleTree takes; a null window becomes a null
// handle, which opens the tree without a parent.
HWND HandleOf(CWnd* window) {
    return window != nullptr ? window->GetSafeHwnd() : nullptr;
}

// The tree browser as the history dialog's "..." asks for it: a module below the root.
int BrowseModuleForHistory(CWnd* parent, IKwScc& context, const CStr& root, CStr& module) {
    ModuleTreeRequest request;
    request.Url = root;
    // module is both the starting point and the answer, so browsing again begins at the last
    // choice.
    request.PresetModule = module;
    const int result = RunModuleTree(HandleOf(parent), context, request);
    if (result == IDOK)
        module = request.Module;
    return result;
}

// The tree browser as the difference dialog's file rows ask for it: a file below the root.
int BrowseFileForDiff(CWnd* parent, IKwScc& session, RepositoryFileRequest& request) {
    ModuleTreeRequest tree;
    tree.Url = request.Root;
    tree.PresetModule = request.Module;
    const int result = RunModuleTree(HandleOf(parent), session, tree);
    if (result == IDOK) {
        // Folder and file are taken together, so the request never pairs a new file with the old
        // folder.
        request.Module = tree.Module;
        request.FileName = tree.FileName;
    }
    return result;
}

// The tree browser as the binding questions ask for it, with no parent window.
bool BrowseModuleForBinding(IKwScc* context, const CStr& repositoryUrl, CStr& module) {
    // RunModuleTree needs a reference, so a missing context has to be turned away here. The caller
    // gets the same false as for a cancelled dialog.
    if (context == nullptr)
        return false;
    ModuleTreeRequest request;
    request.Url = repositoryUrl;
    request.PresetModule = module;
    if (RunModuleTree(nullptr, *context, request) != IDOK)
        return false;
    module = request.Module;
    return true;
}

int ChooseRevisionFromHistory(HWND owner, IKwScc& session, const CStr& url, CStr& revision) {
    return ChooseRepositoryRevision(owner != nullptr ? CWnd::FromHandle(owner) : nullptr, session, url,
                                    revision);
}

// preset is read before the dialog runs and result is written after it closes. With a null preset
// the dialog starts from its own default options.
int RunAdvancedGetDialog(HWND owner, IKwScc& session, bool warnFakeStatus, const CAdvancedGetOptions* preset,
                         CAdvancedGetOptions& result) {
    GetLatestPropertiDlg dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    dialog.Context = &session;
    dialog.ShowWarning = warnFakeStatus;
    if (preset != nullptr)
        dialog.LoadOptions(*preset);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        result = dialog.Options;
    return answer;
}

// Only the dialog's return code comes back; no edited values are copied out here.
int RunPropertiesSheet(HWND owner, IKwScc* session, const char* file) {
    CKwSccPropertiesSheet sheet(session, file, Tr("Zarnik Halvyn x64 properties"),
                                owner != nullptr ? CWnd::FromHandle(owner) : nullptr, 0);
    return static_cast<int>(sheet.DoModal());
}

} // namespace

// Registers the templates first and installs the function pointers after them. The adapters stay
// private to this unit and are reached through those pointers alone.
void InstallDialogsPart() {
    CAskMessageDlg::RegisterTemplate();
    CConnect2CVS::RegisterTemplate();
    CModuleTreeDlg::RegisterTemplate();
    CKwSccPropertiesSheet::RegisterTemplates();
    CFileChooserDlg::RegisterTemplate();
    CEditParam::RegisterTemplate();
    RegisterBindingDialogTemplates();
    RegisterAdvancedGetTemplate();
    CChooserDlg::RegisterTemplates();
    InstallHistoryDialog();
    // Through these hooks the history dialog reaches the graph, the one-value editor and the tree
    // browser. The structure is filled completely before it is passed on.
    HistoryDialogHooks history;
    history.FillGraph = &FillHistoryGraph;
    history.EditValue = &EditOneValue;
    history.BrowseRepository = &BrowseModuleForHistory;
    InstallHistoryDialogHooks(history);
    InstallProgressWindow();
    MonitorChoosers choosers;
    choosers.ShowRenamedChooser = &ShowRenamedChooser;
    choosers.ShowRemovedChooser = &ShowRemovedChooser;
    SetMonitorChoosers(choosers);
    DialogEntries entries;
    entries.CommitMessageDialog = &RunCommitMessageDialog;
    entries.ConnectDialog = &RunConnectDialog;
    entries.PropertiesSheet = &RunPropertiesSheet;
    entries.FileChooser = &RunFileChooser;
    entries.AdvancedGetDialog = &RunAdvancedGetDialog;
    InstallDialogEntries(entries);
    // These three adapters go to separate installers rather than into DialogEntries; their
    // signatures must match what each installer expects, and the binding browser answers with a
    // bool instead of a dialog result.
    InstallChooseRevisionDialog(&ChooseRevisionFromHistory);
    InstallRepositoryFileBrowser(&BrowseFileForDiff);
    SetModuleBrowser(&BrowseModuleForBinding);
}
