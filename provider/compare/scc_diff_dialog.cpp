/*
 * Lets a person pick two or three file versions and a compare tool, then fetches the versions and
 * starts the tool. Each file row pairs a version list with a map from list index to version and
 * path; OnInitDialog fills these, PathChanged refills one row, and OnOK looks the selections up in
 * them. Settings are read from the session when the dialog opens and written back on GO. The
 * template has to be registered before a dialog is shown, which InstallDiffDialog does ahead of
 * publishing the entry point.
 */
#include "provider/compare/scc_diff_dialog.h"

#include "platform/ui/dialogcore.h"
#include "platform/win/registry.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/process_state.h"
#include "provider/core/text_convert.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

#include <atomic>
#include <cstdlib>

namespace {

// Null until InstallRepositoryFileBrowser stores a function; BrowseRepository then shows a message
// instead of opening a browser.
std::atomic<RepositoryFileBrowser> InstalledBrowser{nullptr};

constexpr const char* kTwoWayDefault = "%first %second";
constexpr const char* kThreeWayDefault = "%first %second %ancestor";

CStr Option(IKwScc* session, const char* path, const char* fallback) {
    // The fallback goes in first, so it is what the caller gets when there is no session.
    CStr value = fallback;
    if (session != nullptr)
        session->GetOption(path, value);
    return value;
}

CStr WindowText(const CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return text;
}

VersionChoice ChoiceAt(const VersionChoices& choices, int index) {
    // A list without a selection gives index -1, which has no entry, so the result is a choice
    // with empty version and path. Using find keeps the lookup from adding entries.
    auto found = choices.find(index);
    return found != choices.end() ? found->second : VersionChoice{};
}

// TortoiseSVN's merge program, when it is installed.
CStr TortoiseMergeProgram() {
    // An empty result means the tool is not offered: OnInitDialog then leaves the third entry out
    // of the tool list. A value longer than the buffer makes the query fail and ends the same way.
    win::UniqueKey key;
    if (win::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TortoiseSVN", 0, KEY_READ, key.Out()) !=
        ERROR_SUCCESS)
        return CStr();
    char buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (win::RegQueryValueExA(key.Get(), "TMergePath", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                              &size) != ERROR_SUCCESS ||
        size == 0)
        return CStr();
    // Registry strings need not be stored with a closing null, so the length is bounded by the
    // buffer.
    return CStr(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

} // namespace

void CSccDiffDialog::RegisterTemplate() {
    using namespace ui::rc;
    // Only the path lists add CBS_SORT. The version lists must keep insertion order because
    // VersionChoices is keyed by item index, and the tool list because OnToolChange gives its
    // positions 0, 1 and 2 fixed meanings.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;
    constexpr DWORD kEdit = ES_AUTOHSCROLL;
    // The labels hold the texts the dialog shows, which are shorter than its first drafts.
    ui::DialogTemplate t;
    t.id = IDD_SCC_DIFF;
    t.caption = "Diff local file with source control version";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 320;
    t.cy = 234;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // The labels carry the plain numbers 1091 to 1102 so that OnInitDialog can replace their texts
    // with translations; a number changed here must be changed there too.
    t.controls = {
        DefPushButton("GO", IDOK, 217, 215, 40, 14),
        PushButton("Cancel", IDCANCEL, 275, 215, 40, 14),
        GroupBox("Diff these files", 1091, 5, 5, 310, 126),
        RText("Diff file :", 1092, 7, 19, 60, 8),
        ComboBox(IDC_DIFF_FIRST_PATH, 72, 17, 216, 30, kList | CBS_SORT),
        PushButton("...", IDC_DIFF_FIRST_BROWSE, 294, 16, 15, 13),
        RText("version :", 1093, 7, 36, 60, 8),
        ComboBox(IDC_DIFF_FIRST_VERSION, 72, 34, 237, 101, kList),
        RText("With file :", 1099, 7, 58, 60, 8),
        ComboBox(IDC_DIFF_SECOND_PATH, 72, 56, 216, 30, kList | CBS_SORT),
        PushButton("...", IDC_DIFF_SECOND_BROWSE, 294, 55, 15, 13),
        RText("version :", 1100, 7, 75, 60, 8),
        ComboBox(IDC_DIFF_SECOND_VERSION, 72, 73, 237, 101, kList),
        RText("Ancestor file :", 1101, 7, 97, 60, 8),
        ComboBox(IDC_DIFF_ANCESTOR_PATH, 72, 96, 216, 30, kList | CBS_SORT),
        PushButton("...", IDC_DIFF_ANCESTOR_BROWSE, 293, 94, 15, 13),
        RText("version :", 1102, 7, 115, 60, 8),
        ComboBox(IDC_DIFF_ANCESTOR_VERSION, 71, 113, 237, 101, kList),
        GroupBox("Diff tool selection", 1094, 5, 137, 310, 72),
        RText("Use for diff :", 1095, 7, 152, 60, 8),
        ComboBox(IDC_DIFF_TOOL, 72, 150, 237, 60, kList),
        RText("External exe :", 1096, 7, 171, 60, 8),
        EditText(IDC_DIFF_EXE, 72, 169, 216, 13, kEdit),
        PushButton("...", IDC_DIFF_EXE_BROWSE, 294, 169, 15, 13),
        RText("2-way cmd :", 1097, 7, 190, 60, 8),
        EditText(IDC_DIFF_TWO_WAY, 71, 188, 85, 13, kEdit),
        RText("3-way cmd :", 1098, 157, 190, 62, 8),
        EditText(IDC_DIFF_THREE_WAY, 223, 188, 86, 13, kEdit),
        AutoCheckBox("Display only if shift key is down", IDC_DIFF_SHIFT_ONLY, 11, 215, 200, 10),
    };
    ui::RegisterTemplate(t);
}

CSccDiffDialog::CSccDiffDialog(CWnd* parent) : CDialog(IDD_SCC_DIFF, parent) {}

CSccDiffDialog::~CSccDiffDialog() = default;

void CSccDiffDialog::SetContext(IKwScc* session) {
    Context = RootPtr<IKwScc>(session);
}

void CSccDiffDialog::DoDataExchange(CDataExchange* dx) {
    // Binds the control members to their windows. The first run comes from CDialog::OnInitDialog,
    // so no list, edit or button member can be used before that call. ShiftOnly is the one plain
    // value that travels both ways through UpdateData.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DIFF_SECOND_PATH, SecondPathCombo);
    DDX_Control(dx, IDC_DIFF_FIRST_PATH, FirstPathCombo);
    DDX_Control(dx, IDC_DIFF_ANCESTOR_PATH, AncestorPathCombo);
    DDX_Control(dx, IDC_DIFF_SECOND_VERSION, SecondVersionCombo);
    DDX_Control(dx, IDC_DIFF_FIRST_VERSION, FirstVersionCombo);
    DDX_Control(dx, IDC_DIFF_ANCESTOR_VERSION, AncestorVersionCombo);
    DDX_Control(dx, IDC_DIFF_SECOND_BROWSE, SecondBrowseButton);
    DDX_Control(dx, IDC_DIFF_ANCESTOR_BROWSE, AncestorBrowseButton);
    DDX_Control(dx, IDC_DIFF_FIRST_BROWSE, FirstBrowseButton);
    DDX_Control(dx, IDC_DIFF_THREE_WAY, ThreeWayEdit);
    DDX_Control(dx, IDC_DIFF_TWO_WAY, TwoWayEdit);
    DDX_Control(dx, IDC_DIFF_EXE_BROWSE, ExeBrowseButton);
    DDX_Control(dx, IDC_DIFF_TOOL, ToolCombo);
    DDX_Control(dx, IDC_DIFF_EXE, ExeEdit);
    DDX_Check(dx, IDC_DIFF_SHIFT_ONLY, ShiftOnly);
}

// clang-format off
BEGIN_MESSAGE_MAP(CSccDiffDialog, CDialog)
    ON_BN_CLICKED(IDC_DIFF_EXE_BROWSE, &CSccDiffDialog::OnBrowseExe)
    ON_CBN_SELCHANGE(IDC_DIFF_TOOL, &CSccDiffDialog::OnToolChange)
    ON_BN_CLICKED(IDC_DIFF_FIRST_BROWSE, &CSccDiffDialog::OnBrowseFirst)
    ON_BN_CLICKED(IDC_DIFF_SECOND_BROWSE, &CSccDiffDialog::OnBrowseSecond)
    ON_BN_CLICKED(IDC_DIFF_ANCESTOR_BROWSE, &CSccDiffDialog::OnBrowseAncestor)
    ON_CBN_SELCHANGE(IDC_DIFF_FIRST_PATH, &CSccDiffDialog::OnFirstPathChange)
    ON_CBN_SELCHANGE(IDC_DIFF_SECOND_PATH, &CSccDiffDialog::OnSecondPathChange)
    ON_CBN_SELCHANGE(IDC_DIFF_ANCESTOR_PATH, &CSccDiffDialog::OnAncestorPathChange)
    ON_CBN_DROPDOWN(IDC_DIFF_FIRST_VERSION, &CSccDiffDialog::OnFirstVersionDropDown)
    ON_CBN_DROPDOWN(IDC_DIFF_SECOND_VERSION, &CSccDiffDialog::OnSecondVersionDropDown)
    ON_CBN_DROPDOWN(IDC_DIFF_ANCESTOR_VERSION, &CSccDiffDialog::OnAncestorVersionDropDown)
END_MESSAGE_MAP()
// clang-format on

CSccDiffDialog::Row CSccDiffDialog::FirstRow() {
    // A Row holds pointers to the dialog's own members, so the shared handlers change this
    // dialog's lists, entries and flag directly. It must not outlive the dialog.
    return {&FirstPathCombo, &FirstVersionCombo, &FirstChoices, &FirstStale};
}

CSccDiffDialog::Row CSccDiffDialog::SecondRow() {
    return {&SecondPathCombo, &SecondVersionCombo, &SecondChoices, &SecondStale};
}

CSccDiffDialog::Row CSccDiffDialog::AncestorRow() {
    return {&AncestorPathCombo, &AncestorVersionCombo, &AncestorChoices, &AncestorStale};
}

BOOL CSccDiffDialog::OnInitDialog() {
    // The conflict question comes before any control is set up, so choosing the conflict editor
    // can leave at once. The caller then gets IDCANCEL, as no comparison took place.
    LONG status = 0;
    if (Context && Context->QueryInfo(FilePath.c_str(), &status, false) &&
        (status & SCC_STATUS_MERGED) != 0 &&
        MessageBox(
            Tr("You asked to show differences for file with conflicts.\n\nDo you want to open conflict "
               "editor instead of differences dialog?"),
            Tr("Question"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Context->ResolveConflict(FilePath.c_str(), true);
        EndDialog(IDCANCEL);
        return FALSE;
    }

    CDialog::OnInitDialog();
    TortoiseMergePath = TortoiseMergeProgram();

    for (CComboBox* paths : {&FirstPathCombo, &SecondPathCombo, &AncestorPathCombo})
        paths->SetCurSel(paths->AddString(FilePath.c_str()));
    // The null arguments fill all three version lists in one call. History is asked for only when
    // revisions were preset, because SelectPreset can select a logged revision only if the list
    // contains it.
    FillVersions(FilePath.c_str(), nullptr, nullptr, PresetRevisions != nullptr);

    if (PresetRevisions == nullptr || PresetRevisions->size() < 2) {
        FirstVersionCombo.SetCurSel(0);
        SecondVersionCombo.SetCurSel(1);
        AncestorPathCombo.SetCurSel(-1);
    } else {
        const CStrList& preset = *PresetRevisions;
        // Three presets "9", "7", "4" give first 9, ancestor 7 and second 4: the middle one is the
        // ancestor. Two presets "9", "4" give first 9 and second 4, and revisions beyond the third
        // are ignored.
        const bool threeWay = preset.size() >= 3;
        SelectPreset(FirstVersionCombo, FirstChoices, preset[0]);
        SelectPreset(SecondVersionCombo, SecondChoices, threeWay ? preset[2] : preset[1]);
        if (threeWay)
            SelectPreset(AncestorVersionCombo, AncestorChoices, preset[1]);
    }

    ToolCombo.AddString(Tr("SVN conflict editor ( built-in )"));
    ToolCombo.AddString(Tr("External merge/compare tool"));
    if (!TortoiseMergePath.empty())
        ToolCombo.AddString(Tr("TortoiseSVN merge/compare tool"));
    TwoWayEdit.SetWindowText(Option(Context.get(), "/DIFF/DIFF2PARAM", kTwoWayDefault).c_str());
    ThreeWayEdit.SetWindowText(Option(Context.get(), "/DIFF/DIFF3PARAM", kThreeWayDefault).c_str());
    // A stored "2" selects entry 1, since the TortoiseSVN entry is only a shortcut that fills in
    // the external tool, and it may be absent from the list. Text that is not a number reads as 0,
    // the built-in editor.
    const CStr tool = Option(Context.get(), "/DIFF/DIFFTOOL", "0");
    ToolCombo.SetCurSel(tool == "2" ? 1 : static_cast<int>(std::strtoul(tool.c_str(), nullptr, 10)));
    if (ToolCombo.GetCurSel() != 1)
        ToolEditable(false);
    ExeEdit.SetWindowText(Option(Context.get(), "/DIFF/DIFFEXE", "").c_str());

    ShiftOnly = Option(Context.get(), "/DIALOG/DIFFSHIFT", "0") == "1" ? 1 : 0;
    // GetKeyState returns a negative value while the key is down, so this branch runs when Shift
    // is up.
    if (ShiftOnly != 0 && ui::GetKeyState(VK_SHIFT) >= 0) {
        // Shown only while Shift is held: otherwise GO runs with what is preselected, unseen.
        ShowWindow(SW_HIDE);
        // Posted rather than called, so OnOK runs after this method has returned. By then
        // UpdateData(FALSE) has set the check box; an immediate OnOK would read it back unticked
        // and store the option as "0".
        PostMessage(WM_COMMAND, IDOK);
    }
    UpdateData(FALSE);

    SetWindowText(Tr("Diff local file with source control version"));
    SetDlgItemText(IDOK, Tr("GO"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    SetDlgItemText(1091, Tr("Diff these files"));
    SetDlgItemText(1092, Tr("Diff file :"));
    SetDlgItemText(1093, Tr("version :"));
    SetDlgItemText(1099, Tr("With file :"));
    SetDlgItemText(1100, Tr("version :"));
    SetDlgItemText(1101, Tr("Ancestor file :"));
    SetDlgItemText(1102, Tr("version :"));
    SetDlgItemText(1094, Tr("Diff tool selection"));
    SetDlgItemText(1095, Tr("Use for diff :"));
    SetDlgItemText(1096, Tr("External exe :"));
    SetDlgItemText(1097, Tr("2-way cmd :"));
    SetDlgItemText(1098, Tr("3-way cmd :"));
    SetDlgItemText(IDC_DIFF_SHIFT_ONLY, Tr("Display only if shift key is down"));

    // The exports open the dialog without the file's history: the first list gains it when opened.
    FirstStale = true;
    return TRUE;
}

void CSccDiffDialog::SelectPreset(CComboBox& list, const VersionChoices& choices, const CStr& revision) {
    // Minus one stays when no entry has the revision, and SetCurSel(-1) then clears the selection.
    // If several entries match, the one with the highest index wins, as the map runs in index
    // order.
    int found = -1;
    for (const auto& [index, choice] : choices)
        if (choice.Version == revision)
            found = index;
    list.SetCurSel(found);
}

void CSccDiffDialog::ToolEditable(bool editable) {
    // The edits become read-only instead of disabled, so their text can still be selected and
    // copied. The ancestor row follows the tool fields and is open to input only with the external
    // tool.
    ExeEdit.SetReadOnly(!editable);
    TwoWayEdit.SetReadOnly(!editable);
    ThreeWayEdit.SetReadOnly(!editable);
    ExeBrowseButton.EnableWindow(editable);
    AncestorPathCombo.EnableWindow(editable);
    AncestorBrowseButton.EnableWindow(editable);
    AncestorVersionCombo.EnableWindow(editable);
}

void CSccDiffDialog::OnToolChange() {
    // The case numbers are the positions in which OnInitDialog adds the tools; entry 2 exists only
    // if TortoiseMergePath is not empty.
    switch (ToolCombo.GetCurSel()) {
    case 0:
        ToolEditable(false);
        break;
    case 1:
        ToolEditable(true);
        break;
    case 2:
        // TortoiseSVN's tool is the external tool with its program and templates filled in.
        ToolCombo.SetCurSel(1);
        ExeEdit.SetWindowText(TortoiseMergePath.c_str());
        TwoWayEdit.SetWindowText("/base:%first /mine:%second");
        ThreeWayEdit.SetWindowText("/base:%first /mine:%second /theirs:%ancestor");
        // Selecting an entry from code sends no CBN_SELCHANGE, so case 1 does not run by itself
        // and the fields have to be unlocked here.
        ToolEditable(true);
        break;
    default:
        break;
    }
}

void CSccDiffDialog::OnBrowseExe() {
    // Programs here have no ".exe" ending to filter on or add.
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Programs (*)|*||", nullptr);
    if (chooser.DoModal() == IDOK)
        ExeEdit.SetWindowText(chooser.GetPathName());
}

void CSccDiffDialog::PathChanged(const Row& row) {
    // The dialog takes no input while the versions are being read. Both ways through the method
    // reach the matching EnableWindow(TRUE); an early return added between them would leave the
    // dialog locked.
    EnableWindow(FALSE);
    CStr path = WindowText(*row.PathCombo);
    path.Trim();
    if (!path.empty()) {
        // List and map are emptied together, because an old entry left in the map would tie a list
        // index to the wrong version. A blank path skips all this and leaves the row, including
        // its stale flag, as it was.
        row.VersionCombo->ResetContent();
        row.Choices->clear();
        FillVersions(path.c_str(), row.VersionCombo, row.Choices, true);
        row.VersionCombo->SetCurSel(0);
        *row.Stale = false;
    }
    EnableWindow(TRUE);
}

void CSccDiffDialog::VersionDropDown(const Row& row) {
    // Reading the history is put off until the list is first opened. PathChanged clears the flag
    // after refilling, so later openings keep the list and the person's selection.
    if (*row.Stale)
        PathChanged(row);
}

void CSccDiffDialog::OnFirstPathChange() {
    PathChanged(FirstRow());
}

void CSccDiffDialog::OnSecondPathChange() {
    PathChanged(SecondRow());
}

void CSccDiffDialog::OnAncestorPathChange() {
    PathChanged(AncestorRow());
}

void CSccDiffDialog::OnFirstVersionDropDown() {
    VersionDropDown(FirstRow());
}

void CSccDiffDialog::OnSecondVersionDropDown() {
    VersionDropDown(SecondRow());
}

void CSccDiffDialog::OnAncestorVersionDropDown() {
    VersionDropDown(AncestorRow());
}

void CSccDiffDialog::BrowseRepository(const Row& row, bool ancestor) {
    EnableWindow(FALSE);
    CStr path = WindowText(*row.PathCombo);
    // The ancestor row may have no path selected, as OnInitDialog clears it when there are no
    // presets. Its first path is then selected to give the browser a starting point.
    if (ancestor) {
        path.Trim();
        if (path.empty()) {
            row.PathCombo->SetCurSel(0);
            path = WindowText(*row.PathCombo);
        }
    }
    RepositoryFileRequest request;
    CStr url;
    // The extra 1 skips the slash after the root: with a root of 20 characters and a URL that goes
    // on with "/trunk/a.c", Mid(21) gives "trunk/a.c". On failure Root is emptied, so nothing the
    // call may have left there reaches the browser.
    if (Context && Context->GetUrlAndRoot(path.c_str(), url, request.Root))
        request.Module = url.Mid(request.Root.GetLength() + 1);
    else
        request.Root.Empty();

    // Loaded once, so the null check and the call use the same pointer even if another browser is
    // installed in between.
    const RepositoryFileBrowser browser = InstalledBrowser.load();
    if (browser == nullptr || !Context) {
        MessageBox(Tr("The repository browser is not available."), Tr("Information"),
                   MB_OK | MB_ICONINFORMATION);
    } else if (browser(this, *Context.get(), request) == IDOK) {
        // FileName begins with "/", so the two parts join without a separator.
        const CStr chosen = request.Root + request.FileName;
        // The path list is sorted, so the new item's position is known only from AddString.
        // Selecting it from code sends no change message, hence the direct call of PathChanged.
        row.PathCombo->SetCurSel(row.PathCombo->AddString(chosen.c_str()));
        PathChanged(row);
    }
    EnableWindow(TRUE);
}

void CSccDiffDialog::OnBrowseFirst() {
    BrowseRepository(FirstRow(), false);
}

void CSccDiffDialog::OnBrowseSecond() {
    BrowseRepository(SecondRow(), false);
}

void CSccDiffDialog::OnBrowseAncestor() {
    BrowseRepository(AncestorRow(), true);
}

void CSccDiffDialog::ReportFetchFailure(const CStr& reason) {
    MessageBox(
        (CStr(Tr("The version to compare could not be fetched; nothing was compared.")) + "\n\n" + reason)
            .c_str(),
        Tr("SVN error"), MB_OK | MB_ICONERROR);
}

void CSccDiffDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    const int tool = ToolCombo.GetCurSel();
    // Settings are stored before anything is fetched, so they are kept even when the comparison
    // fails.
    if (Context) {
        Context->SetOption("/DIFF/DIFFTOOL", UIntToText(static_cast<uint32_t>(tool), 10));
        Context->SetOption("/DIFF/DIFFEXE", WindowText(ExeEdit));
        Context->SetOption("/DIFF/DIFF2PARAM", WindowText(TwoWayEdit));
        Context->SetOption("/DIFF/DIFF3PARAM", WindowText(ThreeWayEdit));
        Context->SetOption("/DIALOG/DIFFSHIFT", ShiftOnly != 0 ? "1" : "0");
    }

    // The three sides are first, second and ancestor. Each result starts as Failed, so
    // deleteCopies can run at any point and passes over sides that were not fetched yet.
    struct Side {
        VersionChoice choice;
        Fetched result = Fetched::Failed;
        CFilePath file;
    };
    Side sides[3];
    sides[0].choice = ChoiceAt(FirstChoices, FirstVersionCombo.GetCurSel());
    sides[1].choice = ChoiceAt(SecondChoices, SecondVersionCombo.GetCurSel());
    // The version list alone decides whether the comparison is three-way. The path box below is
    // only given a selection if it is blank; the path to fetch comes from the chosen entry.
    const bool withAncestor = AncestorVersionCombo.GetCurSel() != CB_ERR;
    if (withAncestor) {
        CStr ancestorPath = WindowText(AncestorPathCombo);
        ancestorPath.Trim();
        if (ancestorPath.empty())
            AncestorPathCombo.SetCurSel(0);
        sides[2].choice = ChoiceAt(AncestorChoices, AncestorVersionCombo.GetCurSel());
    }

    // Only temporary copies are removed, by pointing the path at their folder and deleting that; a
    // LocalFile result is the person's own file and must stay. After a successful start the copies
    // are deleted only if "/SVN/NONMODALVIEWCOMPARE" is "0".
    const auto deleteCopies = [&] {
        for (Side& side : sides) {
            if (side.result == Fetched::TemporaryCopy) {
                side.file.SetPath(side.file.GetFolder().c_str());
                side.file.Delete();
            }
        }
    };
    // A visible dialog stays open after a failed fetch, so another version can be picked and GO
    // pressed again.
    const auto fail = [&](const CStr& reason) {
        deleteCopies();
        ReportFetchFailure(reason);
        // A dialog that GO runs unseen has nothing left for a person to change.
        if (!IsWindowVisible())
            EndDialog(IDCANCEL);
    };

    for (int i = 0; i < (withAncestor ? 3 : 2); ++i) {
        Side& side = sides[i];
        side.result = FetchVersion(side.choice.Path.c_str(), side.choice.Version.c_str(), side.file);
        if (side.result == Fetched::Failed) {
            fail(GetLastErrorText());
            return;
        }
    }

    // An empty path reads "/": the mark of a comparison of two files.
    const bool started =
        Context && Context->CompareFiles(sides[0].file.GetPath().c_str(), sides[1].file.GetPath().c_str(),
                                         sides[2].file.GetPath().c_str(), tool,
                                         sides[0].choice.Version.c_str(), sides[1].choice.Version.c_str(),
                                         withAncestor ? sides[2].choice.Version.c_str() : "");
    if (!started) {
        // The reason is read before the copies are deleted, so the clean-up cannot replace it with
        // an error text of its own.
        const CStr reason = GetLastErrorText();
        deleteCopies();
        MessageBox((CStr(Tr("The compare tool could not be started.")) + "\n\n" + reason).c_str(),
                   Tr("SVN error"), MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return;
    }
    // A tool that was not waited for still reads its files.
    if (Option(Context.get(), "/SVN/NONMODALVIEWCOMPARE", "0") == "0")
        deleteCopies();
    // IDOK tells the caller that the tool was started; it says nothing about whether the files
    // differ.
    EndDialog(IDOK);
}

void InstallRepositoryFileBrowser(RepositoryFileBrowser browser) {
    InstalledBrowser.store(browser);
}

int RunDiffDialog(HWND owner, IKwScc& session, const char* file, const CStrList* presetRevisions) {
    CSccDiffDialog dialog(owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    // OnInitDialog reads these members, so they must be set before DoModal. The preset list is
    // only pointed to and has to live until DoModal returns.
    dialog.FilePath = file != nullptr ? file : "";
    dialog.SetContext(&session);
    dialog.PresetRevisions = presetRevisions;
    return static_cast<int>(dialog.DoModal());
}

namespace {

int ShowDiff(HWND owner, IKwScc& session, const char* file) {
    // Without presets the dialog opens with the first two entries of the version lists selected.
    return RunDiffDialog(owner, session, file, nullptr);
}

} // namespace

void InstallDiffDialog() {
    // The template goes first, since the dialog can be requested as soon as the entry is
    // installed.
    CSccDiffDialog::RegisterTemplate();
    DialogEntries entries;
    entries.DiffDialog = &ShowDiff;
    InstallDialogEntries(entries);
}
