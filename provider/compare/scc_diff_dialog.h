// The difference dialog: two files (or three, with a common ancestor), each at a version (the local
// file, its base, the newest repository version or a logged revision), and the tool that compares
// them. GO fetches every chosen version into a file, starts the tool and deletes the copies.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/filepath.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <map>

inline constexpr UINT IDD_SCC_DIFF = 1002;
inline constexpr int IDC_DIFF_FIRST_VERSION = 1013;
inline constexpr int IDC_DIFF_TOOL = 1014;
inline constexpr int IDC_DIFF_EXE = 1015;
inline constexpr int IDC_DIFF_EXE_BROWSE = 1016;
inline constexpr int IDC_DIFF_TWO_WAY = 1017;
inline constexpr int IDC_DIFF_THREE_WAY = 1018;
inline constexpr int IDC_DIFF_FIRST_BROWSE = 1019;
inline constexpr int IDC_DIFF_SECOND_VERSION = 1021;
inline constexpr int IDC_DIFF_SECOND_BROWSE = 1022;
inline constexpr int IDC_DIFF_ANCESTOR_VERSION = 1024;
inline constexpr int IDC_DIFF_ANCESTOR_BROWSE = 1025;
inline constexpr int IDC_DIFF_SHIFT_ONLY = 1052;
inline constexpr int IDC_DIFF_FIRST_PATH = 1117;
inline constexpr int IDC_DIFF_SECOND_PATH = 1118;
inline constexpr int IDC_DIFF_ANCESTOR_PATH = 1119;

// One version a person may pick: "LOCAL", "LOCALBASE", "HEAD" or a revision number, and the local
// path or URL it is taken from.
struct VersionChoice {
    CStr Version;
    CStr Path;
};

// The entries behind a version list, keyed by the item's index in its (unsorted) list.
using VersionChoices = std::map<int, VersionChoice>;

// What a fetch gave: nothing (the reason is in LastErrorText), the local file itself, or a copy
// alone in a new temporary folder that may be deleted as a whole.
enum class Fetched { Failed = 0, LocalFile = 1, TemporaryCopy = 2 };

class CSccDiffDialog : public CDialog {
public:
    explicit CSccDiffDialog(CWnd* parent = nullptr);
    ~CSccDiffDialog() override;

    // Storing a session takes a reference and releases the one held before.
    void SetContext(IKwScc* session);

    CStr FilePath;
    // Revisions chosen in the history (two or three, top to bottom); not owned.
    const CStrList* PresetRevisions = nullptr;
    int ShiftOnly = 0;

    // The version lists and their entries (the three lists at once when list is null).
    void FillVersions(const char* path, CComboBox* list, VersionChoices* choices, bool withHistory);
    // Turns a version into a file a tool can open.
    Fetched FetchVersion(const char* path, const char* version, CFilePath& out);

    // The template of resource 1002, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnBrowseExe();
    void OnToolChange();
    void OnBrowseFirst();
    void OnBrowseSecond();
    void OnBrowseAncestor();
    void OnFirstPathChange();
    void OnSecondPathChange();
    void OnAncestorPathChange();
    void OnFirstVersionDropDown();
    void OnSecondVersionDropDown();
    void OnAncestorVersionDropDown();

    DECLARE_MESSAGE_MAP()

private:
    // One row of files: its path list, version list, entries and whether the versions lack the
    // file's history.
    struct Row {
        CComboBox* PathCombo;
        CComboBox* VersionCombo;
        VersionChoices* Choices;
        bool* Stale;
    };
    Row FirstRow();
    Row SecondRow();
    Row AncestorRow();

    void PathChanged(const Row& row);
    void VersionDropDown(const Row& row);
    void BrowseRepository(const Row& row, bool ancestor);
    void ToolEditable(bool editable);
    void SelectPreset(CComboBox& list, const VersionChoices& choices, const CStr& revision);
    // The reason a fetch failed, shown over the dialog.
    void ReportFetchFailure(const CStr& reason);

    CComboBox SecondPathCombo;
    CComboBox FirstPathCombo;
    CComboBox AncestorPathCombo;
    CComboBox SecondVersionCombo;
    CComboBox FirstVersionCombo;
    CComboBox AncestorVersionCombo;
    CButton SecondBrowseButton;
    CButton AncestorBrowseButton;
    CButton FirstBrowseButton;
    CEdit ThreeWayEdit;
    CEdit TwoWayEdit;
    CButton ExeBrowseButton;
    CComboBox ToolCombo;
    CEdit ExeEdit;

    RootPtr<IKwScc> Context;
    CStr TortoiseMergePath;
    VersionChoices FirstChoices;
    VersionChoices SecondChoices;
    VersionChoices AncestorChoices;
    bool FirstStale = false;
    bool SecondStale = false;
    bool AncestorStale = false;
};

// The repository browser that the "..." buttons of the file rows open, installed by the part that
// builds it. In: the repository root and the module below it to show first. Out, after IDOK: the
// chosen file's path below the root, beginning with "/".
struct RepositoryFileRequest {
    CStr Root;
    CStr Module;
    CStr FileName;
};
using RepositoryFileBrowser = int (*)(CWnd* parent, IKwScc& session, RepositoryFileRequest& request);
void InstallRepositoryFileBrowser(RepositoryFileBrowser browser);

// Shows the difference dialog for a file (the history dialog passes its chosen revisions).
int RunDiffDialog(HWND owner, IKwScc& session, const char* file, const CStrList* presetRevisions);

// Registers the dialog's template and installs it as the exports' difference dialog. Once per
// process, before the first session is made.
void InstallDiffDialog();
