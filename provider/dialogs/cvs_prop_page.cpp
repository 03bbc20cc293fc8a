/*
 * Edits which programs are used for launching, comparing, resolving conflicts and viewing. In the
 * tool lists index 0 is the built-in editor and index 1 an outside program, whose fields are open
 * for editing only then. The compare and conflict lists may have a third entry for TortoiseSVN,
 * which is a shortcut: choosing it fills in the fields and moves the selection to 1, so a 2 is
 * never saved. OnInitDialog reads the registry, then the settings through Read into members, and
 * UpdateData carries them to the controls; OnApply goes the opposite way. SetContext must come
 * before the window is created.
 */
#include "provider/dialogs/cvs_prop_page.h"

#include "platform/win/registry.h"
#include "provider/core/translate.h"

#include <cstdlib>
#include <vector>

namespace {

// Also the key for the translation, shared by all three tool lists.
constexpr const char* kBuiltIn = "SVN conflict editor ( built-in )";
// Used in two places: when the stored parameters are empty, and when the outside tool is chosen
// while the field is empty.
constexpr const char* kDefaultConflictParams = "%merged %theirs";

// Gives an empty text when the value is missing or longer than 1023 bytes, which callers treat as
// not installed. The value's type is not asked for, so the data is taken as text whatever it is.
CStr ReadMachineValue(HKEY key, const char* name) {
    std::vector<char> buffer(1024, '\0');
    // One byte less than the buffer is offered, so the last one stays zero and ends the text even
    // when the registry data has no terminator of its own.
    DWORD size = static_cast<DWORD>(buffer.size() - 1);
    if (win::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return CStr();
    return CStr(buffer.data());
}

} // namespace

IMPLEMENT_DYNCREATE(CCvsPropPage, CPropertyPage)

void CCvsPropPage::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_SVN_EXECUTABLES_PAGE;
    t.caption = "SVN executables";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 310;
    t.cy = 325;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    // The drop-down list style allows no typing, so a choice is fully described by its index,
    // which is what the settings store.
    constexpr DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.controls = {
        GroupBox("GUI executable", 1092, 4, 2, 302, 42),
        EditText(IDC_EXE_LAUNCH, 12, 14, 262, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_EXE_LAUNCH_BROWSE, 280, 14, 18, 13),
        LText("You can use %URL and %PATH definition.", 1126, 12, 30, 286, 8),
        GroupBox("Use following tools for:", 1093, 4, 48, 302, 272),
        LText("Diff/merge", 1094, 12, 60, 100, 8),
        ComboBox(IDC_EXE_DIFFTOOL, 12, 70, 286, 60, list),
        EditText(IDC_EXE_DIFFEXE, 12, 88, 262, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_EXE_DIFF_BROWSE, 280, 88, 18, 13),
        LText("Two parameters :", 1097, 12, 106, 66, 8),
        EditText(IDC_EXE_DIFF2, 80, 104, 218, 13, ES_AUTOHSCROLL),
        LText("Three parameters :", 1099, 12, 122, 66, 8),
        EditText(IDC_EXE_DIFF3, 80, 120, 218, 13, ES_AUTOHSCROLL),
        LText("Conflicts resolving", 1095, 12, 142, 100, 8),
        ComboBox(IDC_EXE_CONFTOOL, 12, 152, 286, 60, list),
        EditText(IDC_EXE_CONFEXE, 12, 170, 262, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_EXE_CONF_BROWSE, 280, 170, 18, 13),
        LText("Parameters :", 1137, 12, 188, 66, 8),
        EditText(IDC_EXE_CONFPARAM, 80, 186, 218, 13, ES_AUTOHSCROLL),
        LText("Command line for conflict tool can contain %mine, %theirs, %base and %merged variables.", 1127,
              12, 202, 286, 16),
        AutoCheckBox("Restore the conflict markers in the conflicting file (%merged) before tool invocation.",
                     IDC_EXE_MARKERS, 12, 220, 286, 16),
        LText("Viewing", 1096, 12, 242, 100, 8),
        ComboBox(IDC_EXE_VIEWTOOL, 12, 252, 286, 60, list),
        EditText(IDC_EXE_VIEWEXE, 12, 270, 262, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_EXE_VIEW_BROWSE, 280, 270, 18, 13),
        AutoCheckBox("Allow non-modal view and compare windows (cause temporary files remain on disc).",
                     IDC_EXE_NONMODAL, 12, 290, 286, 16),
    };
    ui::RegisterTemplate(t);
}

CCvsPropPage::CCvsPropPage() : CPropertyPage(IDD_SVN_EXECUTABLES_PAGE), Title(Tr("SVN executables")) {
    // As pszTitle points into the Title member, the text must live as long as the page and must
    // not be reassigned while the sheet uses it.
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = Title.c_str();
}

CCvsPropPage::~CCvsPropPage() = default;

BOOL CCvsPropPage::SetContext(IKwScc* context, const char*) {
    Context = RootPtr<IKwScc>(context);
    return TRUE;
}

void CCvsPropPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    // Controls are attached before the values move. In the first exchange the lists are still
    // empty and the tool indexes are -1, which simply selects nothing.
    DDX_Control(dx, IDC_EXE_DIFF2, Diff2Ctrl);
    DDX_Control(dx, IDC_EXE_DIFF3, Diff3Ctrl);
    DDX_Control(dx, IDC_EXE_VIEW_BROWSE, ViewBrowseCtrl);
    DDX_Control(dx, IDC_EXE_VIEWEXE, ViewExeCtrl);
    DDX_Control(dx, IDC_EXE_VIEWTOOL, ViewToolCtrl);
    DDX_Control(dx, IDC_EXE_DIFFTOOL, DiffToolCtrl);
    DDX_Control(dx, IDC_EXE_CONFTOOL, ConfToolCtrl);
    DDX_Control(dx, IDC_EXE_DIFF_BROWSE, DiffBrowseCtrl);
    DDX_Control(dx, IDC_EXE_CONF_BROWSE, ConfBrowseCtrl);
    DDX_Control(dx, IDC_EXE_CONFEXE, ConfExeCtrl);
    DDX_Control(dx, IDC_EXE_DIFFEXE, DiffExeCtrl);
    DDX_Text(dx, IDC_EXE_CONFEXE, ConfExe);
    DDX_Text(dx, IDC_EXE_LAUNCH, LaunchExe);
    DDX_Text(dx, IDC_EXE_DIFFEXE, DiffExe);
    DDX_Text(dx, IDC_EXE_VIEWEXE, ViewExe);
    DDX_Text(dx, IDC_EXE_DIFF2, Diff2);
    DDX_Text(dx, IDC_EXE_DIFF3, Diff3);
    DDX_Text(dx, IDC_EXE_CONFPARAM, ConfParam);
    DDX_CBIndex(dx, IDC_EXE_CONFTOOL, ConfTool);
    DDX_CBIndex(dx, IDC_EXE_DIFFTOOL, DiffTool);
    DDX_CBIndex(dx, IDC_EXE_VIEWTOOL, ViewTool);
    DDX_Check(dx, IDC_EXE_NONMODAL, NonModal);
    DDX_Check(dx, IDC_EXE_MARKERS, RestoreMarkers);
}

// clang-format off
BEGIN_MESSAGE_MAP(CCvsPropPage, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_EXE_DIFFTOOL, &CCvsPropPage::OnCompareToolChanged)
    ON_CBN_SELCHANGE(IDC_EXE_CONFTOOL, &CCvsPropPage::OnConflictToolChanged)
    ON_CBN_SELCHANGE(IDC_EXE_VIEWTOOL, &CCvsPropPage::OnViewToolChanged)
    ON_BN_CLICKED(IDC_EXE_DIFF_BROWSE, &CCvsPropPage::OnBrowseCompare)
    ON_BN_CLICKED(IDC_EXE_CONF_BROWSE, &CCvsPropPage::OnBrowseConflict)
    ON_BN_CLICKED(IDC_EXE_LAUNCH_BROWSE, &CCvsPropPage::OnBrowseLaunch)
    ON_BN_CLICKED(IDC_EXE_VIEW_BROWSE, &CCvsPropPage::OnBrowseViewer)
    ON_EN_CHANGE(IDC_EXE_DIFFEXE, &CCvsPropPage::OnChanged)
    ON_EN_CHANGE(IDC_EXE_CONFEXE, &CCvsPropPage::OnChanged)
    ON_BN_CLICKED(IDC_EXE_NONMODAL, &CCvsPropPage::OnChanged)
    ON_BN_CLICKED(IDC_EXE_MARKERS, &CCvsPropPage::OnChanged)
END_MESSAGE_MAP()
// clang-format on

CStr CCvsPropPage::Read(const char* path, const char* defaultText) {
    // Without a context the caller gets defaultText back, so the page can still open.
    CStr value = defaultText;
    if (Context)
        Context->GetOption(path, value);
    return value;
}

// The position of an entry is its meaning: 0 built-in, 1 outside, 2 TortoiseSVN. The optional
// entry comes last so that its absence does not shift the others, and TortoiseMergePath must be
// read from the registry before this runs.
void CCvsPropPage::FillToolList(CComboBox& list) {
    list.AddString(Tr(kBuiltIn));
    list.AddString(Tr("External merge/compare tool"));
    if (!TortoiseMergePath.empty())
        list.AddString(Tr("TortoiseSVN merge/compare tool"));
}

// Read-only rather than disabled, so the command lines of an unused tool can still be selected and
// copied.
void CCvsPropPage::EnableCompareFields(bool editable) {
    DiffExeCtrl.SetReadOnly(!editable);
    Diff2Ctrl.SetReadOnly(!editable);
    Diff3Ctrl.SetReadOnly(!editable);
    DiffBrowseCtrl.EnableWindow(editable);
}

void CCvsPropPage::EnableConflictFields(bool editable) {
    ConfExeCtrl.SetReadOnly(!editable);
    ConfBrowseCtrl.EnableWindow(editable);
    // These two have no control member, so they are looked up by id, and they are disabled
    // outright instead of being made read-only.
    GetDlgItem(IDC_EXE_MARKERS)->EnableWindow(editable);
    GetDlgItem(IDC_EXE_CONFPARAM)->EnableWindow(editable);
}

void CCvsPropPage::EnableViewerFields(bool editable) {
    ViewExeCtrl.SetReadOnly(!editable);
    ViewBrowseCtrl.EnableWindow(editable);
}

BOOL CCvsPropPage::OnInitDialog() {
    // Must come first: it attaches the control members that the filling and enabling below work
    // on.
    CPropertyPage::OnInitDialog();
    win::UniqueKey tortoise;
    // If the key cannot be opened both paths stay empty; the lists then have no TortoiseSVN entry
    // and no launch command is proposed.
    if (win::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TortoiseSVN", 0, KEY_READ, tortoise.Out()) ==
        ERROR_SUCCESS) {
        TortoiseMergePath = ReadMachineValue(tortoise.Get(), "TMergePath");
        TortoiseProcPath = ReadMachineValue(tortoise.Get(), "ProcPath");
    }

    NonModal = Read("/SVN/NONMODALVIEWCOMPARE", "0") == "1" ? 1 : 0;
    FillToolList(DiffToolCtrl);
    Diff2 = Read("/DIFF/DIFF2PARAM", "%first %second");
    Diff3 = Read("/DIFF/DIFF3PARAM", "%first %second %ancestor");
    DiffTool = std::atoi(Read("/DIFF/DIFFTOOL", "0").c_str());
    // The third entry only serves as a shortcut while the page is open, so a stored "2" is shown
    // as the outside program, 1, with its fields editable.
    if (DiffTool == 2)
        DiffTool = 1;
    EnableCompareFields(DiffTool == 1);
    DiffExe = Read("/DIFF/DIFFEXE", "");

    FillToolList(ConfToolCtrl);
    ConfTool = std::atoi(Read("/DIFF/CONFTOOL", "0").c_str());
    // Larger numbers are folded too: a stored "5" selects entry 1.
    if (ConfTool >= 2)
        ConfTool = 1;
    EnableConflictFields(ConfTool == 1);
    ConfExe = Read("/DIFF/CONFEXE", "");
    ConfParam = Read("/DIFF/CONFPARAM", "");
    // An empty setting counts as not set. Clearing the field and applying therefore brings
    // "%merged %theirs" back the next time the page opens.
    if (ConfParam.empty())
        ConfParam = kDefaultConflictParams;
    RestoreMarkers = Read("/DIFF/CE_SUPPORTS_CM", "0") == "1" ? 1 : 0;

    ViewToolCtrl.AddString(Tr(kBuiltIn));
    ViewToolCtrl.AddString(Tr("External viewer"));
    ViewTool = std::atoi(Read("/DIFF/VIEWTOOL", "0").c_str());
    // This list has two entries only, so there is no shortcut index to fold as in the lists above.
    EnableViewerFields(ViewTool == 1);
    ViewExe = Read("/DIFF/VIEWEXE", "");

    LaunchExe = Read("/LAUNCHEXE", "");
    // Only a proposal for the field, saved if the page is applied. %URL is left in the text as a
    // placeholder and is not replaced here.
    if (LaunchExe.empty() && !TortoiseProcPath.empty())
        LaunchExe = TortoiseProcPath + " /command:repobrowser /path:%URL";

    // Has to follow the filling of the lists, since an index can only be selected once its entry
    // exists.
    UpdateData(FALSE);
    // Replaces the template's English texts with translated ones. Some keys differ from the
    // template: "Two parameters :" there becomes "2-way cmd" here.
    SetDlgItemText(1092, Tr("GUI executable"));
    SetDlgItemText(1126, Tr("You can use %URL and %PATH definitions."));
    SetDlgItemText(1093, Tr("Use following tools for:"));
    SetDlgItemText(1094, Tr("Diff/merge"));
    SetDlgItemText(1097, Tr("2-way cmd"));
    SetDlgItemText(1099, Tr("3-way cmd"));
    SetDlgItemText(1095, Tr("Conflicts resolving"));
    SetDlgItemText(1137, Tr("Parameters :"));
    SetDlgItemText(
        1127, Tr("Command line for conflict tool can contain %mine, %theirs, %base and %merged variables."));
    SetDlgItemText(
        IDC_EXE_MARKERS,
        Tr("Restore the conflict markers in the conflicting file (%merged) before tool invocation."));
    SetDlgItemText(1096, Tr("Viewing"));
    SetDlgItemText(IDC_EXE_NONMODAL,
                   Tr("Allow non-modal view and compare windows (cause temporary files remain on disc)."));
    return TRUE;
}

void CCvsPropPage::OnCompareToolChanged() {
    SetModified(TRUE);
    // Read once, before the selection is moved. After the shortcut it is still 2, so the test at
    // the end enables the fields. Setting the selection from code sends no change message, so this
    // handler is not entered again.
    const int index = DiffToolCtrl.GetCurSel();
    if (index == 2) {
        DiffToolCtrl.SetCurSel(1);
        DiffExeCtrl.SetWindowText(TortoiseMergePath.c_str());
        Diff2Ctrl.SetWindowText("/base:%first /mine:%second");
        Diff3Ctrl.SetWindowText("/base:%first /mine:%second /theirs:%ancestor");
    }
    EnableCompareFields(index != 0);
}

void CCvsPropPage::OnConflictToolChanged() {
    SetModified(TRUE);
    const int index = ConfToolCtrl.GetCurSel();
    // Parameters that the user already has are kept; only an empty field receives the default. The
    // shortcut below, in contrast, overwrites whatever is there.
    if (index == 1 && GetDlgItem(IDC_EXE_CONFPARAM)->GetWindowTextLength() == 0)
        SetDlgItemText(IDC_EXE_CONFPARAM, kDefaultConflictParams);
    if (index == 2) {
        ConfToolCtrl.SetCurSel(1);
        // Written to the controls only; ConfExe and ConfParam catch up at the next
        // UpdateData(TRUE), in Browse or OnApply.
        ConfExeCtrl.SetWindowText(TortoiseMergePath.c_str());
        SetDlgItemText(IDC_EXE_CONFPARAM, "/theirs:%theirs /mine:%mine /base:%base /merged:%merged");
    }
    EnableConflictFields(index != 0);
}

void CCvsPropPage::OnViewToolChanged() {
    SetModified(TRUE);
    EnableViewerFields(ViewToolCtrl.GetCurSel() == 1);
}

// The target must be one of the members bound in DoDataExchange, otherwise the chosen path never
// appears in a field.
void CCvsPropPage::Browse(std::string& target) {
    // Takes in what has been typed so far. The later UpdateData(FALSE) rewrites every field from
    // its member and would otherwise undo unsaved typing in the others.
    UpdateData(TRUE);
    CFileDialog chooser(TRUE, "exe", nullptr, OFN_HIDEREADONLY, "Executable files (*.exe)|*.exe||", this);
    // On cancel the target and the fields stay as they were and the page is not marked as changed.
    if (chooser.DoModal() != IDOK)
        return;
    target = chooser.GetPathName();
    UpdateData(FALSE);
    SetModified(TRUE);
}

void CCvsPropPage::OnBrowseCompare() {
    Browse(DiffExe);
}

void CCvsPropPage::OnBrowseConflict() {
    Browse(ConfExe);
}

// The chosen path replaces the whole field, so parameters such as /path:%URL have to be typed
// again after it.
void CCvsPropPage::OnBrowseLaunch() {
    Browse(LaunchExe);
}

void CCvsPropPage::OnBrowseViewer() {
    Browse(ViewExe);
}

void CCvsPropPage::OnChanged() {
    SetModified(TRUE);
}

BOOL CCvsPropPage::OnApply() {
    // Brings the members up to date, including texts that the tool handlers wrote straight into
    // the controls.
    UpdateData(TRUE);
    if (Context) {
        // Stored as "0" or "1"; a value above 1 would also be saved as the outside program.
        Context->SetOption("/DIFF/DIFFTOOL", DiffTool != 0 ? "1" : "0");
        Context->SetOption("/DIFF/DIFFEXE", DiffExe.c_str());
        Context->SetOption("/DIFF/DIFF2PARAM", Diff2.c_str());
        Context->SetOption("/DIFF/DIFF3PARAM", Diff3.c_str());
        Context->SetOption("/DIFF/CONFTOOL", ConfTool != 0 ? "1" : "0");
        Context->SetOption("/DIFF/CONFEXE", ConfExe.c_str());
        // Saves at most 254 characters: from a text of 300 the last 46 are dropped, while the
        // member and the field keep them. The other texts are saved at full length.
        Context->SetOption("/DIFF/CONFPARAM", ConfParam.substr(0, 254).c_str());
        Context->SetOption("/DIFF/CE_SUPPORTS_CM", RestoreMarkers != 0 ? "1" : "0");
        Context->SetOption("/DIFF/VIEWTOOL", ViewTool != 0 ? "1" : "0");
        Context->SetOption("/DIFF/VIEWEXE", ViewExe.c_str());
        Context->SetOption("/LAUNCHEXE", LaunchExe.c_str());
        Context->SetOption("/SVN/NONMODALVIEWCOMPARE", NonModal != 0 ? "1" : "0");
    }
    return CPropertyPage::OnApply();
}
