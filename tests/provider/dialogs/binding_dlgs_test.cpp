// The binding questions and notices through the headless driver, against a real repository: what
// OK accepts as a module, the offer to make a missing one, the choice of values to store, and the
// warning that can be turned off for good.
#include "provider/core/process_state.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/dialogs/dialogs.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"

#include <optional>

namespace {

using providertest::DriverScope;

// Each test gets its own repository, so a test may create folders in it. The dialogs talk to it
// through the session, while InRepository looks at it with the svn client, independently of the
// code under test.
class BindingDlgsTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        session_ = &NewSession();
        svn_.emplace(sandbox());
        // The repository is built on the svn client, so the client is made first. It is also
        // declared first, which means it is destroyed after the repository.
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        // There is a trunk and a branches folder but no project/tags. The tests of a missing tags
        // module depend on that gap.
        repo_->Import({{"project/trunk/a.txt", "a\n"}, {"project/branches/b1/a.txt", "a\n"}});
    }
    // The session goes before the driver, and both go before the base class takes down what SetUp
    // built on.
    void TearDown() override {
        ReleaseSession(*session_);
        driver_.reset();
        SessionTest::TearDown();
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    COrbelCvs& session() { return *session_; }
    // The repository root URL as the binding dialogs are given it: modules follow it directly.
    std::string RepositoryUrl() { return repo_->Url(); }
    // The client reports a failed command by throwing, and any such failure counts as "not there".
    // A false therefore does not tell a missing path from a client that could not run.
    bool InRepository(const std::string& rel) {
        try {
            svn_->Run({"ls", repo_->Url(rel)});
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::BoxRecord& box : driver().Boxes())
            texts.push_back(box.request.text);
        return texts;
    }

private:
    std::optional<DriverScope> driver_;
    COrbelCvs* session_ = nullptr;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
};

TEST_F(BindingDlgsTest, TheRootModuleGetsItsLeadingSlashAndMustExist) {
    // The browser is set through a free function and not on the dialog, so it could remain from
    // elsewhere. It is cleared here because the last check needs the button to be disabled.
    SetModuleBrowser(nullptr);
    CAskModuleRootDlg dialog;
    dialog.Context = &session();
    dialog.RepositoryUrl = RepositoryUrl();
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("Specified MODULE is invalid!"));
    // One dialog goes through both attempts: the refused OK leaves it open with the corrected
    // text, and the second OK ends it. Neither text is typed with a slash, so the slash in Module
    // comes from the dialog.
    driver().OnDialog(IDD_ASK_MODULE_ROOT, testui::Script()
                                               .SetText(IDC_MODULE_ROOT_EDIT, "project/nothing")
                                               .Click(IDOK)
                                               .Expect(
                                                   [](const ui::WindowState& shown) {
                                                       return shown.Find(IDC_MODULE_ROOT_EDIT)->text ==
                                                              "/project/nothing";
                                                   },
                                                   "the refused module is shown with its slash")
                                               .SetText(IDC_MODULE_ROOT_EDIT, "project/trunk")
                                               .Click(IDOK));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Module, "/project/trunk");
    ASSERT_EQ(driver().Boxes().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The size check after it makes sure that something follows the line break.
    const ui::BoxRecord refused = driver().Boxes()[0];
    // The refusal names the reason the repository gave, after a line break.
    EXPECT_EQ(refused.request.text.rfind("Specified MODULE is invalid!\n", 0), 0u) << refused.request.text;
    EXPECT_GT(refused.request.text.size(), std::string("Specified MODULE is invalid!\n").size());
    EXPECT_EQ(driver().LastDialog(IDD_ASK_MODULE_ROOT).opened.caption,
              "Please specify the Unified root MODULE");
    // With no repository browser installed, "..." cannot be pressed.
    EXPECT_FALSE(driver().LastDialog(IDD_ASK_MODULE_ROOT).opened.Find(IDC_MODULE_ROOT_BROWSE)->enabled);
}

TEST_F(BindingDlgsTest, TheModuleBrowserFillsTheModuleWithItsSlash) {
    SetModuleBrowser([](IKwScc*, const CStr& url, CStr& module) {
        module = "project/branches/b1";
        return !url.empty();
    });
    CAskModuleRootDlg dialog;
    dialog.Context = &session();
    dialog.RepositoryUrl = RepositoryUrl();
    driver().OnDialog(IDD_ASK_MODULE_ROOT, testui::Script().Click(IDC_MODULE_ROOT_BROWSE).Click(IDOK));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Taken out again at once, so that a later test does not find this browser installed.
    SetModuleBrowser(nullptr);
    EXPECT_EQ(dialog.Module, "/project/branches/b1");
}

TEST_F(BindingDlgsTest, TheTagsModuleMustDifferFromTheRootAndAMissingOneIsMadeOnRequest) {
    // The order of the rows matters. The last row really creates project/tags, so the row that
    // declines to create it has to run while the folder is still missing.
    struct Row {
        const char* what;
        bool forTags;
        const char* typed;
        std::vector<int> answers; // the boxes' answers, in order
        bool closes;
        std::vector<std::string> boxes; // the start of each box's text
    } rows[] = {
        {"the root module itself",
         true,
         "project/trunk",
         {IDOK},
         false,
         {"Tags MODULE should differ from Unified root MODULE."}},
        {"the root module for branches",
         false,
         "/project/trunk",
         {IDOK},
         false,
         {"Branches MODULE should differ from Unified root MODULE."}},
        {"a missing module not made",
         true,
         "project/tags",
         {IDNO},
         false,
         {"Specified MODULE is invalid! Do you want to create this MODULE?"}},
        {"an existing module", false, "project/branches", {}, true, {}},
        {"a missing module made",
         true,
         "project/tags",
         {IDYES, IDOK},
         true,
         {"Specified MODULE is invalid! Do you want to create this MODULE?", "MODULE successfully created."}},
    };
    // The dialog is new for each row, but the repository and the driver's list of boxes carry over
    // from row to row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t before = driver().Boxes().size();
        // The answers are queued before the dialog runs and used in order. For the last row IDYES
        // agrees to the creation and IDOK closes the notice of success.
        for (int answer : row.answers)
            driver().AnswerBox(answer);
        CAskTagsDirDlg dialog;
        dialog.Context = &session();
        dialog.RepositoryUrl = RepositoryUrl();
        // The first row types "project/trunk" without a slash and is still refused as equal to
        // this, so the comparison is made on the corrected form.
        dialog.RootModule = "/project/trunk";
        dialog.ForTags = row.forTags;
        testui::Script script = testui::Script().SetText(IDC_TAGS_DIR_EDIT, row.typed).Click(IDOK);
        if (!row.closes)
            script.Expect(
                [&](const ui::WindowState& shown) {
                    // A slash is expected in front only when the typed text lacks one:
                    // "project/tags" becomes "/project/tags", while "/project/trunk" must not gain
                    // a second.
                    return shown.Find(IDC_TAGS_DIR_EDIT)->text ==
                           (row.typed[0] == '/' ? "" : "/") + std::string(row.typed);
                },
                "the typed module stays, with its slash");
        // Every refused row leaves the dialog open, and it must be closed by hand to let DoModal
        // return.
        if (!row.closes)
            script.Close();
        driver().OnDialog(IDD_ASK_TAGS_DIR, script);
        EXPECT_EQ(dialog.DoModal(), row.closes ? IDOK : IDCANCEL);
        std::vector<std::string> shown;
        // Collects only the boxes that this row added. Comparing the whole list also catches a box
        // too many, as in the row for the existing module, which expects none.
        for (size_t i = before; i < driver().Boxes().size(); ++i)
            shown.push_back(driver().Boxes()[i].request.text);
        EXPECT_EQ(shown, row.boxes);
        ui::DialogRecord record = driver().LastDialog(IDD_ASK_TAGS_DIR);
        EXPECT_EQ(record.opened.caption,
                  row.forTags ? "Please specify MODULE for tags" : "Please specify MODULE for branches");
        EXPECT_EQ(record.opened.Find(IDC_TAGS_DIR_ROOT)->text, "/project/trunk");
        EXPECT_TRUE(record.opened.Find(IDC_TAGS_DIR_ROOT)->readOnly);
    }
    // The notice of success alone would not prove anything, so the repository itself is asked.
    EXPECT_TRUE(InRepository("project/tags"));
}

TEST_F(BindingDlgsTest, SavingTheBindingGivesEachItemsCheckAndReturnMeansDontSave) {
    CSaveBindingDlg dialog;
    dialog.Items = {"Unified root MODULE in repository", "Default MODULE for tags",
                    "Default MODULE for branches"};
    driver().OnDialog(
        IDD_SAVE_BINDING,
        testui::Script()
            .Expect(
                [](const ui::WindowState& shown) {
                    return shown.Find(IDC_SAVE_BINDING_LIST)->checks == std::vector<int>{1, 1, 1};
                },
                "every item starts checked")
            .CheckItem(IDC_SAVE_BINDING_LIST, 1, false)
            .Click(IDC_SAVE_BINDING_SAVE));
    EXPECT_EQ(dialog.DoModal(), IDC_SAVE_BINDING_SAVE);
    // Checked runs parallel to Items, with 1 for a checked entry and 0 for an unchecked one.
    // Clearing index 1 of three gives 1, 0, 1.
    EXPECT_EQ(dialog.Checked, (std::vector<int>{1, 0, 1}));

    // Saving with nothing checked still returns the save result. The caller has to look at Checked
    // to learn that there is nothing to store.
    CSaveBindingDlg none;
    none.Items = {"Default MODULE for tags"};
    driver().OnDialog(
        IDD_SAVE_BINDING,
        testui::Script().CheckItem(IDC_SAVE_BINDING_LIST, 0, false).Click(IDC_SAVE_BINDING_SAVE));
    EXPECT_EQ(none.DoModal(), IDC_SAVE_BINDING_SAVE);
    EXPECT_EQ(none.Checked, std::vector<int>{0});

    // Return is pressed without touching anything else, so a hasty key press stores nothing.
    CSaveBindingDlg returned;
    returned.Items = {"Default MODULE for tags"};
    driver().OnDialog(IDD_SAVE_BINDING, testui::Script().Key(VK_RETURN));
    EXPECT_EQ(returned.DoModal(), IDC_SAVE_BINDING_DONT_SAVE);

    // Closing the window gives IDCANCEL, which differs from the result of the "don't save" button,
    // so a caller can tell the two apart.
    CSaveBindingDlg cancelled;
    driver().OnDialog(IDD_SAVE_BINDING, testui::Script().Close());
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(BindingDlgsTest, TheWarningTurnedOffWithEscapeIsNeverShownAgain) {
    CAdvGetWarnDlg shownOnce;
    shownOnce.Context = &session();
    // Escape closes the warning with IDOK and not IDCANCEL, and the ticked box is stored on that
    // way out too.
    driver().OnDialog(IDD_ADV_GET_WARN, testui::Script().Check(IDC_ADV_GET_WARN_DONT_SHOW).Key(VK_ESCAPE));
    EXPECT_EQ(shownOnce.DoModal(), IDOK);
    EXPECT_TRUE(driver().LastDialog(IDD_ADV_GET_WARN).shown);
    CStr stored;
    session().GetOption("/DIALOG/ADVGETWARN", stored);
    EXPECT_EQ(stored, "1");

    // No script is given for the second dialog because it must end by itself. The driver still
    // records it, so the count grows by one and only its shown flag tells that nobody saw it.
    const size_t dialogsBefore = driver().Dialogs().size();
    CAdvGetWarnDlg again;
    again.Context = &session();
    // A suppressed warning returns IDCANCEL, while one closed with Escape returned IDOK above.
    // Callers must not read IDCANCEL here as a person's refusal.
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    ASSERT_EQ(driver().Dialogs().size(), dialogsBefore + 1);
    EXPECT_FALSE(driver().Dialogs().back().shown);
}

TEST_F(BindingDlgsTest, TheWarningLeftOnStaysOn) {
    CAdvGetWarnDlg warning;
    warning.Context = &session();
    driver().OnDialog(IDD_ADV_GET_WARN, testui::Script().Click(IDOK));
    EXPECT_EQ(warning.DoModal(), IDOK);
    CStr stored;
    // False means that no value is stored: OK with the box left clear writes nothing, not even an
    // "off" value.
    EXPECT_FALSE(session().GetOption("/DIALOG/ADVGETWARN", stored));
    EXPECT_NE(driver()
                  .LastDialog(IDD_ADV_GET_WARN)
                  .opened.Find(IDC_ADV_GET_WARN_TEXT)
                  ->text.find("Please see the plug-in documentation"),
              std::string::npos);
}

} // namespace
