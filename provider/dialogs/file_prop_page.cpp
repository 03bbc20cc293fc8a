/*
 * Shows what the session reports about one file and lets its properties be added, edited, removed
 * or saved to disk. Init runs before the page has a window and fills the text members and the
 * Properties map; OnInitDialog later lists the names, and DoDataExchange carries the text members
 * to the boxes. After a change RefreshProperties reads the map again, so that list and map agree.
 * Adding, editing and removing pass OfflineGate first, while saving to disk works from the map
 * already read.
 */
#include "provider/dialogs/file_prop_page.h"

#include "platform/ui/filedlg.h"
#include "provider/core/offline_gate.h"
#include "provider/core/ordering.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/dialogs/prop_add_dlg.h"
#include "provider/session/externals.h"
#include "provider/session/info_record.h"
#include "provider/session/url_text.h"

#include <fstream>
#include <vector>

namespace {

// Whether folder is path itself or one of its parent folders (URLs or paths).
bool IsSameOrParent(const CStr& folder, const CStr& path) {
    if (!HoldsUrlAt(path, 0, folder))
        return false;
    // A matching prefix is not enough; the match must end at a path boundary. With folder "/a/b"
    // (size 4), path "/a/b/c" has "/" at index 4 and passes, while "/a/bc" has "c" there and
    // fails. folder is expected without a trailing separator.
    return path.size() == folder.size() || path[folder.size()] == '/' || path[folder.size()] == '\\';
}

} // namespace

IMPLEMENT_DYNCREATE(CFilePropPage, CPropertyPage)

void CFilePropPage::RegisterTemplate() {
    using namespace ui::rc;
    constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL;
    ui::DialogTemplate t;
    t.id = IDD_FILE_INFO_PAGE;
    t.caption = "File info";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 310;
    t.cy = 340;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.controls = {
        LText("SVN URL:", -1, 7, 7, 120, 8),
        EditText(IDC_FILE_URL, 7, 17, 296, 13, kReadOnly),
        LText("Full file path:", 1092, 7, 35, 120, 8),
        EditText(IDC_FILE_PATH, 7, 45, 296, 13, kReadOnly),
        LText("Current branch/tag:", 1309, 7, 63, 120, 8),
        EditText(IDC_FILE_BRANCH, 7, 73, 296, 13, kReadOnly),
        LText("Version:", 1093, 7, 91, 100, 8),
        EditText(IDC_FILE_VERSION, 7, 101, 140, 13, kReadOnly),
        LText("Lock :", 1095, 155, 91, 100, 8),
        EditText(IDC_FILE_LOCK, 155, 101, 148, 13, kReadOnly),
        LText("Properties:", 1091, 7, 121, 120, 8),
        PushButton("Add", IDC_FILE_ADD, 7, 131, 50, 14),
        PushButton("Edit", IDC_FILE_EDIT, 61, 131, 50, 14),
        PushButton("Remove", IDC_FILE_REMOVE, 115, 131, 50, 14),
        ListBox(IDC_FILE_PROPERTIES, 7, 149, 296, 80, LBS_SORT | LBS_NOTIFY | WS_VSCROLL),
        LText("Property value:", 1094, 7, 235, 120, 8),
        EditText(IDC_FILE_VALUE, 7, 245, 296, 68, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
        PushButton("Save property content to file", IDC_FILE_SAVE, 7, 319, 150, 14),
    };
    ui::RegisterTemplate(t);
}

CFilePropPage::CFilePropPage()
    : CPropertyPage(IDD_FILE_INFO_PAGE), LockText(Tr("non locked")), Title(Tr("File info")) {
    // The page structure keeps only a pointer to the text, so Title is a member that lives as long
    // as the page. A temporary string would leave the pointer dangling.
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = Title.c_str();
}

CFilePropPage::~CFilePropPage() = default;

BOOL CFilePropPage::Init(IKwScc* context, const char* path) {
    // A null path becomes an empty one. With a null context only the path is set, and the other
    // texts keep their constructor values.
    PathText = path != nullptr ? path : "";
    Context = context;
    if (Context == nullptr)
        return TRUE;

    // Offline the lock state is not known, so the preset "non locked" gives way to "N/A".
    const bool online = OfflineGate(*Context);
    if (!online)
        LockText = Tr("N/A");
    InfoRecord info;
    // An answer without a URL counts as a failure too. The properties are then not read and the
    // page shows placeholders.
    if (!Context->GetInfo(PathText.c_str(), "", online ? "BASE" : "", false, &info) || info.Url.empty()) {
        UrlText = Tr("undefined");
        BranchText = Tr("undefined");
        VersionText = Tr("N/A");
        LockText = Tr("N/A");
        return TRUE;
    }
    VersionText = CStr(std::to_string(info.Version));
    // An empty lock text keeps the value chosen above: "non locked" online, "N/A" offline.
    if (!info.LockText.empty())
        LockText = info.LockText;
    UrlText = info.Url;
    BranchText = Tr("undefined");
    if (online)
        FindBranchOrTag(info.RepositoryRoot);
    // There is no window yet, so this call only fills the map; OnInitDialog puts the names in the
    // list.
    RefreshProperties();
    return TRUE;
}

// Looks for the main branch first and then for a tag or branch, which replaces that answer. A
// failed lookup returns early and leaves BranchText as it stands at that point.
void CFilePropPage::FindBranchOrTag(const CStr& repositoryRoot) {
    CStr folderUrl;
    CStr module;
    if (!Context->FindModuleRoot(UrlText, CStr(), folderUrl, module) || folderUrl.empty())
        return;
    CStr moduleUrl = repositoryRoot + UrlPathOfName(module);
    // The address built from the root and the module name is preferred; if it does not resolve,
    // the folder found above takes its place.
    if (!Context->ResolveModuleUrl(moduleUrl.c_str(), nullptr))
        moduleUrl = folderUrl;
    // Both sides are decoded, so a difference in escaping alone does not hide a match.
    if (IsSameOrParent(DecodedUrl(moduleUrl), DecodedUrl(UrlText)))
        BranchText = CStr(Tr("branch: ")) + Tr("** Main **");
    std::vector<TagEntry> tags;
    if (!Context->GetTags(moduleUrl.c_str(), tags))
        return;
    // The tag list names paths below the root as the server lists them.
    const int prefix = RootPrefixLength(UrlText, repositoryRoot);
    // A negative prefix means the file's URL does not lie below the root, and an empty path is
    // compared instead.
    const CStr below = prefix < 0 ? CStr() : DecodedUrl(UrlText.Mid(prefix));
    // The first entry that contains the file wins, in the order GetTags delivered them.
    for (const TagEntry& tag : tags) {
        if (!IsSameOrParent(tag.Url, below))
            continue;
        BranchText = CStr(tag.IsTag ? Tr("tag: ") : Tr("branch: ")) + tag.Name;
        break;
    }
}

// Works with or without a window. Without one it only reloads the map and reports no failure.
void CFilePropPage::RefreshProperties() {
    const bool shown = GetSafeHwnd() != nullptr;
    if (shown) {
        // Reads the boxes into the text members first, so the UpdateData(FALSE) below writes the
        // same texts back and empties only the value box.
        UpdateData(TRUE);
        PropertiesCtrl.ResetContent();
    }
    ValueText.clear();
    Properties.clear();
    const bool read = Context != nullptr && Context->GetProperties(PathText.c_str(), Properties);
    if (!shown)
        return;
    for (const auto& [name, value] : Properties)
        PropertiesCtrl.AddString(name.c_str());
    // The rebuilt list has no selected row, so saving stays off until OnSelectionChanged turns it
    // on.
    GetDlgItem(IDC_FILE_SAVE)->EnableWindow(FALSE);
    const BOOL rows = PropertiesCtrl.GetCount() > 0 ? TRUE : FALSE;
    GetDlgItem(IDC_FILE_REMOVE)->EnableWindow(rows);
    GetDlgItem(IDC_FILE_EDIT)->EnableWindow(rows);
    UpdateData(FALSE);
    // A failed read is reported last, once the controls already match the map.
    if (!read && Context != nullptr)
        ShowFailure();
}

void CFilePropPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILE_PROPERTIES, PropertiesCtrl);
    DDX_Text(dx, IDC_FILE_PATH, PathText);
    DDX_Text(dx, IDC_FILE_VERSION, VersionText);
    DDX_Text(dx, IDC_FILE_LOCK, LockText);
    DDX_Text(dx, IDC_FILE_URL, UrlText);
    DDX_Text(dx, IDC_FILE_VALUE, ValueText);
    DDX_Text(dx, IDC_FILE_BRANCH, BranchText);
}

// clang-format off
BEGIN_MESSAGE_MAP(CFilePropPage, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_FILE_PROPERTIES, &CFilePropPage::OnSelectionChanged)
    ON_BN_CLICKED(IDC_FILE_ADD, &CFilePropPage::OnAdd)
    ON_BN_CLICKED(IDC_FILE_EDIT, &CFilePropPage::OnEdit)
    ON_BN_CLICKED(IDC_FILE_REMOVE, &CFilePropPage::OnRemove)
    ON_BN_CLICKED(IDC_FILE_SAVE, &CFilePropPage::OnSave)
END_MESSAGE_MAP()
// clang-format on

BOOL CFilePropPage::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches PropertiesCtrl; the list cannot be filled
    // before that.
    CPropertyPage::OnInitDialog();
    SetWindowText(Tr("File info"));
    SetDlgItemText(1092, Tr("Full file path:"));
    SetDlgItemText(1309, Tr("Current branch/tag:"));
    SetDlgItemText(1093, Tr("Version:"));
    SetDlgItemText(1095, Tr("Lock:"));
    SetDlgItemText(1091, Tr("Properties:"));
    SetDlgItemText(IDC_FILE_ADD, Tr("Add"));
    SetDlgItemText(IDC_FILE_EDIT, Tr("Edit"));
    SetDlgItemText(IDC_FILE_REMOVE, Tr("Remove"));
    SetDlgItemText(1094, Tr("Property value:"));
    SetDlgItemText(IDC_FILE_SAVE, Tr("Save content to file"));
    for (const auto& [name, value] : Properties)
        PropertiesCtrl.AddString(name.c_str());
    GetDlgItem(IDC_FILE_SAVE)->EnableWindow(FALSE);
    if (PropertiesCtrl.GetCount() == 0) {
        GetDlgItem(IDC_FILE_REMOVE)->EnableWindow(FALSE);
        GetDlgItem(IDC_FILE_EDIT)->EnableWindow(FALSE);
    }
    return TRUE;
}

// Returns an empty name when no row is selected. The box sorts its rows itself (LBS_SORT), so
// values are looked up by name and not by row number.
CStr CFilePropPage::SelectedName() const {
    const int row = PropertiesCtrl.GetCurSel();
    if (row < 0)
        return CStr();
    CString text;
    PropertiesCtrl.GetText(row, text);
    return CStr(text.c_str());
}

void CFilePropPage::ShowFailure() {
    MessageBox(GetLastErrorText().c_str(), Tr("Error"), MB_OK | MB_ICONERROR);
}

void CFilePropPage::OnSelectionChanged() {
    const CStr name = SelectedName();
    UpdateData(TRUE);
    // find is used because indexing the map with an unknown name would add an empty property to
    // it.
    auto found = Properties.find(name);
    ValueText = found != Properties.end() ? found->second : CStr();
    GetDlgItem(IDC_FILE_SAVE)->EnableWindow(TRUE);
    UpdateData(FALSE);
}

// OnAdd passes an empty name and OnEdit the selected one. The list is read again only if the
// dialog ended with OK.
void CFilePropPage::OpenPropertyDialog(const CStr& name) {
    CPropAddDlg dialog(this);
    dialog.Init(Context, PathText, name);
    if (dialog.DoModal() == IDOK)
        RefreshProperties();
}

void CFilePropPage::OnAdd() {
    if (Context == nullptr || !OfflineGate(*Context))
        return;
    OpenPropertyDialog(CStr());
}

void CFilePropPage::OnEdit() {
    if (Context == nullptr || !OfflineGate(*Context))
        return;
    const CStr name = SelectedName();
    if (name.empty())
        return;
    OpenPropertyDialog(name);
}

void CFilePropPage::OnRemove() {
    if (Context == nullptr || !OfflineGate(*Context))
        return;
    const CStr name = SelectedName();
    if (name.empty())
        return;
    // The null value is what marks this commit as a removal.
    const bool removed = Context->CommitProperty(PathText.c_str(), name.c_str(), nullptr, "Delete property");
    if (!removed)
        ShowFailure();
    UpdateData(TRUE);
    ValueText.clear();
    if (removed)
        PropertiesCtrl.DeleteString(static_cast<UINT>(PropertiesCtrl.GetCurSel()));
    UpdateData(FALSE);
    // Runs after a failed removal as well, so the list again shows what the context reports.
    RefreshProperties();
}

void CFilePropPage::OnSave() {
    CFileDialog chooser(FALSE, "*.psk", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        "Any file (*.psk)|*.psk||", this);
    if (chooser.DoModal() != IDOK)
        return;
    UpdateData(TRUE);
    // The stored value, every byte of it: the box shows only the text before a zero byte.
    auto found = Properties.find(SelectedName());
    const CStr& value = found != Properties.end() ? found->second : ValueText;
    // Binary mode keeps the bytes as stored; text mode on Windows would write each "\n" as "\r\n".
    // An existing file is replaced.
    std::ofstream out(chooser.GetPathName().c_str(), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(value.data(), static_cast<std::streamsize>(value.size()));
    UpdateData(FALSE);
}
