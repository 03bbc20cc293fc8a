// The difference dialog's versions in-process: each version made into a file (or a failure that
// leaves nothing behind), and the revisions chosen in the history preselected and compared.
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/settings.h"
#include "tests/provider/compare/compare_fixture.h"
#include "tests/provider/compare/tool_fixture.h"
#include "tests/support/host/host_server_fixture.h"

#include <filesystem>

namespace comparetest {
namespace {

namespace fs = std::filesystem;

// a.txt: "a" (r1), "a2" (r2), "a3" (r3, the working copy's base), and "mine" in the working file.
class DiffVersionsTest : public CompareTest {
protected:
    // The fixture's own commit is r1, and the two commits here make r2 and r3. The last edit stays
    // uncommitted, so a fetch that mixes up the working file, the base and an older revision
    // returns a visibly wrong text.
    void SetUp() override {
        CompareTest::SetUp();
        wc().Write("a.txt", "a2\n");
        wc().Commit("two");
        wc().Write("a.txt", "a3\n");
        wc().Commit("three");
        wc().Update();
        wc().Write("a.txt", "mine\n");
    }
    std::string File() { return wc().Path("a.txt").string(); }
    // Counts entries at the top of the temporary folder, so a copy inside a folder of its own adds
    // one, whatever that folder holds.
    size_t TemporaryItems() {
        size_t count = 0;
        for ([[maybe_unused]] const auto& item : fs::directory_iterator(sandbox().Tmp()))
            ++count;
        return count;
    }
};

TEST_F(DiffVersionsTest, EachVersionBecomesAFileAloneInAFolderOfItsOwn) {
    // The expected name is the version, an underscore and the last part of the path: version "2"
    // of a URL ending in /a.txt becomes 2_a.txt. LOCALBASE must yield "a3", not the "mine" of the
    // edited file.
    const struct {
        const char* what;
        std::string path;
        const char* version;
        const char* name;
        const char* content;
    } cases[] = {
        {"the base of a changed file", File(), "LOCALBASE", "LOCALBASE_a.txt", "a3\n"},
        {"a revision", File(), "1", "1_a.txt", "a\n"},
        {"the newest", File(), "HEAD", "HEAD_a.txt", "a3\n"},
        {"a repository URL", repo().Url() + "/a.txt", "2", "2_a.txt", "a2\n"},
    };
    // The dialog is not opened here. It gets the session through SetContext, and FetchVersion is
    // then called on it directly.
    CSccDiffDialog dialog;
    dialog.SetContext(&session());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFilePath out;
        // This must stay an ASSERT. After a failed fetch the output path reads "/", whose parent
        // is "/" again, and the remove_all that ends the loop body would then be aimed at the root
        // folder.
        ASSERT_EQ(dialog.FetchVersion(c.path.c_str(), c.version, out), Fetched::TemporaryCopy)
            << GetLastErrorText();
        const fs::path copy = out.GetPath().c_str();
        EXPECT_EQ(copy.filename(), c.name);
        // Two levels up from the copy is the temporary folder itself: the first level is the
        // folder made for this one version.
        EXPECT_EQ(copy.parent_path().parent_path(), sandbox().Tmp());
        EXPECT_EQ(testsupport::ReadFile(copy), c.content);
        EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);
        // FetchVersion leaves the copy to its caller, so the test deletes the whole folder. The
        // count of zero at the end depends on it.
        fs::remove_all(copy.parent_path());
    }
    // Fetching the base must not revert the working file: its text and its modified status are
    // both still there.
    EXPECT_EQ(wc().Read("a.txt"), "mine\n");
    EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "M");

    CFilePath local;
    // LOCAL yields the path of the working file itself, and the separate result value tells a
    // caller that there is no temporary copy to delete. Deleting this path's folder as in the loop
    // above would destroy the working copy.
    EXPECT_EQ(dialog.FetchVersion(File().c_str(), "LOCAL", local), Fetched::LocalFile);
    EXPECT_EQ(local.GetPath(), File());
    EXPECT_EQ(TemporaryItems(), 0u) << "the local file needs no copy";
}

TEST_F(DiffVersionsTest, AVersionThatCannotBeFetchedFailsWithItsReasonAndLeavesNothing) {
    wc().AddFile("new.txt", "new\n");
    const struct {
        const char* what;
        std::string path;
        const char* version;
    } cases[] = {
        {"a revision the repository does not have", File(), "99"},
        {"no version chosen (the item of an unavailable history)", "", ""},
        {"the base of a file only added", wc().Path("new.txt").string(), "LOCALBASE"},
        {"the newest of a file only added", wc().Path("new.txt").string(), "HEAD"},
        {"a file outside any working copy", Path("loose.txt").string(), "HEAD"},
    };
    // Written before the loop, so that the last case fails because the file is unversioned and not
    // because it is absent.
    testsupport::WriteFile(Path("loose.txt"), "loose\n");
    CSccDiffDialog dialog;
    dialog.SetContext(&session());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, or the reason left by the previous one would satisfy the check for
        // a non-empty text.
        SetLastErrorText("");
        CFilePath out;
        EXPECT_EQ(dialog.FetchVersion(c.path.c_str(), c.version, out), Fetched::Failed);
        EXPECT_EQ(out.GetPath(), "/") << "the output stays empty";
        EXPECT_FALSE(GetLastErrorText().empty());
        // Checked inside the loop, so that a leftover is reported under the case that made it.
        EXPECT_EQ(TemporaryItems(), 0u);
    }
}

TEST_F(DiffVersionsTest, RevisionsChosenInTheHistoryAreComparedFirstLastAndAncestor) {
    CSccDiffDialog::RegisterTemplate();
    providertest::DriverScope ui;
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFTOOL", "1"));
    const fs::path record = Path("tool/arguments");
    fs::create_directories(record.parent_path());
    // The script joins the files it is given in argument order. The resulting text shows both the
    // order and that the copies were readable while the tool ran, which cannot be checked later
    // because they are deleted by then.
    WriteTestTool(Path("tool/compare"), record,
                  "for f in \"$@\"; do cat \"$f\"; done > '" + Path("tool/contents").string() + "'");
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFEXE", Path("tool/compare").c_str()));

    // Top to bottom as the history lists them: newest first.
    const CStrList preset = {"3", "2", "1"};
    ui.driver().OnDialog(IDD_SCC_DIFF,
                         testui::Script()
                             .Expect(
                                 [](const ui::WindowState& s) {
                                     return s.Find(IDC_DIFF_ANCESTOR_VERSION)->selection.size() == 1 &&
                                            s.Find(IDC_DIFF_FIRST_VERSION)->items.size() == 6;
                                 },
                                 "the history listed and the ancestor preselected")
                             .Click(IDOK));
    // Runs the whole dialog and returns when it has closed, so the settings and the script have to
    // be in place beforehand.
    EXPECT_EQ(RunDiffDialog(nullptr, session(), File().c_str(), &preset), IDOK);

    const std::vector<std::string> arguments = RecordedArguments(record);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(fs::path(arguments[0]).filename(), "3_a.txt");
    EXPECT_EQ(fs::path(arguments[1]).filename(), "1_a.txt");
    EXPECT_EQ(fs::path(arguments[2]).filename(), "2_a.txt");
    EXPECT_EQ(testsupport::ReadFile(Path("tool/contents")), "a3\na\na2\n");
    EXPECT_EQ(TemporaryItems(), 0u);
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(DiffVersionsTest, AToolThatCannotBeStartedIsReportedAndItsCopiesGo) {
    CSccDiffDialog::RegisterTemplate();
    providertest::DriverScope ui;
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFTOOL", "1"));
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFEXE", Path("no-such-tool").c_str()));
    // Even when the tool would not be waited for: it never got the files.
    ASSERT_TRUE(WriteSetting("/SVN/NONMODALVIEWCOMPARE", "1"));
    // The answer to the error box is queued ahead, since the box appears while RunDiffDialog is
    // still running.
    ui.driver().AnswerBox(IDOK);
    ui.driver().OnDialog(IDD_SCC_DIFF, testui::Script().Click(IDOK));
    const CStrList preset = {"3", "1"};
    // OK was clicked, yet the result is IDCANCEL: a tool that does not start turns the run into a
    // cancelled one for the caller.
    EXPECT_EQ(RunDiffDialog(nullptr, session(), File().c_str(), &preset), IDCANCEL);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].request.caption, "SVN error");
    EXPECT_NE(ui.Boxes()[0].request.text.find("no-such-tool"), std::string::npos)
        << ui.Boxes()[0].request.text;
    // Both fetched revisions must be gone, although the setting above asks not to wait for the
    // tool.
    EXPECT_EQ(TemporaryItems(), 0u);
}

TEST_F(DiffVersionsTest, AFileChosenInTheRepositoryOffersItsRepositoryVersionsOnly) {
    CSccDiffDialog::RegisterTemplate();
    providertest::DriverScope ui;
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFTOOL", "1"));
    const fs::path record = Path("tool/arguments");
    fs::create_directories(record.parent_path());
    WriteTestTool(Path("tool/compare"), record,
                  "for f in \"$@\"; do cat \"$f\"; done > '" + Path("tool/contents").string() + "'");
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFEXE", Path("tool/compare").c_str()));

    // Until the browser is built in, the button says so.
    InstallRepositoryFileBrowser(nullptr);
    ui.driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("not available"));
    ui.driver().OnDialog(IDD_SCC_DIFF, testui::Script().Click(IDC_DIFF_FIRST_BROWSE).Click(IDCANCEL));
    EXPECT_EQ(RunDiffDialog(nullptr, session(), File().c_str(), nullptr), IDCANCEL);
    // Taking the captions also empties the list, so the check at the end of the test sees just the
    // boxes of the second run.
    ASSERT_EQ(ui.TakeCaptions(), std::vector<std::string>{"Information"});

    // Static, so that the browser lambda below can write to them without a capture. They outlive a
    // run of the test and are therefore cleared first.
    static std::string root;
    static std::string module;
    root.clear();
    module.clear();
    InstallRepositoryFileBrowser([](CWnd*, IKwScc&, RepositoryFileRequest& request) {
        root = request.Root;
        module = request.Module;
        // The path is relative to the repository root and starts with a slash. The dialog joins it
        // to the root, which gives the URL expected below.
        request.FileName = "/b.txt";
        return static_cast<int>(IDOK);
    });
    const std::string bUrl = repo().Url() + "/b.txt";
    ui.driver().OnDialog(IDD_SCC_DIFF,
                         testui::Script()
                             .Click(IDC_DIFF_FIRST_BROWSE)
                             .Expect(
                                 [bUrl](const ui::WindowState& s) {
                                     // A URL has no working file, so the list holds HEAD and the
                                     // single revision of b.txt, with HEAD selected. The rfind
                                     // from position 0 is a prefix test, which leaves out the rest
                                     // of the item after "V:1 (".
                                     const ui::ControlState* versions = s.Find(IDC_DIFF_FIRST_VERSION);
                                     return s.Find(IDC_DIFF_FIRST_PATH)->text == bUrl &&
                                            versions->items.size() == 2 &&
                                            versions->items[0] == "Most recent repository version (HEAD)" &&
                                            versions->items[1].rfind("V:1 (", 0) == 0 &&
                                            versions->selection == std::vector<int>{0};
                                 },
                                 "the chosen URL with HEAD and its one revision")
                             .Click(IDOK));
    EXPECT_EQ(RunDiffDialog(nullptr, session(), File().c_str(), nullptr), IDOK);
    // The installed browser is not tied to this dialog, so it is removed before another test can
    // meet it.
    InstallRepositoryFileBrowser(nullptr);

    EXPECT_EQ(root, repo().Url());
    // The request carries the file that the dialog had at that side before browsing, relative to
    // the root.
    EXPECT_EQ(module, "a.txt");
    const std::vector<std::string> arguments = RecordedArguments(record);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(fs::path(arguments[0]).filename(), "HEAD_b.txt");
    // The side that was not browsed uses the newest repository version of a.txt, so the tool reads
    // "a3" and not the "mine" of the working file.
    EXPECT_EQ(fs::path(arguments[1]).filename(), "HEAD_a.txt");
    EXPECT_EQ(testsupport::ReadFile(Path("tool/contents")), "b\na3\n");
    EXPECT_TRUE(ui.TakeCaptions().empty());
}

} // namespace
} // namespace comparetest
