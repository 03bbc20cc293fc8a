/*
 * Lets a person pick a repository URL, a module, a revision and a local folder, and checks or
 * creates them through the session given by SetContext. Most handlers start with NormalizeFields,
 * which moves the fields into the members in a cleaned form, then ask the session and write its
 * answer to a status line or back into the fields. Module holds the URL spelling while the field
 * and PathModule hold the readable one. PathModule remembers which module the local path ends
 * with, so that the path can follow a change of module. OnOK repeats the module check before it
 * records the choice and closes.
 */
#include "provider/dialogs/connect_dlg.h"

#include "platform/ui/folderdlg.h"
#include "provider/core/busy_guard.h"
#include "provider/core/choose_revision_seam.h"
#include "provider/core/filepath.h"
#include "provider/core/ordering.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "provider/session/url_text.h"

#include <algorithm>

namespace {

// Line ends are plain "\n" here; OnInitDialog turns them into the "\r\n" a multiline edit control
// needs, after the translation.
const char* const kHelpText =
    "Type the SVNURL and the MODULE NAME of the repository to connect to the local path.\n"
    "The SVNURL is the repository's physical location: the protocol, the server name and the path on "
    "the server. A local repository can be made with the 'Create' button. Ask your administrators or "
    "coworkers for a server's SVNURL, for example svn://svn.example.com/repos.\n"
    "The MODULE is a folder inside the repository below the SVNURL, new or existing.";

// Combo boxes show their text as it is: a known entry that only begins with it is not taken.
void DDX_ComboText(CDataExchange* dx, int id, std::string& value) {
    if (dx->m_bSaveAndValidate) {
        DDX_CBString(dx, id, value);
        return;
    }
    HWND control = dx->PrepareEditCtrl(id);
    // Text that is already right is not written again, since setting it would move the caret of
    // someone typing.
    if (win::GetWindowTextString(control) != value)
        win::SetWindowTextA(control, value.c_str());
}

// The module field holds names as a person types and reads them: a "%" there is a character of a
// name. The member keeps the module as a part of the project's URL, the spelling the callers join.
void DDX_ModuleText(CDataExchange* dx, int id, CStr& module) {
    // When the field is being filled, shown is a working copy and module stays as it was:
    // "my%20lib" appears as "my lib". The member changes in the saving direction alone.
    std::string shown = DecodedUrl(module);
    DDX_ComboText(dx, id, shown);
    if (dx->m_bSaveAndValidate)
        module = UrlPathOfName(shown);
}

// Takes off every slash at the end and, with leading set, at the start too: "//trunk/" becomes
// "trunk", or "//trunk" without it. Text made of slashes alone ends up empty.
void StripSlashes(CStr& text, bool leading) {
    if (leading)
        while (!text.IsEmpty() && text[0] == '/')
            text = text.Mid(1);
    while (!text.IsEmpty() && text.back() == '/')
        text.pop_back();
}

void RemoveAll(CStrList& list, const CStr& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Where module begins when path ends with it as whole names ("/w/proj/trunk" with "trunk"); the
// path's length for an empty module; -1 when the path does not end with it.
int ModuleEnd(const CStr& path, const CStr& module) {
    if (module.IsEmpty())
        return path.GetLength();
    // For "/w/proj/trunk" and "trunk" this is 13 - 5 = 8, and the character before it is a slash,
    // so 8 is the answer. "/w/mytrunk" gives 5 with a "y" before it and is refused. A path that is
    // nothing but the module gives 0.
    const int at = path.GetLength() - module.GetLength();
    if (at < 0 || path.Mid(at) != module || (at > 0 && path[at - 1] != '/'))
        return -1;
    return at;
}

// Gives what the control shows now; the members are only as fresh as the last UpdateData(TRUE).
CStr WindowText(const CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return text;
}

} // namespace

void CConnect2CVS::RegisterTemplate() {
    using namespace ui::rc;
    // A drop-down combo takes typed text as well as a pick from its list, which is why the module
    // has a handler for each. The heights of 92 and 91 given below include the opened list, not
    // just the closed field.
    const DWORD combo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    ui::DialogTemplate t;
    t.id = IDD_CONNECT;
    t.caption = "Select CVSROOT, module and local path";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 323;
    t.cy = 277;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        GroupBox("SVNURL", -1, 7, 7, 309, 70),
        ComboBox(IDC_CONNECT_URL, 14, 18, 276, 92, combo),
        PushButton("...", IDC_CONNECT_URL_BROWSE, 296, 18, 14, 12),
        LText("Status unknown", IDC_CONNECT_URL_STATUS, 14, 36, 230, 18),
        PushButton("Check", IDC_CONNECT_URL_CHECK, 247, 37, 28, 14),
        PushButton("Create", IDC_CONNECT_URL_CREATE, 279, 37, 31, 14),
        LText("User name:", -1, 13, 59, 85, 8),
        EditText(IDC_CONNECT_USER, 107, 57, 93, 12, ES_AUTOHSCROLL),
        GroupBox("SVN MODULE", -1, 7, 80, 309, 51),
        ComboBox(IDC_CONNECT_MODULE, 14, 91, 207, 91, combo),
        PushButton("...", IDC_CONNECT_MODULE_BROWSE, 226, 91, 14, 12),
        PushButton("Check", IDC_CONNECT_MODULE_CHECK, 246, 90, 28, 14),
        PushButton("Create", IDC_CONNECT_MODULE_CREATE, 278, 90, 31, 14),
        LText("Status unknown", IDC_CONNECT_MODULE_STATUS, 14, 109, 194, 18),
        LText("Revision:", IDC_CONNECT_REVISION_LABEL, 210, 113, 38, 8),
        EditText(IDC_CONNECT_REVISION, 250, 111, 40, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_CONNECT_REVISION_BROWSE, 295, 111, 14, 12),
        GroupBox("LOCAL PATH", -1, 7, 134, 309, 34),
        EditText(IDC_CONNECT_LOCAL_PATH, 14, 146, 278, 14, ES_AUTOHSCROLL),
        PushButton("...", IDC_CONNECT_LOCAL_BROWSE, 296, 146, 14, 14),
        EditText(IDC_CONNECT_HELP, 7, 175, 309, 73, ES_MULTILINE | ES_READONLY).NotStyle(WS_BORDER),
        DefPushButton("OK", IDOK, 103, 256, 50, 14),
        PushButton("Cancel", IDCANCEL, 169, 256, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CConnect2CVS::CConnect2CVS(CWnd* parent) : CDialog(IDD_CONNECT, parent) {}

CConnect2CVS::~CConnect2CVS() = default;

// To be called before the dialog is shown: OnInitDialog reads the known roots, the known modules
// and the user name from the session. Without one, OK cleans up the fields and leaves the dialog
// open.
void CConnect2CVS::SetContext(IKwScc* context) {
    Context = RootPtr<IKwScc>(context);
}

// Serves both directions. UpdateData(TRUE) overwrites all the values below from the fields, so a
// value assigned to one of these members must reach its field before the next read or it is lost.
void CConnect2CVS::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CONNECT_USER, UserNameCtrl);
    DDX_Control(dx, IDC_CONNECT_LOCAL_BROWSE, LocalPathButton);
    DDX_Control(dx, IDC_CONNECT_LOCAL_PATH, LocalPathCtrl);
    DDX_Control(dx, IDC_CONNECT_MODULE_STATUS, ModuleStatus);
    DDX_Control(dx, IDC_CONNECT_MODULE, ModuleCtrl);
    DDX_Control(dx, IDC_CONNECT_URL_STATUS, UrlStatus);
    DDX_Control(dx, IDC_CONNECT_URL, UrlCtrl);
    DDX_ComboText(dx, IDC_CONNECT_URL, Url);
    DDX_Text(dx, IDC_CONNECT_LOCAL_PATH, LocalPath);
    DDX_ModuleText(dx, IDC_CONNECT_MODULE, Module);
    DDX_Text(dx, IDC_CONNECT_HELP, HelpText);
    DDX_Text(dx, IDC_CONNECT_USER, UserName);
    DDX_Text(dx, IDC_CONNECT_REVISION, Revision);
}

// clang-format off
BEGIN_MESSAGE_MAP(CConnect2CVS, CDialog)
    ON_BN_CLICKED(IDC_CONNECT_URL_BROWSE, &CConnect2CVS::OnBrowseUrl)
    ON_BN_CLICKED(IDC_CONNECT_URL_CHECK, &CConnect2CVS::OnCheckUrl)
    ON_BN_CLICKED(IDC_CONNECT_URL_CREATE, &CConnect2CVS::OnCreateRepository)
    ON_BN_CLICKED(IDC_CONNECT_MODULE_CHECK, &CConnect2CVS::OnCheckModule)
    ON_BN_CLICKED(IDC_CONNECT_MODULE_CREATE, &CConnect2CVS::OnCreateModule)
    ON_BN_CLICKED(IDC_CONNECT_LOCAL_BROWSE, &CConnect2CVS::OnBrowseLocalPath)
    ON_BN_CLICKED(IDC_CONNECT_MODULE_BROWSE, &CConnect2CVS::OnBrowseModule)
    ON_BN_CLICKED(IDC_CONNECT_REVISION_BROWSE, &CConnect2CVS::OnBrowseRevision)
    ON_CBN_EDITCHANGE(IDC_CONNECT_URL, &CConnect2CVS::OnUrlEditChange)
    ON_CBN_EDITCHANGE(IDC_CONNECT_MODULE, &CConnect2CVS::OnModuleEditChange)
    ON_CBN_SELCHANGE(IDC_CONNECT_MODULE, &CConnect2CVS::OnModuleSelChange)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CConnect2CVS::OnInitDialog() {
    // Set before the base call, because that call runs the exchange which writes HelpText into its
    // control.
    HelpText = Tr(kHelpText);
    HelpText.Replace("\n", "\r\n");
    CDialog::OnInitDialog();

    if (Context) {
        Context->GetOptionList("/SVN/KNOWNROOTS", KnownRoots);
        Context->GetOptionList("/SVN/KNOWNMODULES", KnownModules);
    }
    for (const CStr& root : KnownRoots)
        UrlCtrl.AddString(root.c_str());
    for (const CStr& module : KnownModules)
        ModuleCtrl.AddString(DecodedUrl(module).c_str());
    // OnOK puts the root it accepted at the front of the list, so the default is the one used
    // last. A URL given by the caller is kept. The combo style asks for no sorting, so item 0
    // matches the front of KnownRoots.
    if (!KnownRoots.empty() && Url.IsEmpty()) {
        UrlCtrl.SetCurSel(0);
        Url = KnownRoots.front();
    }

    if (Module.IsEmpty() && !Url.IsEmpty() && Context) {
        // The split works on copies, so Url and Module keep their values when it fails. On success
        // the fields are set along with the members, since the first exchange is already over.
        CStr root = Url;
        CStr module;
        if (Context->SplitKnownRoot(root, module)) {
            Url = root;
            Module = module;
            UrlCtrl.SetWindowText(Url.c_str());
            ModuleCtrl.SetWindowText(DecodedUrl(Module).c_str());
        }
    }

    if (!LocalPathEditable) {
        LocalPathCtrl.SetReadOnly(TRUE);
        LocalPathButton.EnableWindow(FALSE);
    }
    GetDlgItem(IDC_CONNECT_REVISION)->EnableWindow(RevisionEnabled);
    GetDlgItem(IDC_CONNECT_REVISION_BROWSE)->EnableWindow(RevisionEnabled);
    // Filled in even when the field is disabled: OnOK reads the revision back from here and stores
    // it in Options.
    SetDlgItemText(IDC_CONNECT_REVISION, Options.Revision.c_str());

    // Taken from the field, so in the readable spelling, which is how folder names appear in a
    // local path. If an editable path does not end with the module yet, it is added: "/w/proj"
    // with "trunk" becomes "/w/proj/trunk". With an empty module nothing is added.
    PathModule = WindowText(ModuleCtrl);
    if (LocalPathEditable && ModuleEnd(LocalPath, PathModule) < 0)
        LocalPathCtrl.SetWindowText(CFilePath(LocalPath + "/" + PathModule).GetPath().c_str());

    CStr name;
    if (Context)
        Context->GetUserName(name);
    UserNameCtrl.SetWindowText(name.c_str());
    // The name can be typed only when the session has none and the caller flag is set; in all
    // other cases the field just shows it.
    UserNameCtrl.SetReadOnly(!name.IsEmpty() || CallerIsSlickEditOrLabView == 0);

    SetWindowText(Tr("Select SVNURL, module and local path"));
    SetDlgItemText(IDC_CONNECT_URL_CHECK, Tr("Check"));
    SetDlgItemText(IDC_CONNECT_URL_CREATE, Tr("Create"));
    SetDlgItemText(IDC_CONNECT_MODULE_CHECK, Tr("Check"));
    SetDlgItemText(IDC_CONNECT_MODULE_CREATE, Tr("Create"));
    SetDlgItemText(IDC_CONNECT_REVISION_LABEL, Tr("Revision:"));
    SetDlgItemText(IDOK, Tr("OK"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    return TRUE;
}

// Brings the fields into the form the other methods join and compare: forward slashes, no slash at
// the end of Url, none at either end of Module. That lets them build Url + "/" + Module without
// doubling a slash. The cleaned text goes back into the fields, so the person sees what is used.
void CConnect2CVS::NormalizeFields() {
    UpdateData(TRUE);
    if (!Url.IsEmpty()) {
        Url.Replace('\\', '/');
        // A folder the chooser gave: a local repository.
        if (Url[0] == '/') {
            StripSlashes(Url, false);
            if (!Url.IsEmpty())
                Url = "file://" + Url;
        } else {
            StripSlashes(Url, true);
        }
    }
    if (!Module.IsEmpty()) {
        Module.Replace('\\', '/');
        StripSlashes(Module, true);
    }
    UpdateData(FALSE);
}

CStr CConnect2CVS::ModuleOf(const CStr& resolved) const {
    const CStr readable = ReadableUrl(resolved);
    const int prefix = RootPrefixLength(readable, Url);
    if (prefix < 0 || prefix >= readable.GetLength())
        return CStr();
    return readable.Mid(prefix + 1);
}

void CConnect2CVS::OnUrlEditChange() {
    Url = WindowText(UrlCtrl);
    // The old verdict was about the text before this edit.
    UrlStatus.SetWindowText("");
}

void CConnect2CVS::OnBrowseUrl() {
    std::optional<std::string> folder =
        ui::ChooseFolder(m_hWnd, Tr("Select SVNURL"), "", BIF_RETURNONLYFSDIRS);
    // The plain folder path goes into the field as it is; NormalizeFields makes a file URL of it
    // when the next action needs one.
    if (folder)
        UrlCtrl.SetWindowText(folder->c_str());
}

void CConnect2CVS::OnCheckUrl() {
    NormalizeFields();
    if (!Context)
        return;
    // The name goes to the session first, so that the server calls below are made with what was
    // typed.
    Context->SetUserName(UserName.c_str());
    CBusyGuard busy(*this);
    // The result is not looked at: whether the URL counts as good is decided by ResolveModuleUrl.
    Context->IsOnline(true, Url);
    CStr resolved;
    if (Context->ResolveModuleUrl(Url.c_str(), &resolved)) {
        UrlStatus.SetWindowText(Tr("The SVNURL is OK"));
        // The field takes over the address as the session resolved it, in readable form.
        Url = ReadableUrl(resolved);
        UpdateData(FALSE);
    } else {
        UrlStatus.SetWindowText(GetLastErrorText().c_str());
    }
}

void CConnect2CVS::OnCreateRepository() {
    NormalizeFields();
    if (!Context)
        return;
    bool created = false;
    {
        // The guard ends with this block, so the message box of a failed creation does not open
        // under the busy state.
        CBusyGuard busy(*this);
        created = Context->CreateRepository(Url.c_str());
    }
    ShowCreation(created, UrlStatus, Tr("Repository successfully created"),
                 Tr("Error creating repository:\n"), Tr("Bad SVNURL"));
}

void CConnect2CVS::OnCreateModule() {
    NormalizeFields();
    if (!Context)
        return;
    Context->SetUserName(UserName.c_str());
    bool created = false;
    {
        CBusyGuard busy(*this);
        // Module is passed in its URL spelling, the same form that OnCheckModule and OnOK join to
        // Url.
        created = Context->CreateModule(Url.c_str(), Module.c_str());
    }
    ShowCreation(created, ModuleStatus, Tr("Module successfully created"), Tr("Error creating module:\n"),
                 Tr("Bad MODULE"));
}

// Shared ending of the two Create buttons. A failure shows the session's error text in a box,
// while the status line keeps just the short verdict.
void CConnect2CVS::ShowCreation(bool created, CStatic& status, const char* done, const char* failed,
                                const char* bad) {
    if (created) {
        status.SetWindowText(done);
        return;
    }
    MessageBox((CStr(failed) + GetLastErrorText()).c_str(), Tr("Error"), MB_OK);
    status.SetWindowText(bad);
}

void CConnect2CVS::OnCheckModule() {
    NormalizeFields();
    if (!Context)
        return;
    Context->SetUserName(UserName.c_str());
    CBusyGuard busy(*this);
    Context->IsOnline(true, Url);
    const CStr full = Url + "/" + Module;
    CStr resolved;
    // Only a module the repository has is recorded as known: recorded first, it would answer
    // its own check.
    if (Context->ResolveModuleUrl(full.c_str(), &resolved)) {
        Context->AddKnownModule(full);
        ModuleStatus.SetWindowText(Tr("The MODULE is OK"));
        // The repository's own spelling of the module replaces the typed one; when nothing can be
        // cut out, the typed one stays.
        const CStr module = ModuleOf(resolved);
        if (!module.IsEmpty())
            Module = module;
        UpdateData(FALSE);
    } else {
        ModuleStatus.SetWindowText(GetLastErrorText().c_str());
    }
}

void CConnect2CVS::OnBrowseModule() {
    NormalizeFields();
    if (!Context)
        return;
    Context->SetUserName(UserName.c_str());
    // The browser speaks folder names as the server lists them, as the field shows them.
    CModuleTreeDlg tree(this);
    tree.SetModule(DecodedUrl(Module));
    tree.SetUrl(Url);
    tree.SetRevision(Revision);
    tree.SetContext(Context.get());
    if (tree.DoModal() != IDOK)
        return;
    CStr chosen;
    tree.GetModule(chosen);
    // The pick arrives as a readable name: the member gets the URL spelling, the field and the
    // local path get the name unchanged. The last call makes the local path follow the pick.
    Module = UrlPathOfName(chosen);
    ModuleCtrl.SetWindowText(chosen.c_str());
    OnModuleChange(chosen);
}

void CConnect2CVS::OnBrowseLocalPath() {
    std::optional<std::string> folder =
        ui::ChooseFolder(m_hWnd, Tr("Select PATH"), WindowText(LocalPathCtrl), BIF_RETURNONLYFSDIRS);
    if (!folder)
        return;
    CStr chosen = *folder;
    // If the present path ends with the module, the chosen folder is taken as its parent: picking
    // "/w/new" with "trunk" gives "/w/new/trunk". If the person has changed the path to end
    // otherwise, the folder is used as picked. With no module, just a closing slash is added.
    if (ModuleEnd(WindowText(LocalPathCtrl), PathModule) >= 0) {
        if (chosen.IsEmpty() || chosen.back() != '/')
            chosen += "/";
        chosen += PathModule;
    }
    LocalPathCtrl.SetWindowText(chosen.c_str());
}

void CConnect2CVS::OnModuleEditChange() {
    OnModuleChange(WindowText(ModuleCtrl));
}

void CConnect2CVS::OnModuleSelChange() {
    // At this notification the edit part still shows the previous text, so the new module is read
    // from the list. A negative index means that nothing is selected.
    const int index = ModuleCtrl.GetCurSel();
    if (index < 0)
        return;
    CString text;
    ModuleCtrl.GetLBText(index, text);
    OnModuleChange(text);
}

// Keeps the end of the local path in step with the module, on each typed character too. With
// "trunk" changed to "tags", "/w/proj/trunk" is cut at 8 and becomes "/w/proj/tags". It expects
// the readable spelling. A path the caller has fixed is left alone.
void CConnect2CVS::OnModuleChange(const CStr& module) {
    if (!LocalPathEditable)
        return;
    const CStr path = WindowText(LocalPathCtrl);
    // Only the module the path ends with is replaced: the same text earlier in the path is a
    // folder of the person's own.
    const int at = ModuleEnd(path, PathModule);
    // Replaced only now, as the position above had to be found with the old module. It is stored
    // even when the path does not end with the old one, so later comparisons use the module now
    // shown.
    PathModule = module;
    if (at < 0)
        return;
    CStr kept = path.Left(at);
    // Needed when the old module was empty and the path has no closing slash: "/w/proj" must
    // become "/w/proj/trunk", not "/w/projtrunk".
    if (!kept.IsEmpty() && kept.back() != '/')
        kept += "/";
    LocalPathCtrl.SetWindowText((kept + module).c_str());
}

void CConnect2CVS::OnBrowseRevision() {
    UpdateData(TRUE);
    if (!Context)
        return;
    ChooseRevisionEntry choose = ChooseRevisionDialog();
    // The history dialog is reached through a function pointer that may be null, in which case the
    // person is told and the field stays as it is.
    if (choose == nullptr) {
        MessageBox(Tr("Choosing a revision from the history is not available yet."), Tr("Error"),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    CStr url = Url;
    if (!Module.IsEmpty())
        url += "/" + Module;
    CStr chosen;
    if (choose(m_hWnd, *Context.get(), url, chosen) != IDOK)
        return;
    // An empty choice stands for the newest revision, which Subversion calls HEAD.
    Revision = chosen.IsEmpty() ? CStr("HEAD") : chosen;
    UpdateData(FALSE);
}

BOOL CConnect2CVS::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    if (OnBusySetCursor(*this))
        return TRUE;
    return CDialog::OnSetCursor(window, hitTest, message);
}

// Goes through the checks in order: the folder's present binding, the module in the repository,
// the local folder. Each refusal returns with the dialog still open, so the fields can be
// corrected and OK pressed again.
void CConnect2CVS::OnOK() {
    NormalizeFields();
    if (!Context)
        return;
    Context->SetUserName(UserName.c_str());
    Options.Revision = Revision;

    CStr localText = WindowText(LocalPathCtrl);
    localText.Trim();
    CStr workingCopyUrl;
    // An empty result means the folder is not bound to a repository address, and the warning below
    // is skipped.
    Context->GetUrlOfPath(localText.c_str(), workingCopyUrl);
    // Only the scheme and the host ignore letter case: the path names the repository's folders.
    const CStr boundUrl = DecodedUrl(workingCopyUrl);
    const CStr chosenUrl = DecodedUrl(Url + "/" + Module);
    const UrlLess urlLess;
    if (!workingCopyUrl.IsEmpty() && (urlLess(boundUrl, chosenUrl) || urlLess(chosenUrl, boundUrl)) &&
        MessageBox(
            Tr("Changes which you did will not have effect. If you really need to change bindings in "
               "current working copy then you have first to use \"svn switch\" command.\nThis command "
               "will adjust svn service folders (/.svn or /_svn) properly which plug-in cannot make for "
               "you.\n\nDo you still want to save changes?\n"),
            Tr("Warning"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;

    const CStr full = Url + "/" + Module;
    CStr resolved;
    bool valid = false;
    {
        // The busy state covers the server call and ends before the message box. The module is
        // recorded after it has resolved, for the same reason as in OnCheckModule.
        CBusyGuard busy(*this);
        valid = Context->ResolveModuleUrl(full.c_str(), &resolved);
        if (valid)
            Context->AddKnownModule(full);
    }
    if (!valid) {
        MessageBox(Tr("Repository or module is not valid. Please correct this first.\nIf you add files to "
                      "repository probably you need create module first."),
                   Tr("Error"), MB_OK);
        return;
    }
    CStr resolvedModule = ModuleOf(resolved);
    if (resolvedModule.IsEmpty())
        resolvedModule = Module;

    // The typed and the normalized spelling are both taken out before the normalized one goes to
    // the front, so the root appears once and the latest choice comes first: A, B with B chosen
    // becomes B, A.
    RemoveAll(KnownRoots, Url);
    const CStr canonical = Context->NormalizeUrl(Url.c_str());
    RemoveAll(KnownRoots, canonical);
    KnownRoots.insert(KnownRoots.begin(), canonical);
    RemoveAll(KnownModules, resolvedModule);
    KnownModules.insert(KnownModules.begin(), resolvedModule);
    // Saved before the question about the folder, so a person who answers NO there still finds the
    // root and the module in the lists next time.
    Context->SetOptionList("/SVN/KNOWNROOTS", KnownRoots);
    Context->SetOptionList("/SVN/KNOWNMODULES", KnownModules);

    CFilePath folder(LocalPath);
    if (!folder.Exists()) {
        if (MessageBox(Tr("Specified local folder does not exist. Do you want to create it?"), Tr("Question"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            folder.CreateFolder();
        } else {
            MessageBox(Tr("Please specify the correct local folder."), Tr("Error"), MB_OK);
            return;
        }
    }
    // The base call reads the fields into the members once more and ends the dialog with IDOK.
    CDialog::OnOK();
}
