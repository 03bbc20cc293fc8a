// The connect dialog through the headless driver on real repositories: checking a URL that cannot
// be reached and then can, creating a repository and a module and binding to them, the module
// check, what OK refuses, the local path that follows the module, the known lists and the
// revision choice.
#include "provider/compare/history_dlg.h"
#include "provider/core/choose_revision_seam.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"
#include "tests/support/svn.h"
#include "tests/support/svnserve.h"

#include <filesystem>
#include <optional>

namespace {

using providertest::DriverScope;

// Whether the dialog's control shows exactly this text now.
testui::Script& ExpectText(testui::Script& script, int id, std::string text) {
    // Adds a step to the script and checks nothing yet: the comparison runs when the dialog
    // reaches that step, so `id` and `text` are captured by value. Returning the script lets a
    // caller chain further steps, and the description names the control and the text expected in
    // it.
    return script.Expect([id, text](const ui::WindowState& shown) { return shown.Find(id)->text == text; },
                         "control " + std::to_string(id) + " shows \"" + text + "\"");
}

// Gives a test a headless driver, a session and a real repository whose first revision holds trunk
// and Branches. A test queues its scripts and message box answers first and then calls Run, which
// does not return until the dialog has closed. The capital B in Branches is relied on by the
// letter case test.
class ConnectDlgTest : public sessiontest::SessionTest {
protected:
    // The order matters: the repository is created through `svn_`, so that must exist first, and
    // the import needs the repository. The members are optionals because they cannot be built
    // before the base class has been set up.
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"trunk/a.txt", "a\n"}, {"Branches/b.txt", "b\n"}});
        session_ = &NewSession();
    }
    // The choose-revision entry is a function pointer kept outside the fixture, so it is cleared
    // here: a stub installed by a test would otherwise outlive that test.
    void TearDown() override {
        InstallChooseRevisionDialog(nullptr);
        ReleaseSession(*session_);
        driver_.reset();
        SessionTest::TearDown();
    }

    // DoModal blocks until a script step closes the dialog, so the script has to end with a click
    // that does so, such as IDCANCEL or an accepted IDOK. The result is the ID of that button. The
    // dialog belongs to the caller, who reads the chosen values from it afterwards.
    INT_PTR Run(CConnect2CVS& dialog, testui::Script script) {
        dialog.SetContext(session_);
        driver().OnDialog(IDD_CONNECT, std::move(script));
        return dialog.DoModal();
    }
    CStrList KnownList(const char* name) {
        CStrList items;
        session().GetOptionList(name, items);
        return items;
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    DriverScope& scope() { return *driver_; }
    const testsupport::Repository& repo() { return *repo_; }
    const testsupport::Svn& svn() { return *svn_; }
    COrbelCvs& session() { return *session_; }

private:
    std::optional<DriverScope> driver_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    // Refers to the session made in SetUp; TearDown hands it back through ReleaseSession.
    COrbelCvs* session_ = nullptr;
};

TEST_F(ConnectDlgTest, AUrlThatCannotBeReachedShowsWhyAndOnceTheServerRunsItIsOk) {
    // Starting and stopping the server yields a well-formed URL at which nothing answers. The same
    // server is started again in the middle of the script, so the second check differs from the
    // first in nothing but whether the URL can be reached.
    testsupport::SvnServe server(repo(), {{}, testsupport::AnonAccess::Read});
    server.Stop();
    const std::string url = server.Url();
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, url + "/").Click(IDC_CONNECT_URL_CHECK);
    // The wording of the reason depends on the failure, so the step just rules out an empty
    // status, the success text and "Status unknown", the text the dialog opens with.
    script.Expect(
        [](const ui::WindowState& shown) {
            const std::string status = shown.Find(IDC_CONNECT_URL_STATUS)->text;
            return !status.empty() && status != "The SVNURL is OK" && status != "Status unknown";
        },
        "the status gives the reason");
    ExpectText(script, IDC_CONNECT_URL, url); // its trailing "/" is gone
    // Typing empties the status.
    script.Type(IDC_CONNECT_URL, " ");
    ExpectText(script, IDC_CONNECT_URL_STATUS, "");
    // The Do step runs while the dialog is open, between filling in the URL and pressing the
    // button. It shows that a failed check is not remembered: the same URL passes once the server
    // runs.
    script.SetText(IDC_CONNECT_URL, url).Do([&](HWND) { server.Start(); }).Click(IDC_CONNECT_URL_CHECK);
    ExpectText(script, IDC_CONNECT_URL_STATUS, "The SVNURL is OK");
    ExpectText(script, IDC_CONNECT_URL, url);
    script.Click(IDCANCEL);
    CConnect2CVS dialog;
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    // The record keeps the dialog as it was when it opened, so the opening status can still be
    // checked after the script has changed it.
    ui::DialogRecord record = driver().LastDialog(IDD_CONNECT);
    EXPECT_EQ(record.opened.caption, "Select SVNURL, module and local path");
    EXPECT_EQ(record.opened.Find(IDC_CONNECT_URL_STATUS)->text, "Status unknown");
    // Nothing was remembered.
    EXPECT_TRUE(KnownList("/SVN/KNOWNROOTS").empty());
}

TEST_F(ConnectDlgTest, ANewRepositoryAndModuleAreCreatedAndBoundWithTheirNamesShownAsTyped) {
    // A blank in the repository's folder: the dialog shows it, never "%20".
    const std::filesystem::path place = Path("new repo");
    const std::string url = "file://" + place.string();
    const std::filesystem::path local = Path("work/proj");
    // Creating the module brings up this further dialog while the connect dialog is still open, so
    // its script must be queued before Run.
    driver().OnDialog(1036, testui::Script().SetText(1121, "Make the module").Click(IDOK));
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("Specified local folder does not exist."));
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, place.string() + "/").Click(IDC_CONNECT_URL_CREATE);
    ExpectText(script, IDC_CONNECT_URL_STATUS, "Repository successfully created");
    ExpectText(script, IDC_CONNECT_URL, url);
    // Backslashes at both ends are dropped, so "\\proj\\" becomes "proj" in the field, in the
    // result and in the known list.
    script.SetText(IDC_CONNECT_MODULE, "\\proj\\").Click(IDC_CONNECT_MODULE_CREATE);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "Module successfully created");
    ExpectText(script, IDC_CONNECT_MODULE, "proj");
    script.Click(IDOK);

    CConnect2CVS dialog;
    // This folder does not exist yet. OK asks about it, and the Yes queued above makes the dialog
    // create it.
    dialog.LocalPath = local.string();
    EXPECT_EQ(Run(dialog, script), IDOK);
    EXPECT_EQ(dialog.Url, url);
    EXPECT_EQ(dialog.Module, "proj");
    EXPECT_EQ(dialog.Options.Revision, dialog.Revision);
    EXPECT_TRUE(std::filesystem::is_directory(local));
    EXPECT_EQ(svn().Run({"ls", testsupport::FileUrl(place)}), "proj/\n");
    EXPECT_EQ(KnownList("/SVN/KNOWNROOTS"), CStrList{url});
    EXPECT_EQ(KnownList("/SVN/KNOWNMODULES"), CStrList{"proj"});
}

TEST_F(ConnectDlgTest, CreatingARepositoryWhereOneIsShowsTheReasonAndABadUrl) {
    driver().AnswerBox(
        testui::BoxAnswer::Press(IDOK).ForCaption("Error").Containing("Error creating repository:\n"));
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, repo().Url()).Click(IDC_CONNECT_URL_CREATE);
    ExpectText(script, IDC_CONNECT_URL_STATUS, "Bad SVNURL");
    script.Click(IDCANCEL);
    CConnect2CVS dialog;
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    // Exactly one box was shown. A second one, for instance from a retry, would add a caption to
    // this list.
    EXPECT_EQ(scope().TakeCaptions(), std::vector<std::string>{"Error"});
}

TEST_F(ConnectDlgTest, TheModuleCheckTakesTheRepositorysLetterCaseOrShowsWhy) {
    testui::Script script;
    // "/branches/" differs from the repository's folder in its slashes and in its letter case. The
    // check is expected to correct both and to put "Branches" in the field.
    script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "/branches/");
    script.Click(IDC_CONNECT_MODULE_CHECK);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "The MODULE is OK");
    ExpectText(script, IDC_CONNECT_MODULE, "Branches");
    script.SetText(IDC_CONNECT_MODULE, "missing").Click(IDC_CONNECT_MODULE_CHECK);
    script.Expect(
        [](const ui::WindowState& shown) {
            const std::string status = shown.Find(IDC_CONNECT_MODULE_STATUS)->text;
            return !status.empty() && status != "The MODULE is OK";
        },
        "the status gives the reason");
    script.Click(IDCANCEL);
    CConnect2CVS dialog;
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
}

TEST_F(ConnectDlgTest, AFolderChosenInTheBrowserWithAPercentInItsNameIsTheModuleThatIsChecked) {
    // Read as an escape, the folder's name would be "50A".
    repo().Import({{"x.txt", "x\n"}}, "50%41");
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, repo().Url()).Click(IDC_CONNECT_MODULE_BROWSE);
    ExpectText(script, IDC_CONNECT_MODULE, "50%41");
    script.Click(IDC_CONNECT_MODULE_CHECK);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "The MODULE is OK");
    script.Click(IDCANCEL);
    driver().OnDialog(IDD_MODULE_TREE, testui::Script().SelectItem(IDC_MODULE_TREE, {"50%41"}).Click(IDOK));
    CConnect2CVS dialog;
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    // No script is left over, so the browser really was opened and the module text came from the
    // item selected there.
    EXPECT_EQ(driver().PendingScripts(IDD_MODULE_TREE), 0u);
}

// The typed "%41" is three plain characters and not an escaped "A". The name has to survive
// creating, checking, binding and being shown again: the field and the repository hold "m 50%41",
// while the result and the known list hold "m 50%2541".
TEST_F(ConnectDlgTest, AModuleTypedWithAPercentIsCreatedCheckedAndBoundByExactlyThatName) {
    std::filesystem::create_directories(Path("work"));
    driver().OnDialog(1036, testui::Script().SetText(1121, "Make the module").Click(IDOK));
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "m 50%41");
    script.Click(IDC_CONNECT_MODULE_CREATE);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "Module successfully created");
    script.Click(IDC_CONNECT_MODULE_CHECK);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "The MODULE is OK");
    ExpectText(script, IDC_CONNECT_MODULE, "m 50%41");
    script.Click(IDOK);
    CConnect2CVS dialog;
    dialog.LocalPath = Path("work").string();
    EXPECT_EQ(Run(dialog, script), IDOK);
    EXPECT_EQ(svn().Run({"ls", repo().Url()}), "Branches/\nm 50%41/\ntrunk/\n");
    // Given back as the part of the URL the callers join: the "%" escaped.
    EXPECT_EQ(dialog.Module, "m 50%2541");
    EXPECT_EQ(KnownList("/SVN/KNOWNMODULES"), CStrList{"m 50%2541"});

    // Shown again from the known list, it is the name as typed and names the same folder.
    testui::Script again;
    // Entry 0 is the stored "m 50%2541", which must be unescaped exactly once. Shown as stored, it
    // would name a folder that does not exist, and unescaped twice it would become "m 50A".
    again.SetText(IDC_CONNECT_URL, repo().Url()).Select(IDC_CONNECT_MODULE, 0);
    ExpectText(again, IDC_CONNECT_MODULE, "m 50%41");
    again.Click(IDC_CONNECT_MODULE_CHECK);
    ExpectText(again, IDC_CONNECT_MODULE_STATUS, "The MODULE is OK");
    again.Click(IDCANCEL);
    CConnect2CVS reopened;
    EXPECT_EQ(Run(reopened, again), IDCANCEL);
}

TEST_F(ConnectDlgTest, AWholeUrlKeepsItsEscapesWhereTheModuleIsSplitOffOrLeftInTheUrl) {
    repo().Import({{"x.txt", "x\n"}}, "m 50A");
    std::filesystem::create_directories(Path("work"));
    // In a URL the escapes do count: "m%2050%41" stands for the folder "m 50A" imported above.
    // This is the opposite of a name typed into the module field, where a percent sign is an
    // ordinary character.
    const std::string pasted = repo().Url() + "/m%2050%41";

    // Split off below a known root: the field shows the folder's name.
    session().SetOptionList("/SVN/KNOWNROOTS", {repo().Url()});
    CConnect2CVS split;
    split.Url = pasted;
    split.LocalPath = Path("work").string();
    testui::Script splitScript;
    ExpectText(splitScript, IDC_CONNECT_MODULE, "m 50A");
    splitScript.Click(IDOK);
    EXPECT_EQ(Run(split, splitScript), IDOK);
    EXPECT_EQ(split.Url, repo().Url());
    // The folder's name has no percent sign, so nothing needs escaping in the result; the blank is
    // given back as it is.
    EXPECT_EQ(split.Module, "m 50A");

    // Typed whole into the URL field with no module: taken as the URL it is, escapes and all.
    session().SetOptionList("/SVN/KNOWNROOTS", {});
    // The known roots have just been emptied because the OK above stored the repository's root.
    // With that root still known, the pasted URL could be split again.
    CConnect2CVS whole;
    whole.LocalPath = Path("work").string();
    EXPECT_EQ(Run(whole, testui::Script().SetText(IDC_CONNECT_URL, pasted).Click(IDOK)), IDOK);
    EXPECT_EQ(whole.Url, pasted);
    EXPECT_EQ(whole.Module, "");
}

// The script presses OK twice and the dialog stays open both times. The first OK is refused
// because of the module "missing". The second gets past the module, asks about the absent folder,
// is told No and reports that a correct folder is needed. The final Cancel is what closes the
// dialog, and the three captions at the end follow this order.
TEST_F(ConnectDlgTest, OkRefusesAModuleTheRepositoryLacksAndAMissingFolderThePersonWillNotHave) {
    const std::filesystem::path local = Path("absent");
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("Repository or module is not valid."));
    driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("Specified local folder does not exist."));
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("Please specify the correct local folder."));
    testui::Script script;
    // A check lists the repository's top level first: a module it lacks is still refused.
    script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "trunk");
    script.Click(IDC_CONNECT_MODULE_CHECK);
    script.SetText(IDC_CONNECT_MODULE, "missing").Click(IDOK);
    // Checked between the two presses of OK: a refused module must leave the known lists
    // untouched.
    script.Do([&](HWND) { EXPECT_TRUE(KnownList("/SVN/KNOWNROOTS").empty()); });
    script.SetText(IDC_CONNECT_MODULE, "trunk").Click(IDOK).Click(IDCANCEL);
    CConnect2CVS dialog;
    dialog.LocalPath = local.string();
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(local));
    // The lists were written before the folder was asked about.
    EXPECT_EQ(KnownList("/SVN/KNOWNROOTS"), CStrList{repo().Url()});
    EXPECT_EQ(KnownList("/SVN/KNOWNMODULES"), CStrList{"trunk"});
    EXPECT_EQ(scope().TakeCaptions(), (std::vector<std::string>{"Error", "Question", "Error"}));
}

// The working copy is bound to Branches, so choosing trunk would mean switching it. After No the
// dialog is still open, which is why the script goes on to Cancel.
TEST_F(ConnectDlgTest, OkOnAWorkingCopyOfAnotherUrlAsksFirstAndNoChangesNothing) {
    testsupport::WorkingCopy wc = repo().Checkout(Path("wc"), "Branches");
    driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Warning").Containing("svn switch"));
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "trunk").Click(IDOK);
    script.Click(IDCANCEL);
    CConnect2CVS dialog;
    dialog.LocalPath = wc.Root().string();
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    // Here the question comes before the lists are written, unlike the question about a missing
    // folder, so answering No leaves nothing remembered.
    EXPECT_TRUE(KnownList("/SVN/KNOWNROOTS").empty());

    // Its own URL is no change: no question.
    testui::Script same;
    same.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "Branches").Click(IDOK);
    CConnect2CVS again;
    again.LocalPath = wc.Root().string();
    EXPECT_EQ(Run(again, same), IDOK);
    EXPECT_EQ(again.Module, "Branches");
}

TEST_F(ConnectDlgTest, AnEditableLocalPathFollowsTheModuleItEndsWith) {
    // The module's text also stands earlier in the path: only the end follows the module.
    const std::string base = Path("trunk-work/proj").string();
    driver().AnswerFolder("/elsewhere/x/");
    testui::Script script;
    // The dialog is given the path without the module and adds "/trunk" when it opens, because the
    // path is editable.
    ExpectText(script, IDC_CONNECT_LOCAL_PATH, base + "/trunk");
    script.SetText(IDC_CONNECT_MODULE, "branches/b1");
    // Just the last part changes. Replacing the module's text wherever it occurs would also turn
    // "trunk-work" into another folder.
    ExpectText(script, IDC_CONNECT_LOCAL_PATH, base + "/branches/b1");
    script.Click(IDC_CONNECT_LOCAL_BROWSE);
    ExpectText(script, IDC_CONNECT_LOCAL_PATH, "/elsewhere/x/branches/b1");
    // A path the person typed that does not end with the module stays as typed.
    script.SetText(IDC_CONNECT_LOCAL_PATH, "/mine").SetText(IDC_CONNECT_MODULE, "tags");
    ExpectText(script, IDC_CONNECT_LOCAL_PATH, "/mine");
    script.Click(IDCANCEL);
    CConnect2CVS dialog;
    dialog.LocalPathEditable = true;
    dialog.LocalPath = base;
    dialog.Url = repo().Url();
    dialog.Module = "trunk";
    EXPECT_EQ(Run(dialog, script), IDCANCEL);

    // Read-only: it stays, and its chooser cannot be used.
    CConnect2CVS fixed;
    // LocalPathEditable is left at its default here, and the module is not added to the path even
    // on opening.
    fixed.LocalPath = base;
    fixed.Url = repo().Url();
    fixed.Module = "trunk";
    testui::Script unchanged;
    ExpectText(unchanged, IDC_CONNECT_LOCAL_PATH, base);
    unchanged.SetText(IDC_CONNECT_MODULE, "tags");
    ExpectText(unchanged, IDC_CONNECT_LOCAL_PATH, base);
    unchanged.Click(IDCANCEL);
    EXPECT_EQ(Run(fixed, unchanged), IDCANCEL);
    ui::DialogRecord record = driver().LastDialog(IDD_CONNECT);
    EXPECT_FALSE(record.opened.Find(IDC_CONNECT_LOCAL_BROWSE)->enabled);
}

// Each row gives the URL handed to the dialog and what its two fields should open with. An empty
// URL takes the first known root, while its module stays empty although a known module exists. A
// URL below a known root is split there, so "/trunk/src" gives the module "trunk/src". An unknown
// URL stays whole.
TEST_F(ConnectDlgTest, KnownRootsArePreselectedAndSplitOffAUrlBelowThem) {
    const std::string other = "svn://127.0.0.1:1/other";
    session().SetOptionList("/SVN/KNOWNROOTS", {other, repo().Url()});
    session().SetOptionList("/SVN/KNOWNMODULES", {"trunk"});
    struct Row {
        std::string given;
        std::string url;
        std::string module;
    } rows[] = {
        {"", other, ""},
        {repo().Url() + "/trunk/src", repo().Url(), "trunk/src"},
        {"svn://127.0.0.1:2/unknown", "svn://127.0.0.1:2/unknown", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        CConnect2CVS dialog;
        dialog.Url = row.given;
        EXPECT_EQ(Run(dialog, testui::Script().Click(IDCANCEL)), IDCANCEL);
        ui::DialogRecord record = driver().LastDialog(IDD_CONNECT);
        EXPECT_EQ(record.opened.Find(IDC_CONNECT_URL)->text, row.url);
        EXPECT_EQ(record.opened.Find(IDC_CONNECT_MODULE)->text, row.module);
        // The drop-down offers the known roots in their stored order. The unknown URL of the last
        // row is shown in the field without being added to the list.
        EXPECT_EQ(record.opened.Find(IDC_CONNECT_URL)->items,
                  (std::vector<std::string>{other, repo().Url()}));
    }
}

// Two conditions must both hold: the session has no user name, and CallerIsSlickEditOrLabView is
// set. With an empty name and the flag at 0, the field is still read-only.
TEST_F(ConnectDlgTest, TheUserNameCanBeTypedOnlyWhenTheSessionHasNone) {
    struct Row {
        const char* known;
        int slickEdit;
        bool editable;
    } rows[] = {{"ann", 1, false}, {"", 0, false}, {"", 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.known) + " " + std::to_string(row.slickEdit));
        CallerIsSlickEditOrLabView = row.slickEdit;
        session().SetUserName(row.known);
        CConnect2CVS dialog;
        EXPECT_EQ(Run(dialog, testui::Script().Click(IDCANCEL)), IDCANCEL);
        const ui::DialogRecord record = driver().LastDialog(IDD_CONNECT);
        const ui::ControlState* user = record.opened.Find(IDC_CONNECT_USER);
        EXPECT_EQ(user->text, row.known);
        EXPECT_EQ((user->style & ES_READONLY) == 0, row.editable);
    }
    // The flag is global to the process, so it is put back for the tests that follow.
    CallerIsSlickEditOrLabView = 0;
}

// The choose-revision entry is a plain function pointer and cannot capture a test's variables, so
// the stub takes its answer from one global and leaves the URL it was asked about in the other.
std::string ChosenRevision;
std::string AskedUrl;

// Stands in for the history dialog and reports OK, so the connect dialog treats the revision as
// chosen even when it is empty.
int ChooseStub(HWND, IKwScc&, const CStr& url, CStr& revision) {
    AskedUrl = url;
    revision = ChosenRevision;
    return IDOK;
}

TEST_F(ConnectDlgTest, TheRevisionComesFromTheHistoryWhenItCanBeChosen) {
    // Without the history dialog's entry the choice is not available.
    InstallChooseRevisionDialog(nullptr);
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("not available"));
    testui::Script unavailable;
    unavailable.Click(IDC_CONNECT_REVISION_BROWSE).Click(IDCANCEL);
    CConnect2CVS first;
    first.Options.Revision = "5";
    EXPECT_EQ(Run(first, unavailable), IDCANCEL);
    EXPECT_EQ(driver().LastDialog(IDD_CONNECT).opened.Find(IDC_CONNECT_REVISION)->text, "5");

    InstallChooseRevisionDialog(&ChooseStub);
    // An empty choice stands for the youngest revision, which the field shows as "HEAD"; "12" is
    // shown as it is.
    for (const char* chosen : {"12", ""}) {
        SCOPED_TRACE(chosen);
        ChosenRevision = chosen;
        testui::Script script;
        script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "trunk");
        script.Click(IDC_CONNECT_REVISION_BROWSE);
        ExpectText(script, IDC_CONNECT_REVISION, *chosen != '\0' ? chosen : "HEAD");
        script.Click(IDCANCEL);
        CConnect2CVS dialog;
        EXPECT_EQ(Run(dialog, script), IDCANCEL);
        // The history is asked for the root and the module joined by a slash, not for the
        // repository's root.
        EXPECT_EQ(AskedUrl, repo().Url() + "/trunk");
    }

    // Switched off: neither the field nor its button can be used.
    CConnect2CVS off;
    off.RevisionEnabled = false;
    EXPECT_EQ(Run(off, testui::Script().Click(IDCANCEL)), IDCANCEL);
    ui::DialogRecord record = driver().LastDialog(IDD_CONNECT);
    EXPECT_FALSE(record.opened.Find(IDC_CONNECT_REVISION)->enabled);
    EXPECT_FALSE(record.opened.Find(IDC_CONNECT_REVISION_BROWSE)->enabled);
}

// The dialogs part's own history dialog answers the revision button: the module's history in its
// choose-revision mode, and the row chosen there becomes the revision.
TEST_F(ConnectDlgTest, TheRevisionButtonShowsTheModulesHistoryAndTakesTheRowChosenThere) {
    // The import is revision 1 and this commit makes revision 2, so the module has two revisions
    // to choose from.
    testsupport::WorkingCopy trunk = repo().Checkout(Path("trunk-wc"), "trunk");
    trunk.AddFile("c.txt", "c\n");
    trunk.Commit("second");
    std::vector<std::vector<std::string>> offered;
    testui::Script history;
    history
        .Expect(
            [&offered](const ui::WindowState& shown) {
                // The rows are copied out before their number is tested, so their contents can be
                // checked after the dialogs have closed.
                offered = shown.Find(IDC_HISTORY_REVISIONS)->rows;
                return offered.size() == 2;
            },
            "both revisions of the module listed")
        .Select(IDC_HISTORY_REVISIONS, 1)
        .Click(IDOK);
    driver().OnDialog(IDD_HISTORY, std::move(history));
    testui::Script script;
    script.SetText(IDC_CONNECT_URL, repo().Url()).SetText(IDC_CONNECT_MODULE, "trunk");
    script.Click(IDC_CONNECT_REVISION_BROWSE);
    // The list has the newest revision first, so row 1 is revision 1. Choosing the older row shows
    // that the selection is used and not simply the youngest revision.
    ExpectText(script, IDC_CONNECT_REVISION, "1").Click(IDCANCEL);
    CConnect2CVS dialog;
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
    // Stops the test before the rows are indexed, since the list stays empty if the history dialog
    // never opened.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0][0], "2");
    EXPECT_EQ(offered[1][0], "1");
}

} // namespace
