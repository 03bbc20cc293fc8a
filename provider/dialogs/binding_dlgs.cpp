/*
 * Runs four modal dialogs that ask for or report repository binding settings, and registers their
 * templates. The two module dialogs share one path: the typed or browsed name gets its leading
 * "/", is joined to RepositoryUrl and is looked up through Context before the dialog may close
 * with IDOK. The browser behind their "..." buttons is one process-wide function pointer, to be
 * installed before a dialog opens, since OnInitDialog enables the button from it. The other two
 * dialogs return a choice per listed item and store a "don't show again" option.
 */
#include "provider/dialogs/binding_dlgs.h"

#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/busy_guard.h"
#include "provider/core/url_name.h"

#include <atomic>

namespace {

// Null means no browser is installed. It is read when a dialog opens, to enable the button, and
// again on the click, so both places handle null.
std::atomic<ModuleBrowser> InstalledBrowser{nullptr};

// These long texts go both into a template and to Tr in OnInitDialog; one constant keeps the two
// uses the same.
const char* const kModuleRootText =
    "In order to perform some operations, Source Code Control system have to know Unified root MODULE "
    "of the current project. Please, select the Unified root MODULE in the repository:";
const char* const kSaveBindingText =
    "The following Repository Bindings were changed. You can save these settings in the repository. "
    "Halvyn will use stored values next time the \"Advanced 'Get Latest...' options\" dialog opens.";
const char* const kAdvGetWarnText =
    "It seems that you are using Visual Studio 2005 (or higher), and the plug-in option \"Use workaround "
    "for \"Advanced Get...\" dialog\" is not turned on. This may cause that advanced \"Get Latest...\" "
    "options will not be applied to the selected files. Please see the plug-in documentation for details.";

// Holds what the four templates share; the caller adds the controls and registers the result.
ui::DialogTemplate BindingTemplate(UINT id, const char* caption, int cx, int cy) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    return t;
}

// Modules are typed relative to the repository root; they always start with "/".
void LeadWithSlash(CStr& module) {
    // "trunk" becomes "/trunk". An empty name stays empty, because it stands for the repository
    // root.
    if (!module.empty() && module[0] != '/')
        module.insert(0, "/");
}

// Reads the dialog's module field, shown again with the "/" it lacked.
void ReadModuleField(CDialog& dialog, CStr& module) {
    // module has to be the member that the dialog's DoDataExchange binds to its edit field: this
    // call changes it through the dialog, and the later UpdateData(FALSE) shows it from there.
    dialog.UpdateData(TRUE);
    if (!module.empty() && module[0] != '/') {
        LeadWithSlash(module);
        dialog.UpdateData(FALSE);
    }
}

// The "..." button: the browser starts at module and, when confirmed, shows the new one.
void BrowseModuleField(CDialog& dialog, IKwScc* context, const CStr& repositoryUrl, CStr& module) {
    // Picks up what has been typed but not yet read, so that the browser starts from the text on
    // screen.
    dialog.UpdateData(TRUE);
    ModuleBrowser browser = InstalledBrowser.load();
    // The browser writes its choice straight into module. When it returns false the field is not
    // refreshed, so the typed text stays and OnOK reads it again.
    if (browser == nullptr || !browser(context, repositoryUrl, module))
        return;
    LeadWithSlash(module);
    dialog.UpdateData(FALSE);
}

} // namespace

void SetModuleBrowser(ModuleBrowser browser) {
    InstalledBrowser = browser;
}

// ---- the Unified root MODULE

void CAskModuleRootDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t =
        BindingTemplate(IDD_ASK_MODULE_ROOT, "Please specify the Unified root MODULE", 297, 103);
    t.controls = {
        GroupBox("Select the Unified root MODULE", IDC_MODULE_ROOT_GROUP, 7, 7, 283, 66),
        LText(kModuleRootText, IDC_MODULE_ROOT_TEXT, 15, 19, 267, 24),
        EditText(IDC_MODULE_ROOT_EDIT, 15, 49, 244, 14, ES_AUTOHSCROLL),
        PushButton("...", IDC_MODULE_ROOT_BROWSE, 266, 49, 16, 14),
        DefPushButton("OK", IDOK, 90, 82, 50, 14),
        PushButton("Cancel", IDCANCEL, 156, 82, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CAskModuleRootDlg::CAskModuleRootDlg(CWnd* parent) : CDialog(IDD_ASK_MODULE_ROOT, parent) {}

void CAskModuleRootDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MODULE_ROOT_EDIT, Module);
}

// clang-format off
BEGIN_MESSAGE_MAP(CAskModuleRootDlg, CDialog)
    ON_BN_CLICKED(IDC_MODULE_ROOT_BROWSE, &CAskModuleRootDlg::OnBrowse)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CAskModuleRootDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Tr("Please specify the Unified root MODULE"));
    SetDlgItemText(IDC_MODULE_ROOT_GROUP, Tr("Select the Unified root MODULE"));
    SetDlgItemText(IDC_MODULE_ROOT_TEXT, Tr(kModuleRootText));
    SetDlgItemText(IDOK, Tr("OK"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    // With no browser installed the button is greyed out, and the module can still be typed.
    GetDlgItem(IDC_MODULE_ROOT_BROWSE)->EnableWindow(InstalledBrowser.load() != nullptr);
    return TRUE;
}

// Closes the dialog only for a module that Context can resolve. On failure it shows the last error
// text and returns without EndDialog, so the person can correct the name.
void CAskModuleRootDlg::OnOK() {
    ReadModuleField(*this, Module);
    bool exists = false;
    {
        // The inner block ends the guard before the message box below opens.
        CBusyGuard busy(*this);
        // A missing Context counts as a module that does not exist, so the dialog then cannot end
        // with IDOK.
        exists = Context != nullptr &&
                 Context->ResolveModuleUrl((RepositoryUrl + UrlPathOfName(Module)).c_str(), nullptr);
    }
    if (!exists) {
        MessageBox((CStr(Tr("Specified MODULE is invalid!")) + "\n" + GetLastErrorText()).c_str(), nullptr,
                   MB_OK | MB_ICONWARNING);
        return;
    }
    // ReadModuleField has already moved the text into Module, so the dialog can end without
    // another exchange.
    EndDialog(IDOK);
}

void CAskModuleRootDlg::OnBrowse() {
    BrowseModuleField(*this, Context, RepositoryUrl, Module);
}

BOOL CAskModuleRootDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // TRUE tells Windows that the cursor has been dealt with; otherwise the default handling picks
    // it.
    return OnBusySetCursor(*this) ? TRUE : CDialog::OnSetCursor(window, hitTest, message);
}

// ---- the module for tags or branches

void CAskTagsDirDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t = BindingTemplate(IDD_ASK_TAGS_DIR, "Please specify MODULE for tags", 305, 93);
    t.controls = {
        GroupBox("Select default MODULE for tags", IDC_TAGS_DIR_GROUP, 7, 7, 291, 56),
        LText("Unified root MODULE", IDC_TAGS_DIR_ROOT_LABEL, 15, 24, 92, 8),
        EditText(IDC_TAGS_DIR_ROOT, 112, 21, 176, 14, ES_AUTOHSCROLL | ES_READONLY),
        LText("MODULE for tags", IDC_TAGS_DIR_LABEL, 15, 43, 92, 8),
        EditText(IDC_TAGS_DIR_EDIT, 112, 40, 152, 14, ES_AUTOHSCROLL),
        PushButton("...", IDC_TAGS_DIR_BROWSE, 272, 40, 16, 14),
        DefPushButton("OK", IDOK, 94, 72, 50, 14),
        PushButton("Cancel", IDCANCEL, 160, 72, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CAskTagsDirDlg::CAskTagsDirDlg(CWnd* parent) : CDialog(IDD_ASK_TAGS_DIR, parent) {}

void CAskTagsDirDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TAGS_DIR_EDIT, Module);
    // RootModule is there for comparison only. Its field is read-only, so reading the dialog back
    // gives the same text.
    DDX_Text(dx, IDC_TAGS_DIR_ROOT, RootModule);
}

// clang-format off
BEGIN_MESSAGE_MAP(CAskTagsDirDlg, CDialog)
    ON_BN_CLICKED(IDC_TAGS_DIR_BROWSE, &CAskTagsDirDlg::OnBrowse)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CAskTagsDirDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template carries the wording for tags, so each text that depends on ForTags is set again
    // here. ForTags has to be set before the dialog opens.
    SetWindowText(ForTags ? Tr("Please specify MODULE for tags") : Tr("Please specify MODULE for branches"));
    SetDlgItemText(IDC_TAGS_DIR_GROUP,
                   ForTags ? Tr("Select default MODULE for tags") : Tr("Select default MODULE for branches"));
    SetDlgItemText(IDC_TAGS_DIR_ROOT_LABEL, Tr("Unified root MODULE"));
    SetDlgItemText(IDC_TAGS_DIR_LABEL, ForTags ? Tr("MODULE for tags") : Tr("MODULE for branches"));
    SetDlgItemText(IDOK, Tr("OK"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    GetDlgItem(IDC_TAGS_DIR_BROWSE)->EnableWindow(InstalledBrowser.load() != nullptr);
    return TRUE;
}

// Accepts an existing module or offers to create a missing one. Each refusal returns without
// EndDialog, which leaves the dialog open with the typed name.
void CAskTagsDirDlg::OnOK() {
    ReadModuleField(*this, Module);
    // The comparison comes after the "/" was added, so typing "trunk" is caught when RootModule is
    // "/trunk". It also comes before any call to Context, so this refusal needs no lookup.
    if (Module == RootModule) {
        MessageBox(ForTags ? Tr("Tags MODULE should differ from Unified root MODULE.")
                           : Tr("Branches MODULE should differ from Unified root MODULE."),
                   nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    // Without a Context the module can be neither looked up nor created, so the dialog stays open.
    if (Context == nullptr)
        return;
    CBusyGuard busy(*this);
    if (!Context->ResolveModuleUrl((RepositoryUrl + UrlPathOfName(Module)).c_str(), nullptr)) {
        // An empty name leaves nothing to create, so the question is skipped. This also guarantees
        // that substr(1) below has a first character to drop.
        if (Module.empty()) {
            MessageBox(Tr("Specified MODULE is invalid!"), nullptr, MB_OK | MB_ICONWARNING);
            return;
        }
        if (MessageBox(Tr("Specified MODULE is invalid! Do you want to create this MODULE?"), Tr("Question"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // ReadModuleField made sure that Module starts with "/", and the path is passed without
        // it: "/tags/v1" is sent as "tags/v1", with the repository URL as a separate argument.
        if (!Context->CreateModule(RepositoryUrl.c_str(), UrlPathOfName(Module.substr(1)).c_str())) {
            MessageBox((CStr(Tr("Error creating MODULE:\n")) + GetLastErrorText()).c_str(), nullptr,
                       MB_OK | MB_ICONWARNING);
            return;
        }
        MessageBox(Tr("MODULE successfully created."), Tr("Info"), MB_OK | MB_ICONINFORMATION);
    }
    // Reached both when the module was already there and when it has just been created.
    EndDialog(IDOK);
}

void CAskTagsDirDlg::OnBrowse() {
    BrowseModuleField(*this, Context, RepositoryUrl, Module);
}

BOOL CAskTagsDirDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    return OnBusySetCursor(*this) ? TRUE : CDialog::OnSetCursor(window, hitTest, message);
}

// ---- which binding values to store

void CSaveBindingDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t = BindingTemplate(IDD_SAVE_BINDING, "Save Repository Binding", 234, 135);
    // CCheckListBox needs an owner-drawn list that keeps its strings, hence the first two list
    // styles. "Don't save" is the default button, so Enter does not store anything by accident.
    t.controls = {
        GroupBox("Please select the items you wish to save to repository", IDC_SAVE_BINDING_GROUP, 7, 7, 220,
                 98),
        LText(kSaveBindingText, IDC_SAVE_BINDING_TEXT, 17, 18, 200, 32),
        ListBox(IDC_SAVE_BINDING_LIST, 17, 56, 200, 40,
                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_VSCROLL |
                    WS_TABSTOP),
        PushButton("Save", IDC_SAVE_BINDING_SAVE, 31, 114, 50, 14),
        DefPushButton("Don't save", IDC_SAVE_BINDING_DONT_SAVE, 91, 114, 50, 14),
        PushButton("Cancel", IDCANCEL, 152, 114, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CSaveBindingDlg::CSaveBindingDlg(CWnd* parent) : CDialog(IDD_SAVE_BINDING, parent) {}

void CSaveBindingDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SAVE_BINDING_LIST, CheckList);
}

// clang-format off
BEGIN_MESSAGE_MAP(CSaveBindingDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_BINDING_SAVE, &CSaveBindingDlg::OnSave)
    ON_BN_CLICKED(IDC_SAVE_BINDING_DONT_SAVE, &CSaveBindingDlg::OnDontSave)
END_MESSAGE_MAP()
// clang-format on

BOOL CSaveBindingDlg::OnInitDialog() {
    // CheckList gets its window in the exchange that the base call runs, so items can be added
    // only afterwards.
    CDialog::OnInitDialog();
    for (const CStr& item : Items) {
        // The list has no sorting style, so strings are appended and row i matches Items[i].
        // OnSave relies on that; a sorted list would tie the check marks to the wrong items.
        const int index = CheckList.AddString(item.c_str());
        CheckList.SetCheck(index, BST_CHECKED);
    }
    // Gives Checked one entry per item, which OnSave then writes by index. After "Don't save" or
    // Cancel it holds only zeros.
    Checked.assign(Items.size(), 0);
    SetWindowText(Tr("Save Repository Binding"));
    SetDlgItemText(IDC_SAVE_BINDING_GROUP, Tr("Please select the items you wish to save to repository"));
    SetDlgItemText(IDC_SAVE_BINDING_TEXT, Tr(kSaveBindingText));
    SetDlgItemText(IDC_SAVE_BINDING_SAVE, Tr("Save"));
    SetDlgItemText(IDC_SAVE_BINDING_DONT_SAVE, Tr("Don't save"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    UpdateData(FALSE);
    return TRUE;
}

// Copies the check marks into Checked by row: with three items and the second one cleared, it
// becomes 1, 0, 1. Items must keep its size while the dialog is open, since Checked was sized from
// it in OnInitDialog.
void CSaveBindingDlg::OnSave() {
    for (size_t i = 0; i < Items.size(); ++i)
        Checked[i] = CheckList.GetCheck(static_cast<int>(i)) == BST_CHECKED ? 1 : 0;
    // The button's own id becomes the result of DoModal, so the caller can tell saving, not saving
    // and cancelling apart.
    EndDialog(IDC_SAVE_BINDING_SAVE);
}

void CSaveBindingDlg::OnDontSave() {
    EndDialog(IDC_SAVE_BINDING_DONT_SAVE);
}

// ---- the advanced get warning

void CAdvGetWarnDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t = BindingTemplate(IDD_ADV_GET_WARN, "Warning", 325, 85);
    t.controls = {
        LText(kAdvGetWarnText, IDC_ADV_GET_WARN_TEXT, 7, 7, 311, 33),
        AutoCheckBox("Don't show this warning anymore", IDC_ADV_GET_WARN_DONT_SHOW, 7, 46, 311, 10),
        DefPushButton("OK", IDOK, 137, 64, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CAdvGetWarnDlg::CAdvGetWarnDlg(CWnd* parent) : CDialog(IDD_ADV_GET_WARN, parent) {}

void CAdvGetWarnDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADV_GET_WARN_DONT_SHOW, DontShowAgain);
}

BOOL CAdvGetWarnDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (Context != nullptr) {
        CStr off;
        Context->GetOption("/DIALOG/ADVGETWARN", off);
        // Any value other than "1" leaves the warning on.
        if (off == "1") {
            // Ending the dialog during initialisation closes it before it is shown. This sets the
            // result directly and does not go through OnCancel, so the option is not written
            // again.
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    SetDlgItemText(IDC_ADV_GET_WARN_TEXT, Tr(kAdvGetWarnText));
    SetDlgItemText(IDC_ADV_GET_WARN_DONT_SHOW, Tr("Don't show this warning anymore"));
    return TRUE;
}

// Stores the option only when the box is checked; an unchecked box writes nothing. Without a
// Context the choice is not stored, but the caller can still read it from DontShowAgain.
void CAdvGetWarnDlg::OnOK() {
    UpdateData(TRUE);
    if (DontShowAgain != 0 && Context != nullptr)
        Context->SetOption("/DIALOG/ADVGETWARN", "1");
    EndDialog(IDOK);
}

// However the warning is closed, the check box counts.
void CAdvGetWarnDlg::OnCancel() {
    // Closing the window therefore also gives IDOK, which leaves IDCANCEL to mean that the warning
    // was already turned off.
    OnOK();
}

// Each class registers only its own template, so a dialog added to this group needs its own call
// here.
void RegisterBindingDialogTemplates() {
    CAskModuleRootDlg::RegisterTemplate();
    CAskTagsDirDlg::RegisterTemplate();
    CSaveBindingDlg::RegisterTemplate();
    CAdvGetWarnDlg::RegisterTemplate();
}
