// The history dialog in-process through the headless driver, on a real repository with a branch
// and a tag: what its pages show against `svn log -v`, paging, choose-revision mode, revision
// property changes checked with `svn propget --revprop`, and issue links with the opener
// observed.
#include "provider/compare/history_dlg.h"
#include "provider/core/settings.h"
#include "tests/provider/compare/history_dlg_fixture.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"

#include <functional>
#include <optional>

namespace {

using historydlgtest::ExpectedRows;
using historydlgtest::HistoryRepository;
using historydlgtest::Keep;
using providertest::DriverScope;

// The test's stand-ins behind the dialog's hooks (plain function pointers).
std::vector<std::string> OpenedLinks;
// A std::function so that a test's lambda can capture its locals. SetUp empties it, so a lambda
// holding references to a finished test's locals is not called by the next one.
std::function<int(const CStr&, CStr&)> ValueEditor;

// Notes the address without opening anything and returns true for every address, so a test learns
// what was asked for from OpenedLinks alone.
bool RecordLink(const std::string& url) {
    OpenedLinks.push_back(url);
    return true;
}

// With no ValueEditor set, this answers as if the user had cancelled and leaves the value
// untouched. A test that expects an edit has to set ValueEditor before it shows the dialog.
int EditValue(const CStr& caption, CStr& value) {
    return ValueEditor ? ValueEditor(caption, value) : IDCANCEL;
}

// The order within a test is MakeRepository, then any properties or settings, then a script, then
// ShowFile. The accessors dereference members that stay empty or null until MakeRepository has
// run.
class HistoryDlgTest : public sessiontest::SessionTest {
protected:
    // The base class goes first because the svn client is built from its sandbox. The two globals
    // are cleared here since they outlive the fixture object and would carry one test's links and
    // editor into the next.
    void SetUp() override {
        SessionTest::SetUp();
        CHistoryDlg::RegisterTemplate();
        HistoryDialogHooks hooks;
        hooks.OpenLink = &RecordLink;
        hooks.EditValue = &EditValue;
        InstallHistoryDialogHooks(hooks);
        OpenedLinks.clear();
        ValueEditor = nullptr;
        driver_.emplace();
        svn_.emplace(sandbox());
    }
    // The driver and the repository helpers go before the base class cleans up, the reverse of the
    // order in which they were set up.
    void TearDown() override {
        driver_.reset();
        history_.reset();
        SessionTest::TearDown();
    }

    // Builds the six revisions and binds a new session to the working copy of the branch. Passing
    // false creates the repository without permission to change revision properties. A failed
    // ASSERT in here returns from this helper only, so the calling test still continues.
    void MakeRepository(bool allowRevpropChanges = true) {
        history_.emplace(sandbox(), *svn_, allowRevpropChanges);
        session_ = &NewSession();
        ASSERT_TRUE(session_->SetUserName("tester"));
        ASSERT_TRUE(session_->SetProject(history().wc().Root().c_str(),
                                         history().repo().Url("branches/rel").c_str()));
    }

    // Shows the file's history with the script, inside a call as the export makes one.
    INT_PTR ShowFile(CHistoryDlg& dialog, testui::Script script) {
        dialog.FilePath = history().File();
        dialog.SetContext(session_);
        // The script has to be queued before DoModal, which does not return until the dialog is
        // closed; nothing after it could work the controls.
        driver().OnDialog(historydlgtest::kHistoryDialog, std::move(script));
        session_->BeginCall();
        const INT_PTR result = dialog.DoModal();
        session_->EndCall();
        return result;
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    const HistoryRepository& history() const { return *history_; }
    COrbelCvs& session() { return *session_; }
    const testsupport::Svn& svn() const { return *svn_; }

private:
    std::optional<DriverScope> driver_;
    std::optional<testsupport::Svn> svn_;
    std::optional<HistoryRepository> history_;
    // A plain pointer to the session that NewSession returned by reference; this class does not
    // delete it.
    COrbelCvs* session_ = nullptr;
};

// Rows run newest first, so index 0 is r6, 1 is r4, 2 is r3 and 3 is r2. The other tests on this
// repository rely on the same positions when they select a row by number.
TEST_F(HistoryDlgTest, TheFileLogShowsTheRevisionsChangedPathsAndMessagesSvnLogShows) {
    MakeRepository();
    // Set in capitals and not committed: the type field is expected to read the working copy's
    // property and to show it in lower case.
    history().wc().PropSet("svn:mime-type", "TEXT/PLAIN", "src/main.c");
    const std::vector<historydlgtest::LogRow> log = history().Log(history().File());
    // r5 is absent because it only creates the tag, and r1 because the file did not exist yet. The
    // row indexes below depend on this count, hence ASSERT.
    ASSERT_EQ(log.size(), 4u); // r6 on the branch, r4 the copy, r3 and r2 on trunk

    CHistoryDlg dialog;
    ui::WindowState opened;
    ui::WindowState copyRow;
    testui::Script script;
    // Steps run in the order they are added, so each Keep records the window before the Select or
    // Click that follows it. Keep stores a reference, so the WindowState variables must live until
    // ShowFile returns.
    Keep(script, opened).Select(IDC_HISTORY_REVISIONS, 1);
    Keep(script, copyRow).Click(IDCANCEL);
    EXPECT_EQ(ShowFile(dialog, std::move(script)), IDCANCEL);

    EXPECT_EQ(opened.caption, "File log");
    EXPECT_EQ(opened.Find(IDC_HISTORY_TABS)->items,
              (std::vector<std::string>{"File log", "Project history", "Repository graph"}));
    // Only the branch's own revision names the branch's file; the others show the default "A".
    EXPECT_EQ(opened.Find(IDC_HISTORY_REVISIONS)->rows, ExpectedRows(log, {"M", "A", "A", "A"}));
    // The newest row is selected without any user action, which is why the paths and message
    // checked next are those of r6.
    EXPECT_EQ(opened.Find(IDC_HISTORY_REVISIONS)->selection, std::vector<int>{0});
    EXPECT_EQ(opened.Find(IDC_HISTORY_PATHS)->rows, log[0].changedPaths);
    // The repository holds the line break as a bare line feed; the edit control shows it as
    // carriage return plus line feed.
    EXPECT_EQ(opened.Find(IDC_HISTORY_LOG_TEXT)->text, "Second fix for issue #34\r\nmore detail");
    EXPECT_EQ(opened.Find(IDC_HISTORY_URL)->text, history().repo().Url("branches/rel/src/main.c"));
    EXPECT_FALSE(opened.Find(IDC_HISTORY_URL)->enabled);
    EXPECT_EQ(opened.Find(IDC_HISTORY_TYPE)->text, "text/plain                         txt");
    // Four revisions, fewer than a page less two: no more to ask, and no message about it.
    EXPECT_FALSE(opened.Find(IDC_HISTORY_NEXT)->enabled);
    EXPECT_TRUE(driver().Boxes().empty());
    for (int id : {IDC_HISTORY_SET_URL, IDC_HISTORY_BROWSE, IDC_HISTORY_GRAPH, IDOK})
        EXPECT_FALSE(opened.Find(id)->visible) << id;
    // Usable on any file: on one without conflicts it says so.
    EXPECT_TRUE(opened.Find(IDC_HISTORY_SOLVE_CONFLICT)->enabled);

    // The copy's row: its changed path carries the copy source and revision.
    EXPECT_EQ(copyRow.Find(IDC_HISTORY_PATHS)->rows,
              (std::vector<std::vector<std::string>>{{"A", "/branches/rel", "/trunk", "3"}}));
    // Row 1 is r4. The selection is recorded in the dialog object even though the dialog was
    // closed with Cancel.
    EXPECT_EQ(dialog.SelectedRevision, "4");
    EXPECT_EQ(dialog.Reloaded, 0);
}

TEST_F(HistoryDlgTest, WithTheGraphSwitchedOffOnlyTheTwoLogPagesAreOffered) {
    MakeRepository();
    // Both values must hide the graph page: "no" does not mean that the graph is shown.
    for (const char* value : {"1", "no"}) {
        SCOPED_TRACE(value);
        // Written before the dialog object is created in each round, so the round's value is in
        // place when the dialog opens.
        ASSERT_TRUE(WriteSetting("/SVN/NOTSHOWGRAF", value));
        ui::WindowState shown;
        testui::Script script;
        Keep(script, shown).Click(IDCANCEL);
        CHistoryDlg dialog;
        ShowFile(dialog, std::move(script));
        EXPECT_EQ(shown.Find(IDC_HISTORY_TABS)->items,
                  (std::vector<std::string>{"File log", "Project history"}));
    }
}

TEST_F(HistoryDlgTest, TheProjectHistoryFollowsTheBranchBackToTheTrunkItWasCopiedFrom) {
    MakeRepository();
    // svn log follows copies unless told to stop, so the branch URL gives r6 and r4 and then
    // trunk's r3, r2 and r1.
    const std::vector<historydlgtest::LogRow> log = history().Log(history().repo().Url("branches/rel"));
    CHistoryDlg dialog;
    ui::WindowState project;
    testui::Script script;
    script.Select(IDC_HISTORY_TABS, "Project history");
    // The project page is captured before the switch back, so the later steps only check that
    // leaving the page and closing still work.
    Keep(script, project).Select(IDC_HISTORY_TABS, "File log").Click(IDCANCEL);
    ShowFile(dialog, std::move(script));

    EXPECT_EQ(project.caption, "Project history");
    std::vector<std::string> actions;
    // The expected action looks at paths under branches/rel. r3 did modify a file, but as
    // /trunk/src/main.c, so it gets the default "A"; r6 changed /branches/rel/src/main.c and gets
    // "M".
    for (const auto& row : log)
        actions.push_back(row.revision == "6" ? "M" : "A");
    EXPECT_EQ(project.Find(IDC_HISTORY_REVISIONS)->rows, ExpectedRows(log, actions));
    EXPECT_EQ(project.Find(IDC_HISTORY_URL)->text, history().repo().Url("branches/rel"));
    EXPECT_TRUE(project.Find(IDC_HISTORY_URL)->enabled);
    for (int id : {IDC_HISTORY_SET_URL, IDC_HISTORY_BROWSE, IDC_HISTORY_UPDATE_LOG})
        EXPECT_TRUE(project.Find(id)->visible) << id;
    for (int id : {IDC_HISTORY_TYPE, IDC_HISTORY_DIFFERENCE, IDC_HISTORY_GRAPH})
        EXPECT_FALSE(project.Find(id)->visible) << id;
    // A next page would be asked where the branch came from.
    EXPECT_EQ(dialog.ProjectLogUrl, history().repo().Url("trunk"));
    // The log kept by the dialog has as many entries as svn printed revisions, here five.
    EXPECT_EQ(dialog.ProjectLog.size(), log.size());
}

// Each row's act adds its steps after the Keep, so the window is always captured as it first
// opened. In the second row nothing is selected, and OK returns r6 because the newest row is
// already selected.
TEST_F(HistoryDlgTest, ChooseRevisionModeOffersTheUrlsRevisionsAndGivesTheOneChosen) {
    MakeRepository();
    struct Row {
        const char* what;
        std::function<void(testui::Script&)> act;
        INT_PTR result;
        const char* revision;
    } rows[] = {
        {"the third row with OK", [](testui::Script& s) { s.Select(IDC_HISTORY_REVISIONS, 2).Click(IDOK); },
         IDOK, "3"},
        {"the newest row as shown", [](testui::Script& s) { s.Click(IDOK); }, IDOK, "6"},
        {"closed", [](testui::Script& s) { s.Select(IDC_HISTORY_REVISIONS, 1).Click(IDCANCEL); }, IDCANCEL,
         "kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui::WindowState shown;
        testui::Script script;
        Keep(script, shown);
        row.act(script);
        driver().OnDialog(historydlgtest::kHistoryDialog, std::move(script));
        // A marker value: OK has to overwrite it with the chosen revision, while Cancel has to
        // leave the caller's string as it was.
        CStr revision = "kept";
        EXPECT_EQ(
            ChooseRepositoryRevision(nullptr, session(), history().repo().Url("branches/rel"), revision),
            row.result);
        EXPECT_EQ(revision, row.revision);
        EXPECT_EQ(shown.Find(IDC_HISTORY_TABS)->items, std::vector<std::string>{"Project history"});
        EXPECT_TRUE(shown.Find(IDOK)->visible);
        EXPECT_FALSE(shown.Find(IDC_HISTORY_TYPE)->visible);
        EXPECT_FALSE(shown.Find(IDC_HISTORY_GET)->visible);
        // Confirms the newest-first order that makes index 2 mean r3 in the first row.
        EXPECT_EQ(shown.Find(IDC_HISTORY_REVISIONS)->rows.front().front(), "6");
    }

    // A URL with no history offers the one "not available" row.
    ui::WindowState shown;
    testui::Script script;
    Keep(script, shown).Select(IDC_HISTORY_REVISIONS, 0).Click(IDOK);
    driver().OnDialog(historydlgtest::kHistoryDialog, std::move(script));
    CStr revision;
    EXPECT_EQ(ChooseRepositoryRevision(nullptr, session(), history().repo().Url("nowhere"), revision), IDOK);
    // The placeholder row's text comes back as the revision, with IDOK as the result. A caller of
    // ChooseRepositoryRevision can therefore receive text that is not a number.
    EXPECT_EQ(revision, "not available");
    EXPECT_EQ(shown.Find(IDC_HISTORY_REVISIONS)->rows.size(), 1u);
    // The placeholder row stands for no revision, so there is no log message to change.
    EXPECT_FALSE(shown.Find(IDC_HISTORY_UPDATE_LOG)->enabled);
}

TEST_F(HistoryDlgTest, PagesOfTwentyEndWithAMessageOnlyWhenALaterPageRunsShort) {
    MakeRepository();
    struct Row {
        // A running total, not an addition per row. The file starts with four revisions, so 13
        // edits give 17 rows, 14 give 18 and 21 give 25.
        int edits;      // further revisions of the file
        size_t first;   // rows after the first page
        bool nextAfter; // "Next" enabled after the first page
        size_t second;  // rows after "Next" (0: not pressed)
        bool message;
    } rows[] = {
        {13, 17, false, 0, false}, // 17 revisions: disabled at once, silently
        {14, 18, true, 18, true},  // exactly 18: the button stays; the next page holds only the oldest
        {21, 20, true, 25, true},  // 25: the next page gives 6, one of them held already
    };
    // Declared outside the loop because all rows share one repository. Going from 14 to 21 commits
    // only edits 14 to 20, so the rows must stay in ascending order of edits.
    int done = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edits);
        for (; done < row.edits; ++done) {
            history().wc().Write("src/main.c", "edit " + std::to_string(done) + "\n");
            history().wc().Commit("edit " + std::to_string(done));
        }
        history().wc().Update();
        ui::WindowState first;
        ui::WindowState second;
        testui::Script script;
        Keep(script, first);
        // The first row has no second page: its Next button is disabled, so neither a click nor a
        // box answer is scripted.
        if (row.second != 0) {
            // Queued before the dialog runs because the message appears while the script is at
            // work. The second page starts at the last revision already held: with 25 revisions,
            // 20 rows plus 6 fetched less the 1 repeated make 25.
            driver().AnswerBox(
                testui::BoxAnswer::Press(IDOK).Containing("All repository revisions requested"));
            script.Click(IDC_HISTORY_NEXT);
            Keep(script, second);
        }
        script.Click(IDCANCEL);
        // The driver's list of boxes keeps growing over the rows, so the count is taken before
        // each dialog and subtracted afterwards.
        const size_t boxes = driver().Boxes().size();
        CHistoryDlg dialog;
        ShowFile(dialog, std::move(script));
        EXPECT_EQ(first.Find(IDC_HISTORY_REVISIONS)->rows.size(), row.first);
        EXPECT_EQ(first.Find(IDC_HISTORY_NEXT)->enabled, row.nextAfter);
        EXPECT_EQ(first.Find(IDC_HISTORY_NEXT)->text, "Next 20 revisions");
        if (row.second != 0) {
            EXPECT_EQ(second.Find(IDC_HISTORY_REVISIONS)->rows.size(), row.second);
            // r2 imported the file and is the oldest revision in its history, so finding it last
            // shows that the list reached the end.
            EXPECT_EQ(second.Find(IDC_HISTORY_REVISIONS)->rows.back().front(), "2");
            EXPECT_FALSE(second.Find(IDC_HISTORY_NEXT)->enabled);
            // The row selected before stays selected.
            EXPECT_EQ(second.Find(IDC_HISTORY_REVISIONS)->selection, std::vector<int>{0});
        }
        EXPECT_EQ(driver().Boxes().size() - boxes, row.message ? 1u : 0u);
    }
}

TEST_F(HistoryDlgTest, UpdateLogStoresALongMessageWholeAndShowsItOnOneLine) {
    MakeRepository();
    std::string message;
    // Whole lines are added until the text passes 20000 characters, so the message ends with a
    // line feed. That final line feed has to survive the round trip as well.
    for (int line = 0; message.size() <= 20000; ++line)
        message += "line " + std::to_string(line) + " of a long message that must stay whole\n";
    ASSERT_GT(message.size(), 16383u);
    std::string crlf;
    // Typed text carries carriage return plus line feed, as an edit control holds it. The property
    // is later compared with the bare line feed form, so the dialog has to convert on the way out.
    for (char c : message)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    CHistoryDlg dialog;
    ui::WindowState after;
    testui::Script script;
    // Row 2 is r3. The selection has to come first, since selecting a row fills the text box and
    // decides which revision Update log changes.
    script.Select(IDC_HISTORY_REVISIONS, 2).SetText(IDC_HISTORY_LOG_TEXT, crlf).Click(IDC_HISTORY_UPDATE_LOG);
    Keep(script, after).Click(IDCANCEL);
    ShowFile(dialog, std::move(script));

    // With --strict, svn prints the value without adding a newline of its own, so this compares
    // the stored message exactly, its last line feed included.
    EXPECT_EQ(history().RevProp("svn:log", "3"), message);
    // Column 4 is the message. Each line feed is expected as one blank, so the list's text is as
    // long as the stored message and is not cut.
    EXPECT_EQ(after.Find(IDC_HISTORY_REVISIONS)->rows[2][4], historydlgtest::OneLine(message));
    EXPECT_EQ(dialog.FileLog.at("3").Message, message);
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(HistoryDlgTest, AuthorAndDateGoThroughTheEditorAndShowWhatTheServerHolds) {
    MakeRepository();
    std::vector<std::pair<std::string, std::string>> offered;
    // Called once for each button. The pair is recorded before value is overwritten, so offered
    // holds what the dialog proposed and not what the test typed.
    ValueEditor = [&](const CStr& caption, CStr& value) {
        offered.emplace_back(caption, value);
        value = caption == "Edit author" ? "reviewer" : "2009-03-02 08:00:00";
        return IDOK;
    };
    // Both properties are read before the dialog runs, because it replaces them and they could not
    // be recovered for the comparison.
    const std::string storedDate = history().RevProp("svn:date", "6");
    const std::string author = history().RevProp("svn:author", "6");
    CHistoryDlg dialog;
    ui::WindowState after;
    testui::Script script;
    script.Click(IDC_HISTORY_UPDATE_AUTHOR).Click(IDC_HISTORY_UPDATE_DATE);
    Keep(script, after).Click(IDCANCEL);
    ShowFile(dialog, std::move(script));

    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], (std::pair<std::string, std::string>{"Edit author", author}));
    // The stored date without its fraction and zone, with a blank for the "T".
    std::string shownDate = storedDate.substr(0, storedDate.rfind('.'));
    // Position 10 follows the ten characters of the day. For example, 2024-05-06T07:08:09.123456Z
    // is first cut at the dot and then becomes 2024-05-06 07:08:09.
    shownDate[10] = ' ';
    EXPECT_EQ(offered[1], (std::pair<std::string, std::string>{"Edit date", shownDate}));
    EXPECT_EQ(history().RevProp("svn:author", "6"), "reviewer");
    // The typed text comes back in Subversion's form, with "T", a zero fraction and "Z". The hour
    // stays 08, so the entered time is taken as UTC and not as local time.
    EXPECT_EQ(history().RevProp("svn:date", "6"), "2009-03-02T08:00:00.0Z");
    EXPECT_EQ(after.Find(IDC_HISTORY_REVISIONS)->rows[0][2], "reviewer");
    EXPECT_EQ(after.Find(IDC_HISTORY_REVISIONS)->rows[0][3], "2009-03-02 08:00:00");
    EXPECT_EQ(dialog.FileLog.at("6").Author, "reviewer");
}

TEST_F(HistoryDlgTest, ARefusedChangeIsReportedAndChangesNothing) {
    // Without permission for revision property changes the server side refuses the edit, which is
    // the failure this test needs.
    MakeRepository(false);
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error setting property"));
    CHistoryDlg dialog;
    ui::WindowState after;
    testui::Script script;
    // No row is selected first, so the edit goes to r6, the row selected on opening.
    script.SetText(IDC_HISTORY_LOG_TEXT, "rewritten").Click(IDC_HISTORY_UPDATE_LOG);
    Keep(script, after).Click(IDCANCEL);
    ShowFile(dialog, std::move(script));
    // ASSERT, because the next check indexes the first box and would read past an empty list.
    ASSERT_EQ(driver().Boxes().size(), 1u);
    // Subversion's own error names the hook that has to exist before revision properties may
    // change; the box must pass that text on to the user.
    EXPECT_NE(driver().Boxes()[0].request.text.find("pre-revprop-change"), std::string::npos)
        << driver().Boxes()[0].request.text;
    EXPECT_EQ(history().RevProp("svn:log", "6"), "Second fix for issue #34\nmore detail");
    // The list must go on showing the stored message, not the text typed into the box.
    EXPECT_EQ(after.Find(IDC_HISTORY_REVISIONS)->rows[0][4], "Second fix for issue #34 more detail");
}

TEST_F(HistoryDlgTest, IssueIdsBecomeLinksToTheTrackerAndOnlyWebAddressesAreOpened) {
    MakeRepository();
    struct Row {
        const char* what;
        const char* url;
        // The addresses expected in OpenedLinks, in click order. For the last two rows the click
        // on the id must leave no entry, so only the web address remains.
        std::vector<std::string> opened; // clicking the id of r3, then its web address
    } rows[] = {
        {"a tracker on the web",
         "https://tracker.example/show?id=%BUGID%",
         {"https://tracker.example/show?id=12", "http://example.com/bug"}},
        {"a local program", "/usr/bin/xterm -e %BUGID%", {"http://example.com/bug"}},
        {"a file: URL", "file:///tmp/%BUGID%", {"http://example.com/bug"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The properties are replaced in each round while the session stays the same, so the
        // dialog has to read them afresh whenever it opens.
        history().wc().PropSet("bugtraq:message", "Issue: %BUGID%");
        history().wc().PropSet("bugtraq:url", row.url);
        history().wc().PropSet("bugtraq:logregex", "[Ii]ssue #(\\d+)");
        OpenedLinks.clear();
        // r3's message: "Fix the crash, see issue #12 and http://example.com/bug"
        const std::string message = "Fix the crash, see issue #12 and http://example.com/bug";
        // Offsets count from 0 in the message: "12" starts at 26 and "http" at 33, and the message
        // is 55 characters long.
        const int id = static_cast<int>(message.find("12"));
        const int web = static_cast<int>(message.find("http"));
        ui::WindowState shown;
        testui::Script script;
        script.Select(IDC_HISTORY_REVISIONS, 2);
        // The second click lands at 36, inside the address and not at its start, so any position
        // within a link has to resolve to the whole address.
        Keep(script, shown)
            .ClickLink(IDC_HISTORY_LOG_TEXT, id)
            .ClickLink(IDC_HISTORY_LOG_TEXT, web + 3)
            .Click(IDCANCEL);
        CHistoryDlg dialog;
        ShowFile(dialog, std::move(script));
        // Each pair is a start and an end just past the link: {26, 28} for the id and {33, 55} for
        // the address. The id is marked in all three rows, even where clicking it opens nothing.
        EXPECT_EQ(shown.Find(IDC_HISTORY_LOG_TEXT)->links,
                  (std::vector<std::pair<int, int>>{{id, id + 2}, {web, static_cast<int>(message.size())}}));
        EXPECT_EQ(OpenedLinks, row.opened);
        EXPECT_EQ(dialog.IssueMessageTemplate, "Issue: %BUGID%");
        EXPECT_EQ(dialog.IssueLogRegex1, "[Ii]ssue #(\\d+)");
    }
}

// The address template and the pattern are set but bugtraq:message is not. The id then stays plain
// text and IssueUrl stays empty, while the web address, which needs no property, is still marked
// at {33, 55}.
TEST_F(HistoryDlgTest, WithoutAMessageTemplateNoIdIsMarked) {
    MakeRepository();
    history().wc().PropSet("bugtraq:url", "https://tracker.example/%BUGID%");
    history().wc().PropSet("bugtraq:logregex", "#(\\d+)");
    ui::WindowState shown;
    testui::Script script;
    script.Select(IDC_HISTORY_REVISIONS, 2);
    Keep(script, shown).Click(IDCANCEL);
    CHistoryDlg dialog;
    ShowFile(dialog, std::move(script));
    const std::string message = "Fix the crash, see issue #12 and http://example.com/bug";
    const int web = static_cast<int>(message.find("http"));
    EXPECT_EQ(shown.Find(IDC_HISTORY_LOG_TEXT)->links,
              (std::vector<std::pair<int, int>>{{web, static_cast<int>(message.size())}}));
    EXPECT_TRUE(dialog.IssueUrl.IsEmpty());
}

TEST(HistoryLinks, OnlyAddressesAreLinkTextsTheRestAreIssueIds) {
    for (const char* text : {"http://example.com", "svn+ssh://host/repo", "www.example.com",
                             "ftp.example.com", "mailto:a@example.com"})
        EXPECT_TRUE(IsLinkUrl(text)) << text;
    for (const char* text : {"12", "://x", "WWW.EXAMPLE.COM", "Mailto:a@example.com", ""})
        EXPECT_FALSE(IsLinkUrl(text)) << text;
}

} // namespace
