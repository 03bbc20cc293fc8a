// The history dialog's frame: its template, start-up, pages and tabs, the URL field and the
// commands that other parts fill through the dialog's hooks.
#include "provider/compare/history_dlg.h"

#include "platform/ui/resources.h"
#include "provider/core/filepath.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

namespace {

// Controls of the file log page only.
constexpr int kFileControls[] = {IDC_HISTORY_TYPE_LABEL,     IDC_HISTORY_TYPE,    IDC_HISTORY_CHANGE_TYPE,
                                 IDC_HISTORY_SOLVE_CONFLICT, IDC_HISTORY_GET,     IDC_HISTORY_DIFFERENCE,
                                 IDC_HISTORY_VIEW,           IDC_HISTORY_ANNOTATE};
// These edit a revision's properties. ShowPageControls shows them on both log pages and hides them
// on the graph page, and each time a log page is shown they are enabled again.
constexpr int kRevisionPropertyButtons[] = {IDC_HISTORY_UPDATE_LOG, IDC_HISTORY_UPDATE_DATE,
                                            IDC_HISTORY_UPDATE_AUTHOR};
// Controls of both log pages.
constexpr int kLogControls[] = {IDC_HISTORY_LOG_LABEL, IDC_HISTORY_LOG_TEXT, IDC_HISTORY_REVISIONS,
                                IDC_HISTORY_PATHS, IDC_HISTORY_NEXT};

// The graph's icons, in image-index order.
constexpr int kGraphIcons[] = {1045, 1040, 1041, 1044, 1043, 1046};

// The one table of hooks for the process. As a static inside the function it is built at the first
// call, so installing works however early it happens. It starts with null entries, which the
// commands below test for.
HistoryDialogHooks& Hooks() {
    static HistoryDialogHooks hooks;
    return hooks;
}

// Both arguments must have the same function pointer type, so a hook cannot land in a slot of
// another signature.
template <class F> void Replace(F& slot, F entry) {
    if (entry != nullptr)
        slot = entry;
}

} // namespace

// Merges field by field, so several parts can each pass a struct with only their own entries set:
// one that sets just FillGraph leaves an installed Difference alone. An installed entry can be
// replaced but not taken out again. A hook added to the struct needs its own line here, or
// installing it has no effect.
void InstallHistoryDialogHooks(const HistoryDialogHooks& hooks) {
    HistoryDialogHooks& installed = Hooks();
    Replace(installed.FillGraph, hooks.FillGraph);
    Replace(installed.EditValue, hooks.EditValue);
    Replace(installed.BrowseRepository, hooks.BrowseRepository);
    Replace(installed.Difference, hooks.Difference);
    Replace(installed.SolveConflict, hooks.SolveConflict);
    Replace(installed.ChangeType, hooks.ChangeType);
    Replace(installed.VersionCommand, hooks.VersionCommand);
    Replace(installed.OpenLink, hooks.OpenLink);
}

// The reference is to the live table, so a caller that keeps it also sees entries installed later.
const HistoryDialogHooks& HistoryHooks() {
    return Hooks();
}

// The constructor names the template only by IDD_HISTORY, so this has to run before a dialog is
// shown. The captions here are first values: OnInitDialog sets translated ones by control id, for
// example "Refresh" over "Set URL". OK is created hidden and is shown only in choose-revision
// mode.
void CHistoryDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_HISTORY;
    t.caption = "History view";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 480;
    t.cy = 303;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        Control("Tab2", IDC_HISTORY_TABS, WC_TABCONTROLA, WS_TABSTOP, 5, 5, 469, 293),
        // Under the lists: the graph page shows it while the log pages hide it.
        Control("Tree1", IDC_HISTORY_GRAPH, WC_TREEVIEWA,
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 9, 39, 461, 235),
        LText("SVNURL:", IDC_HISTORY_URL_LABEL, 9, 23, 36, 8),
        EditText(IDC_HISTORY_URL, 49, 20, 357, 14, ES_AUTOHSCROLL),
        PushButton("...", IDC_HISTORY_BROWSE, 411, 20, 16, 14),
        PushButton("Set URL", IDC_HISTORY_SET_URL, 431, 20, 39, 14),
        Control("List1", IDC_HISTORY_REVISIONS, WC_LISTVIEWA,
                LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 9, 37, 461, 102),
        PushButton("Next 20 revisions", IDC_HISTORY_NEXT, 406, 142, 64, 14),
        Control("List2", IDC_HISTORY_PATHS, WC_LISTVIEWA,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 9, 160, 461, 62),
        LText("Type :", IDC_HISTORY_TYPE_LABEL, 9, 231, 21, 8),
        ComboBox(IDC_HISTORY_TYPE, 34, 226, 66, 176, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP)
            .Items(MimeTypeItems()),
        PushButton("Change type", IDC_HISTORY_CHANGE_TYPE, 104, 225, 57, 14),
        PushButton("Solve conflict", IDC_HISTORY_SOLVE_CONFLICT, 166, 225, 57, 14),
        PushButton("Get (overwrite)", IDC_HISTORY_GET, 228, 225, 57, 14),
        PushButton("Difference", IDC_HISTORY_DIFFERENCE, 290, 225, 57, 14),
        PushButton("View", IDC_HISTORY_VIEW, 352, 225, 57, 14),
        PushButton("Annotate", IDC_HISTORY_ANNOTATE, 413, 225, 57, 14),
        LText("Lof info :", IDC_HISTORY_LOG_LABEL, 9, 247, 47, 8),
        Control("", IDC_HISTORY_LOG_TEXT, RICHEDIT_CLASS10A,
                ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 62, 245, 287, 48),
        PushButton("Update log", IDC_HISTORY_UPDATE_LOG, 352, 245, 57, 14),
        PushButton("Update date", IDC_HISTORY_UPDATE_DATE, 352, 262, 57, 14),
        PushButton("Update author", IDC_HISTORY_UPDATE_AUTHOR, 352, 279, 57, 14),
        DefPushButton("Close", IDCANCEL, 414, 279, 57, 14),
        DefPushButton("OK", IDOK, 414, 262, 57, 14).NotStyle(WS_VISIBLE),
    };
    ui::RegisterTemplate(t);
}

CHistoryDlg::CHistoryDlg(CWnd* parent) : CDialog(IDD_HISTORY, parent) {}

CHistoryDlg::~CHistoryDlg() = default;

// Call this before the dialog is run: OnInitDialog reads the options, the file's status and type
// and the URLs from Context once, and skips them when there is none.
void CHistoryDlg::SetContext(IKwScc* context) {
    Context = RootPtr<IKwScc>(context);
}

// Ties the control members to the windows of the template. A control used through a member needs
// its line here; the others are reached by id through GetDlgItem.
void CHistoryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HISTORY_LOG_TEXT, LogText);
    DDX_Control(dx, IDC_HISTORY_TABS, Tabs);
    DDX_Control(dx, IDC_HISTORY_GRAPH, GraphTree);
    DDX_Control(dx, IDC_HISTORY_URL, UrlEdit);
    DDX_Control(dx, IDC_HISTORY_TYPE, TypeCombo);
    DDX_Control(dx, IDC_HISTORY_REVISIONS, RevisionList);
    DDX_Control(dx, IDC_HISTORY_PATHS, PathList);
}

// clang-format off
BEGIN_MESSAGE_MAP(CHistoryDlg, CDialog)
    ON_COMMAND(IDC_HISTORY_PROJECT_PAGE, &CHistoryDlg::ShowProjectLogPage)
    ON_BN_CLICKED(IDC_HISTORY_DIFFERENCE, &CHistoryDlg::OnDifference)
    ON_COMMAND_RANGE(IDC_HISTORY_VIEW, IDC_HISTORY_GET, &CHistoryDlg::OnVersionCommand)
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_HISTORY_CHANGE_TYPE, &CHistoryDlg::OnChangeType)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_REVISIONS, &CHistoryDlg::OnRevisionChanged)
    ON_BN_CLICKED(IDC_HISTORY_UPDATE_LOG, &CHistoryDlg::OnUpdateLog)
    ON_BN_CLICKED(IDC_HISTORY_UPDATE_DATE, &CHistoryDlg::OnUpdateDate)
    ON_BN_CLICKED(IDC_HISTORY_UPDATE_AUTHOR, &CHistoryDlg::OnUpdateAuthor)
    ON_BN_CLICKED(IDC_HISTORY_SET_URL, &CHistoryDlg::OnSetUrl)
    ON_BN_CLICKED(IDC_HISTORY_SOLVE_CONFLICT, &CHistoryDlg::OnSolveConflict)
    ON_BN_CLICKED(IDC_HISTORY_NEXT, &CHistoryDlg::OnNextRevisions)
    ON_NOTIFY(NM_CLICK, IDC_HISTORY_REVISIONS, &CHistoryDlg::OnRevisionClick)
    ON_NOTIFY(NM_CLICK, IDC_HISTORY_TABS, &CHistoryDlg::OnTabClick)
    ON_BN_CLICKED(IDC_HISTORY_BROWSE, &CHistoryDlg::OnBrowseUrl)
    ON_EN_CHANGE(IDC_HISTORY_URL, &CHistoryDlg::OnUrlChange)
    ON_EN_UPDATE(IDC_HISTORY_URL, &CHistoryDlg::OnUrlUpdate)
END_MESSAGE_MAP()
// clang-format on

BOOL CHistoryDlg::OnInitDialog() {
    // The base call runs DoDataExchange, so Tabs, the lists and the other control members can be
    // used only after it.
    CDialog::OnInitDialog();

    // The tab labels are shown untranslated.
    if (!ChooseRevision)
        Tabs.InsertItem(0, "File log");
    // Tab positions and page numbers differ in choose-revision mode: the project history is page 1
    // in both modes, but there it is the only tab, at position 0.
    Tabs.InsertItem(ChooseRevision ? 0 : 1, "Project history");
    CStr noGraph = "0";
    if (Context)
        Context->GetOption("/SVN/NOTSHOWGRAF", noGraph);
    // The preset "0" means that the graph tab is offered when there is no context to ask. A
    // revision chooser never gets the tab.
    if (noGraph == "0" && !ChooseRevision)
        Tabs.InsertItem(2, "Repository graph");
    Tabs.SetCurSel(0);
    // Holds a page number (0 file log, 1 project history, 2 graph), not a tab position.
    CurrentPage = ChooseRevision ? 1 : 0;

    Images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    for (int icon : kGraphIcons)
        Images.Add(ui::LoadIconResource(icon));
    // A tree control does not take ownership of its image list, so Images is a member and lives as
    // long as the dialog object.
    GraphTree.SetImageList(&Images, TVSIL_NORMAL);

    // The place in each array becomes the column index, so "Message" is column 4 of the revision
    // list and "Copy from" is column 2 of the path list. Code that fills cells by index depends on
    // this order.
    const struct {
        const char* heading;
        int width;
    } revisionColumns[] = {{"Revision", 75},
                           {"Actions", 100},
                           {"Author", 150},
                           {"Date", 200},
                           {"Message", 200}},
      pathColumns[] = {{"Action", 75}, {"Path", 200}, {"Copy from", 200}, {"Revision", 150}};
    int column = 0;
    for (const auto& c : revisionColumns)
        RevisionList.InsertColumn(column++, Tr(c.heading), LVCFMT_LEFT, c.width);
    column = 0;
    for (const auto& c : pathColumns)
        PathList.InsertColumn(column++, Tr(c.heading), LVCFMT_LEFT, c.width);
    RevisionList.SetExtendedStyle(RevisionList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    PathList.SetExtendedStyle(PathList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    SetWindowText(Tr("File log"));
    const struct {
        int id;
        const char* text;
    } texts[] = {{IDC_HISTORY_GET, "Get (overwrite)"},
                 {IDC_HISTORY_DIFFERENCE, "Difference"},
                 {IDC_HISTORY_VIEW, "View"},
                 {IDC_HISTORY_ANNOTATE, "Annotate"},
                 {IDC_HISTORY_LOG_LABEL, "Log info :"},
                 {IDC_HISTORY_TYPE_LABEL, "Type :"},
                 {IDC_HISTORY_CHANGE_TYPE, "Change type"},
                 {IDC_HISTORY_URL_LABEL, "SVNURL:"},
                 {IDOK, "OK"},
                 {IDCANCEL, "Close"},
                 {IDC_HISTORY_SOLVE_CONFLICT, "Solve conflict"},
                 {IDC_HISTORY_UPDATE_LOG, "Update log"},
                 {IDC_HISTORY_UPDATE_DATE, "Update date"},
                 {IDC_HISTORY_UPDATE_AUTHOR, "Update author"},
                 {IDC_HISTORY_SET_URL, "Refresh"},
                 {IDC_HISTORY_BROWSE, "..."}};
    for (const auto& t : texts)
        SetDlgItemText(t.id, Tr(t.text));

    PageSize = 20;
    CStr next;
    // The number is put in before the translation is looked up, so with 20 the text to translate
    // is "Next 20 revisions". Another page size needs a translation of its own.
    next.Format("Next %d revisions", PageSize);
    SetDlgItemText(IDC_HISTORY_NEXT, Tr(next.c_str()));
    // Both logs begin at the newest revision with more to come. This has to be set before the
    // first fetch at the end of this method.
    FileLogMore = ProjectLogMore = true;
    FileLogStart = ProjectLogStart = "HEAD";
    // A revision's log message may be longer than what a person could type by default.
    LogText.LimitText(16 * 1024 * 1024);

    // A revision chooser has no file, so all that depends on one is skipped: issue links, conflict
    // state, file type and file URL. ProjectUrl then keeps the value it had before the dialog was
    // run.
    if (!ChooseRevision && Context) {
        LogText.SetAutoURLDetect(TRUE);
        // A rich edit control reports mouse actions on links only when its event mask asks for
        // them; detecting the URLs alone would only mark them.
        LogText.SetEventMask(ENM_LINK);
        LoadIssueTrackerProperties();

        LONG status = 0;
        if (Context->QueryInfo(FilePath.c_str(), &status, false) && (status & SCC_STATUS_MERGED) != 0) {
            if (CWnd* solve = GetDlgItem(IDC_HISTORY_SOLVE_CONFLICT)) {
                solve->EnableWindow(TRUE);
                solve->SetFocus();
            }
        }

        CStr mimeType;
        Context->GetProperty(FilePath.c_str(), "svn:mime-type", "", "", false, mimeType);
        // Item 0 is "_unassigned_". It stays chosen when the file has no type or has one that is
        // not in the list.
        int chosen = 0;
        if (!mimeType.IsEmpty()) {
            const std::vector<std::string>& items = MimeTypeItems();
            for (size_t i = 0; i < items.size(); ++i) {
                // Only the part before the first blank is the type: an item "text/plain", blanks
                // and "txt" is compared as "text/plain". Without a blank, find gives npos and
                // substr keeps the whole item.
                const CStr type = CStr(items[i].substr(0, items[i].find(' ')));
                if (type.CompareNoCase(mimeType) == 0) {
                    chosen = static_cast<int>(i);
                    break;
                }
            }
        }
        TypeCombo.SetCurSel(chosen);

        const CFilePath file(FilePath);
        CStr folderUrl;
        Context->GetUrlOfPath(file.GetFolder().c_str(), folderUrl);
        // The file's URL is joined from its folder's URL and its name: "ROOT/trunk" and "a.c" give
        // "ROOT/trunk/a.c".
        FileUrl = folderUrl + "/" + file.GetName();
        CStr projectPath;
        Context->GetProjectPath(projectPath);
        Context->GetUrlOfPath(projectPath.c_str(), ProjectUrl);
    }
    // The graph starts from the file itself. Nothing is built yet; that waits until the graph tab
    // is first opened.
    GraphUrl = FileUrl;
    GraphBuilt = false;

    if (ChooseRevision) {
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->ShowWindow(SW_SHOW);
        ShowProjectLogPage();
    } else {
        // The file log has to be fetched here because ShowFileLogPage only shows what is held,
        // while ShowProjectLogPage fetches for itself when its log is empty.
        FetchFileLogPage();
        ShowFileLogPage();
    }
    // Refresh stays disabled until OnUrlChange sees the person type in the URL field.
    if (CWnd* setUrl = GetDlgItem(IDC_HISTORY_SET_URL))
        setUrl->EnableWindow(FALSE);
    return TRUE;
}

// Sets each control it handles for the new page without regard to the page before, so pages can be
// switched in any order. Ids that have no control are passed over.
void CHistoryDlg::ShowPageControls(int page) {
    auto show = [this](int id, bool visible) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    auto enable = [this](int id, bool enabled) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enabled ? TRUE : FALSE);
    };
    for (int id : kFileControls)
        show(id, page == 0);
    for (int id : kRevisionPropertyButtons)
        show(id, page != 2);
    for (int id : kLogControls)
        show(id, page != 2);
    show(IDC_HISTORY_URL, true);
    // On the file log page the URL is only for reading: OnSetUrl does nothing there, so its button
    // and the browse button are hidden too.
    enable(IDC_HISTORY_URL, page != 0);
    show(IDC_HISTORY_SET_URL, page != 0);
    show(IDC_HISTORY_BROWSE, page != 0);
    // The tree covers the same area as the two lists, so it may be visible only while they are
    // hidden.
    show(IDC_HISTORY_GRAPH, page == 2);
}

void CHistoryDlg::ShowFileLogPage() {
    SetWindowText(Tr("File log"));
    ListMode = 1;
    for (int id : kRevisionPropertyButtons)
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(TRUE);
    FillFileLogList();
    ShowPageControls(0);
}

// Coming back to this page reuses the log already held. OnSetUrl clears ProjectLog to force a new
// fetch, and a log that came back empty is asked for again at each visit.
void CHistoryDlg::ShowProjectLogPage() {
    SetWindowText(Tr("Project history"));
    for (int id : kRevisionPropertyButtons)
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(TRUE);
    if (ProjectLog.empty())
        FetchProjectLogPage();
    FillProjectLogList();
    ShowPageControls(1);
}

// ListMode 3 makes OnSetUrl take the field's text as the graph's URL. The hook is called at every
// visit, after the controls are switched; GraphBuilt is what tells it that the tree is still
// current.
void CHistoryDlg::ShowGraphPage() {
    SetWindowText(Tr("Repository graph"));
    ListMode = 3;
    UrlEdit.SetWindowText(GraphUrl.c_str());
    ShowPageControls(2);
    if (Hooks().FillGraph != nullptr)
        Hooks().FillGraph(*this);
}

void CHistoryDlg::OnTabClick(NMHDR*, LRESULT* result) {
    *result = 0;
    const int page = Tabs.GetCurSel() - (ChooseRevision ? 1 : 0);
    // A click on the tab of the shown page ends here, so its list is not filled again.
    if (page == CurrentPage)
        return;
    CurrentPage = page;
    // Both logs share the one "Next" button, so its state has to follow the log being switched to.
    auto enableNext = [this](bool more) {
        if (CWnd* next = GetDlgItem(IDC_HISTORY_NEXT))
            next->EnableWindow(more ? TRUE : FALSE);
    };
    switch (page) {
    case 0:
        enableNext(FileLogMore);
        ShowFileLogPage();
        break;
    case 1:
        enableNext(ProjectLogMore);
        ShowProjectLogPage();
        break;
    case 2:
        ShowGraphPage();
        break;
    default:
        break;
    }
}

void CHistoryDlg::OnUrlChange() {
    // Only what the person types asks for a refresh; text the dialog sets does not.
    CWnd* focus = CWnd::GetFocus();
    if (focus != nullptr && focus->GetSafeHwnd() == UrlEdit.GetSafeHwnd())
        if (CWnd* setUrl = GetDlgItem(IDC_HISTORY_SET_URL))
            setUrl->EnableWindow(TRUE);
}

void CHistoryDlg::OnUrlUpdate() {}

void CHistoryDlg::OnSetUrl() {
    CString text;
    UrlEdit.GetWindowText(text);
    if (ListMode == 2) {
        text.Trim();
        ProjectUrl = text;
        // An empty log is what makes ShowProjectLogPage fetch. The start revision, the URL of a
        // followed copy and the "more" flag belong to the old URL as well, so they are reset with
        // it.
        ProjectLog.clear();
        // Tells the new history from the old one: both have list mode 2, so the mode alone would
        // not show that the rows on screen belong to another URL.
        ++projectGeneration_;
        ProjectLogStart = "HEAD";
        ProjectLogUrl.Empty();
        ProjectLogMore = true;
        if (CWnd* next = GetDlgItem(IDC_HISTORY_NEXT))
            next->EnableWindow(TRUE);
        ShowProjectLogPage();
    } else if (ListMode == 3) {
        text.TrimLeft();
        size_t end = text.size();
        // Takes off blanks and slashes in any mix: "ROOT/trunk/ /" becomes "ROOT/trunk". A text of
        // nothing else ends up empty.
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '/'))
            --end;
        GraphUrl = text.substr(0, end);
        // Must be cleared before the page is shown, or the hook would keep the graph of the former
        // URL.
        GraphBuilt = false;
        ShowGraphPage();
    } else {
        return;
    }
    if (CWnd* setUrl = GetDlgItem(IDC_HISTORY_SET_URL))
        setUrl->EnableWindow(FALSE);
}

void CHistoryDlg::OnBrowseUrl() {
    CString text;
    UrlEdit.GetWindowText(text);
    text.Trim();
    CStr root;
    if (!Context || !Context->GetRepositoryRoot(text.c_str(), root)) {
        const CStr message = CStr(Tr("Invalid URL (\"")) + text + "\").";
        MessageBox(message.c_str(), Tr("Error"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Hooks().BrowseRepository == nullptr) {
        ShowNotAvailable(Tr("The repository browser is not available yet."));
        return;
    }
    // The module is what follows the root and its slash: with "ROOT/trunk/a" and root "ROOT",
    // Mid(5) gives "trunk/a". If the text is no longer than the root, the browser opens at the
    // root. This relies on the text beginning with the root as returned.
    CStr module = text.GetLength() > root.GetLength() ? CStr(text.Mid(root.GetLength() + 1)) : CStr();
    if (Hooks().BrowseRepository(this, *Context.get(), root, module) != IDOK)
        return;
    // The choice goes through the URL field because OnSetUrl reads its text from there, so a
    // browsed URL is handled just like a typed one.
    UrlEdit.SetWindowText((root + "/" + module).c_str());
    OnSetUrl();
}

BOOL CHistoryDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // While a fetch runs the dialog is disabled: the wait cursor stays over it.
    CWnd* active = CWnd::GetActiveWindow();
    // With no active window the dialog's own state decides. Returning TRUE below ends the handling
    // of the message, so the default cursor does not replace the wait cursor.
    CWnd* asked = active != nullptr ? active : this;
    if (!asked->IsWindowEnabled()) {
        ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

// The text is shown as given, so callers translate it first.
void CHistoryDlg::ShowNotAvailable(const char* what) {
    MessageBox(what, Tr("Info"), MB_OK | MB_ICONINFORMATION);
}

// The hook is looked up at each click, so one installed while the dialog is open takes effect at
// once. The three commands below work the same way.
void CHistoryDlg::OnDifference() {
    if (Hooks().Difference != nullptr)
        Hooks().Difference(*this);
    else
        ShowNotAvailable(Tr("The difference command is not available yet."));
}

void CHistoryDlg::OnSolveConflict() {
    if (Hooks().SolveConflict != nullptr)
        Hooks().SolveConflict(*this);
    else
        ShowNotAvailable(Tr("The conflict command is not available yet."));
}

void CHistoryDlg::OnChangeType() {
    if (Hooks().ChangeType != nullptr)
        Hooks().ChangeType(*this);
    else
        ShowNotAvailable(Tr("The file type command is not available yet."));
}

// One handler serves the id range from IDC_HISTORY_VIEW to IDC_HISTORY_GET, 1045 to 1047, with
// Annotate between them. These ids have to stay next to each other, and no other command may be
// given an id in that range.
void CHistoryDlg::OnVersionCommand(UINT id) {
    if (Hooks().VersionCommand != nullptr)
        Hooks().VersionCommand(*this, id);
    else
        ShowNotAvailable(Tr("The version commands are not available yet."));
}
