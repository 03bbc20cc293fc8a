/*
 * Lets a person browse a repository and turns the chosen tree item into a module path and a file
 * path. OnInitDialog uses the context, URL, revision and preset module, so callers set them before
 * the dialog runs. Each folder goes in with a placeholder child, and expanding the folder swaps
 * that child for a listing got by Fetch and put in by FillTree. No path is stored with an item: it
 * is rebuilt from the item texts up through the parents, on expanding and again in OnOK.
 */
#include "provider/dialogs/module_tree_dlg.h"

#include "platform/ui/resources.h"
#include "provider/core/busy_guard.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/session/listings.h"

#include <map>

namespace {

constexpr int kFolderImage = 0;
constexpr int kSelectedFolderImage = 1;
constexpr int kFileImage = 2;

const char* Placeholder() {
    return Tr("fetching folder...");
}

CStr Trimmed(CStr text) {
    text.Trim();
    return text;
}

// A preset module's parts: "\" and "/" separate them, empty parts are skipped, each is trimmed.
std::vector<CStr> ModuleParts(CStr module) {
    module.Replace('\\', '/');
    std::vector<CStr> parts;
    int position = 0;
    CStr part;
    while (module.Tokenize(part, "/", position)) {
        part.Trim();
        if (!part.IsEmpty())
            parts.push_back(part);
    }
    return parts;
}

} // namespace

void CModuleTreeDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_MODULE_TREE;
    t.caption = "Select desired module or project file";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 250;
    t.cy = 222;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        DefPushButton("Select", IDOK, 193, 7, 50, 14),
        PushButton("Cancel", IDCANCEL, 193, 24, 50, 14),
        Control("Tree1", IDC_MODULE_TREE, WC_TREEVIEWA,
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 7, 7, 183, 208),
    };
    ui::RegisterTemplate(t);
}

CModuleTreeDlg::CModuleTreeDlg(CWnd* parent) : CDialog(IDD_MODULE_TREE, parent) {}

CModuleTreeDlg::~CModuleTreeDlg() = default;

void CModuleTreeDlg::SetContext(IKwScc* context) {
    Context = RootPtr<IKwScc>(context);
}

bool CModuleTreeDlg::SetUrl(const CStr& url) {
    if (url.IsEmpty())
        return false;
    Url = url;
    return true;
}

bool CModuleTreeDlg::SetModule(const CStr& module) {
    if (module.IsEmpty())
        return false;
    PresetModule = module;
    return true;
}

bool CModuleTreeDlg::SetRevision(const CStr& revision) {
    Revision = revision;
    return true;
}

bool CModuleTreeDlg::GetModule(CStr& out) const {
    out = Module;
    return true;
}

bool CModuleTreeDlg::GetFileName(CStr& out) const {
    out = FileName;
    return true;
}

void CModuleTreeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODULE_TREE, Tree);
}

// clang-format off
BEGIN_MESSAGE_MAP(CModuleTreeDlg, CDialog)
    ON_NOTIFY(TVN_ITEMEXPANDED, IDC_MODULE_TREE, &CModuleTreeDlg::OnItemExpanded)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CModuleTreeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Images.Create(16, 16, ILC_MASK, 3, 3);
    // The order of the icons fixes their indexes 0, 1 and 2, which the image constants above
    // repeat and OnOK relies on to tell a file from a folder.
    for (int icon : {IDI_TREE_FOLDER, IDI_TREE_FOLDER_SELECTED, IDI_TREE_FILE})
        Images.Add(ui::LoadIconResource(icon));
    Tree.SetImageList(&Images, TVSIL_NORMAL);

    SetWindowText(Tr("Select desired module or project file"));
    SetDlgItemText(IDOK, Tr("Ok"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));

    if (Context) {
        ListingEntry root;
        if (!Fetch(Url, root)) {
            MessageBox(GetLastErrorText().c_str(), Tr("Error"), MB_OK | MB_ICONWARNING);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        FillTree(TVI_ROOT, root.Children);
        if (!PresetModule.IsEmpty())
            OpenPresetModule();
    }
    return TRUE;
}

// The dialog's revision is lent to the context for this one call and the earlier one put back
// whether or not the fetch worked. Context must not be null; both callers check it.
bool CModuleTreeDlg::Fetch(const CStr& url, ListingEntry& listing) {
    CBusyGuard busy(*this);
    CStr kept;
    Context->GetRevision(kept);
    Context->SetRevision(Revision);
    const bool fetched = Context->FetchFileList(url.c_str(), listing);
    Context->SetRevision(kept);
    return fetched;
}

void CModuleTreeDlg::FillTree(HTREEITEM parent, const std::vector<ListingEntry>& entries) {
    // Folders first, then files, each in name order without regard to letter case; names that
    // differ in case alone are two items of the repository, both shown.
    std::map<CStr, const ListingEntry*, ListedNameLess> sorted;
    // The map holds pointers into entries, which outlives it. If two names compare as equal, the
    // later entry replaces the earlier and one item is shown.
    for (const ListingEntry& entry : entries)
        sorted[entry.Name] = &entry;
    for (const auto& [key, entry] : sorted) {
        if (!entry->IsFolder)
            continue;
        HTREEITEM item = Tree.InsertItem(entry->Name.c_str(), kFolderImage, kSelectedFolderImage, parent);
        // Without a child the tree would draw no expand button. The placeholder goes in before
        // anything else because OnItemExpanded looks at the first child alone.
        Tree.InsertItem(Placeholder(), item);
        FillTree(item, entry->Children);
    }
    for (const auto& [key, entry] : sorted)
        if (!entry->IsFolder)
            Tree.InsertItem(entry->Name.c_str(), kFileImage, kFileImage, parent);
}

void CModuleTreeDlg::OnItemExpanded(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
    HTREEITEM item = notice->itemNew.hItem;
    HTREEITEM child = Tree.GetChildItem(item);
    // Collapsing, a folder whose placeholder is gone and an item with no children all stop here,
    // so a folder is fetched on its first expansion alone.
    if (notice->action != TVE_EXPAND || child == nullptr || Tree.GetItemText(child) != Placeholder() ||
        !Context)
        return;
    Tree.DeleteItem(child);

    // For "ui" under "src" under "app" the path grows from "/ui" to "/src/ui" to "/app/src/ui",
    // then loses its first slash, as the join to Url adds one.
    CStr path = "/" + CStr(Tree.GetItemText(item));
    for (HTREEITEM up = Tree.GetParentItem(item); up != nullptr; up = Tree.GetParentItem(up))
        path = "/" + CStr(Tree.GetItemText(up)) + path;
    path = path.Mid(1);

    // The tree shows the names the server lists: escaped again to join the URL.
    ListingEntry listing;
    if (Fetch(Url + "/" + UrlPathOfName(path), listing))
        FillTree(item, listing.Children);
    else
        MessageBox(GetLastErrorText().c_str(), Tr("Error retrieving folder content"), MB_OK | MB_ICONERROR);
}

// Expand sends TVN_ITEMEXPANDED before it returns, so OnItemExpanded has replaced the placeholder
// by the time the first child is read. The walk ends at the first part without a match and leaves
// the last match selected: for "app/src/old" with no "old", that is "src".
void CModuleTreeDlg::OpenPresetModule() {
    HTREEITEM current = Tree.GetFirstVisibleItem();
    for (const CStr& part : ModuleParts(PresetModule)) {
        // The preset's parts are trimmed, so the item texts are too, or a name with outer spaces
        // could not match.
        while (current != nullptr && Trimmed(CStr(Tree.GetItemText(current))) != part)
            current = Tree.GetNextSiblingItem(current);
        if (current == nullptr)
            return;
        Tree.Expand(current, TVE_EXPAND);
        Tree.SelectItem(current);
        current = Tree.GetChildItem(current);
    }
}

BOOL CModuleTreeDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    if (OnBusySetCursor(*this))
        return TRUE;
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CModuleTreeDlg::OnOK() {
    HTREEITEM selected = Tree.GetSelectedItem();
    if (selected == nullptr) {
        MessageBox(Tr("You must select a folder!"), Tr("Error"), MB_OK);
        return;
    }
    int image = 0;
    int selectedImage = 0;
    Tree.GetItemImage(selected, image, selectedImage);
    const CStr name(Tree.GetItemText(selected));
    if (image != kFolderImage) {
        FileName = "/" + name;
        Module.Empty();
    } else {
        FileName.Empty();
        Module = "/" + name;
    }
    // For the file "a.cpp" in "app/src", Module grows from empty to "/src" to "/app/src", FileName
    // becomes "/app/src/a.cpp" and Module ends as "app/src". For the folder "src" itself, FileName
    // is "/app/src".
    for (HTREEITEM up = Tree.GetParentItem(selected); up != nullptr; up = Tree.GetParentItem(up))
        Module = "/" + CStr(Tree.GetItemText(up)) + Module;
    // Joined before Module loses its slash, because FileName keeps the leading one.
    FileName = Module + FileName;
    if (!Module.IsEmpty() && Module[0] == '/')
        Module = Module.Mid(1);
    CDialog::OnOK();
}
