// The repository tree browser through the headless driver on a real repository: the order of a
// level, folders fetched once when expanded, preset modules, what OK gives, and its failures.
#include "provider/compare/history_dlg.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"
#include "tests/support/svn.h"

#include <optional>

namespace {

using providertest::DriverScope;

// The texts of one level in the order shown, without going down into the children.
std::vector<std::string> Texts(const std::vector<ui::TreeItemState>& level) {
    std::vector<std::string> out;
    for (const ui::TreeItemState& item : level)
        out.push_back(item.text);
    return out;
}

// The path of the selected item, "" when none.
std::string SelectedPath(const std::vector<ui::TreeItemState>& level, const std::string& above = "") {
    for (const ui::TreeItemState& item : level) {
        // Builds the path from the top: "src" below "trunk" becomes "trunk/src", the form in which
        // the tests write their expected selections.
        const std::string path = above.empty() ? item.text : above + "/" + item.text;
        if (item.selected)
            return path;
        // An empty result means that nothing is selected in this branch, and the search goes on
        // with the next sibling.
        std::string below = SelectedPath(item.children, path);
        if (!below.empty())
            return below;
    }
    return "";
}

// Runs the browser against a small real repository. The content is imported before the session is
// made, and tests that need a later change make it through svn() on the repository's URL, without
// a working copy.
class ModuleTreeDlgTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        // Folders in mixed case around a file, and a deeper level.
        repo_->Import({{"c/one.txt", "1\n"},
                       {"A/sub/deep.txt", "d\n"},
                       {"A/x.txt", "x\n"},
                       {"b", "b\n"},
                       {"trunk/src/main.c", "m\n"}});
        session_ = &NewSession();
    }
    void TearDown() override {
        // The session is given back while the driver and the base fixture are still up; the
        // pointer must not be used after this.
        ReleaseSession(*session_);
        driver_.reset();
        SessionTest::TearDown();
    }

    // The URL and session are set before DoModal, since the first level is already listed when the
    // dialog opens. A preset module or revision has to be set on the dialog before this call. An
    // empty url means the repository's root, and the result is the code of the button that closed
    // the dialog.
    INT_PTR Run(CModuleTreeDlg& dialog, testui::Script script, const std::string& url = {}) {
        dialog.SetUrl(url.empty() ? repo().Url() : url);
        dialog.SetContext(session_);
        driver().OnDialog(IDD_MODULE_TREE, std::move(script));
        return dialog.DoModal();
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    const testsupport::Repository& repo() { return *repo_; }
    const testsupport::Svn& svn() { return *svn_; }
    COrbelCvs& session() { return *session_; }

private:
    std::optional<DriverScope> driver_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(ModuleTreeDlgTest, ALevelShowsItsFoldersThenItsFilesEachInOrderWithoutRegardToLetterCase) {
    CModuleTreeDlg dialog;
    ASSERT_EQ(Run(dialog, testui::Script()
                              .Expand(IDC_MODULE_TREE, {"A"})
                              .SelectItem(IDC_MODULE_TREE, {"A", "x.txt"})
                              .Click(IDOK)),
              IDOK);
    // The record holds the window twice: opened is its state before the script's steps, closed the
    // state at the end. The test compares the two to see what expanding changed.
    ui::DialogRecord record = driver().LastDialog(IDD_MODULE_TREE);
    EXPECT_EQ(record.opened.caption, "Select desired module or project file");
    EXPECT_EQ(record.opened.Find(IDOK)->text, "Ok");
    const std::vector<ui::TreeItemState>& top = record.opened.Find(IDC_MODULE_TREE)->tree;
    // "b" comes last although it sorts before "c", because it is a file and the folders go first.
    ASSERT_EQ(Texts(top), (std::vector<std::string>{"A", "c", "trunk", "b"}));
    // Folders wait for their first expansion; files have no children.
    EXPECT_EQ(Texts(top[0].children), std::vector<std::string>{"fetching folder..."});
    // Image 0 marks a folder and image 2 a file.
    EXPECT_EQ(top[0].image, 0);
    EXPECT_EQ(top[3].image, 2);
    EXPECT_TRUE(top[3].children.empty());
    // The expansion has replaced the placeholder with the folder's real content.
    EXPECT_EQ(Texts(record.closed.Find(IDC_MODULE_TREE)->tree[0].children),
              (std::vector<std::string>{"sub", "x.txt"}));
    CStr module, file;
    dialog.GetModule(module);
    dialog.GetFileName(file);
    // For a file the module is the folder that holds it, without a leading slash; the file name is
    // the full path from the root with one.
    EXPECT_EQ(module, "A");
    EXPECT_EQ(file, "/A/x.txt");
}

TEST_F(ModuleTreeDlgTest, NamesThatDifferInLetterCaseAloneAreTwoItems) {
    // Together with the imported "A" and "c" this gives two pairs that are equal when case is
    // ignored.
    svn().Run({"mkdir", "-m", "pair", repo().Url("a"), repo().Url("C")});
    CModuleTreeDlg dialog;
    ASSERT_EQ(Run(dialog, testui::Script().SelectItem(IDC_MODULE_TREE, {"a"}).Click(IDOK)), IDOK);
    // Within such a pair the capital comes first, so the order is fixed and does not depend on how
    // the server lists them.
    EXPECT_EQ(Texts(driver().LastDialog(IDD_MODULE_TREE).opened.Find(IDC_MODULE_TREE)->tree),
              (std::vector<std::string>{"A", "a", "C", "c", "trunk", "b"}));
    CStr module;
    dialog.GetModule(module);
    // Had the two been treated as one item, this could have been "A".
    EXPECT_EQ(module, "a");
}

TEST_F(ModuleTreeDlgTest, AFolderIsFetchedOnceHoweverOftenItIsExpanded) {
    CModuleTreeDlg dialog;
    // Created by mkdir, so it is a folder in spite of its name; a second fetch would bring it into
    // the listing.
    const std::string added = repo().Url("A/later.txt");
    testui::Script script = testui::Script()
                                .Expand(IDC_MODULE_TREE, {"A"})
                                .Collapse(IDC_MODULE_TREE, {"A"})
                                .Do([&](HWND) {
                                    // The repository changes after the first fetch: the tree does not.
                                    svn().Run({"mkdir", "-m", "later", added});
                                })
                                .Expand(IDC_MODULE_TREE, {"A"})
                                .Expect(
                                    [](const ui::WindowState& shown) {
                                        // The second expansion must show the two items of the
                                        // first fetch. With "later.txt" among them the comparison
                                        // would fail.
                                        return Texts(shown.Find(IDC_MODULE_TREE)->tree[0].children) ==
                                               std::vector<std::string>{"sub", "x.txt"};
                                    },
                                    "the first listing stays")
                                .Click(IDCANCEL);
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
}

TEST_F(ModuleTreeDlgTest, WhatOkGivesForAFolderAFileBelowOneAndATopLevelFile) {
    struct Row {
        // Paths to open, outermost first: {"A", "sub"} can be expanded only after {"A"}, because
        // "sub" is not in the tree until its parent has been fetched.
        std::vector<std::vector<std::string>> expand;
        std::vector<std::string> select;
        // A folder gives its own path as module, a file the path of its parent. For the file "b"
        // at the top there is no parent folder, so the module is empty while the file name is
        // "/b".
        const char* module;
        const char* file;
    } rows[] = {
        {{{"A"}}, {"A", "sub"}, "A/sub", "/A/sub"},
        {{{"A"}, {"A", "sub"}}, {"A", "sub", "deep.txt"}, "A/sub", "/A/sub/deep.txt"},
        {{}, {"b"}, "", "/b"},
        {{}, {"c"}, "c", "/c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        testui::Script script;
        for (const auto& path : row.expand)
            script.Expand(IDC_MODULE_TREE, path);
        script.SelectItem(IDC_MODULE_TREE, row.select).Click(IDOK);
        CModuleTreeDlg dialog;
        // Stops the test on a failure, as the getters are of interest only after an OK.
        ASSERT_EQ(Run(dialog, script), IDOK);
        CStr module, file;
        dialog.GetModule(module);
        dialog.GetFileName(file);
        EXPECT_EQ(module, row.module);
        EXPECT_EQ(file, row.file);
    }
}

TEST_F(ModuleTreeDlgTest, APresetModuleIsOpenedPartByPartAndItsLastMatchStaysSelected) {
    struct Row {
        // Presets are split at slashes and backslashes, blanks around a part are dropped and empty
        // parts skipped: "/ trunk //src/ " comes down to "trunk" and "src".
        const char* preset;
        // Matching stops at the first part not found. "trunk/nothing" therefore leaves "trunk"
        // selected, and a miss on the first part selects nothing.
        const char* selected;
    } rows[] = {
        {"trunk/src", "trunk/src"},
        {"trunk\\src", "trunk/src"},
        {"/ trunk //src/ ", "trunk/src"},
        {"trunk/nothing", "trunk"},
        {"Trunk/src", ""}, // parts match with their letter case
        {"src", ""},       // not at the top level
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        CModuleTreeDlg dialog;
        // True even for presets that match nothing: the repository is not asked until the dialog
        // runs.
        EXPECT_TRUE(dialog.SetModule(row.preset));
        EXPECT_EQ(Run(dialog, testui::Script().Click(IDCANCEL)), IDCANCEL);
        ui::DialogRecord record = driver().LastDialog(IDD_MODULE_TREE);
        // Taken from the opened state, so the selection comes from the preset and not from a step
        // of the script.
        EXPECT_EQ(SelectedPath(record.opened.Find(IDC_MODULE_TREE)->tree), row.selected);
    }
    CModuleTreeDlg empty;
    // Empty input is refused by both setters, which report it by returning false.
    EXPECT_FALSE(empty.SetModule(""));
    EXPECT_FALSE(empty.SetUrl(""));
}

TEST_F(ModuleTreeDlgTest, TheTreeShowsTheRevisionAskedForAndTheSessionKeepsItsOwn) {
    // The head before "newer" is added; the tree is asked for this revision below.
    const long before = repo().Head();
    svn().Run({"mkdir", "-m", "new", repo().Url("newer")});
    // The session points at a different revision than the dialog, so the tree can be right only if
    // the dialog's own revision is used for the listing.
    session().SetRevision("HEAD");
    CModuleTreeDlg dialog;
    dialog.SetRevision(std::to_string(before));
    EXPECT_EQ(Run(dialog, testui::Script().Click(IDCANCEL)), IDCANCEL);
    EXPECT_EQ(Texts(driver().LastDialog(IDD_MODULE_TREE).opened.Find(IDC_MODULE_TREE)->tree),
              (std::vector<std::string>{"A", "c", "trunk", "b"}));
    CStr revision;
    session().GetRevision(revision);
    // The listing ran at the older revision, yet the session must come back with the one it had.
    EXPECT_EQ(revision, "HEAD");
}

TEST_F(ModuleTreeDlgTest, AFailedFirstListingWarnsAndCancelsAndTheSessionKeepsItsRevision) {
    session().SetRevision("7");
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
    CModuleTreeDlg dialog;
    // Set up by hand and not through Run, because no script is wanted here: the dialog has to end
    // by itself when its first listing fails.
    dialog.SetUrl(repo().Url("missing"));
    dialog.SetContext(&session());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // The message must name the path that failed; the whole text is printed if it does not.
    EXPECT_NE(boxes[0].request.text.find("missing"), std::string::npos) << boxes[0].request.text;
    CStr revision;
    session().GetRevision(revision);
    EXPECT_EQ(revision, "7");
}

TEST_F(ModuleTreeDlgTest, AFolderThatCannotBeListedShowsTheReasonAndStaysEmpty) {
    // Two answers told apart by caption: the first for OK without a selection, the second for the
    // folder that fails to load.
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error retrieving folder content"));
    testui::Script script = testui::Script()
                                .Click(IDOK) // nothing selected: the dialog stays
                                .Do([&](HWND) {
                                    // Removed after the top level was read, so "c" is still in the
                                    // tree and fails only when it is expanded.
                                    svn().Run({"rm", "-m", "gone", repo().Url("c")});
                                })
                                .Expand(IDC_MODULE_TREE, {"c"})
                                .Expect(
                                    [](const ui::WindowState& shown) {
                                        // Index 1 is "c" in the order A, c, trunk, b. The
                                        // placeholder has to be gone too, or the folder would
                                        // still seem to be loading.
                                        return shown.Find(IDC_MODULE_TREE)->tree[1].children.empty();
                                    },
                                    "the folder has no children")
                                .SelectItem(IDC_MODULE_TREE, {"b"})
                                .Click(IDOK);
    CModuleTreeDlg dialog;
    EXPECT_EQ(Run(dialog, script), IDOK);
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, "You must select a folder!");
    // A failed folder is shown with the error icon, while a failed first listing gets the warning
    // icon in the test before.
    EXPECT_EQ(boxes[1].request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(ModuleTreeDlgTest, TheHistoryDialogReachesTheBrowserOpenedAtItsModule) {
    // Called through the hook, as the history dialog would, and checked first because calling a
    // null hook would crash the test.
    const auto browse = HistoryHooks().BrowseRepository;
    ASSERT_NE(browse, nullptr);
    struct Row {
        std::vector<std::string> select;
        const char* module;
    } rows[] = {
        {{"trunk", "src", "main.c"}, "trunk/src"}, // shown without a click: the module was opened
        {{"c"}, "c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.module);
        driver().OnDialog(IDD_MODULE_TREE,
                          testui::Script().SelectItem(IDC_MODULE_TREE, row.select).Click(IDOK));
        // Both input and output: it presets where the tree opens and is overwritten with the
        // choice. It is set anew for each row, so the second row also starts at "trunk/src" and
        // must come back as "c".
        CStr module = "trunk/src";
        EXPECT_EQ(browse(nullptr, session(), repo().Url(), module), IDOK);
        EXPECT_EQ(module, row.module);
    }
}

} // namespace
