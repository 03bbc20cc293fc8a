/*
 * Asks about files that vanished or changed name and applies the ticked ones through a session the
 * dialog owns, whose output comes back as log lines. The constructor opens the session,
 * OnInitDialog fills the tree under ProviderLock, and ItemByPath ties each listed path to its tree
 * item for the offline check and the work. An OK that passes the check hides Cancel and runs
 * ApplyChoices while the working-copy turns are held. The hidden Cancel then marks the work as
 * done, so the next accepted OK follows the route of Cancel: it empties the queues and closes.
 */
#include "provider/dialogs/chooser_dlg.h"

#include "platform/ui/resources.h"
#include "provider/core/context_factory.h"
#include "provider/core/filepath.h"
#include "provider/core/ordering.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/wc_turn_seam.h"
#include "provider/session/checkout_list.h"
#include "provider/session/monitor_worker.h"
#include "provider/session/project_record.h"

#include <set>

namespace {

// Both dialogs get the same layout and control ids, so the base class can bind and translate them
// in one place. Rows are stacked by hand in dialog units: the log starts at 255 and is 48 high, so
// it ends at 303, just above the check box at 304.
void RegisterChooserTemplate(UINT id, const char* caption, const char* checkText) {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 450;
    t.cy = 322;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    const DWORD editStyle = ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL;
    t.controls = {
        DefPushButton("OK", IDOK, 392, 7, 50, 14),
        PushButton("Cancel", IDCANCEL, 392, 24, 50, 14),
        LText("Halvyn detected that following files inside the project", IDC_CHOOSER_HEADING, 7, 7, 379, 8),
        LText("was renamed. Should this rename will be applied to SVN.", IDC_CHOOSER_QUESTION, 7, 18, 380, 8),
        LText("File(s) :", IDC_CHOOSER_FILES_LABEL, 7, 33, 384, 8),
        Control("", IDC_CHOOSER_TREE, WC_TREEVIEWA,
                WS_BORDER | WS_TABSTOP | TVS_NOTOOLTIPS | TVS_CHECKBOXES | TVS_TRACKSELECT, 7, 42, 435, 139),
        LText("Comment :", IDC_CHOOSER_COMMENT_LABEL, 8, 185, 384, 8),
        EditText(IDC_CHOOSER_COMMENT, 7, 194, 435, 48, editStyle),
        LText("Log out :", IDC_CHOOSER_LOG_LABEL, 8, 246, 384, 8),
        EditText(IDC_CHOOSER_LOG, 7, 255, 435, 48, editStyle),
        AutoCheckBox(checkText, IDC_CHOOSER_DISABLE, 7, 304, 435, 10),
    };
    ui::RegisterTemplate(t);
}

// Whether url lies at or below the project URL key (the letter case of scheme and host aside).
bool UrlWithin(const CStr& key, const CStr& url) {
    if (key.empty() || !HoldsUrlAt(url, 0, key))
        return false;
    return url.size() == key.size() || url[key.size()] == '/' || key.back() == '/';
}

// The fallback when a folder's own project is unknown: the first key in map order, or an empty
// string with no project open. It takes ProviderLock itself and returns a copy, so the text
// outlives the lock.
CStr FirstProjectUrl() {
    CLockHolder hold(ProviderLock);
    return ProjectMap.empty() ? CStr() : ProjectMap.begin()->first;
}

} // namespace

void CChooserDlg::RegisterTemplates() {
    RegisterChooserTemplate(IDD_RENAMED_CHOOSER, "Rename file(s)", "Disable file rename monitoring");
    RegisterChooserTemplate(IDD_REMOVED_CHOOSER, "Remove file(s)", "Disable file remove monitoring");
}

CChooserDlg::CChooserDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
    IKwScc* context = nullptr;
    // The session gets this dialog as its output. If none can be made, Context stays null and OK
    // ends the dialog with the queues untouched.
    if (CreateContextWithOutput(this, &context))
        Context = RootPtr<IKwScc>::Adopt(context);
}

CChooserDlg::~CChooserDlg() {
    // Released by hand because LogEdit is declared after Context and would otherwise be destroyed
    // first, while the session still holds this dialog as its output.
    Context = RootPtr<IKwScc>();
}

bool CChooserDlg::GetInterface(int32_t, void** out) {
    if (out != nullptr)
        *out = nullptr;
    return false;
}

void CChooserDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, OkButton);
    DDX_Control(dx, IDC_CHOOSER_COMMENT, CommentEdit);
    DDX_Control(dx, IDC_CHOOSER_LOG, LogEdit);
    DDX_Control(dx, IDCANCEL, CancelButton);
    DDX_Control(dx, IDC_CHOOSER_TREE, Tree);
    DDX_Check(dx, IDC_CHOOSER_DISABLE, DisableMonitoring);
}

// clang-format off
BEGIN_MESSAGE_MAP(CChooserDlg, CDialog)
    ON_BN_CLICKED(IDC_CHOOSER_DISABLE, &CChooserDlg::OnDisableMonitoring)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CChooserDlg::OnInitDialog() {
    // Has to come first: the base call runs DoDataExchange, which attaches Tree and the other
    // controls used below.
    CDialog::OnInitDialog();
    SetWindowText(Tr(Caption()));
    SetDlgItemText(IDOK, Tr("Ok"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    SetDlgItemText(IDC_CHOOSER_HEADING, Tr("Halvyn detected that following files inside the project"));
    SetDlgItemText(IDC_CHOOSER_QUESTION, Tr(Question()));
    SetDlgItemText(IDC_CHOOSER_FILES_LABEL, Tr("File(s) :"));
    SetDlgItemText(IDC_CHOOSER_COMMENT_LABEL, Tr("Comment :"));
    SetDlgItemText(IDC_CHOOSER_LOG_LABEL, Tr("Log out :"));
    SetDlgItemText(IDC_CHOOSER_DISABLE, std::string(MonitorOption()) == "/SVN/REMOVEMONITOR"
                                            ? Tr("Disable file remove monitoring")
                                            : Tr("Disable file rename monitoring"));
    // Set again so that every item shows a working check box.
    Tree.ModifyStyle(TVS_CHECKBOXES, 0);
    Tree.ModifyStyle(0, TVS_CHECKBOXES);
    CLockHolder hold(ProviderLock);
    BuildList();
    return TRUE;
}

// A path is meant to be added once: a second call would point the map at the new item, and the
// tick of the older one would no longer count.
void CChooserDlg::AddItem(const CStr& path, const CStr& text) {
    HTREEITEM item = Tree.InsertItem(text.c_str(), TVI_ROOT, TVI_LAST);
    Tree.SetCheck(item, TRUE);
    ItemByPath[path] = item;
}

// Reads the tick from the tree at the moment of the call, so the window must still exist. A path
// that was not listed counts as unchecked.
bool CChooserDlg::IsChecked(const CStr& path) {
    auto found = ItemByPath.find(path);
    return found != ItemByPath.end() && Tree.GetCheck(found->second) != FALSE;
}

// The member is flipped in step with the box, which toggles itself. The option says whether
// monitoring is on, hence the inversion: a ticked box stores "0". It is stored at once, so Cancel
// does not take it back.
void CChooserDlg::OnDisableMonitoring() {
    DisableMonitoring = DisableMonitoring == 0 ? 1 : 0;
    if (Context)
        Context->SetOption(MonitorOption(), DisableMonitoring != 0 ? "0" : "1");
}

BOOL CChooserDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // A disabled OK button is the sign that OnOK is at work; until it is enabled again the wait
    // cursor stays.
    if (OkButton.IsWindowEnabled() != FALSE)
        return CDialog::OnSetCursor(window, hitTest, message);
    ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
    return TRUE;
}

bool CChooserDlg::PassOfflineCheck() {
    if (!Context)
        return false;
    // The projects of the listed files: each file's working copy says where it lives, and the
    // project whose URL holds that is the one asked (several projects may be open at once).
    std::set<CStr> urls;
    std::set<CStr> folders;
    // Collected in a set, so many files in one folder cost one lookup.
    for (const auto& entry : ItemByPath)
        folders.insert(CFilePath(entry.first).GetFolder());
    for (const CStr& folder : folders) {
        CStr url;
        if (!Context->GetUrlOfPath(folder.c_str(), url))
            continue;
        CStr project;
        {
            CLockHolder hold(ProviderLock);
            for (const auto& record : ProjectMap)
                if (UrlWithin(record.first, url) && record.first.size() > project.size())
                    project = record.first;
        }
        if (project.empty()) {
            CStr itemUrl;
            Context->GetUrlAndRoot(folder.c_str(), itemUrl, project);
        }
        if (!project.empty())
            urls.insert(project);
    }
    // An empty set would make the check below succeed without asking any server.
    if (urls.empty())
        urls.insert(FirstProjectUrl());

    // With askFirst a URL must pass both calls; the retry after NO goes straight to the second,
    // the forced check the question offers. The first URL that fails ends the round.
    auto online = [&](bool askFirst) {
        for (const CStr& url : urls)
            if ((askFirst && !Context->IsOnline(false, url)) || !Context->IsOnline(true, url))
                return false;
        return true;
    };
    if (online(true))
        return true;
    if (MessageBox(
            Tr("Requested operation not available offline.\nAre you still offline?\n\nPress 'NO' to force "
               "server status check"),
            Tr("Offline mode"), MB_YESNO | MB_ICONWARNING) != IDNO)
        return false;
    if (online(false))
        return true;
    MessageBox(Tr("Sorry, but SVN repository still cannot be reached.\nOperation unavailable."),
               Tr("Offline mode"), MB_OK | MB_ICONWARNING);
    return false;
}

void CChooserDlg::OnOK() {
    if (!PassOfflineCheck()) {
        // The queue keeps its entries for a later showing.
        EndDialog(IDCANCEL);
        return;
    }
    OnCheckPassed();
    EnableWindow(FALSE);
    OkButton.EnableWindow(FALSE);
    // The button's own style bit tells the second press from the first.
    if ((CancelButton.GetStyle() & WS_VISIBLE) == 0) {
        OnCancel();
        return;
    }
    CancelButton.ShowWindow(SW_HIDE);
    {
        // Calls of the environment that change the same working copies wait, and are waited for.
        const std::unique_ptr<WorkingCopyTurn> turns = TakeWorkingCopyTurn(*Context.get(), PathsOfTheWork());
        // The turns are given up at the end of this block, before the dialog accepts input again.
        // It then stays open so the log can be read.
        ApplyChoices();
    }
    OkButton.EnableWindow(TRUE);
    EnableWindow(TRUE);
}

// Every listed path counts here, ticked or not.
CStrList CChooserDlg::PathsOfTheWork() const {
    CStrList paths;
    for (const auto& entry : ItemByPath)
        paths.push_back(entry.first);
    return paths;
}

// Reached from Cancel and from the closing press of OK. The lock is released before the dialog is
// ended.
void CChooserDlg::OnCancel() {
    {
        CLockHolder hold(ProviderLock);
        EmptyQueues();
    }
    EndDialog(IDCANCEL);
}

void CChooserDlg::OpenProjectOf(const CStr& folder) {
    CStr root;
    // Each lookup has a fallback: the folder itself when no working copy root is found, and the
    // first open project when the repository root cannot be read.
    if (!FindWorkingCopyRoot(nullptr, folder, root))
        root = folder;
    CStr url;
    CStr repositoryRoot;
    if (!Context->GetUrlAndRoot(root.c_str(), url, repositoryRoot))
        repositoryRoot = FirstProjectUrl();
    Context->SetProject(root.c_str(), repositoryRoot.c_str());
    // Held until SetUserName returns, because the pointer handed over is to text inside the shared
    // record.
    CLockHolder hold(ProviderLock);
    Context->SetUserName(ProjectMap[repositoryRoot].UserName.c_str());
}

void CChooserDlg::CloseProject() {
    Context->SetProject(nullptr, nullptr);
}

CStr CChooserDlg::Comment() {
    CString text;
    CommentEdit.GetWindowText(text);
    return text;
}

// The whole text is read, extended and written back: "a\r\n" plus "b" gives "a\r\nb\r\n". A null
// text adds an empty line. The large scroll count simply brings the end into view.
bool CChooserDlg::AppendLog(const char* text) {
    CString log;
    LogEdit.GetWindowText(log);
    if (text != nullptr)
        log += text;
    log += "\r\n";
    LogEdit.SetWindowText(log.c_str());
    LogEdit.LineScroll(32000);
    return true;
}

// Asked to stop while its session was being made, the worker shows nothing: whoever stops it
// waits for it, and the entries stay for a later worker.
void ShowRemovedChooser() {
    CRemovedChooserDlg dialog(nullptr);
    if (!MonitorWorkerStopping())
        dialog.DoModal();
}

void ShowRenamedChooser() {
    CRenamedChooserDlg dialog(nullptr);
    if (!MonitorWorkerStopping())
        dialog.DoModal();
}
