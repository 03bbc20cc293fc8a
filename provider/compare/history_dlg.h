// The history dialog: the log of one file of the project, the history of the project's repository
// folder and the revision graph, with the commands that work on a revision. It also serves as the
// revision chooser of a repository URL (choose-revision mode: one page, an OK button).
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"
#include "provider/operations/history_records.h"

#include <string>
#include <vector>

inline constexpr UINT IDD_HISTORY = 1001;
inline constexpr int IDC_HISTORY_LOG_TEXT = 1008;
inline constexpr int IDC_HISTORY_PROJECT_PAGE = 1011;
inline constexpr int IDC_HISTORY_TYPE = 1021;
inline constexpr int IDC_HISTORY_REVISIONS = 1026;
inline constexpr int IDC_HISTORY_PATHS = 1032;
inline constexpr int IDC_HISTORY_DIFFERENCE = 1044;
inline constexpr int IDC_HISTORY_VIEW = 1045;
inline constexpr int IDC_HISTORY_ANNOTATE = 1046;
inline constexpr int IDC_HISTORY_GET = 1047;
inline constexpr int IDC_HISTORY_SOLVE_CONFLICT = 1048;
inline constexpr int IDC_HISTORY_CHANGE_TYPE = 1051;
inline constexpr int IDC_HISTORY_LOG_LABEL = 1087;
inline constexpr int IDC_HISTORY_TYPE_LABEL = 1088;
inline constexpr int IDC_HISTORY_UPDATE_LOG = 1127;
inline constexpr int IDC_HISTORY_UPDATE_DATE = 1128;
inline constexpr int IDC_HISTORY_UPDATE_AUTHOR = 1129;
inline constexpr int IDC_HISTORY_URL = 1130;
inline constexpr int IDC_HISTORY_SET_URL = 1131;
inline constexpr int IDC_HISTORY_GRAPH = 1132;
inline constexpr int IDC_HISTORY_NEXT = 1133;
inline constexpr int IDC_HISTORY_BROWSE = 1134;
inline constexpr int IDC_HISTORY_TABS = 1135;
inline constexpr int IDC_HISTORY_URL_LABEL = 1136;

// The items of the MIME type box, in order: "_unassigned_", then each type, most followed by
// blanks up to column 35 and the type's usual file extensions.
const std::vector<std::string>& MimeTypeItems();

// Whether a link's text is a web address (as opposed to an issue id).
bool IsLinkUrl(const CStr& text);

class CHistoryDlg : public CDialog {
public:
    explicit CHistoryDlg(CWnd* parent = nullptr);
    ~CHistoryDlg() override;

    // The template of resource 1001, registered with the dialog layer.
    static void RegisterTemplate();

    // Storing a context takes a reference and releases the one held before.
    void SetContext(IKwScc* context);

    // Controls.
    CRichEditCtrl LogText;
    CTabCtrl Tabs;
    CTreeCtrl GraphTree;
    CEdit UrlEdit;
    CComboBox TypeCombo;
    CListCtrl RevisionList;
    CListCtrl PathList;

    RootPtr<IKwScc> Context;
    // The file whose log is shown; empty in choose-revision mode.
    CStr FilePath;
    // Set when a command wrote another version over the file.
    int Reloaded = 0;
    bool ChooseRevision = false;
    // The revision of the row that changed last: the answer of choose-revision mode.
    CStr SelectedRevision;
    CStr ProjectUrl;
    HistoryMap FileLog;
    HistoryMap ProjectLog;
    CStr FileUrl;
    CStr GraphUrl;
    CStr FileLogStart = "HEAD";
    CStr ProjectLogStart = "HEAD";
    // Where the next project page is asked after a copy was followed; empty: ProjectUrl.
    CStr ProjectLogUrl;
    int PageSize = 20;
    // 1: the list holds the file log, 2: the project history, 3: the graph page is shown.
    int ListMode = 1;
    bool GraphBuilt = false;
    bool FileLogMore = true;
    bool ProjectLogMore = true;
    int CurrentPage = 0;
    CStr IssueUrl;
    CStr IssueMessageTemplate;
    CStr IssueLogRegex1;
    CStr IssueLogRegex2;
    CImageList Images;

    // Pages.
    void ShowFileLogPage();
    void ShowProjectLogPage();
    void ShowGraphPage();
    // Shows and enables the controls of a page (0 file log, 1 project history, 2 graph).
    void ShowPageControls(int page);

    // The logs, a page at a time, and the revision list.
    void FetchFileLogPage();
    void FetchProjectLogPage();
    void FillFileLogList();
    void FillProjectLogList();

    // Revision properties of the first selected row.
    bool GetSelectedRevisionProperty(const char* name, std::string& value);
    bool SetSelectedRevisionProperty(const char* name, const char* newValue, std::string& stored, int& row,
                                     std::string& revision);

    // Issue-tracker links in the log text.
    void LoadIssueTrackerProperties();
    void MarkIssueLinks();
    void MarkLink(const CHARRANGE& range);
    CStr MakeIssueUrl(const CStr& id) const;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnDifference();
    void OnVersionCommand(UINT id);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnChangeType();
    void OnRevisionChanged(NMHDR* header, LRESULT* result);
    void OnUpdateLog();
    void OnUpdateDate();
    void OnUpdateAuthor();
    void OnSetUrl();
    void OnSolveConflict();
    void OnNextRevisions();
    void OnRevisionClick(NMHDR* header, LRESULT* result);
    void OnTabClick(NMHDR* header, LRESULT* result);
    void OnBrowseUrl();
    void OnUrlChange();
    void OnUrlUpdate();

    DECLARE_MESSAGE_MAP()

private:
    // The first selected row of the revision list, its revision text and its entry; false (after
    // the warning) when no row is selected.
    bool FirstSelectedRow(int& row, CStr& revision);
    CHistoryEntry EntryOf(const CStr& revision) const;
    // The URL the revision properties of an entry are asked at; false when none can be made.
    bool RevisionUrl(const CHistoryEntry& entry, CStr& url);
    // Writes a changed value into both logs, in each only where the revision is held.
    void UpdateLogs(const CStr& revision, CStr CHistoryEntry::*field, const CStr& value);
    void FillRevisionList(int mode);
    void AddRevisionRow(int row, const CHistoryEntry& entry);
    void PagingResult(size_t pageSize, bool hadEntries, bool& more);
    void ShowNotAvailable(const char* what);

    // What the revision list shows: the log (its mode and, for the project history, which fetch
    // since the last refresh) and how many of its entries.
    int shownMode_ = 0;
    unsigned shownGeneration_ = 0;
    unsigned projectGeneration_ = 0;
    size_t shownCount_ = 0;
};

// What the history dialog reaches in other parts, installed by the parts that build them. An
// unset entry makes its command report that it is not available.
struct HistoryDialogHooks {
    // The graph page's content: builds the graph of GraphUrl into GraphTree unless GraphBuilt.
    void (*FillGraph)(CHistoryDlg& dialog) = nullptr;
    // The one-value editor without a parent: IDOK with the edited value in value.
    int (*EditValue)(const CStr& caption, CStr& value) = nullptr;
    // The repository browser at root, opening module first: IDOK with the chosen module in module.
    int (*BrowseRepository)(CWnd* parent, IKwScc& context, const CStr& root, CStr& module) = nullptr;
    // "Difference", "Solve conflict", "Change type".
    void (*Difference)(CHistoryDlg& dialog) = nullptr;
    void (*SolveConflict)(CHistoryDlg& dialog) = nullptr;
    void (*ChangeType)(CHistoryDlg& dialog) = nullptr;
    // "View", "Annotate", "Get (overwrite)", by the button's id.
    void (*VersionCommand)(CHistoryDlg& dialog, UINT id) = nullptr;
    // Opens a link that passed the dialog's checks (an http, https or mailto address).
    bool (*OpenLink)(const std::string& url) = nullptr;
};

// The entries that are not null replace those installed before.
void InstallHistoryDialogHooks(const HistoryDialogHooks& hooks);
const HistoryDialogHooks& HistoryHooks();

// The history dialog of one file, as SccHistory shows it; reload is set when it wrote another
// version over the file.
int RunHistoryDialog(HWND owner, IKwScc& context, const char* file, bool* reload);

// The revision chooser of a repository URL: IDOK with the revision of the row chosen last in
// revision (empty when no row was chosen).
int ChooseRepositoryRevision(CWnd* parent, IKwScc& context, const CStr& url, CStr& revision);

// Fills the hooks of the file log page's commands: difference, conflict, file type and versions.
void InstallHistoryCommands();

// Registers the template and installs the history entry of the export and the file log page's
// commands. Once per process.
void InstallHistoryDialog();
