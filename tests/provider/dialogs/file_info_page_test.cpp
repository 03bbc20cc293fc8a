// The File info page and its property dialog end to end: SccProperties on a file of a project on a
// real repository, the headless driver acting as the person, and the real svn client checking
// what reached the repository and what stayed in the working copy.
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/prop_add_dlg.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/provider/operations/file_ops_fixture.h"

#include <filesystem>
#include <string>

namespace providertest {
namespace {

// Every test starts from a working copy with one committed file, a.txt holding "a\n". RepoProp
// asks the repository and WcProp the working copy, so comparing the two tells a committed property
// from one that is only local.
class FileInfoPageTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        MakeWorkingCopy({{"a.txt", "a\n"}});
    }

    // Shows the sheet for the file with the script, which must end it.
    void ShowAt(const std::string& path, testui::Script script) {
        // The script is queued first, since it has to be there when Properties opens the sheet. A
        // failed ASSERT here leaves only this helper, and the test that called it goes on.
        ui().driver().OnDialog(IDD_PROPERTIES_SHEET, std::move(script));
        ASSERT_EQ(env().Properties(path), SCC_OK);
        EXPECT_EQ(ui().driver().PendingScripts(IDD_PROPERTIES_SHEET), 0u);
    }
    // Takes a name relative to the test's working copy; ShowAt takes a full path and so also
    // serves files of other checkouts.
    void ShowFor(const std::string& rel, testui::Script script) { ShowAt(P(rel), std::move(script)); }
    // Scripts queued here are used in order, one for each opening of the property dialog, so a
    // test queues them in the order its sheet script clicks Add and Edit.
    void OnPropertyDialog(testui::Script script) { ui().driver().OnDialog(IDD_PROP_ADD, std::move(script)); }

    std::string RepoProp(const std::string& name, const std::string& rel = "a.txt") {
        testsupport::RunResult r = svn().Try({"propget", "--strict", name, repo().Url("project/" + rel)});
        return r.exitCode == 0 ? r.out : "<none>";
    }
    // Reads through the local path, so a value that was set but not committed shows up here too.
    std::string WcProp(const std::string& name) {
        testsupport::RunResult r = svn().Try({"propget", "--strict", name, P("a.txt")});
        return r.exitCode == 0 ? r.out : "<none>";
    }
    std::string Diff() { return svn().Run({"diff", P("a.txt")}); }
    // Lists the revisions that touched a.txt with their svn:log property as XML, so a message can
    // be matched whole between its msg tags.
    std::string LogMessages() {
        return svn().Run({"log", "-q", "--xml", "--with-revprop", "svn:log", repo().Url("project/a.txt")});
    }
};

// Returns the script after its OK click, so a caller can chain more steps for the case where OK
// does not close the dialog.
testui::Script AddProperty(const std::string& name, const std::string& value) {
    return testui::Script().SetText(IDC_PROP_NAME, name).SetText(IDC_PROP_VALUE, value).Click(IDOK);
}

// Compares the whole list, so an extra, missing or differently ordered name fails. An empty list
// of names means that no property is shown.
bool ListShows(const ui::WindowState& shown, std::vector<std::string> names) {
    return shown.Find(IDC_FILE_PROPERTIES)->items == names;
}

// The three property dialog scripts answer the clicks on Add, Edit and Add in the sheet script;
// Remove has none. That makes four commits, so a head of 1 at the start would end at 5.
TEST_F(FileInfoPageTest, ThePageShowsTheFileAndAddsEditsAndRemovesPropertiesEachCommittedAtOnce) {
    Open();
    const long start = repo().Head();
    OnPropertyDialog(AddProperty("team:owner", "alice"));
    OnPropertyDialog(testui::Script()
                         .Expect(
                             [](const ui::WindowState& s) {
                                 return s.caption == "Edit property" && !s.Find(IDC_PROP_NAME)->enabled &&
                                        s.Find(IDC_PROP_NAME)->text == "team:owner" &&
                                        s.Find(IDC_PROP_VALUE)->text == "alice";
                             },
                             "editing shows the name fixed and the stored value")
                         .SetText(IDC_PROP_VALUE, "bob")
                         .Click(IDOK));
    OnPropertyDialog(AddProperty("svn:eol-style", "native"));
    // Filled in the middle of the sheet script, because team:owner is removed before the sheet
    // closes and its edited value could not be read afterwards.
    std::string afterEdit;
    ShowFor(
        "a.txt",
        testui::Script()
            .Expect(
                [&](const ui::WindowState& s) {
                    // Edit, Remove and Save are expected to be disabled here because the list is
                    // empty and nothing can be selected.
                    return s.Find(AFX_IDC_TAB_CONTROL)->items.size() == 5 &&
                           s.Find(AFX_IDC_TAB_CONTROL)->items[0] == "File info" &&
                           s.Find(IDC_FILE_URL)->text == repo().Url("project/a.txt") &&
                           s.Find(IDC_FILE_PATH)->text == P("a.txt") &&
                           s.Find(IDC_FILE_VERSION)->text == "1" &&
                           s.Find(IDC_FILE_LOCK)->text == "non locked" &&
                           s.Find(IDC_FILE_BRANCH)->text == "undefined" && ListShows(s, {}) &&
                           !s.Find(IDC_FILE_EDIT)->enabled && !s.Find(IDC_FILE_REMOVE)->enabled &&
                           !s.Find(IDC_FILE_SAVE)->enabled;
                },
                "the file's information, no properties")
            .Click(IDC_FILE_ADD)
            .Expect([](const ui::WindowState& s) { return ListShows(s, {"team:owner"}); }, "the new property")
            .Select(IDC_FILE_PROPERTIES, "team:owner")
            .Expect([](const ui::WindowState& s) { return s.Find(IDC_FILE_VALUE)->text == "alice"; },
                    "the selected value")
            .Click(IDC_FILE_EDIT)
            .Do([&](HWND) { afterEdit = RepoProp("team:owner"); })
            .Click(IDC_FILE_ADD)
            .Expect(
                [](const ui::WindowState& s) {
                    return ListShows(s, {"svn:eol-style", "team:owner"});
                },
                "both properties, sorted")
            .Select(IDC_FILE_PROPERTIES, "team:owner")
            .Click(IDC_FILE_REMOVE)
            .Expect([](const ui::WindowState& s) { return ListShows(s, {"svn:eol-style"}); },
                    "the removed property is gone")
            .Click(IDCANCEL));
    EXPECT_EQ(afterEdit, "bob");
    EXPECT_EQ(RepoProp("team:owner"), "<none>");
    EXPECT_EQ(RepoProp("svn:eol-style"), "native");
    // Asks the repository for the complete list, which shows that svn:eol-style is the only
    // property left on the file.
    EXPECT_EQ(svn().Run({"proplist", repo().Url("project/a.txt")}),
              "Properties on '" + repo().Url("project/a.txt") + "':\n  svn:eol-style\n");
    EXPECT_EQ(repo().Head(), start + 4) << "add, edit, add, remove: one commit each";
    const std::string log = LogMessages();
    EXPECT_NE(log.find("<msg>Add property</msg>"), std::string::npos) << log;
    EXPECT_NE(log.find("<msg>Delete property</msg>"), std::string::npos) << log;
    EXPECT_EQ(wc().Status("a.txt"), "") << "nothing left uncommitted";
}

TEST_F(FileInfoPageTest, TheBranchOrTagComesFromTheModulePropertyAndTheModulesTagList) {
    wc().PropSet("halvyn:module", "/project");
    // The tag list names, before the tag's own folder, one that differs from it in letter case
    // alone (another folder of the repository), and a tag whose name a URL escapes as the server
    // lists it.
    wc().PropSet("subclipse:tags",
                 "5,upper,/TAGS/V1,tag\n3,v1,/tags/V1,tag\n4,rel 2%41,/tags/rel 2%41,tag\n");
    // The tags below are copied from repository URLs, so the two properties must be committed
    // first to be part of the copies.
    wc().Commit("module");
    // --parents creates the tags folder on the way; the second copy finds it already there.
    svn().Run({"copy", "--parents", "-m", "tag", repo().Url("project"), repo().Url("tags/V1")});
    svn().Run({"copy", "-m", "tag", repo().Url("project"), repo().Url("tags/rel 2%41")});
    svn().Checkout(repo().Url("tags/V1"), Path("tagwc"));
    svn().Checkout(repo().Url("tags/rel 2%41"), Path("percentwc"));
    Open();
    const struct {
        std::string path;
        std::string shown;
    } rows[] = {
        {P("a.txt"), "branch: ** Main **"},
        {Path("tagwc/a.txt").string(), "tag: v1"},
        {Path("percentwc/a.txt").string(), "tag: rel 2%41"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // The text is copied out while the sheet is open and compared after it closes, so a
        // mismatch reports the label that was shown.
        std::string shown;
        ShowAt(row.path, testui::Script()
                             .Do([&](HWND sheet) { shown = ui::Snapshot(sheet).Find(IDC_FILE_BRANCH)->text; })
                             .Click(IDOK));
        EXPECT_EQ(shown, row.shown);
    }
}

// The file carries a text edit, an uncommitted property and a lock when the sheet adds team:owner.
// Just that one property may reach the repository, and the other three must still be in the
// working copy afterwards.
TEST_F(FileInfoPageTest, APropertyCommitLeavesTheFilesOtherLocalEditsAndItsLockAlone) {
    // Checked out reserved: locked here.
    WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    // Columns count from zero: 5 is the sixth column of svn status, where K means this working
    // copy holds the lock. Column 0 is the state of the file's text.
    ASSERT_EQ(StatusColumn("a.txt", 5), 'K');
    wc().Write("a.txt", "edited\n");
    wc().PropSet("local:only", "mine", "a.txt");
    const long start = repo().Head();
    OnPropertyDialog(AddProperty("team:owner", "alice"));
    ShowFor("a.txt", testui::Script().Click(IDC_FILE_ADD).Click(IDOK));

    EXPECT_EQ(repo().Head(), start + 1);
    EXPECT_EQ(RepoProp("team:owner"), "alice");
    EXPECT_EQ(RepoProp("local:only"), "<none>");
    EXPECT_EQ(svn().Cat(repo().Url("project/a.txt")), "a\n");
    // The log marks a file M for a property change as well as for a text change, so this proves
    // only that the revision touched a.txt. The two diffs after it separate properties from text.
    const std::string changed = svn().Run({"log", "-v", "-r", std::to_string(start + 1), repo().Url()});
    EXPECT_NE(changed.find("M /project/a.txt"), std::string::npos) << changed;
    EXPECT_EQ(
        svn()
            .Run({"diff", "--properties-only", "-c", std::to_string(start + 1), repo().Url("project/a.txt")})
            .find("local:only"),
        std::string::npos);
    EXPECT_EQ(
        svn().Run({"diff", "--ignore-properties", "-c", std::to_string(start + 1), repo().Url("project")}),
        "")
        << "the text did not go with the property";

    // The working copy keeps the edits and the lock and knows the property is committed.
    const std::string diff = Diff();
    EXPECT_NE(diff.find("+edited"), std::string::npos) << diff;
    EXPECT_NE(diff.find("local:only"), std::string::npos) << diff;
    // A committed property equals the base the diff compares with, so it must no longer appear,
    // while local:only still does.
    EXPECT_EQ(diff.find("team:owner"), std::string::npos) << diff;
    EXPECT_EQ(StatusColumn("a.txt", 0), 'M');
    EXPECT_EQ(StatusColumn("a.txt", 5), 'K');
    // The file itself has to move to the new revision, or the working copy would still take the
    // older one as its base.
    EXPECT_EQ(wc().InfoItem("revision", "a.txt"), std::to_string(start + 1));
}

// The value makes a full round: from a file into the property dialog, through a commit into the
// repository, and back to disk with Save.
TEST_F(FileInfoPageTest, APropertyFromAFileGetsTheChosenNameAndEveryByteAndSavesBackTheSame) {
    std::string bytes;
    // All 256 byte values in order, so nulls, line ends and bytes that are not valid UTF-8 are
    // covered.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    // The length must be given, because the literal starts with a null and would otherwise append
    // nothing. Its nine bytes are four special ones, a space and "tail", which makes 265 in all.
    bytes += std::string("\0\r\n\xff tail", 9);
    const std::string source = Path("blob.bin").string();
    testsupport::WriteFile(source, bytes);
    const std::string saved = Path("saved.psk").string();
    Open();

    // Answers the file chooser that Browse opens; the answer queued further down is for the one
    // that Save opens.
    ui().driver().AnswerFiles({source});
    OnPropertyDialog(
        testui::Script()
            .SetText(IDC_PROP_NAME, "team:blob")
            .Check(IDC_PROP_FROM_FILE)
            .Expect(
                [](const ui::WindowState& s) {
                    return s.Find(IDC_PROP_FILE)->enabled && s.Find(IDC_PROP_BROWSE)->enabled &&
                           s.Find(IDC_PROP_VALUE)->readOnly;
                },
                "from a file: the path and chooser open, the value read-only")
            .Click(IDC_PROP_BROWSE)
            .Expect([&](const ui::WindowState& s) { return s.Find(IDC_PROP_FILE)->text == source; },
                    "the chosen path")
            .Click(IDOK));
    ui().driver().AnswerFiles({saved});
    ShowFor("a.txt", testui::Script()
                         .Click(IDC_FILE_ADD)
                         .Select(IDC_FILE_PROPERTIES, "team:blob")
                         .Click(IDC_FILE_SAVE)
                         .Click(IDOK));

    EXPECT_EQ(RepoProp("team:blob"), bytes);
    // The property must be stored under the name that was typed, not under "FromFile".
    EXPECT_EQ(RepoProp("FromFile"), "<none>");
    EXPECT_EQ(WcProp("team:blob"), bytes);
    EXPECT_EQ(testsupport::ReadFile(saved), bytes);
}

TEST_F(FileInfoPageTest, AFailedSetOrCommitIsShownAndChangesNothing) {
    wc().PropSet("keep:me", "yes", "a.txt");
    wc().Commit("keep");
    // After a commit only the committed items are at the new revision; the update brings the rest
    // of the working copy to it as well.
    wc().Update();
    Open();
    const long start = repo().Head();
    // The first row fails when svn checks the value, the second only when the repository refuses
    // the commit. The refusing row has to stay last, since its hook remains in place once written.
    const struct {
        const char* what;
        bool refuseCommits;
        const char* name;
        const char* value;
        const char* shown;
    } rows[] = {
        {"an invalid value", false, "svn:eol-style", "sideways", "line ending style"},
        {"a refused commit", true, "team:owner", "alice", "Refused by policy"},
    };
    const std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.refuseCommits) {
            // A pre-commit hook that exits non-zero stops the commit, and svn passes its error
            // output back to the client, which is how "Refused by policy" can reach the message
            // box. The file must be executable for svn to run it.
            testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
            std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
        }
        // Box records pile up over the rows, so each row looks only at those added after this
        // count.
        const size_t boxesBefore = ui().Boxes().size();
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
        // AddProperty ends with OK, which fails here and must leave the dialog open; the added
        // Cancel then closes it. Had OK closed it, the recorded result would be IDOK.
        OnPropertyDialog(AddProperty(row.name, row.value).Click(IDCANCEL));
        testui::Script sheet = testui::Script().Click(IDC_FILE_ADD);
        // With commits refused, removing keep:me is tried too. It needs a second error box, and
        // the property must still be listed afterwards.
        if (row.refuseCommits) {
            ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Error"));
            sheet.Select(IDC_FILE_PROPERTIES, "keep:me").Click(IDC_FILE_REMOVE);
        }
        ShowFor("a.txt", sheet
                             .Expect([](const ui::WindowState& s) { return ListShows(s, {"keep:me"}); },
                                     "the list as the working copy holds it")
                             .Click(IDOK));

        EXPECT_EQ(ui().driver().LastDialog(IDD_PROP_ADD).result, IDCANCEL) << "the dialog stayed open";
        std::vector<ui::BoxRecord> boxes = ui().Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + (row.refuseCommits ? 2 : 1));
        for (size_t i = boxesBefore; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].request.text.find(row.shown), std::string::npos) << boxes[i].request.text;
        EXPECT_EQ(repo().Head(), start);
        // In the refused row the property could already have been set locally before the commit
        // failed, so this checks that nothing of it is left behind.
        EXPECT_EQ(WcProp(row.name), "<none>");
        EXPECT_EQ(RepoProp("keep:me"), "yes");
        EXPECT_EQ(WcProp("keep:me"), "yes");
        EXPECT_EQ(wc().Status("a.txt"), "");
    }
}

} // namespace
} // namespace providertest
