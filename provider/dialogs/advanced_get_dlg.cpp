/*
 * Runs the dialog that picks one of five actions (update, remove, tag or branch, switch, merge)
 * and gathers its settings into Options. OnInitDialog settles the repository binding first,
 * because the name lists and defaults are built from it. Values move between members and controls
 * through UpdateData, and the kind handlers start by reading the controls, so a member changed in
 * code must be written out before one of them runs. Some helpers write a control alone, and its
 * member catches up at the next read. OnOK checks the input step by step and fills Options at the
 * end.
 */
#include "provider/dialogs/advanced_get_dlg.h"

#include "provider/compare/history_dlg.h"
#include "provider/core/busy_guard.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/dialogs/module_tree_dlg.h"

namespace {

// Serves both as the template's caption and as the message key in TranslateTexts, so the two
// cannot drift apart.
const char* const kCaption = "Advanced \"Get Latest\" options";

// The ids whose resource text is shown translated at start (the "..." buttons, the binding group,
// OK and Cancel keep theirs).
constexpr int kTranslatedTexts[] = {
    IDC_AG_ACTION_GROUP,     IDC_AG_ACTION_UPDATE,    IDC_AG_ACTION_REMOVE,   IDC_AG_ACTION_COPY,
    IDC_AG_ACTION_SWITCH,    IDC_AG_ACTION_MERGE,     IDC_AG_URL_LABEL,       IDC_AG_CURRENT_LABEL,
    IDC_AG_ROOT_LABEL,       IDC_AG_ROOT_SELECT,      IDC_AG_TAGS_LABEL,      IDC_AG_TAGS_SELECT,
    IDC_AG_BRANCHES_LABEL,   IDC_AG_BRANCHES_SELECT,  IDC_AG_OPTIONS_GROUP,   IDC_AG_REVISION_LABEL,
    IDC_AG_NO_OPTIONS,       IDC_AG_CREATE_GROUP,     IDC_AG_CREATE_BRANCH,   IDC_AG_CREATE_TAG,
    IDC_AG_NAME_LABEL,       IDC_AG_LOG_LABEL,        IDC_AG_TRACKING,        IDC_AG_ADVANCED,
    IDC_AG_SOURCE_LABEL,     IDC_AG_SOURCE_REV_LABEL, IDC_AG_DEST_LABEL,      IDC_AG_SWITCH_GROUP,
    IDC_AG_SWITCH_BRANCH,    IDC_AG_SWITCH_TAG,       IDC_AG_SWITCH_PATH,     IDC_AG_SWITCH_PATH_LABEL,
    IDC_AG_SWITCH_TAG_LABEL, IDC_AG_SWITCH_REV_LABEL, IDC_AG_SWITCH_FOLDERS,  IDC_AG_START_GROUP,
    IDC_AG_START_BRANCH,     IDC_AG_START_TAG,        IDC_AG_START_PATH,      IDC_AG_START_PATH_LABEL,
    IDC_AG_START_TAG_LABEL,  IDC_AG_START_REV_LABEL,  IDC_AG_IGNORE_ANCESTRY, IDC_AG_START_AS_END,
    IDC_AG_END_GROUP,        IDC_AG_END_BRANCH,       IDC_AG_END_TAG,         IDC_AG_END_PATH,
    IDC_AG_END_PATH_LABEL,   IDC_AG_END_TAG_LABEL,    IDC_AG_END_REV_LABEL,   IDC_AG_DRY_RUN,
    IDC_AG_MERGE_FOLDERS,
};

// A name whose parts are not all "." or empty and hold no "..": a folder below the module.
bool NamesNewFolder(const CStr& name) {
    // Becomes true at the first part that really names something: "./" leaves it false, "./v1"
    // sets it, and "v1/../x" is refused at once for its "..".
    bool named = false;
    size_t start = 0;
    // With "<=" the part after a final "/" is looked at too, and an empty name counts as one empty
    // part. The loop still ends, because start becomes size + 1 after the last part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == CStr::npos)
            end = name.size();
        const CStr part = name.substr(start, end - start);
        if (part == "..")
            return false;
        named = named || (!part.empty() && part != ".");
        start = end + 1;
    }
    return named;
}

// Reads what the control shows now, without an UpdateData that would refill all the members.
CStr ControlText(const CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

// Must run before a dialog of this class is created, as the constructor passes only the template's
// id. The option controls of the five actions lie over one another in the same area;
// ShowActionControls decides which set is seen.
void GetLatestPropertiDlg::RegisterTemplate() {
    using namespace ui::rc;
    const DWORD readOnly = ES_AUTOHSCROLL | ES_READONLY;
    const DWORD edit = ES_AUTOHSCROLL;
    // A list without an edit part: the switch and merge names can be picked but not typed, unlike
    // the name of a new tag or branch.
    const DWORD list = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    // Marks the first button of a radio group. The DDX_Radio calls in DoDataExchange name these
    // buttons and count from them, so the order of the buttons below fixes the numbers kept in the
    // kind members.
    const DWORD first = WS_GROUP | WS_TABSTOP;
    ui::DialogTemplate t;
    t.id = IDD_ADVANCED_GET;
    t.caption = kCaption;
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 483;
    t.cy = 284;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // A radio group runs to the next control that starts a group.
    t.controls = {
        GroupBox("Action", IDC_AG_ACTION_GROUP, 7, 7, 189, 86),
        AutoRadioButton("Update file(s) to specified revision", IDC_AG_ACTION_UPDATE, 18, 22, 170, 10, first),
        AutoRadioButton("Remove file(s) from SVN repository", IDC_AG_ACTION_REMOVE, 18, 35, 170, 10),
        AutoRadioButton("Create tag or branch", IDC_AG_ACTION_COPY, 18, 48, 170, 10),
        AutoRadioButton("Switch to branch", IDC_AG_ACTION_SWITCH, 18, 61, 170, 10),
        AutoRadioButton("Merge changes", IDC_AG_ACTION_MERGE, 18, 74, 170, 10),
        GroupBox("Repository Binding", IDC_AG_BINDING_GROUP, 7, 97, 189, 157, WS_GROUP),
        LText("SVNURL (repository path)", IDC_AG_URL_LABEL, 18, 111, 136, 8),
        EditText(IDC_AG_URL, 18, 121, 136, 12, readOnly),
        LText("Current branch/tag", IDC_AG_CURRENT_LABEL, 18, 139, 136, 8),
        EditText(IDC_AG_CURRENT, 18, 149, 136, 12, readOnly),
        LText("Unified root MODULE in repository", IDC_AG_ROOT_LABEL, 18, 166, 136, 8),
        EditText(IDC_AG_ROOT, 18, 176, 136, 12, readOnly),
        PushButton("Select", IDC_AG_ROOT_SELECT, 158, 176, 30, 12),
        LText("Default MODULE for tags", IDC_AG_TAGS_LABEL, 18, 194, 136, 8),
        EditText(IDC_AG_TAGS, 18, 204, 136, 12, readOnly),
        PushButton("Select", IDC_AG_TAGS_SELECT, 158, 204, 30, 12),
        LText("Default MODULE for branches", IDC_AG_BRANCHES_LABEL, 18, 222, 136, 8),
        EditText(IDC_AG_BRANCHES, 18, 232, 136, 12, readOnly),
        PushButton("Select", IDC_AG_BRANCHES_SELECT, 158, 232, 30, 12),
        GroupBox("Options", IDC_AG_OPTIONS_GROUP, 205, 7, 271, 247),
        LText("Revision", IDC_AG_REVISION_LABEL, 214, 25, 28, 8),
        EditText(IDC_AG_REVISION, 250, 23, 64, 12, edit),
        PushButton("...", IDC_AG_REVISION_PICK, 318, 23, 14, 12),
        LText("There's no additional options for this action", IDC_AG_NO_OPTIONS, 214, 24, 243, 8),
        GroupBox("Create...", IDC_AG_CREATE_GROUP, 214, 17, 252, 30),
        AutoRadioButton("Branch", IDC_AG_CREATE_BRANCH, 223, 30, 80, 10, first),
        AutoRadioButton("Tag", IDC_AG_CREATE_TAG, 363, 30, 80, 10),
        LText("Name:", IDC_AG_NAME_LABEL, 216, 57, 22, 8, WS_GROUP),
        ComboBox(IDC_AG_NAME, 262, 54, 96, 121,
                 CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP),
        LText("Log message", IDC_AG_LOG_LABEL, 216, 73, 43, 18),
        EditText(IDC_AG_LOG, 262, 73, 204, 40, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
        AutoCheckBox("Update tags-tracking property", IDC_AG_TRACKING, 214, 119, 250, 10, WS_TABSTOP),
        AutoCheckBox("Advanced options", IDC_AG_ADVANCED, 214, 137, 250, 10, WS_TABSTOP),
        LText("Source", IDC_AG_SOURCE_LABEL, 226, 156, 24, 8),
        EditText(IDC_AG_SOURCE, 268, 153, 172, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_SOURCE_BROWSE, 446, 153, 14, 12, WS_DISABLED),
        LText("Revision", IDC_AG_SOURCE_REV_LABEL, 226, 172, 28, 8),
        EditText(IDC_AG_SOURCE_REV, 268, 172, 64, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_SOURCE_REV_PICK, 338, 172, 14, 12, WS_DISABLED),
        LText("Destination", IDC_AG_DEST_LABEL, 226, 190, 36, 8),
        EditText(IDC_AG_DEST, 268, 188, 172, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_DEST_BROWSE, 446, 188, 14, 12, WS_DISABLED),
        GroupBox("Switch to...", IDC_AG_SWITCH_GROUP, 214, 17, 252, 30),
        AutoRadioButton("Branch", IDC_AG_SWITCH_BRANCH, 223, 30, 64, 10, first),
        AutoRadioButton("Tag", IDC_AG_SWITCH_TAG, 305, 30, 64, 10),
        AutoRadioButton("Path", IDC_AG_SWITCH_PATH, 387, 30, 64, 10),
        LText("Path", IDC_AG_SWITCH_PATH_LABEL, 215, 54, 22, 8, WS_GROUP),
        EditText(IDC_AG_SWITCH_PATH_EDIT, 242, 52, 204, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_SWITCH_PATH_BROWSE, 450, 52, 14, 12, WS_DISABLED),
        LText("Tag", IDC_AG_SWITCH_TAG_LABEL, 215, 70, 22, 8),
        ComboBox(IDC_AG_SWITCH_TAG_COMBO, 242, 68, 96, 121, list),
        LText("Revision", IDC_AG_SWITCH_REV_LABEL, 346, 70, 32, 8),
        EditText(IDC_AG_SWITCH_REV, 382, 68, 64, 12, edit),
        PushButton("...", IDC_AG_SWITCH_REV_PICK, 450, 68, 14, 12),
        AutoCheckBox("Apply operations to folders instead of separate files", IDC_AG_SWITCH_FOLDERS, 215, 94,
                     175, 10, WS_TABSTOP),
        GroupBox("Start from", IDC_AG_START_GROUP, 214, 17, 252, 30),
        AutoRadioButton("Branch", IDC_AG_START_BRANCH, 223, 30, 64, 10, first),
        AutoRadioButton("Tag", IDC_AG_START_TAG, 305, 30, 64, 10),
        AutoRadioButton("Path", IDC_AG_START_PATH, 387, 30, 64, 10),
        LText("Path", IDC_AG_START_PATH_LABEL, 215, 54, 22, 8, WS_GROUP),
        EditText(IDC_AG_START_PATH_EDIT, 242, 52, 204, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_START_PATH_BROWSE, 450, 52, 14, 12, WS_DISABLED),
        LText("Tag", IDC_AG_START_TAG_LABEL, 215, 70, 22, 8),
        ComboBox(IDC_AG_START_TAG_COMBO, 242, 68, 96, 121, list),
        LText("Revision", IDC_AG_START_REV_LABEL, 346, 70, 32, 8),
        EditText(IDC_AG_START_REV, 382, 68, 64, 12, edit),
        PushButton("...", IDC_AG_START_REV_PICK, 450, 68, 14, 12),
        AutoCheckBox("Ignore ancestry", IDC_AG_IGNORE_ANCESTRY, 214, 87, 252, 10, WS_TABSTOP),
        AutoCheckBox("Use \"Start:\" path as \"End:\" path", IDC_AG_START_AS_END, 214, 106, 252, 10,
                     WS_TABSTOP),
        GroupBox("End at", IDC_AG_END_GROUP, 214, 120, 252, 30),
        AutoRadioButton("Branch", IDC_AG_END_BRANCH, 225, 133, 64, 10, first),
        AutoRadioButton("Tag", IDC_AG_END_TAG, 307, 133, 64, 10),
        AutoRadioButton("Path", IDC_AG_END_PATH, 389, 133, 64, 10),
        LText("Path", IDC_AG_END_PATH_LABEL, 215, 157, 22, 8, WS_GROUP),
        EditText(IDC_AG_END_PATH_EDIT, 242, 155, 204, 12, edit | WS_DISABLED),
        PushButton("...", IDC_AG_END_PATH_BROWSE, 450, 155, 14, 12, WS_DISABLED),
        LText("Tag", IDC_AG_END_TAG_LABEL, 215, 173, 22, 8),
        ComboBox(IDC_AG_END_TAG_COMBO, 242, 171, 96, 121, list),
        LText("Revision", IDC_AG_END_REV_LABEL, 346, 173, 32, 8),
        EditText(IDC_AG_END_REV, 382, 171, 64, 12, edit),
        PushButton("...", IDC_AG_END_REV_PICK, 450, 171, 14, 12),
        AutoCheckBox("Dry run", IDC_AG_DRY_RUN, 214, 192, 252, 10, WS_TABSTOP),
        AutoCheckBox("Apply operations to folders instead of separate files", IDC_AG_MERGE_FOLDERS, 214, 208,
                     252, 10, WS_TABSTOP),
        DefPushButton("OK", IDOK, 183, 263, 50, 14, WS_GROUP),
        PushButton("Cancel", IDCANCEL, 249, 263, 50, 14),
    };
    ui::RegisterTemplate(t);
}

// Lets start-up code register the template without naming the class.
void RegisterAdvancedGetTemplate() {
    GetLatestPropertiDlg::RegisterTemplate();
}

GetLatestPropertiDlg::GetLatestPropertiDlg(CWnd* parent) : CDialog(IDD_ADVANCED_GET, parent) {
    // The index into ActionControls is the value of Action, in the order of the action buttons: 0
    // update, 1 remove, 2 tag or branch, 3 switch, 4 merge. An id may belong to one action only,
    // because ShowActionControls would hide it again when it came to the other one. A new option
    // control has to be added here as well as to the template, or it stays visible for all the
    // actions.
    ActionControls[0] = {IDC_AG_REVISION_LABEL, IDC_AG_REVISION, IDC_AG_REVISION_PICK};
    // Removing has nothing to set, so its area shows just the line that says so.
    ActionControls[1] = {IDC_AG_NO_OPTIONS};
    ActionControls[2] = {IDC_AG_CREATE_GROUP,  IDC_AG_CREATE_BRANCH,
                         IDC_AG_CREATE_TAG,    IDC_AG_NAME_LABEL,
                         IDC_AG_NAME,          IDC_AG_LOG_LABEL,
                         IDC_AG_LOG,           IDC_AG_TRACKING,
                         IDC_AG_DEST,          IDC_AG_ADVANCED,
                         IDC_AG_SOURCE_LABEL,  IDC_AG_SOURCE,
                         IDC_AG_SOURCE_BROWSE, IDC_AG_SOURCE_REV_LABEL,
                         IDC_AG_SOURCE_REV,    IDC_AG_SOURCE_REV_PICK,
                         IDC_AG_DEST_LABEL,    IDC_AG_DEST,
                         IDC_AG_DEST_BROWSE};
    ActionControls[3] = {IDC_AG_SWITCH_GROUP,       IDC_AG_SWITCH_BRANCH,     IDC_AG_SWITCH_TAG,
                         IDC_AG_SWITCH_PATH,        IDC_AG_SWITCH_PATH_LABEL, IDC_AG_SWITCH_PATH_EDIT,
                         IDC_AG_SWITCH_PATH_BROWSE, IDC_AG_SWITCH_TAG_LABEL,  IDC_AG_SWITCH_TAG_COMBO,
                         IDC_AG_SWITCH_REV_LABEL,   IDC_AG_SWITCH_REV,        IDC_AG_SWITCH_REV_PICK,
                         IDC_AG_SWITCH_FOLDERS};
    ActionControls[4] = {
        IDC_AG_START_GROUP,      IDC_AG_START_BRANCH,    IDC_AG_START_TAG,         IDC_AG_START_PATH,
        IDC_AG_START_PATH_LABEL, IDC_AG_START_PATH_EDIT, IDC_AG_START_PATH_BROWSE, IDC_AG_START_TAG_LABEL,
        IDC_AG_START_TAG_COMBO,  IDC_AG_START_REV_LABEL, IDC_AG_START_REV,         IDC_AG_START_REV_PICK,
        IDC_AG_IGNORE_ANCESTRY,  IDC_AG_START_AS_END,    IDC_AG_END_GROUP,         IDC_AG_END_BRANCH,
        IDC_AG_END_TAG,          IDC_AG_END_PATH,        IDC_AG_END_PATH_LABEL,    IDC_AG_END_PATH_EDIT,
        IDC_AG_END_PATH_BROWSE,  IDC_AG_END_TAG_LABEL,   IDC_AG_END_TAG_COMBO,     IDC_AG_END_REV_LABEL,
        IDC_AG_END_REV,          IDC_AG_END_REV_PICK,    IDC_AG_DRY_RUN,           IDC_AG_MERGE_FOLDERS};
}

GetLatestPropertiDlg::~GetLatestPropertiDlg() = default;

// Takes over the choices of an earlier run and is meant to be called before the dialog is shown.
// The binding is not taken from the options: OnInitDialog works it out again from the project.
void GetLatestPropertiDlg::LoadOptions(const CAdvancedGetOptions& o) {
    Action = o.Action;
    Revision = o.Revision;
    // The options keep a yes or no, the dialog the number of a radio button: 0 is Branch, 1 is
    // Tag. OnOK turns it back the same way.
    CreateKind = o.CreateTag != 0 ? 1 : 0;
    TagName = o.TagName;
    // Flags are brought to exactly 0 or 1, the values that stand for a cleared and a ticked check
    // box.
    UpdateTagsTracking = o.UpdateTagsTracking != 0 ? 1 : 0;
    LogMessage = o.LogMessage;
    AdvancedOptions = o.AdvancedOptions != 0 ? 1 : 0;
    CopySource = o.CopySource;
    CopySourceRevision = o.CopySourceRevision;
    CopyDestination = o.CopyDestination;
    SwitchKind = o.SwitchKind;
    SwitchTag = o.SwitchTag;
    SwitchPath = o.SwitchPath;
    SwitchRevision = o.SwitchRevision;
    SwitchFolders = o.SwitchFolders != 0 ? 1 : 0;
    MergeStartKind = o.MergeStartKind;
    MergeStartTag = o.MergeStartTag;
    MergeStartPath = o.MergeStartPath;
    MergeStartRevision = o.MergeStartRevision;
    IgnoreAncestry = o.IgnoreAncestry != 0 ? 1 : 0;
    UseStartPathAsEnd = o.UseStartPathAsEnd != 0 ? 1 : 0;
    MergeEndKind = o.MergeEndKind;
    MergeEndTag = o.MergeEndTag;
    MergeEndPath = o.MergeEndPath;
    MergeEndRevision = o.MergeEndRevision;
    DryRun = o.DryRun != 0 ? 1 : 0;
    MergeFolders = o.MergeFolders != 0 ? 1 : 0;
    // Keeps OnInitDialog from replacing these values with the defaults.
    OptionsLoaded = true;
}

// Works in both directions: UpdateData(TRUE) fills the members from the controls,
// UpdateData(FALSE) the controls from the members. All fields travel together, so a handler that
// changes one member and writes out must have read the controls first, or it would undo what the
// user typed elsewhere.
void GetLatestPropertiDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The combo boxes are attached to their members here, so FillNameCombo can use them only after
    // the first exchange, which the base class makes in OnInitDialog.
    DDX_Control(dx, IDC_AG_END_TAG_COMBO, MergeEndTagCombo);
    DDX_Control(dx, IDC_AG_START_TAG_COMBO, MergeStartTagCombo);
    DDX_Control(dx, IDC_AG_SWITCH_TAG_COMBO, SwitchTagCombo);
    DDX_Control(dx, IDC_AG_NAME, NameCombo);
    // The read-only boxes are exchanged as well, so the modules and the repository's URL are read
    // back from the screen by each UpdateData(TRUE). A binding changed in code is lost unless
    // UpdateData(FALSE) follows before the next read.
    DDX_Text(dx, IDC_AG_URL, RepositoryUrl);
    DDX_Text(dx, IDC_AG_ROOT, RootModule);
    DDX_Text(dx, IDC_AG_TAGS, TagsModule);
    DDX_Text(dx, IDC_AG_BRANCHES, BranchesModule);
    // Holds the position of the chosen button in its group, counted from the button named here.
    DDX_Radio(dx, IDC_AG_ACTION_UPDATE, Action);
    DDX_CBString(dx, IDC_AG_NAME, TagName);
    DDX_CBString(dx, IDC_AG_SWITCH_TAG_COMBO, SwitchTag);
    DDX_CBString(dx, IDC_AG_START_TAG_COMBO, MergeStartTag);
    DDX_CBString(dx, IDC_AG_END_TAG_COMBO, MergeEndTag);
    DDX_Check(dx, IDC_AG_ADVANCED, AdvancedOptions);
    DDX_Check(dx, IDC_AG_TRACKING, UpdateTagsTracking);
    DDX_Check(dx, IDC_AG_DRY_RUN, DryRun);
    DDX_Check(dx, IDC_AG_IGNORE_ANCESTRY, IgnoreAncestry);
    DDX_Check(dx, IDC_AG_MERGE_FOLDERS, MergeFolders);
    DDX_Check(dx, IDC_AG_SWITCH_FOLDERS, SwitchFolders);
    DDX_Check(dx, IDC_AG_START_AS_END, UseStartPathAsEnd);
    DDX_Text(dx, IDC_AG_DEST, CopyDestination);
    DDX_Text(dx, IDC_AG_LOG, LogMessage);
    DDX_Text(dx, IDC_AG_SOURCE, CopySource);
    DDX_Text(dx, IDC_AG_SOURCE_REV, CopySourceRevision);
    DDX_Text(dx, IDC_AG_END_PATH_EDIT, MergeEndPath);
    DDX_Text(dx, IDC_AG_END_REV, MergeEndRevision);
    DDX_Text(dx, IDC_AG_START_PATH_EDIT, MergeStartPath);
    DDX_Text(dx, IDC_AG_START_REV, MergeStartRevision);
    DDX_Text(dx, IDC_AG_SWITCH_PATH_EDIT, SwitchPath);
    DDX_Text(dx, IDC_AG_SWITCH_REV, SwitchRevision);
    DDX_Radio(dx, IDC_AG_CREATE_BRANCH, CreateKind);
    DDX_Radio(dx, IDC_AG_END_BRANCH, MergeEndKind);
    DDX_Radio(dx, IDC_AG_START_BRANCH, MergeStartKind);
    DDX_Radio(dx, IDC_AG_SWITCH_BRANCH, SwitchKind);
    DDX_Text(dx, IDC_AG_REVISION, Revision);
    DDX_Text(dx, IDC_AG_CURRENT, CurrentBranchTag);
}

// clang-format off
BEGIN_MESSAGE_MAP(GetLatestPropertiDlg, CDialog)
    ON_BN_CLICKED(IDC_AG_ACTION_UPDATE, &GetLatestPropertiDlg::OnActionClicked)
    ON_BN_CLICKED(IDC_AG_ACTION_REMOVE, &GetLatestPropertiDlg::OnActionClicked)
    ON_BN_CLICKED(IDC_AG_ACTION_COPY, &GetLatestPropertiDlg::OnActionClicked)
    ON_BN_CLICKED(IDC_AG_ACTION_SWITCH, &GetLatestPropertiDlg::OnActionClicked)
    ON_BN_CLICKED(IDC_AG_ACTION_MERGE, &GetLatestPropertiDlg::OnActionClicked)
    ON_BN_CLICKED(IDC_AG_CREATE_BRANCH, &GetLatestPropertiDlg::OnCreateKindClicked)
    ON_BN_CLICKED(IDC_AG_CREATE_TAG, &GetLatestPropertiDlg::OnCreateKindClicked)
    ON_CBN_EDITCHANGE(IDC_AG_NAME, &GetLatestPropertiDlg::OnNameEditChange)
    ON_CBN_SELCHANGE(IDC_AG_NAME, &GetLatestPropertiDlg::OnNameSelChange)
    ON_BN_CLICKED(IDC_AG_ADVANCED, &GetLatestPropertiDlg::OnAdvancedOptions)
    ON_BN_CLICKED(IDC_AG_SWITCH_BRANCH, &GetLatestPropertiDlg::OnSwitchKindClicked)
    ON_BN_CLICKED(IDC_AG_SWITCH_TAG, &GetLatestPropertiDlg::OnSwitchKindClicked)
    ON_BN_CLICKED(IDC_AG_SWITCH_PATH, &GetLatestPropertiDlg::OnSwitchKindClicked)
    ON_CBN_SELCHANGE(IDC_AG_SWITCH_TAG_COMBO, &GetLatestPropertiDlg::OnSwitchTagSelChange)
    ON_BN_CLICKED(IDC_AG_START_BRANCH, &GetLatestPropertiDlg::OnMergeStartKindClicked)
    ON_BN_CLICKED(IDC_AG_START_TAG, &GetLatestPropertiDlg::OnMergeStartKindClicked)
    ON_BN_CLICKED(IDC_AG_START_PATH, &GetLatestPropertiDlg::OnMergeStartKindClicked)
    ON_CBN_SELCHANGE(IDC_AG_START_TAG_COMBO, &GetLatestPropertiDlg::OnMergeStartTagSelChange)
    ON_BN_CLICKED(IDC_AG_START_AS_END, &GetLatestPropertiDlg::OnUseStartAsEnd)
    ON_BN_CLICKED(IDC_AG_END_BRANCH, &GetLatestPropertiDlg::OnMergeEndKindClicked)
    ON_BN_CLICKED(IDC_AG_END_TAG, &GetLatestPropertiDlg::OnMergeEndKindClicked)
    ON_BN_CLICKED(IDC_AG_END_PATH, &GetLatestPropertiDlg::OnMergeEndKindClicked)
    ON_CBN_SELCHANGE(IDC_AG_END_TAG_COMBO, &GetLatestPropertiDlg::OnMergeEndTagSelChange)
    ON_BN_CLICKED(IDC_AG_ROOT_SELECT, &GetLatestPropertiDlg::OnSelectRootModule)
    ON_BN_CLICKED(IDC_AG_TAGS_SELECT, &GetLatestPropertiDlg::OnSelectTagsModule)
    ON_BN_CLICKED(IDC_AG_BRANCHES_SELECT, &GetLatestPropertiDlg::OnSelectBranchesModule)
    ON_BN_CLICKED(IDC_AG_SOURCE_BROWSE, &GetLatestPropertiDlg::OnBrowseSource)
    ON_BN_CLICKED(IDC_AG_DEST_BROWSE, &GetLatestPropertiDlg::OnBrowseDestination)
    ON_BN_CLICKED(IDC_AG_SWITCH_PATH_BROWSE, &GetLatestPropertiDlg::OnBrowseSwitchPath)
    ON_BN_CLICKED(IDC_AG_START_PATH_BROWSE, &GetLatestPropertiDlg::OnBrowseMergeStart)
    ON_BN_CLICKED(IDC_AG_END_PATH_BROWSE, &GetLatestPropertiDlg::OnBrowseMergeEnd)
    ON_BN_CLICKED(IDC_AG_REVISION_PICK, &GetLatestPropertiDlg::OnPickRevision)
    ON_BN_CLICKED(IDC_AG_SOURCE_REV_PICK, &GetLatestPropertiDlg::OnPickSourceRevision)
    ON_BN_CLICKED(IDC_AG_SWITCH_REV_PICK, &GetLatestPropertiDlg::OnPickSwitchRevision)
    ON_BN_CLICKED(IDC_AG_START_REV_PICK, &GetLatestPropertiDlg::OnPickMergeStartRevision)
    ON_BN_CLICKED(IDC_AG_END_REV_PICK, &GetLatestPropertiDlg::OnPickMergeEndRevision)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL GetLatestPropertiDlg::OnInitDialog() {
    // The base class attaches the controls, which everything below relies on.
    CDialog::OnInitDialog();
    // The binding is read through Context, so without one the dialog ends as cancelled before it
    // asks the repository anything.
    if (Context == nullptr) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (ShowWarning) {
        CAdvGetWarnDlg warning(this);
        warning.Context = Context;
        warning.DoModal();
    }
    CBusyGuard busy(*this);
    CStr localPath;
    CStr projectUrl;
    CStr root;
    // Both the local path and its URL are needed: without them there is no repository to bind to,
    // and the dialog closes with the reason.
    if (!Context->GetProjectPath(localPath) || !Context->GetUrlAndRoot(localPath.c_str(), projectUrl, root)) {
        const CStr text = CStr(Tr("Can't get SVN ROOT for current local path")) + " (" + localPath + "). " +
                          GetLastErrorText();
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONWARNING);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Has to be set before DetermineBinding, which cuts this URL off the front of others and joins
    // modules to it.
    RepositoryUrl = root;
    DetermineBinding(localPath, projectUrl);
    CopySource = RootModule;
    // The lists hold their names before the chosen ones are written, so a second dialog starts
    // with the branch or tag confirmed the first time.
    FillNameCombo(SwitchTagCombo, SwitchKind == 1);
    FillNameCombo(MergeStartTagCombo, MergeStartKind == 1);
    FillNameCombo(MergeEndTagCombo, MergeEndKind == 1);
    UpdateData(FALSE);
    // SetDefaults builds on the modules found by DetermineBinding, so it cannot run earlier.
    // Loaded options are left as they are.
    if (!OptionsLoaded) {
        SetDefaults();
        UpdateData(FALSE);
    }
    ShowActionControls(Action);
    // Comes after the values are in the controls, because these handlers read the controls first.
    // They enable the boxes that fit the chosen kinds and look up the paths of the chosen names.
    RefreshKindControls();
    TranslateTexts();
    return TRUE;
}

void GetLatestPropertiDlg::TranslateTexts() {
    SetWindowText(Tr(kCaption));
    // The English texts are taken from the template, which holds the message keys, and not from
    // the controls. If the template is not found, only the title is translated.
    ui::DialogTemplate t;
    if (!ui::FindTemplate(IDD_ADVANCED_GET, t))
        return;
    for (int id : kTranslatedTexts)
        for (const ui::ControlTemplate& c : t.controls)
            if (c.id == id)
                SetDlgItemText(id, Tr(c.text.c_str()));
}

BOOL GetLatestPropertiDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // While the dialog is busy the cursor is settled by the busy helper; the base class would put
    // its own back.
    return OnBusySetCursor(*this) ? TRUE : CDialog::OnSetCursor(window, hitTest, message);
}

// Goes through all the sets, so one pass hides the old action's controls and shows the new one's.
// A value that matches no action, such as -1, hides every set.
void GetLatestPropertiDlg::ShowActionControls(int action) {
    for (size_t index = 0; index < ActionControls.size(); ++index)
        for (int id : ActionControls[index])
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(static_cast<int>(index) == action ? SW_SHOW : SW_HIDE);
}

// Sets members only; the caller has to write them to the controls. It needs the binding, as the
// source, switch and merge paths start at the root module.
void GetLatestPropertiDlg::SetDefaults() {
    Action = 0;
    Revision = "HEAD";
    CreateKind = 0;
    TagName.Empty();
    UpdateTagsTracking = 1;
    LogMessage = Tr("Tag or branch created by Zarnik SVN plugin.");
    AdvancedOptions = 0;
    CopySource = RootModule;
    CopySourceRevision = "HEAD";
    // Holds only until the first refresh: with CreateKind 0 and advanced options off,
    // ApplyDestinationRule puts the branches module in its place.
    CopyDestination = TagsModule + "/";
    SwitchKind = 0;
    SwitchTag.Empty();
    SwitchPath = RootModule;
    SwitchRevision = "HEAD";
    SwitchFolders = 1;
    MergeStartKind = 0;
    MergeStartTag.Empty();
    MergeStartPath = RootModule;
    MergeStartRevision = "HEAD";
    IgnoreAncestry = 0;
    // With this on, OnUseStartAsEnd overwrites the merge end values set below with those of the
    // start.
    UseStartPathAsEnd = 1;
    MergeEndKind = 0;
    MergeEndTag.Empty();
    MergeEndPath = RootModule;
    MergeEndRevision = "HEAD";
    DryRun = 0;
    MergeFolders = 1;
}

void GetLatestPropertiDlg::Enable(int id, bool enable) {
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

// With advanced options off the destination is worked out from the kind and the name: kind 1, tags
// module "/App/tags" and name "v1" give "/App/tags/v1". With them on, the destination belongs to
// the user and is not touched. Just the control is written; CopyDestination follows at the next
// UpdateData(TRUE).
void GetLatestPropertiDlg::ApplyDestinationRule(const CStr& name) {
    if (AdvancedOptions != 0)
        return;
    SetDlgItemText(IDC_AG_DEST, ((CreateKind == 1 ? TagsModule : BranchesModule) + "/" + name).c_str());
}

void GetLatestPropertiDlg::FillNameCombo(CComboBox& combo, bool tags) {
    // The name shown before stays chosen when the new list holds it.
    CString shown;
    // Read before ResetContent, which clears the selection and its text.
    combo.GetWindowText(shown);
    combo.ResetContent();
    const std::map<CStr, CStr>& names = tags ? TagPaths : BranchPaths;
    for (const auto& entry : names)
        combo.AddString(entry.first.c_str());
    // With no names there is nothing to select, and a later lookup then gives an empty path.
    if (names.empty())
        return;
    // The box for a new name is left out: its text is what the user types, not a choice from the
    // list, and OnCreateKindClicked puts it back itself.
    const int kept = shown.empty() || &combo == &NameCombo ? -1 : combo.FindStringExact(-1, shown.c_str());
    // A name that the new list lacks gives way to the first entry, for example after changing from
    // Branch to Tag.
    combo.SetCurSel(kept >= 0 ? kept : 0);
}

// Kind 1 looks among the tags, any other kind among the branches, so callers deal with kind 2, a
// typed path, beforehand. An unknown name empties the path, which OnOK later refuses for a switch
// or a merge.
void GetLatestPropertiDlg::LookupTagPath(int kind, const CStr& name, CStr& path) {
    const std::map<CStr, CStr>& names = kind == 1 ? TagPaths : BranchPaths;
    auto found = names.find(name);
    path = found != names.end() ? found->second : CStr();
}

void GetLatestPropertiDlg::OnActionClicked() {
    // Brings Action up to date with the button just clicked before it is used.
    UpdateData(TRUE);
    ShowActionControls(Action);
}

void GetLatestPropertiDlg::OnCreateKindClicked() {
    UpdateData(TRUE);
    // The list offers the existing names of the new kind, which are also the names OnOK refuses as
    // taken.
    FillNameCombo(NameCombo, CreateKind == 1);
    // Filling the list selected its first entry. TagName was read before that, and writing it back
    // restores what the user had typed.
    UpdateData(FALSE);
    OnNameEditChange();
}

// Keeps the destination in step with each keystroke; ApplyDestinationRule decides whether it may
// be changed.
void GetLatestPropertiDlg::OnNameEditChange() {
    UpdateData(TRUE);
    ApplyDestinationRule(TagName);
}

void GetLatestPropertiDlg::OnNameSelChange() {
    UpdateData(TRUE);
    // When the selection changes, the edit part still shows the previous text, so TagName is out
    // of date here and the name is taken from the list by its index.
    const int selected = NameCombo.GetCurSel();
    if (AdvancedOptions != 0 || selected < 0)
        return;
    CString text;
    NameCombo.GetLBText(selected, text);
    ApplyDestinationRule(text);
}

void GetLatestPropertiDlg::OnAdvancedOptions() {
    UpdateData(TRUE);
    const bool on = AdvancedOptions != 0;
    // These six controls are disabled in the template and open up only with the advanced options.
    for (int id : {IDC_AG_SOURCE, IDC_AG_SOURCE_BROWSE, IDC_AG_SOURCE_REV, IDC_AG_SOURCE_REV_PICK,
                   IDC_AG_DEST, IDC_AG_DEST_BROWSE})
        Enable(id, on);
    if (on)
        return;
    // Turning the options off discards the user's own source, revision and destination and returns
    // to the derived ones, so that values no longer open to editing are not used unnoticed.
    SetDlgItemText(IDC_AG_SOURCE, RootModule.c_str());
    SetDlgItemText(IDC_AG_SOURCE_REV, "HEAD");
    ApplyDestinationRule(TagName);
}

void GetLatestPropertiDlg::OnSwitchKindClicked() {
    UpdateData(TRUE);
    // Kind 2 is a typed path: the path box opens and the name list closes. For a branch (0) or a
    // tag (1) it is the other way round.
    const bool path = SwitchKind == 2;
    Enable(IDC_AG_SWITCH_PATH_EDIT, path);
    Enable(IDC_AG_SWITCH_PATH_BROWSE, path);
    Enable(IDC_AG_SWITCH_TAG_COMBO, !path);
    // The path stays as it was, so it can serve as the starting point for typing another one.
    if (path)
        return;
    // The list must be filled for the new kind before the lookup, which goes by the name selected
    // in it.
    FillNameCombo(SwitchTagCombo, SwitchKind == 1);
    OnSwitchTagSelChange();
}

void GetLatestPropertiDlg::OnSwitchTagSelChange() {
    UpdateData(TRUE);
    // The name's path goes into the same member that a typed path uses. OnOK therefore needs to
    // check and pass on one path, whichever kind was chosen.
    LookupTagPath(SwitchKind, SwitchTag, SwitchPath);
    UpdateData(FALSE);
}

void GetLatestPropertiDlg::OnMergeStartKindClicked() {
    UpdateData(TRUE);
    const bool path = MergeStartKind == 2;
    Enable(IDC_AG_START_PATH_EDIT, path);
    Enable(IDC_AG_START_PATH_BROWSE, path);
    Enable(IDC_AG_START_TAG_COMBO, !path);
    // There is no name to look up for a typed path, but the end of the merge may still have to
    // follow the start.
    if (path) {
        OnUseStartAsEnd();
        return;
    }
    FillNameCombo(MergeStartTagCombo, MergeStartKind == 1);
    OnMergeStartTagSelChange();
}

void GetLatestPropertiDlg::OnMergeStartTagSelChange() {
    UpdateData(TRUE);
    LookupTagPath(MergeStartKind, MergeStartTag, MergeStartPath);
    UpdateData(FALSE);
    // Runs last, when the controls already show the new start path, because it reads them again
    // before copying.
    OnUseStartAsEnd();
}

// Makes the end of the merge a copy of its start, or gives the end its own controls back. It is
// called whenever the start changes by kind or by name, and once more from OnOK.
void GetLatestPropertiDlg::OnUseStartAsEnd() {
    UpdateData(TRUE);
    if (UseStartPathAsEnd != 0) {
        MergeEndPath = MergeStartPath;
        MergeEndKind = MergeStartKind;
        // The order matters: the list is filled for the copied kind first, then the tag is copied,
        // and UpdateData(FALSE) can select it because the list now holds it.
        FillNameCombo(MergeEndTagCombo, MergeEndKind == 1);
        MergeEndTag = MergeStartTag;
        UpdateData(FALSE);
        // While the end follows the start its controls are closed, so the two cannot differ. The
        // end's revision is left open, as a merge usually runs between two revisions of one path.
        for (int id : {IDC_AG_END_BRANCH, IDC_AG_END_TAG, IDC_AG_END_PATH, IDC_AG_END_PATH_EDIT,
                       IDC_AG_END_PATH_BROWSE, IDC_AG_END_TAG_COMBO})
            Enable(id, false);
        return;
    }
    // The end is free again: its kind can be chosen, and that kind decides between the path box
    // and the name list.
    for (int id : {IDC_AG_END_BRANCH, IDC_AG_END_TAG, IDC_AG_END_PATH})
        Enable(id, true);
    Enable(IDC_AG_END_PATH_EDIT, MergeEndKind == 2);
    Enable(IDC_AG_END_PATH_BROWSE, MergeEndKind == 2);
    Enable(IDC_AG_END_TAG_COMBO, MergeEndKind != 2);
}

void GetLatestPropertiDlg::OnMergeEndKindClicked() {
    UpdateData(TRUE);
    const bool path = MergeEndKind == 2;
    // The end's boxes open only when the end does not follow the start, so this handler cannot
    // reopen what OnUseStartAsEnd closed.
    const bool free = UseStartPathAsEnd == 0;
    Enable(IDC_AG_END_PATH_EDIT, path && free);
    Enable(IDC_AG_END_PATH_BROWSE, path && free);
    Enable(IDC_AG_END_TAG_COMBO, !path && free);
    if (path)
        return;
    FillNameCombo(MergeEndTagCombo, MergeEndKind == 1);
    OnMergeEndTagSelChange();
}

void GetLatestPropertiDlg::OnMergeEndTagSelChange() {
    UpdateData(TRUE);
    LookupTagPath(MergeEndKind, MergeEndTag, MergeEndPath);
    UpdateData(FALSE);
}

// Used after the binding or its name lists have changed. The members must be in the controls
// beforehand. The start is refreshed before the end, since the end may be copied from it.
void GetLatestPropertiDlg::RefreshKindControls() {
    OnCreateKindClicked();
    OnSwitchKindClicked();
    OnMergeStartKindClicked();
    OnUseStartAsEnd();
}

// Lets the user pick a folder from the repository's tree, starting at the path the box shows. A
// revisionControl of 0 means that there is no revision box, and the tree is then shown at HEAD.
void GetLatestPropertiDlg::BrowseModule(int pathControl, int revisionControl) {
    if (Context == nullptr)
        return;
    const CStr path = ControlText(*this, pathControl);
    const CStr revision = revisionControl != 0 ? ControlText(*this, revisionControl) : CStr("HEAD");
    CModuleTreeDlg tree(nullptr);
    tree.SetContext(Context);
    tree.SetUrl(RepositoryUrl);
    tree.SetModule(path);
    tree.SetRevision(revision);
    if (tree.DoModal() != IDOK)
        return;
    CStr module;
    tree.GetModule(module);
    // The leading "/" gives the module the form that ModuleUrl expects. Only the box changes here;
    // the member is filled by the next UpdateData(TRUE).
    SetDlgItemText(pathControl, ("/" + module).c_str());
}

void GetLatestPropertiDlg::OnBrowseSource() {
    BrowseModule(IDC_AG_SOURCE, IDC_AG_SOURCE_REV);
}

void GetLatestPropertiDlg::OnBrowseDestination() {
    // A copy's destination has no revision of its own, hence the 0.
    BrowseModule(IDC_AG_DEST, 0);
}

void GetLatestPropertiDlg::OnBrowseSwitchPath() {
    BrowseModule(IDC_AG_SWITCH_PATH_EDIT, IDC_AG_SWITCH_REV);
}

void GetLatestPropertiDlg::OnBrowseMergeStart() {
    // The end path does not follow at once when it is tied to the start; OnOK copies it before
    // checking.
    BrowseModule(IDC_AG_START_PATH_EDIT, IDC_AG_START_REV);
}

void GetLatestPropertiDlg::OnBrowseMergeEnd() {
    BrowseModule(IDC_AG_END_PATH_EDIT, IDC_AG_END_REV);
}

// Shows the history of the given module and writes the chosen revision to the box. Cancelling
// leaves the box alone, and an empty choice is written as HEAD.
void GetLatestPropertiDlg::PickRevision(const CStr& path, int revisionControl) {
    if (Context == nullptr)
        return;
    CStr chosen;
    if (ChooseRepositoryRevision(nullptr, *Context, ModuleUrl(path), chosen) != IDOK)
        return;
    SetDlgItemText(revisionControl, chosen.IsEmpty() ? "HEAD" : chosen.c_str());
}

void GetLatestPropertiDlg::OnPickRevision() {
    // An update has no path of its own in this dialog, so the root module's history is shown.
    PickRevision(RootModule, IDC_AG_REVISION);
}

void GetLatestPropertiDlg::OnPickSourceRevision() {
    // Takes the path from the box, not from CopySource, so a path typed a moment ago is used.
    PickRevision(ControlText(*this, IDC_AG_SOURCE), IDC_AG_SOURCE_REV);
}

void GetLatestPropertiDlg::OnPickSwitchRevision() {
    PickRevision(ControlText(*this, IDC_AG_SWITCH_PATH_EDIT), IDC_AG_SWITCH_REV);
}

void GetLatestPropertiDlg::OnPickMergeStartRevision() {
    PickRevision(ControlText(*this, IDC_AG_START_PATH_EDIT), IDC_AG_START_REV);
}

void GetLatestPropertiDlg::OnPickMergeEndRevision() {
    PickRevision(ControlText(*this, IDC_AG_END_PATH_EDIT), IDC_AG_END_REV);
}

// Works in stages: input that is wrong in itself is refused first, then the user confirms the
// predicted binding, then missing folders are created, and last the binding is stored. An early
// return at any stage leaves the dialog open with its values, because only the base class's OnOK
// closes it.
void GetLatestPropertiDlg::OnOK() {
    UpdateData(TRUE);
    // The end of the merge follows a start path typed in as well as one chosen by name.
    if (Action == CAdvancedGetOptions::Merge && UseStartPathAsEnd != 0)
        OnUseStartAsEnd();
    // Returns nothing, so "return refuse(...)" shows the message and leaves OnOK in one statement.
    auto refuse = [&](const char* text) { MessageBox(Tr(text), nullptr, MB_OK | MB_ICONWARNING); };
    const bool copy = Action == CAdvancedGetOptions::TagOrBranch;
    // A copy with advanced options names its own source and destination and can do without the
    // root module; the other repository actions start from it.
    const bool needsRoot = Action == CAdvancedGetOptions::Switch || Action == CAdvancedGetOptions::Merge ||
                           (copy && AdvancedOptions == 0);
    if (RootModule.IsEmpty() && needsRoot)
        return refuse("Unified root MODULE not specified!");
    if (copy) {
        // With advanced options on and tracking off, the name is not used for either the
        // destination or the tracking list, so it may stay empty.
        if (TagName.IsEmpty() && (UpdateTagsTracking != 0 || AdvancedOptions == 0))
            return refuse("Tag or branch name not specified!");
        // The name becomes the last part of the destination: one that names the tags or branches
        // module itself or a folder above it would put the copy inside that folder under the
        // source's own name.
        if (AdvancedOptions == 0 && !NamesNewFolder(TagName))
            return refuse("Tag or branch name is not valid!");
        // The list holds names of the chosen kind only, so a new tag may have the name of an
        // existing branch.
        if (!TagName.IsEmpty() && NameCombo.FindStringExact(-1, TagName.c_str()) >= 0)
            return refuse("Tag or branch with the same name already exists!");
        // Only the module that the new copy goes into is required: a tag can be made without a
        // branches module, and the reverse.
        if (CreateKind == 0 && BranchesModule.IsEmpty())
            return refuse("Default MODULE for branches not specified!");
        if (CreateKind == 1 && TagsModule.IsEmpty())
            return refuse("Default MODULE for tags not specified!");
        // An empty source copies the whole repository; an empty destination drops the copy at the
        // repository's top.
        if (AdvancedOptions != 0 && CopySource.IsEmpty())
            return refuse("Source MODULE not specified!");
        if (AdvancedOptions != 0 && (CopyDestination.IsEmpty() || CopyDestination == "/"))
            return refuse("Destination MODULE not specified!");
    }
    // Covers a typed path as well as a name, since choosing a branch or tag fills the same path.
    // An unknown name has left it empty.
    if (Action == CAdvancedGetOptions::Switch && SwitchPath.IsEmpty())
        return refuse("Switch MODULE not specified!");
    if (Action == CAdvancedGetOptions::Merge) {
        if (MergeStartPath.IsEmpty())
            return refuse("Merge start MODULE not specified!");
        if (MergeEndPath.IsEmpty())
            return refuse("Merge end MODULE not specified!");
    }
    // Update and remove do not use the binding, so they neither ask about predicted modules nor
    // store them.
    const bool binding =
        copy || Action == CAdvancedGetOptions::Switch || Action == CAdvancedGetOptions::Merge;
    // Comes before the next two steps, which write to the repository, so that nothing is created
    // or stored from a guess the user has not accepted.
    if (binding && !ConfirmPredictedBinding())
        return;
    // Only the module of the chosen kind is checked: tags for kind 1, branches for kind 0.
    if (copy && !ValidateModules(CreateKind == 1, CreateKind == 0))
        return;
    if (binding && !SaveBinding())
        return;

    // Reached only when every check has passed, so Valid tells the caller that the fields below
    // belong together. A cancelled dialog leaves Options as it was.
    Options.Valid = 1;
    Options.Action = Action;
    Options.Revision = Revision;
    Options.RepositoryUrl = RepositoryUrl;
    Options.RootModule = RootModule;
    Options.TagsModule = TagsModule;
    Options.BranchesModule = BranchesModule;
    Options.CreateTag = CreateKind == 1 ? 1 : 0;
    Options.TagName = TagName;
    Options.UpdateTagsTracking = UpdateTagsTracking != 0 ? 1 : 0;
    // The main module is passed on under this name; it can differ from RootModule when the root is
    // itself a tag or branch.
    Options.CurrentModule = MainModule;
    Options.LogMessage = LogMessage;
    Options.AdvancedOptions = AdvancedOptions != 0 ? 1 : 0;
    Options.CopySource = CopySource;
    Options.CopySourceRevision = CopySourceRevision;
    Options.CopyDestination = CopyDestination;
    Options.SwitchKind = SwitchKind;
    Options.SwitchTag = SwitchTag;
    Options.SwitchPath = SwitchPath;
    Options.SwitchRevision = SwitchRevision;
    Options.SwitchFolders = SwitchFolders != 0 ? 1 : 0;
    Options.MergeStartKind = MergeStartKind;
    Options.MergeStartTag = MergeStartTag;
    Options.MergeStartPath = MergeStartPath;
    Options.MergeStartRevision = MergeStartRevision;
    Options.IgnoreAncestry = IgnoreAncestry != 0 ? 1 : 0;
    Options.UseStartPathAsEnd = UseStartPathAsEnd != 0 ? 1 : 0;
    Options.MergeEndKind = MergeEndKind;
    Options.MergeEndTag = MergeEndTag;
    Options.MergeEndPath = MergeEndPath;
    Options.MergeEndRevision = MergeEndRevision;
    Options.DryRun = DryRun != 0 ? 1 : 0;
    Options.MergeFolders = MergeFolders != 0 ? 1 : 0;
    // Closes the dialog with IDOK, so it has to come after Options is complete.
    CDialog::OnOK();
}
