// The advanced get dialog: what the next get does with the chosen files instead of a plain update
// (update to a revision, remove them from the repository, make a tag or branch, switch, merge),
// beside the project's repository binding (the repository root, the Unified root MODULE, the
// default modules for tags and branches, and the tracked tags and branches).
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

#include <array>
#include <map>
#include <vector>

inline constexpr UINT IDD_ADVANCED_GET = 1034;

// The five action ids are scattered (1186, 1150, 1188, 1152, 1153). A first-to-last id range would
// not fit them: 1150 to 1188 also takes in the switch revision, dry run and revision controls.
inline constexpr int IDC_AG_ACTION_GROUP = 1185;
inline constexpr int IDC_AG_ACTION_UPDATE = 1186;
inline constexpr int IDC_AG_ACTION_REMOVE = 1150;
inline constexpr int IDC_AG_ACTION_COPY = 1188;
inline constexpr int IDC_AG_ACTION_SWITCH = 1152;
inline constexpr int IDC_AG_ACTION_MERGE = 1153;

inline constexpr int IDC_AG_BINDING_GROUP = 1248;
inline constexpr int IDC_AG_URL_LABEL = 1247;
inline constexpr int IDC_AG_URL = 1253;
inline constexpr int IDC_AG_CURRENT_LABEL = 1280;
inline constexpr int IDC_AG_CURRENT = 1304;
inline constexpr int IDC_AG_ROOT_LABEL = 1254;
inline constexpr int IDC_AG_ROOT = 1252;
inline constexpr int IDC_AG_ROOT_SELECT = 1249;
inline constexpr int IDC_AG_TAGS_LABEL = 1255;
inline constexpr int IDC_AG_TAGS = 1043;
inline constexpr int IDC_AG_TAGS_SELECT = 1250;
inline constexpr int IDC_AG_BRANCHES_LABEL = 1256;
inline constexpr int IDC_AG_BRANCHES = 1044;
inline constexpr int IDC_AG_BRANCHES_SELECT = 1251;

inline constexpr int IDC_AG_OPTIONS_GROUP = 1191;
inline constexpr int IDC_AG_REVISION_LABEL = 1192;
inline constexpr int IDC_AG_REVISION = 1179;
inline constexpr int IDC_AG_REVISION_PICK = 1193;
inline constexpr int IDC_AG_NO_OPTIONS = 1232;

inline constexpr int IDC_AG_CREATE_GROUP = 1257;
inline constexpr int IDC_AG_CREATE_BRANCH = 1258;
inline constexpr int IDC_AG_CREATE_TAG = 1259;
inline constexpr int IDC_AG_NAME_LABEL = 1261;
inline constexpr int IDC_AG_NAME = 1260;
inline constexpr int IDC_AG_LOG_LABEL = 1233;
inline constexpr int IDC_AG_LOG = 1234;
inline constexpr int IDC_AG_TRACKING = 1262;
inline constexpr int IDC_AG_ADVANCED = 1263;
inline constexpr int IDC_AG_SOURCE_LABEL = 1264;
inline constexpr int IDC_AG_SOURCE = 1265;
inline constexpr int IDC_AG_SOURCE_BROWSE = 1267;
inline constexpr int IDC_AG_SOURCE_REV_LABEL = 1266;
inline constexpr int IDC_AG_SOURCE_REV = 1049;
inline constexpr int IDC_AG_SOURCE_REV_PICK = 1269;
inline constexpr int IDC_AG_DEST_LABEL = 1270;
inline constexpr int IDC_AG_DEST = 1048;
inline constexpr int IDC_AG_DEST_BROWSE = 1268;

// Branch, tag and path keep this order with consecutive ids here (1272 to 1274) and in both merge
// groups below.
inline constexpr int IDC_AG_SWITCH_GROUP = 1271;
inline constexpr int IDC_AG_SWITCH_BRANCH = 1272;
inline constexpr int IDC_AG_SWITCH_TAG = 1273;
inline constexpr int IDC_AG_SWITCH_PATH = 1274;
inline constexpr int IDC_AG_SWITCH_PATH_LABEL = 1275;
inline constexpr int IDC_AG_SWITCH_PATH_EDIT = 1276;
inline constexpr int IDC_AG_SWITCH_PATH_BROWSE = 1277;
inline constexpr int IDC_AG_SWITCH_TAG_LABEL = 1278;
inline constexpr int IDC_AG_SWITCH_TAG_COMBO = 1279;
inline constexpr int IDC_AG_SWITCH_REV_LABEL = 1158;
inline constexpr int IDC_AG_SWITCH_REV = 1165;
inline constexpr int IDC_AG_SWITCH_REV_PICK = 1281;
inline constexpr int IDC_AG_SWITCH_FOLDERS = 1282;

// From the group box to the tag combo, each start id plus 12 gives its end counterpart: 1283 and
// 1295, 1288 and 1300, 1291 and 1303. The revision controls break this pattern (1222 and 1225), so
// they must be named one by one.
inline constexpr int IDC_AG_START_GROUP = 1283;
inline constexpr int IDC_AG_START_BRANCH = 1284;
inline constexpr int IDC_AG_START_TAG = 1285;
inline constexpr int IDC_AG_START_PATH = 1286;
inline constexpr int IDC_AG_START_PATH_LABEL = 1287;
inline constexpr int IDC_AG_START_PATH_EDIT = 1288;
inline constexpr int IDC_AG_START_PATH_BROWSE = 1289;
inline constexpr int IDC_AG_START_TAG_LABEL = 1290;
inline constexpr int IDC_AG_START_TAG_COMBO = 1291;
inline constexpr int IDC_AG_START_REV_LABEL = 1205;
inline constexpr int IDC_AG_START_REV = 1222;
inline constexpr int IDC_AG_START_REV_PICK = 1208;
inline constexpr int IDC_AG_IGNORE_ANCESTRY = 1292;
inline constexpr int IDC_AG_START_AS_END = 1293;
inline constexpr int IDC_AG_END_GROUP = 1295;
inline constexpr int IDC_AG_END_BRANCH = 1296;
inline constexpr int IDC_AG_END_TAG = 1297;
inline constexpr int IDC_AG_END_PATH = 1298;
inline constexpr int IDC_AG_END_PATH_LABEL = 1299;
inline constexpr int IDC_AG_END_PATH_EDIT = 1300;
inline constexpr int IDC_AG_END_PATH_BROWSE = 1301;
inline constexpr int IDC_AG_END_TAG_LABEL = 1302;
inline constexpr int IDC_AG_END_TAG_COMBO = 1303;
inline constexpr int IDC_AG_END_REV_LABEL = 1223;
inline constexpr int IDC_AG_END_REV = 1225;
inline constexpr int IDC_AG_END_REV_PICK = 1227;
inline constexpr int IDC_AG_DRY_RUN = 1177;
inline constexpr int IDC_AG_MERGE_FOLDERS = 1294;

// The public fields hold the state that the dialog's controls show and edit. Options is the result
// to read after the dialog closes, and only OK fills it, so a cancelled dialog must not be taken
// as a choice.
class GetLatestPropertiDlg : public CDialog {
public:
    explicit GetLatestPropertiDlg(CWnd* parent = nullptr);
    ~GetLatestPropertiDlg() override;

    // The choices of an earlier confirmed dialog; the binding is read afresh all the same.
    void LoadOptions(const CAdvancedGetOptions& options);

    static void RegisterTemplate();

    // These wrappers have no window behind them until the dialog window exists, so lists can't be
    // filled before initialisation.
    CComboBox MergeEndTagCombo;
    CComboBox MergeStartTagCombo;
    CComboBox SwitchTagCombo;
    CComboBox NameCombo;
    CStr RepositoryUrl;
    CStr RootModule;
    CStr TagsModule;
    CStr BranchesModule;
    int Action = 0;
    CStr TagName;
    CStr SwitchTag;
    CStr MergeStartTag;
    CStr MergeEndTag;
    // The check box states are int rather than bool because MFC's check box exchange works on an
    // int, with 0 for cleared and 1 for checked.
    int AdvancedOptions = 0;
    int UpdateTagsTracking = 1;
    int DryRun = 0;
    int IgnoreAncestry = 0;
    int MergeFolders = 1;
    int SwitchFolders = 1;
    // With the initial values here, start and end share one path and both revisions are HEAD,
    // which is an empty range; a merge needs a different revision or end path to bring anything
    // over.
    int UseStartPathAsEnd = 1;
    CStr CopyDestination;
    CStr LogMessage;
    CStr CopySource;
    // Revisions are kept as text so that a keyword such as HEAD, the newest revision in the
    // repository, fits as well as a number.
    CStr CopySourceRevision = "HEAD";
    CStr MergeEndPath;
    CStr MergeEndRevision = "HEAD";
    CStr MergeStartPath;
    CStr MergeStartRevision = "HEAD";
    CStr SwitchPath;
    CStr SwitchRevision = "HEAD";
    int CreateKind = 0;
    int MergeEndKind = 0;
    int MergeStartKind = 0;
    int SwitchKind = 0;
    CStr Revision = "HEAD";
    CStr CurrentBranchTag;
    // Not counted: the caller keeps the context alive while the dialog runs.
    IKwScc* Context = nullptr;
    bool ShowWarning = false;
    // Filled, with Valid set, by OK.
    CAdvancedGetOptions Options;

    bool OptionsLoaded = false;
    // Known and changed are tracked separately for each of the three modules, so one can be
    // recorded while another is still only a prediction.
    bool RootKnown = false;
    bool TagsKnown = false;
    bool BranchesKnown = false;
    bool RootChanged = false;
    bool TagsChanged = false;
    bool BranchesChanged = false;
    // There are five lists for the five actions. Indexing a std::array is unchecked, so an action
    // used as the index must stay within 0 to 4.
    std::array<std::vector<int>, 5> ActionControls;
    CStr MainModule;
    // Tags and branches have separate maps, so one name can exist as both; within a map, a name
    // has a single path.
    std::map<CStr, CStr> TagPaths;
    std::map<CStr, CStr> BranchPaths;

    // The binding's helpers that need no dialog.
    static CStr PredictModule(const CStr& rootModule, bool tags);
    // The text comes back through result and success through the return value, so an empty result
    // can be told from a failure.
    static bool ReplaceModuleTail(const CStr& text, const CStr& marker, const CStr& replacement,
                                  CStr& result);

protected:
    // MFC calls this in both directions: members to controls when the dialog opens, controls to
    // members on UpdateData(TRUE). Members set later need UpdateData(FALSE) to show.
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The base class version closes the dialog, so returning before calling it keeps the dialog
    // open for correction.
    void OnOK() override;
    // This has no override because the MFC handler is not virtual; it is reached through the
    // message map.
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    void OnActionClicked();
    void OnCreateKindClicked();
    void OnNameEditChange();
    // Windows sends the selection change before the edit text is updated, so the new name must be
    // read from the list item. Picking from the list sends no edit change, hence the two handlers.
    void OnNameSelChange();
    void OnAdvancedOptions();
    void OnSwitchKindClicked();
    void OnSwitchTagSelChange();
    void OnMergeStartKindClicked();
    void OnMergeStartTagSelChange();
    void OnUseStartAsEnd();
    void OnMergeEndKindClicked();
    void OnMergeEndTagSelChange();
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnBrowseSwitchPath();
    void OnBrowseMergeStart();
    void OnBrowseMergeEnd();
    void OnPickRevision();
    void OnPickSourceRevision();
    void OnPickSwitchRevision();
    void OnPickMergeStartRevision();
    void OnPickMergeEndRevision();

    // The repository binding.
    void OnSelectRootModule();
    void OnSelectTagsModule();
    void OnSelectBranchesModule();
    // One body serves both module pickers: true for tags, false for branches.
    void OnSelectModule(bool tags);
    void DetermineBinding(const CStr& localPath, const CStr& projectUrl);
    void RefreshBinding();
    bool ReadBindingProperty(const CStr& module, bool tags, CStr& value);
    CStr PredictRootModule(const CStr& localPath, const CStr& url, const CStr& repositoryRoot);
    CStr StripRepositoryUrl(const CStr& url) const;
    // The URL of a module or path of this dialog (as typed or shown) below the repository root.
    CStr ModuleUrl(const CStr& module) const;
    bool ConfirmPredictedBinding();
    bool ValidateModules(bool checkTags, bool checkBranches);
    bool SaveBinding();

    // The macro leaves the access level at protected, so the private label after it must stay.
    DECLARE_MESSAGE_MAP()

private:
    void ShowActionControls(int action);
    void SetDefaults();
    void ApplyDestinationRule(const CStr& name);
    void FillNameCombo(CComboBox& combo, bool tags);
    void LookupTagPath(int kind, const CStr& name, CStr& path);
    void RefreshKindControls();
    void Enable(int id, bool enable);
    // Takes the ids of the fields to work with. Of the five paths with a browse button, only the
    // copy destination has no revision field beside it.
    void BrowseModule(int pathControl, int revisionControl);
    void PickRevision(const CStr& path, int revisionControl);
    void TranslateTexts();
};

// Registers the dialog's template with the dialog layer.
void RegisterAdvancedGetTemplate();
