// The small dialogs of the history functions through the headless driver: the file chooser
// (through the entry the exports call), the one-value editor, and the history dialog's revision graph page on
// a real repository with a branch, a tag and a merge.
#include "provider/core/dialog_seams.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/edit_param_dlg.h"
#include "provider/dialogs/file_chooser_dlg.h"
#include "provider/compare/history_dlg.h"
#include "provider/dialogs/revision_graph_view.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/branching_repository.h"
#include "tests/support/provider/session_fixture.h"

#include <algorithm>
#include <optional>

namespace {

using providertest::DriverScope;

// Base fixture for the dialog tests. The headless driver stands in for the person: a test queues
// scripts and box answers first, then makes the blocking call, and afterwards reads what the
// driver recorded.
class HistoryToolDialogsTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
    }
    void TearDown() override {
        // The driver goes before the session fixture, in the reverse of the order in which SetUp
        // brought them up.
        driver_.reset();
        SessionTest::TearDown();
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }

private:
    // Optional so that the scope begins in SetUp, after the session fixture and the dialogs part,
    // and not when the test object is constructed. It is empty outside SetUp and TearDown, so
    // driver() may be called only between them.
    std::optional<DriverScope> driver_;
};

TEST_F(HistoryToolDialogsTest, TheFileChooserShowsThePathsAsGivenAndGivesTheClickedOneAfterAskingForOne) {
    // The same path twice, names out of order and a folder with a blank: the rows must come back
    // exactly so, which shows that the list is neither sorted nor thinned of duplicates.
    const CStrList names = {"/p/b.c", "/p/a.c", "/p/b.c", "/p/sub dir/c.c"};
    std::vector<std::vector<std::string>> rows;
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("Please select file"));
    // The first OK comes with nothing selected and brings up the box answered above. The dialog
    // has to stay open after it, because the script goes on to select row 2, the second "/p/b.c",
    // and presses OK again.
    driver().OnDialog(IDD_FILE_CHOOSER, testui::Script()
                                            .Expect(
                                                [&](const ui::WindowState& shown) {
                                                    // The rows are copied out here and compared after
                                                    // the dialog has returned; this step itself passes
                                                    // or fails on the column alone.
                                                    rows = shown.Find(IDC_FILE_CHOOSER_LIST)->rows;
                                                    return shown.Find(IDC_FILE_CHOOSER_LIST)->columns ==
                                                           std::vector<std::string>{"name"};
                                                },
                                                "one column, named")
                                            .Click(IDOK)
                                            .Select(IDC_FILE_CHOOSER_LIST, 2)
                                            .Click(IDOK));
    // A value no row holds, so that an untouched output would be noticed.
    CStr chosen = "before";
    EXPECT_EQ(ShowFileChooser(nullptr, names, chosen), IDOK);
    EXPECT_EQ(chosen, "/p/b.c");
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"/p/b.c"}, {"/p/a.c"}, {"/p/b.c"}, {"/p/sub dir/c.c"}}));

    const std::vector<ui::BoxRecord> boxes = driver().Boxes();
    // An assertion that stops the test, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Error");
    EXPECT_EQ(boxes[0].request.text, "Please select file");
    // The style word carries the icon together with other flags; the mask leaves the icon bits for
    // the comparison.
    EXPECT_EQ(boxes[0].request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    const ui::DialogRecord record = driver().LastDialog(IDD_FILE_CHOOSER);
    EXPECT_EQ(record.opened.caption, "Choose file for history");
    EXPECT_EQ(record.opened.Find(IDOK)->text, "Ok");
    EXPECT_EQ(
        record.opened.Find(IDC_FILE_CHOOSER_TEXT)->text,
        "IDE supplies several files for Halvyn operation that support only one file. Please choose file for "
        "operation.");
}

TEST_F(HistoryToolDialogsTest, CancellingTheFileChooserChoosesNothing) {
    // A row is selected before Cancel, so the unchanged "before" below shows that selecting alone
    // does not write the output.
    driver().OnDialog(IDD_FILE_CHOOSER, testui::Script().Select(IDC_FILE_CHOOSER_LIST, 1).Click(IDCANCEL));
    CStr chosen = "before";
    EXPECT_EQ(ShowFileChooser(nullptr, {"/p/a.c", "/p/b.c"}, chosen), IDCANCEL);
    EXPECT_EQ(chosen, "before");
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(HistoryToolDialogsTest, TheValueEditorShowsTheValueUnderTheCallersCaptionAndGivesWhatWasTyped) {
    const struct {
        const char* what;
        const char* caption;
        // Null and "" are different cases: null adds no typing step at all, while "" empties the
        // field.
        const char* typed; // null: left as it was
        int button;
        // What GetValue must give once the dialog has closed.
        const char* value;
    } rows[] = {
        {"an edited author", "Edit author", "mary", IDOK, "mary"},
        {"the value kept", "Edit date", nullptr, IDOK, "2009-03-01 10:15:00"},
        {"an emptied value under an empty title", "", "", IDOK, ""},
        {"an edit cancelled", "Edit author", "mary", IDCANCEL, "2009-03-01 10:15:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new editor for each row, so no caption or value carries over from the row before.
        CEditParam editor;
        editor.Caption = row.caption;
        editor.SetValue("2009-03-01 10:15:00");
        std::string shownValue;
        // Used as a probe and not as a check: it saves the text on show before anything is typed
        // and returns true, so it needs no description. The comparison follows after the dialog.
        testui::Script script = testui::Script().Expect(
            [&](const ui::WindowState& shown) {
                shownValue = shown.Find(IDC_EDIT_PARAM_VALUE)->text;
                return true;
            },
            "");
        if (row.typed != nullptr)
            script.SetText(IDC_EDIT_PARAM_VALUE, row.typed);
        script.Click(row.button);
        // The script has to be with the driver before DoModal, which returns only when the dialog
        // has closed.
        driver().OnDialog(IDD_EDIT_PARAM, script);
        EXPECT_EQ(editor.DoModal(), row.button);
        // GetValue must overwrite this even for the emptied value, where "" is the right answer
        // and "unset" would mean nothing was written.
        CStr value = "unset";
        editor.GetValue(value);
        // With IDCANCEL the typed "mary" is dropped and the value given to SetValue is still
        // there.
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(shownValue, "2009-03-01 10:15:00");
        EXPECT_EQ(driver().LastDialog(IDD_EDIT_PARAM).opened.caption, row.caption);
    }
}

// The tree as lines "[revision] path (image)", indented by depth; only expanded items' children
// count, so a collapsed item shows as a missing line.
void TreeLines(const std::vector<ui::TreeItemState>& items, int depth, std::vector<std::string>& lines) {
    for (const ui::TreeItemState& item : items) {
        // Two blanks for each level: an item "x" with image 1 at depth 2 becomes four blanks and
        // "x (1)". The image is part of the line, so a wrong icon fails the comparison as a wrong
        // text does.
        lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + item.text + " (" +
                        std::to_string(item.image) + ")");
        // Children follow directly after their parent, so the order of the lines is the order in
        // which the open tree reads from top to bottom.
        if (item.expanded)
            TreeLines(item.children, depth + 1, lines);
    }
}

// Adds a real repository to the driver fixture. The client object comes first because the
// repository is built on it, and TearDown releases the two in the opposite order before the
// sandbox fixture ends.
class RevisionGraphDialogTest : public HistoryToolDialogsTest {
protected:
    void SetUp() override {
        HistoryToolDialogsTest::SetUp();
        svn_.emplace(sandbox());
        // A blank in the repository's name: the client escapes it, a person may not.
        repo_.emplace(*svn_, Path("graph repo"));
    }
    void TearDown() override {
        repo_.reset();
        svn_.reset();
        HistoryToolDialogsTest::TearDown();
    }

    graphtest::BranchingRepository& repo() { return *repo_; }

    // A step that reads the graph shown into lines.
    static testui::Script& ReadGraph(testui::Script& script, std::vector<std::string>& lines) {
        // The same script is returned, so that further steps can be chained on. The lambda keeps a
        // reference to lines, which therefore has to outlive the dialog's run.
        return script.Expect(
            [&lines](const ui::WindowState& shown) {
                // Whatever the vector held is dropped, so the lines are those of this one reading.
                lines.clear();
                TreeLines(shown.Find(IDC_HISTORY_GRAPH)->tree, 0, lines);
                return true;
            },
            "");
    }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<graphtest::BranchingRepository> repo_;
};

TEST_F(RevisionGraphDialogTest, TheGraphPageOfAFileAndOfAnyUrlTypedIsDrawnExpanded) {
    COrbelCvs& session = NewSession();
    const std::vector<std::string> expected = repo().ExpectedGraph();
    // Put together by hand to keep the blank as a person would type it, unescaped.
    const std::string typedWithBlank = "file://" + Path("graph repo").string() + "/tags/v1/a.c";
    // The path is "graph", not "graph repo", so it names no repository made by this fixture and
    // the page has nothing to draw.
    const std::string outside = testsupport::FileUrl(Path("graph")) + "/trunk/a.c";
    std::vector<std::string> ofFile, ofBranch, ofTypedUrl, ofOutside;
    // Starts as true, so that the later check for false also fails if the step that reads the
    // button never ran.
    bool refreshOffered = true;
    testui::Script script;
    script.Select(IDC_HISTORY_TABS, "Repository graph");
    ReadGraph(script, ofFile)
        .Expect(
            [&](const ui::WindowState& shown) {
                // Read before any edit: the page has just drawn the file's own URL, so there is
                // nothing to refresh yet.
                refreshOffered = shown.Find(IDC_HISTORY_SET_URL)->enabled;
                return true;
            },
            "")
        // Trailing blanks and slashes are no part of the URL.
        .SetText(IDC_HISTORY_URL, "  " + repo().repo().Url("branches/b/a.c") + "/ ")
        .Expect([](const ui::WindowState& shown) { return shown.Find(IDC_HISTORY_SET_URL)->enabled; },
                "the person's edit offers a refresh")
        .Click(IDC_HISTORY_SET_URL);
    // Each of these lines first reads the graph that the click before it loaded, and then types
    // the next URL. The graph of the branch is thus read here, not in the chain above where its
    // URL was typed.
    ReadGraph(script, ofBranch).SetText(IDC_HISTORY_URL, typedWithBlank).Click(IDC_HISTORY_SET_URL);
    ReadGraph(script, ofTypedUrl).SetText(IDC_HISTORY_URL, outside).Click(IDC_HISTORY_SET_URL);
    ReadGraph(script, ofOutside).Click(IDCANCEL);
    driver().OnDialog(IDD_HISTORY, script);

    // Starts as true, so the false expected below must have been written by the call.
    bool reload = true;
    EXPECT_EQ(RunHistoryDialog(nullptr, session, repo().trunk().Path("a.c").c_str(), &reload), IDCANCEL);
    EXPECT_FALSE(reload);
    EXPECT_EQ(ofFile, expected);
    EXPECT_FALSE(refreshOffered);
    // The copies on the branch and under the tag give the same graph as the file on trunk: the
    // page draws the whole family of the file, whichever member the URL names.
    EXPECT_EQ(ofBranch, expected);
    EXPECT_EQ(ofTypedUrl, expected);
    // A URL that cannot be drawn leaves a single top-level item with image 0, and nothing of the
    // graph shown before it.
    EXPECT_EQ(ofOutside, std::vector<std::string>{"Not available (0)"});

    const ui::DialogRecord record = driver().LastDialog(IDD_HISTORY);
    EXPECT_EQ(record.closed.caption, "Repository graph");
    // The text typed last stays in the field even though it led to no graph, and the refresh
    // button is disabled again once it has been used.
    EXPECT_EQ(record.closed.Find(IDC_HISTORY_URL)->text, outside);
    EXPECT_FALSE(record.closed.Find(IDC_HISTORY_SET_URL)->enabled);
    // Busy while the log was fetched, and back to the arrow after.
    std::vector<int> cursors;
    for (const ui::CursorRecord& cursor : driver().Cursors())
        cursors.push_back(cursor.cursorId);
    // Guards the call of back() below, which is undefined on an empty vector.
    ASSERT_FALSE(cursors.empty());
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), 32514), cursors.end());
    EXPECT_NE(cursors.back(), 32514);
}

// SccHistory of several files, through a fresh liborbel.so as an environment loads it.
class HistoryChooserExportTest : public providertest::HostDriverProjectTest {
protected:
    testui::HeadlessDriver& driver() { return driver_->driver(); }
};

TEST_F(HistoryChooserExportTest, HistoryOfSeveralFilesAsksForOneAndACancelEndsTheCallQuietly) {
    MakeWorkingCopy({{"a.c", "a\n"}, {"b.c", "b\n"}});
    OpenProject();
    // Given with b.c before a.c, so that the rows can be seen to follow the caller's order and not
    // the alphabet.
    const std::vector<std::string> files = {wc().Path("b.c").string(), wc().Path("a.c").string()};
    std::vector<std::vector<std::string>> rows;
    driver().OnDialog(IDD_FILE_CHOOSER, testui::Script()
                                            .Expect(
                                                [&](const ui::WindowState& shown) {
                                                    rows = shown.Find(IDC_FILE_CHOOSER_LIST)->rows;
                                                    return true;
                                                },
                                                "")
                                            .Select(IDC_FILE_CHOOSER_LIST, 0)
                                            .Click(IDCANCEL));
    // A cancelled choice is no error for the caller: the export still returns SCC_OK.
    EXPECT_EQ(env().History(files, 0), SCC_OK);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{files[0]}, {files[1]}}));
    // No script left over proves that the chooser really opened; without that, the missing boxes
    // would say little.
    EXPECT_EQ(driver().PendingScripts(IDD_FILE_CHOOSER), 0u);
    EXPECT_TRUE(driver().Boxes().empty());
}

} // namespace
