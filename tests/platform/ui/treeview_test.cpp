// A tree view whose folders load their children when expanded, by the user or by the program
// (as the repository browser opens a preset module), and a tree with check boxes.
#include "tests/platform/ui/ui_fixture.h"

#include <map>

namespace {

using uitest::UiTest;

// Runs two dialogs over one template with a tree control, each driven by a script queued before
// DoModal. The browser dialog gives every folder a placeholder child; when a folder has expanded,
// the notification handler swaps the placeholder for the entries in kRepository. Expansion by code
// and by the user both take that path, and the dialog records what was fetched and chosen for the
// tests to compare. The second dialog turns on check boxes and gathers the checked items on OK.
// Tree contents are read from the driver's records of the dialog as opened or as closed.
constexpr UINT kBrowser = 5401;
constexpr int kTree = 1051;
// Does two jobs: it gives an unread folder a child, so that the folder can be expanded, and its
// text tells OnItemExpanded that the entries are still to be fetched.
const char* const kPlaceholder = "fetching folder...";

void RegisterBrowserTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kBrowser;
    t.caption = "Select desired module or project file";
    t.fontFace = "MS Sans Serif";
    t.cx = 250;
    t.cy = 222;
    t.controls = {
        DefPushButton("Select", IDOK, 193, 7, 50, 14),
        PushButton("Cancel", IDCANCEL, 193, 24, 50, 14),
        Control("Tree1", kTree, WC_TREEVIEWA,
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 7, 7, 183, 208),
    };
    ui::RegisterTemplate(t);
}

// A repository: folder path -> entries (a trailing "/" marks a folder).
const std::map<std::string, std::vector<std::string>> kRepository = {
    {"", {"trunk/", "tags/", "README"}},
    {"trunk", {"src/", "doc/", "build.txt"}},
    {"trunk/src", {"main.c"}},
    {"trunk/doc", {}},
    {"tags", {"1.0/"}},
    {"tags/1.0", {"README"}},
};

class CBrowserDlg : public CDialog {
public:
    CBrowserDlg() : CDialog(kBrowser) {}
    std::string Preset;
    std::string Chosen;
    // Paths in the order Fill was called, starting with the root; a folder loaded twice would
    // appear twice.
    std::vector<std::string> Fetched;
    std::vector<std::string> Expanding;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kTree, m_tree); }

    BOOL OnInitDialog() override {
        // The base call runs DoDataExchange, which attaches m_tree to its control. The tree can't
        // be used before that.
        CDialog::OnInitDialog();
        m_images.Create(16, 16, ILC_MASK, 3, 3);
        // The order of the icons fixes the image indexes Fill uses: 0 for a folder, 1 for a
        // selected folder and 2 for a file.
        for (UINT icon : {1016u, 1017u, 1018u})
            m_images.Add(ui::LoadIconResource(static_cast<int>(icon)));
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
        Fill(TVI_ROOT, "");
        // Opening the preset module expands by code: the children load through the same handler.
        HTREEITEM item = m_tree.GetRootItem();
        size_t start = 0;
        // Walks the preset one level at a time. With "trunk/src", the first pass takes "trunk" and
        // moves start to 6; the second finds no further slash, takes "src" and sets start to the
        // full length, which ends the loop.
        while (item != nullptr && start < Preset.size()) {
            size_t slash = Preset.find('/', start);
            std::string part =
                Preset.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            while (item != nullptr && std::string(m_tree.GetItemText(item)) != part)
                item = m_tree.GetNextSiblingItem(item);
            // A part with no matching item stops the walk, leaving the last folder that did match
            // selected.
            if (item == nullptr)
                break;
            // Has to come before GetChildItem: the notifications run inside this call, and until
            // they have, the first child is only the placeholder.
            m_tree.Expand(item, TVE_EXPAND);
            m_tree.SelectItem(item);
            item = m_tree.GetChildItem(item);
            start = slash == std::string::npos ? Preset.size() : slash + 1;
        }
        return TRUE;
    }

    void Fill(HTREEITEM parent, const std::string& path) {
        Fetched.push_back(path);
        // The path must be a key of kRepository, as at() throws otherwise. Every folder listed
        // there therefore needs an entry of its own, even an empty one like "trunk/doc".
        for (const std::string& entry : kRepository.at(path)) {
            bool folder = entry.back() == '/';
            std::string name = folder ? entry.substr(0, entry.size() - 1) : entry;
            HTREEITEM item = m_tree.InsertItem(name.c_str(), folder ? 0 : 2, folder ? 1 : 2, parent);
            if (folder)
                m_tree.InsertItem(kPlaceholder, item);
        }
    }

    std::string PathOf(HTREEITEM item) {
        std::string path = std::string(m_tree.GetItemText(item));
        // Climbs to the root, putting each parent in front: "README" becomes "1.0/README", then
        // "tags/1.0/README".
        for (HTREEITEM p = m_tree.GetParentItem(item); p != nullptr; p = m_tree.GetParentItem(p))
            path = std::string(m_tree.GetItemText(p)) + "/" + path;
        return path;
    }

    // Records the item's own text, not its path, so expanding "trunk/src" shows up as "src". The
    // zero result lets the expansion go ahead.
    void OnItemExpanding(NMHDR* header, LRESULT* result) {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
        Expanding.push_back(tv->itemNew.pszText);
        *result = 0;
    }

    void OnItemExpanded(NMHDR* header, LRESULT* result) {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
        *result = 0;
        HTREEITEM item = tv->itemNew.hItem;
        HTREEITEM child = m_tree.GetChildItem(item);
        // Collapsing sends this notification too, hence the check of the action. Once a folder is
        // loaded, its first child is a real entry or it has none, so expanding it again returns
        // here without another fetch.
        if (tv->action != TVE_EXPAND || child == nullptr || m_tree.GetItemText(child) != kPlaceholder)
            return;
        m_tree.DeleteItem(child);
        Fill(item, PathOf(item));
    }

    void OnOK() override {
        HTREEITEM item = m_tree.GetSelectedItem();
        if (item == nullptr) {
            // Returning without the base call is what keeps the dialog open, since CDialog::OnOK
            // ends it.
            MessageBox("You must select a folder!", "Error", MB_OK);
            return;
        }
        Chosen = PathOf(item);
        CDialog::OnOK();
    }

    DECLARE_MESSAGE_MAP()

private:
    CTreeCtrl m_tree;
    CImageList m_images;
};

// clang-format off
BEGIN_MESSAGE_MAP(CBrowserDlg, CDialog)
    ON_NOTIFY(TVN_ITEMEXPANDING, kTree, &CBrowserDlg::OnItemExpanding)
    ON_NOTIFY(TVN_ITEMEXPANDED, kTree, &CBrowserDlg::OnItemExpanded)
END_MESSAGE_MAP()
// clang-format on

class TreeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterBrowserTemplate();
    }
};

// Takes one level only; the tests go deeper by passing an item's children.
std::vector<std::string> Texts(const std::vector<ui::TreeItemState>& level) {
    std::vector<std::string> out;
    for (const ui::TreeItemState& item : level)
        out.push_back(item.text);
    return out;
}

TEST_F(TreeViewTest, ExpandingByCodeLoadsTheChildrenThroughTheNotifications) {
    Driver().OnDialog(kBrowser, testui::Script().Click(IDOK));
    CBrowserDlg dlg;
    dlg.Preset = "trunk/src";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Fetched, (std::vector<std::string>{"", "trunk", "trunk/src"}));
    EXPECT_EQ(dlg.Expanding, (std::vector<std::string>{"trunk", "src"}));
    EXPECT_EQ(dlg.Chosen, "trunk/src");

    ui::DialogRecord record = Driver().LastDialog(kBrowser);
    // The record made at opening already holds the loaded folders, because the preset is expanded
    // within OnInitDialog.
    const std::vector<ui::TreeItemState>& tree = record.opened.Find(kTree)->tree;
    ASSERT_EQ(Texts(tree), (std::vector<std::string>{"trunk", "tags", "README"}));
    EXPECT_TRUE(tree[0].expanded);
    EXPECT_EQ(Texts(tree[0].children), (std::vector<std::string>{"src", "doc", "build.txt"}));
    EXPECT_TRUE(tree[0].children[0].selected);
    EXPECT_EQ(Texts(tree[0].children[0].children), std::vector<std::string>{"main.c"});
    EXPECT_EQ(Texts(tree[1].children), std::vector<std::string>{kPlaceholder}) << "tags is not fetched yet";
    EXPECT_EQ(tree[2].image, 2);
    EXPECT_EQ(record.opened.Find(kTree)->detail, "images 1016 1017 1018");
}

TEST_F(TreeViewTest, ExpandingByTheUserLoadsOnceAndAnEmptyFolderStaysEmpty) {
    // The second expansion of "tags" comes after a collapse and must add nothing to Fetched.
    // "trunk/doc" has no entries, so loading it only removes its placeholder.
    Driver().OnDialog(kBrowser, testui::Script()
                                    .Expand(kTree, {"tags"})
                                    .Collapse(kTree, {"tags"})
                                    .Expand(kTree, {"tags"})
                                    .Expand(kTree, {"tags", "1.0"})
                                    .Expand(kTree, {"trunk"})
                                    .Expand(kTree, {"trunk", "doc"})
                                    .SelectItem(kTree, {"tags", "1.0", "README"})
                                    .Click(IDOK));
    CBrowserDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Fetched, (std::vector<std::string>{"", "tags", "tags/1.0", "trunk", "trunk/doc"}))
        << "a folder expanded again is not fetched again";
    EXPECT_EQ(dlg.Chosen, "tags/1.0/README");

    ui::DialogRecord record = Driver().LastDialog(kBrowser);
    // Read from the closed record, as the script changed the tree after the dialog opened.
    const std::vector<ui::TreeItemState>& tree = record.closed.Find(kTree)->tree;
    EXPECT_TRUE(tree[0].children[1].children.empty()) << "the empty folder lost its placeholder";
}

TEST_F(TreeViewTest, OkWithoutSelectionKeepsTheDialogOpen) {
    // The first OK finds nothing selected and raises the message box, which the answer below
    // dismisses; the second finds "README" selected and closes the dialog.
    Driver().OnDialog(kBrowser, testui::Script().Click(IDOK).SelectItem(kTree, {"README"}).Click(IDOK));
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("You must select a folder!"));
    CBrowserDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Chosen, "README");
}

TEST_F(TreeViewTest, AnItemWithoutChildrenCannotBeExpanded) {
    // Needed before the script runs, or the driver's complaint would fail this test instead of
    // being collected.
    ExpectFailures();
    Driver().OnDialog(kBrowser, testui::Script().Expand(kTree, {"README"}).Click(IDCANCEL));
    CBrowserDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    std::vector<std::string> failures = CollectedFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no children"), std::string::npos) << failures[0];
}

// A list of removed files, each with a check box, all checked at start (the chooser dialogs).
class CCheckedTreeDlg : public CDialog {
public:
    CCheckedTreeDlg() : CDialog(kBrowser) {}
    std::vector<std::string> Checked;
    int Clicks = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kTree, m_tree); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The style is switched off and on so that every item gets a working check box.
        m_tree.ModifyStyle(TVS_CHECKBOXES, 0);
        // The template's tree lacks this style, so it has to be in place before the items below
        // are inserted and checked.
        m_tree.ModifyStyle(0, TVS_CHECKBOXES);
        for (const char* path : {"/wc/a.txt", "/wc/lib", "/wc/b.txt"})
            m_tree.SetCheck(m_tree.InsertItem(path), TRUE);
        return TRUE;
    }
    void OnClick(NMHDR*, LRESULT* result) {
        ++Clicks;
        *result = 0;
    }
    void OnOK() override {
        // Visiting siblings is enough here: the items are all inserted at the root, and a text
        // such as "/wc/lib" is one item, not a path of three.
        for (HTREEITEM i = m_tree.GetRootItem(); i != nullptr; i = m_tree.GetNextSiblingItem(i)) {
            if (m_tree.GetCheck(i))
                Checked.push_back(std::string(m_tree.GetItemText(i)));
        }
        CDialog::OnOK();
    }
    DECLARE_MESSAGE_MAP()

private:
    CTreeCtrl m_tree;
};

// clang-format off
BEGIN_MESSAGE_MAP(CCheckedTreeDlg, CDialog)
    ON_NOTIFY(NM_CLICK, kTree, &CCheckedTreeDlg::OnClick)
END_MESSAGE_MAP()
// clang-format on

TEST_F(TreeViewTest, CheckBoxesStartCheckedAndTheUserClearsOne) {
    // "/wc/a.txt" is checked already, so asking for it to be checked makes no click; only clearing
    // "/wc/lib" does, which gives the single NM_CLICK counted below.
    Driver().OnDialog(
        kBrowser,
        testui::Script().CheckItem(kTree, {"/wc/lib"}, false).CheckItem(kTree, {"/wc/a.txt"}).Click(IDOK));
    CCheckedTreeDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Checked, (std::vector<std::string>{"/wc/a.txt", "/wc/b.txt"}));
    EXPECT_EQ(dlg.Clicks, 1) << "only the item that changed was clicked";
    ui::DialogRecord record = Driver().LastDialog(kBrowser);
    const std::vector<ui::TreeItemState>& shown = record.opened.Find(kTree)->tree;
    ASSERT_EQ(shown.size(), 3u);
    for (const ui::TreeItemState& item : shown)
        EXPECT_EQ(item.checked, 1) << item.text;
}

} // namespace
