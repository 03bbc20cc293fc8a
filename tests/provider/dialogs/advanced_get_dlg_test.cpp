// The advanced get dialog end to end: SccGetCommandOptions shows it on a fresh liborbel.so through
// the host, a script answers it as a person would, and the SccGet that follows carries out the
// chosen action on a real repository, checked with the svn client.
#include "provider/compare/history_dlg.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/advanced_get_dlg.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "tests/support/files.h"
#include "tests/support/host/host_server_fixture.h"

#include <filesystem>
#include <optional>
#include <string>

namespace {

using providertest::DriverScope;

// Scripts the get command's options dialog and checks what the next Get does with the answers. A
// test lays out a repository, opens a project and calls Choose, which returns the options pointer
// the host keeps; env().Get then acts on those options. Answers for boxes and nested dialogs have
// to be queued before the call that opens them. Within a test, state passes from one dialog to the
// next: properties committed to the repository, choices confirmed with OK, and the driver's
// growing record of boxes and dialogs, which is why several checks compare counts or look at the
// last box.
const char* const kCaption = "Advanced \"Get Latest\" options";

// Holds the shared layout, the two revisions taken from it and the helpers. A test calls
// MakeProject when the project is wc()'s trunk as laid out, and calls MakeLayout followed by its
// own opening steps when the caller's name, the folder or the properties must differ.
class AdvancedGetTest : public providertest::HostDriverProjectTest {
protected:
    // project/trunk (a.txt, sub/b.txt), project/tags, and project/branches/b1 copied from trunk at
    // copyRev_ and changed in a.txt afterwards; trunk's sub/b.txt changed last (at HEAD). With
    // `bound` the trunk carries the binding properties. The project is the trunk of a working
    // copy of project.
    void MakeLayout(bool bound) {
        MakeWorkingCopy({{"trunk/a.txt", "a\n"}, {"trunk/sub/b.txt", "b\n"}});
        // Without these properties the dialog has to predict the three modules from where the
        // folders lie, which the tests of predicted bindings rely on. They are committed before
        // the branch is copied, so b1 carries them as well.
        if (bound) {
            wc().PropSet("halvyn:module", "/project/trunk", "trunk");
            wc().PropSet("halvyn:tags", "/project/tags", "trunk");
            wc().PropSet("halvyn:branches", "/project/branches", "trunk");
            wc().Commit("binding", "trunk");
        }
        // Made by URL straight in the repository, so the working copy does not hold these folders
        // until the update further down.
        svn().Run({"mkdir", "-m", "layout", repo().Url("project/tags"), repo().Url("project/branches")});
        svn().Run({"copy", "-m", "branch", repo().Url("project/trunk"), repo().Url("project/branches/b1")});
        // Taken between the copy and the first change on the branch. At this revision b1 still
        // equals the trunk, so a merge that starts here brings over only what was changed on the
        // branch.
        copyRev_ = repo().Head();
        testsupport::WorkingCopy branch = repo().Checkout(Path("bwc"), "project/branches/b1");
        branch.Write("a.txt", "on branch\n");
        branch.Commit("branch change");
        wc().Update();
        wc().Write("trunk/sub/b.txt", "b2\n");
        // Commit gives the revision it made, so one less is a revision at which sub/b.txt still
        // holds "b\n". If the commit made revision 7, bRev_ is 6.
        bRev_ = wc().Commit("trunk change") - 1;
        wc().Update();
    }
    // The project on the trunk folder, outside test mode: the dialog and the boxes reach the driver.
    void MakeProject(bool bound = true) {
        MakeLayout(bound);
        OpenProject("trunk", false);
    }

    // The full path on disk of a file below wc()'s trunk, in the form Get takes. Tests that open a
    // project on another checkout must build their paths from that checkout instead.
    std::string P(const std::string& rel) { return wc().Path("trunk/" + rel).string(); }

    // SccGetCommandOptions for the get command with the dialog scripted; the options pointer.
    LPCMDOPTS Choose(testui::Script script, SCCRTN expected = SCC_OK) {
        // Queued first because the call on the next line shows the dialog and runs the script to
        // its end before it returns.
        driver().OnDialog(IDD_ADVANCED_GET, std::move(script));
        EXPECT_EQ(env().GetCommandOptions(SCC_COMMAND_GET), expected);
        // Proves that the dialog opened and took the script. Without this check a dialog that
        // never appeared would look like a cancelled one, since both leave a null pointer.
        EXPECT_EQ(driver().PendingScripts(IDD_ADVANCED_GET), 0u);
        // Null when the dialog ended without a confirmed choice. Tests use this to tell an
        // accepted OK from a refused one that was then cancelled.
        return env().CommandOptions(SCC_COMMAND_GET);
    }

    // Asks svn for the URL recorded in the working copy, which is what changes when a folder is
    // switched.
    std::string UrlOf(const std::string& rel) { return wc().InfoItem("url", "trunk/" + rel); }

    // Collects the texts of the boxes the driver has recorded so far in the test, so an empty
    // result means that nothing was asked and no error was shown.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::BoxRecord& box : driver().Boxes())
            texts.push_back(box.request.text);
        return texts;
    }

    // Builds a predicate for Script::Expect. The id and the text are captured by value because the
    // predicate runs later, while the dialog is open, when the arguments of this call are gone. A
    // control that is not found makes the expectation fail instead of being dereferenced.
    static std::function<bool(const ui::WindowState&)> Shows(int id, std::string text) {
        return [id, text](const ui::WindowState& shown) {
            const ui::ControlState* control = shown.Find(id);
            return control != nullptr && control->text == text;
        };
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    // Set by MakeLayout and zero before it; the merge test types it as the start revision.
    long copyRev_ = 0;
    // Set by MakeLayout and zero before it; used where a test needs sub/b.txt to be older than
    // HEAD.
    long bRev_ = 0;
};

// The expectations run in script order, ahead of the first input, so they see the dialog as it
// opens. Only then is the revision typed and OK pressed, and the record is inspected before Get
// uses it.
TEST_F(AdvancedGetTest, TheDialogShowsTheBindingAndAnUpdateToARevisionReachesTheFiles) {
    MakeProject();
    LPCMDOPTS options = Choose(
        testui::Script()
            .Expect([](const ui::WindowState& shown) { return shown.caption == kCaption; }, "the caption")
            .Expect(Shows(IDC_AG_URL, repo().Url()), "the repository root")
            .Expect(Shows(IDC_AG_ROOT, "/project/trunk"), "the root module from its property")
            .Expect(Shows(IDC_AG_TAGS, "/project/tags"), "the tags module")
            .Expect(Shows(IDC_AG_BRANCHES, "/project/branches"), "the branches module")
            .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "the main line")
            .Expect(
                [](const ui::WindowState& shown) {
                    // One control stands for the options of each action: the revision for the
                    // update, the "no options" text for the removal, the name for the copy, and
                    // the two combo boxes for the switch and the merge. Only the first may be
                    // visible while the update is chosen.
                    return shown.Find(IDC_AG_ACTION_UPDATE)->checked == BST_CHECKED &&
                           shown.Find(IDC_AG_REVISION)->visible &&
                           shown.Find(IDC_AG_REVISION)->text == "HEAD" &&
                           !shown.Find(IDC_AG_NO_OPTIONS)->visible && !shown.Find(IDC_AG_NAME)->visible &&
                           !shown.Find(IDC_AG_SWITCH_TAG_COMBO)->visible &&
                           !shown.Find(IDC_AG_START_TAG_COMBO)->visible;
                },
                "only the update's options")
            .SetText(IDC_AG_REVISION, std::to_string(bRev_))
            .Click(IDOK));
    ASSERT_NE(options, nullptr);
    // The host passes the options around as an opaque pointer; the cast gives back the record type
    // that the provider filled in.
    const auto* record = static_cast<const CAdvancedGetOptions*>(options);
    EXPECT_EQ(record->Valid, 1);
    EXPECT_EQ(record->Action, CAdvancedGetOptions::UpdateToRevision);
    EXPECT_EQ(record->RepositoryUrl, repo().Url());
    EXPECT_EQ(record->RootModule, "/project/trunk");

    EXPECT_EQ(env().Get({P("a.txt"), P("sub/b.txt")}, 0), SCC_OK);
    // HEAD holds "b2\n", so the old text proves that the typed revision was used and not the
    // default.
    EXPECT_EQ(wc().Read("trunk/sub/b.txt"), "b\n");
    EXPECT_EQ(wc().InfoItem("revision", "trunk/sub/b.txt"), std::to_string(bRev_));
    // Covers the whole test: neither the dialog nor the update to a revision asked a question or
    // reported an error.
    EXPECT_TRUE(BoxTexts().empty());
}

// Switches the project twice, first by a typed path and then by a name from the list. The second
// dialog opens while the working copy is on the branch, so it also checks how the binding is read
// there.
TEST_F(AdvancedGetTest, ASwitchToABranchPathAndBackToTheMainLineByName) {
    MakeProject();
    LPCMDOPTS options = Choose(testui::Script()
                                   .Check(IDC_AG_ACTION_SWITCH)
                                   .Check(IDC_AG_SWITCH_PATH)
                                   .SetText(IDC_AG_SWITCH_PATH_EDIT, "/project/branches/b1")
                                   .Click(IDOK));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    // Get was given a.txt alone, yet the URL of the trunk folder itself has changed: the switch
    // acts on the project folder and not on the listed file.
    EXPECT_EQ(UrlOf(""), repo().Url("project/branches/b1"));
    EXPECT_EQ(wc().Read("trunk/a.txt"), "on branch\n");

    // On the branch the root module is the branch folder (its copied property names the main
    // line), and "** Main **" among the branches stands for the main line.
    options = Choose(testui::Script()
                         .Expect(Shows(IDC_AG_ROOT, "/project/branches/b1"), "the branch as root module")
                         .Expect(
                             [](const ui::WindowState& shown) {
                                 return shown.Find(IDC_AG_ACTION_SWITCH)->checked == BST_CHECKED &&
                                        shown.Find(IDC_AG_SWITCH_PATH)->checked == BST_CHECKED &&
                                        shown.Find(IDC_AG_SWITCH_PATH_EDIT)->text == "/project/branches/b1";
                             },
                             "the choices confirmed the first time")
                         .Check(IDC_AG_SWITCH_BRANCH)
                         .Expect(
                             [](const ui::WindowState& shown) {
                                 // The branch b1 was copied by the svn client and not through the
                                 // dialog, so it was never recorded by name and only the main line
                                 // is offered. While a name is chosen, the path field shows the
                                 // matching path but is locked.
                                 const ui::ControlState* names = shown.Find(IDC_AG_SWITCH_TAG_COMBO);
                                 return names->items == std::vector<std::string>{"** Main **"} &&
                                        names->enabled && !shown.Find(IDC_AG_SWITCH_PATH_EDIT)->enabled;
                             },
                             "the main line offered")
                         .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/trunk"), "its path")
                         .Click(IDOK));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    // The main line's name led back to the trunk, although the dialog that offered it showed the
    // branch as its root module.
    EXPECT_EQ(UrlOf(""), repo().Url("project/trunk"));
    EXPECT_EQ(wc().Read("trunk/a.txt"), "a\n");
}

TEST_F(AdvancedGetTest, AMergeOfATypedStartPathEndsThereTooDryRunFirstThenForReal) {
    MakeProject();
    // The dry run has to come first. The real merge changes a.txt in the working copy, after which
    // the dry round could no longer expect the unmerged text.
    for (bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real");
        testui::Script script;
        script.Check(IDC_AG_ACTION_MERGE)
            .Check(IDC_AG_START_PATH)
            .Expect(
                [](const ui::WindowState& shown) {
                    // With a typed start path the controls for the end are locked, because the end
                    // is taken from the start. The record is checked below for the path typed
                    // after this point.
                    return !shown.Find(IDC_AG_END_BRANCH)->enabled &&
                           !shown.Find(IDC_AG_END_PATH_EDIT)->enabled &&
                           !shown.Find(IDC_AG_END_TAG_COMBO)->enabled;
                },
                "the end follows the start")
            .SetText(IDC_AG_START_PATH_EDIT, "/project/branches/b1")
            .SetText(IDC_AG_START_REV, std::to_string(copyRev_))
            .Check(IDC_AG_DRY_RUN, dryRun)
            .Click(IDOK);
        LPCMDOPTS options = Choose(std::move(script));
        ASSERT_NE(options, nullptr);
        const auto* record = static_cast<const CAdvancedGetOptions*>(options);
        // Typed after the end was copied from the start: the end follows all the same.
        EXPECT_EQ(record->MergeEndPath, "/project/branches/b1");
        EXPECT_EQ(record->MergeEndKind, 2);
        ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
        // Between copyRev_ and the end, b1 differs only by its change to a.txt. The real merge
        // therefore turns "a\n" into "on branch\n", and the dry run leaves the file alone.
        EXPECT_EQ(wc().Read("trunk/a.txt"), dryRun ? "a\n" : "on branch\n");
        // The first column of svn status tells the state of the content, "M" for a local change.
        // Taking substr(0, 1) of an empty status is allowed and gives an empty string, so an
        // unmodified file needs no special case.
        EXPECT_EQ(wc().Status("trunk/a.txt").substr(0, 1), dryRun ? "" : "M");
    }
    // The trunk's "b2\n" survives although the branch still has "b\n": the merge applies what
    // changed on the branch since copyRev_, and does not copy the branch's files over the trunk's.
    EXPECT_EQ(wc().Read("trunk/sub/b.txt"), "b2\n");
}

// The dialogs build on each other: a tag is made, then a branch, then a name that is already taken
// is refused, and at last the branch is chosen by its name. Each step needs what the Gets before
// it recorded on the trunk.
TEST_F(AdvancedGetTest, ATagAndABranchAreMadeRecordedAndOfferedNextTime) {
    MakeProject();
    // The name is cleared and then entered with Type, one key at a time, so the expectation on the
    // destination tests that it is rebuilt while typing: the tags module "/project/tags" plus
    // "rel-1" gives "/project/tags/rel-1".
    LPCMDOPTS options = Choose(
        testui::Script()
            .Check(IDC_AG_ACTION_COPY)
            .Expect(
                [](const ui::WindowState& shown) {
                    return shown.Find(IDC_AG_NAME)->visible && !shown.Find(IDC_AG_REVISION)->visible &&
                           shown.Find(IDC_AG_SOURCE)->text == "/project/trunk" &&
                           !shown.Find(IDC_AG_SOURCE)->enabled && !shown.Find(IDC_AG_DEST)->enabled;
                },
                "the copy's options, source and destination made for the person")
            .Check(IDC_AG_CREATE_TAG)
            .SetText(IDC_AG_NAME, "")
            .Type(IDC_AG_NAME, "rel-1")
            .Expect(Shows(IDC_AG_DEST, "/project/tags/rel-1"), "the destination follows each keystroke")
            .SetText(IDC_AG_LOG, "release one")
            .Click(IDOK));
    ASSERT_NE(options, nullptr);
    // OK in the dialog only settles the choice; the copy is made here. As with a switch, the named
    // file does not limit it, since the project's folder is what is copied.
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/tags/rel-1/a.txt")}), "a\n");

    options =
        Choose(testui::Script()
                   .Expect(
                       [](const ui::WindowState& shown) {
                           // The dialog reopens with the kind confirmed last time, a tag, so the
                           // name list shows the tags. Choosing the branch kind in the next step
                           // exchanges the list for the branches.
                           return shown.Find(IDC_AG_CREATE_TAG)->checked == BST_CHECKED &&
                                  shown.Find(IDC_AG_NAME)->items == std::vector<std::string>{"rel-1"};
                       },
                       "the new tag offered among the tags")
                   .Check(IDC_AG_CREATE_BRANCH)
                   .Expect(
                       [](const ui::WindowState& shown) {
                           // The tag just made must not appear here, and b1 is unknown by name,
                           // which leaves the main line alone.
                           return shown.Find(IDC_AG_NAME)->items == std::vector<std::string>{"** Main **"};
                       },
                       "the branches")
                   .SetText(IDC_AG_NAME, "fix")
                   .Click(IDOK));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/branches/fix/a.txt")}), "a\n");

    // Reads the property by URL, so the tracked names must have been committed to the trunk and
    // not merely set in the working copy.
    const std::string tracked =
        svn().Run({"propget", "--strict", "subclipse:tags", repo().Url("project/trunk")});
    EXPECT_NE(tracked.find("rel-1"), std::string::npos) << tracked;
    EXPECT_NE(tracked.find("/project/tags/rel-1"), std::string::npos) << tracked;
    EXPECT_NE(tracked.find("/project/branches/fix"), std::string::npos) << tracked;

    // Read back by the next dialog: a name already made is refused.
    driver().AnswerBox(
        testui::BoxAnswer::Press(IDOK).Containing("Tag or branch with the same name already exists!"));
    // "FIX" differs from the recorded "fix" only in case and is refused all the same. The box
    // leaves the dialog open, so the script needs a second click, on Cancel, to end it.
    Choose(testui::Script()
               .Expect(
                   [](const ui::WindowState& shown) {
                       const ui::ControlState* names = shown.Find(IDC_AG_NAME);
                       return names->items == std::vector<std::string>{"** Main **", "fix"};
                   },
                   "the new branch offered among the branches")
               .SetText(IDC_AG_NAME, "FIX")
               .Click(IDOK)
               .Click(IDCANCEL));
    // The cancelled dialog has cleared the pointer, although earlier dialogs in this test had
    // given options.
    EXPECT_EQ(env().CommandOptions(SCC_COMMAND_GET), nullptr);

    // A branch chosen by name for a switch is chosen again by the next dialog, with its path.
    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_SWITCH)
                         .Select(IDC_AG_SWITCH_TAG_COMBO, "fix")
                         .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/branches/fix"), "the branch's path")
                         .Click(IDOK)),
              nullptr);
    // No Get has run since the switch was confirmed, so it is OK that makes the dialog remember
    // the choice and not the carrying out of the action.
    Choose(testui::Script()
               .Expect(
                   [](const ui::WindowState& shown) {
                       const ui::ControlState* names = shown.Find(IDC_AG_SWITCH_TAG_COMBO);
                       return names->text == "fix" &&
                              shown.Find(IDC_AG_SWITCH_PATH_EDIT)->text == "/project/branches/fix";
                   },
                   "the branch chosen the first time")
               .Click(IDCANCEL));
}

TEST_F(AdvancedGetTest, CancelGivesNoOptionsAndTheGetIsAPlainUpdate) {
    MakeProject();
    // Takes the file back to "b\n" so that the later Get has something to do. With the file
    // already at HEAD, a plain update could not be told from a Get that did nothing.
    svn().Run({"update", "-q", "-r", std::to_string(bRev_), P("sub/b.txt")});
    // The removal is ticked before Cancel on purpose: if a cancelled choice were kept, the Get
    // below would take the file out of the repository.
    LPCMDOPTS options = Choose(testui::Script().Check(IDC_AG_ACTION_REMOVE).Click(IDCANCEL));
    EXPECT_EQ(options, nullptr);
    ASSERT_EQ(env().Get({P("sub/b.txt")}, 0), SCC_OK);
    // Updated, not removed.
    EXPECT_EQ(wc().Read("trunk/sub/b.txt"), "b2\n");
    EXPECT_NE(svn().Run({"ls", repo().Url("project/trunk/sub")}).find("b.txt"), std::string::npos);
}

// Each row makes a choice that lacks something, presses OK and meets a box with the reason. The
// whole table runs against one project, and the repository must not gain a revision from it.
TEST_F(AdvancedGetTest, MissingChoicesAreRefusedWithTheirReasonAndTheDialogStaysOpen) {
    MakeProject();
    const struct {
        const char* what;
        // Adds the row's steps to a script that the loop owns; the loop itself appends the clicks
        // that end the dialog.
        std::function<void(testui::Script&)> choose;
        const char* refusal;
    } rows[] = {
        {"a switch to a tag that is not tracked",
         [](testui::Script& s) { s.Check(IDC_AG_ACTION_SWITCH).Check(IDC_AG_SWITCH_TAG); },
         "Switch MODULE not specified!"},
        {"a tag without a name",
         [](testui::Script& s) {
             s.Check(IDC_AG_ACTION_COPY).Check(IDC_AG_CREATE_TAG).SetText(IDC_AG_NAME, "");
         },
         "Tag or branch name not specified!"},
        {"a copy of the advanced kind with no destination",
         [](testui::Script& s) {
             // The advanced kind unlocks the source and the destination, which are otherwise
             // derived from the modules and the name. Only then can one of them be emptied while
             // the name is filled in.
             s.Check(IDC_AG_ACTION_COPY)
                 .SetText(IDC_AG_NAME, "x")
                 .Check(IDC_AG_ADVANCED)
                 .SetText(IDC_AG_DEST, "");
         },
         "Destination MODULE not specified!"},
        {"a copy of the advanced kind with no source",
         [](testui::Script& s) {
             s.Check(IDC_AG_ACTION_COPY)
                 .SetText(IDC_AG_NAME, "x")
                 .Check(IDC_AG_ADVANCED)
                 .SetText(IDC_AG_SOURCE, "");
         },
         "Source MODULE not specified!"},
        {"a tag named after the tags module itself",
         [](testui::Script& s) {
             // Placed below the tags module, "./" leads to "/project/tags/./", which is the tags
             // module again and no new folder in it.
             s.Check(IDC_AG_ACTION_COPY).Check(IDC_AG_CREATE_TAG).SetText(IDC_AG_NAME, "./");
         },
         "Tag or branch name is not valid!"},
        {"a branch named after a folder above the branches module",
         [](testui::Script& s) { s.Check(IDC_AG_ACTION_COPY).SetText(IDC_AG_NAME, "b/.."); },
         "Tag or branch name is not valid!"},
        {"a merge start tag that is not tracked",
         [](testui::Script& s) { s.Check(IDC_AG_ACTION_MERGE).Check(IDC_AG_START_TAG); },
         "Merge start MODULE not specified!"},
    };
    // Taken once before the loop, so the comparison after it covers the refusals of all rows
    // together.
    const long head = repo().Head();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Queued ahead of Choose because the box comes up while the dialog handles OK.
        driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing(row.refusal));
        testui::Script script;
        row.choose(script);
        // The refused OK leaves the dialog open and Cancel ends it. If OK were accepted, the
        // dialog would close with options and the null check on the next line would fail.
        script.Click(IDOK).Click(IDCANCEL);
        EXPECT_EQ(Choose(std::move(script)), nullptr);
        // Stops the test before back() is called on an empty list, which would be undefined
        // behaviour.
        ASSERT_FALSE(driver().Boxes().empty());
        // The queued answer matches on a part of the text, while this compares all of it. The
        // driver keeps the boxes of earlier rows, so the current one is the last.
        EXPECT_EQ(driver().Boxes().back().request.text, row.refusal);
    }
    EXPECT_EQ(repo().Head(), head);
}

// The dialog accepts these choices and closes with options, unlike those with something missing.
// The error appears only when Get tries to carry them out, and it has to reach both the person, as
// a box, and the caller, as a return code.
TEST_F(AdvancedGetTest, AnActionThatFailsIsShownAndTheGetFails) {
    MakeProject();
    const long head = repo().Head();
    const struct {
        const char* what;
        std::function<void(testui::Script&)> choose;
        const char* reason; // part of the error shown
    } rows[] = {
        {"a switch to a folder the repository does not hold",
         [](testui::Script& s) {
             // The dialog takes a typed path without looking it up in the repository, so the
             // switch itself is the first to find that the folder does not exist.
             s.Check(IDC_AG_ACTION_SWITCH)
                 .Check(IDC_AG_SWITCH_PATH)
                 .SetText(IDC_AG_SWITCH_PATH_EDIT, "/project/nowhere");
         },
         ""},
        {"a tag whose name would break the tag list",
         [](testui::Script& s) {
             // The fields of a tracked entry are separated by commas, as in "rel
             // 2%41,/project/tags/rel 2%41,tag". A name such as "a,b" would be read back as two
             // fields and shift the ones after it.
             s.Check(IDC_AG_ACTION_COPY).Check(IDC_AG_CREATE_TAG).SetText(IDC_AG_NAME, "a,b");
         },
         "may not hold a comma or a line break"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        testui::Script script;
        row.choose(script);
        script.Click(IDOK);
        ASSERT_NE(Choose(std::move(script)), nullptr);
        // Queued after Choose and before Get, since this box belongs to the action and not to the
        // dialog.
        driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        EXPECT_EQ(env().Get({P("a.txt")}, 0), SCC_E_NONSPECIFICERROR);
        ASSERT_FALSE(driver().Boxes().empty());
        EXPECT_EQ(driver().Boxes().back().request.caption, "SVN error");
        EXPECT_NE(driver().Boxes().back().request.text.find(row.reason), std::string::npos)
            << driver().Boxes().back().request.text;
        // Checked apart from the row's reason, so that a box without words fails whatever the row
        // looks for.
        EXPECT_FALSE(driver().Boxes().back().request.text.empty());
    }
    // After both failures the folder is still on the trunk and the repository has no new revision:
    // neither a copy nor a change to the tracked names was committed.
    EXPECT_EQ(UrlOf(""), repo().Url("project/trunk"));
    EXPECT_EQ(repo().Head(), head);
}

TEST_F(AdvancedGetTest, RemovingTakesTheFileOutOfTheRepositoryAndKeepsItOnDisk) {
    MakeProject();
    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_REMOVE)
                         .Expect(
                             [](const ui::WindowState& shown) {
                                 return shown.Find(IDC_AG_NO_OPTIONS)->visible &&
                                        !shown.Find(IDC_AG_REVISION)->visible;
                             },
                             "no options for a removal")
                         .Click(IDOK)),
              nullptr);
    // A removal acts on the files handed to Get, unlike a switch or a copy, which act on the
    // project's folder. The listings below show that sub/b.txt is gone while a.txt and the folder
    // sub remain.
    ASSERT_EQ(env().Get({P("sub/b.txt")}, 0), SCC_OK);
    // Listing by URL asks the repository, so the deletion must have been committed and not only
    // scheduled in the working copy.
    EXPECT_EQ(svn().Run({"ls", repo().Url("project/trunk/sub")}), "");
    EXPECT_EQ(svn().Run({"ls", repo().Url("project/trunk")}), "a.txt\nsub/\n");
    EXPECT_EQ(wc().Read("trunk/sub/b.txt"), "b2\n");
}

// Without binding properties the dialog shows predicted modules. An action that depends on them
// first makes the person confirm the prediction and offers to save it, all between the click on OK
// and the closing of the dialog.
TEST_F(AdvancedGetTest, APredictedBindingIsConfirmedAndStoredAsPropertiesBeforeTheTagIsMade) {
    MakeLayout(false);
    // A working copy of the trunk alone: its top folder is the trunk.
    testsupport::WorkingCopy trunk = repo().Checkout(Path("twc"), "project/trunk");
    // The project lies on the second checkout, so the host is started and the project opened by
    // hand; MakeProject would open wc()'s trunk.
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env()
                  .OpenProject({"tester", "project", trunk.Root().string(), repo().Url("project/trunk")},
                               host::Comment::None(), 0)
                  .result,
              SCC_OK);
    // An update needs no binding: OK asks nothing.
    ASSERT_NE(Choose(testui::Script().Click(IDOK)), nullptr);
    EXPECT_TRUE(driver().Boxes().empty());
    // Both this question and the save dialog open while the main dialog handles OK, so their
    // answers have to be in place before Choose is called.
    driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).ForCaption("Plug-in predicted repository bindings were not changed"));
    driver().OnDialog(IDD_SAVE_BINDING, testui::Script()
                                            .Expect(
                                                [](const ui::WindowState& shown) {
                                                    // The three items are the root, tags and branches
                                                    // modules, the same values that are read back as
                                                    // properties further down.
                                                    return shown.Find(IDC_SAVE_BINDING_LIST)->items.size() ==
                                                           3;
                                                },
                                                "the three predicted values offered")
                                            .Click(IDC_SAVE_BINDING_SAVE));
    LPCMDOPTS options = Choose(testui::Script()
                                   .Expect(Shows(IDC_AG_ROOT, "/project/trunk"), "the working copy's top")
                                   .Expect(Shows(IDC_AG_TAGS, "/project/tags"), "tags beside it")
                                   .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "the main line")
                                   .Check(IDC_AG_ACTION_COPY)
                                   .Check(IDC_AG_CREATE_TAG)
                                   .SetText(IDC_AG_NAME, "snap")
                                   .Click(IDOK));
    ASSERT_NE(options, nullptr);
    // The update before this showed no box, as checked above, so the first one recorded is the
    // question about the predicted binding.
    const std::string confirm = driver().Boxes().at(0).request.text;
    EXPECT_NE(confirm.find("Unified root MODULE in repository:\t/project/trunk\n"), std::string::npos)
        << confirm;
    EXPECT_NE(confirm.find("Default MODULE for branches:\t/project/branches\n"), std::string::npos)
        << confirm;
    // Read before Get has run: saving in the dialog commits the properties by itself,
    // independently of the action that follows.
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:module", repo().Url("project/trunk")}),
              "/project/trunk");
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:tags", repo().Url("project/trunk")}),
              "/project/tags");
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:branches", repo().Url("project/trunk")}),
              "/project/branches");
    // The path is built from the second checkout because P would name the file in wc().
    ASSERT_EQ(env().Get({trunk.Path("a.txt").string()}, 0), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/tags/snap/a.txt")}), "a\n");
}

// The history and the repository browser open as nested dialogs from buttons of the main one.
// Their scripts wait under their own template ids and run while the main script is held at the
// click on the button.
TEST_F(AdvancedGetTest, TheRevisionAndPathButtonsTakeWhatTheHistoryAndTheRepositoryBrowserGive) {
    MakeProject();
    // Filled by the history script and read by the main one. Both lambdas hold it by reference and
    // run inside Choose, so the variable outlives them.
    std::string picked;
    driver().OnDialog(IDD_HISTORY, testui::Script()
                                       .Expect(
                                           [&picked](const ui::WindowState& shown) {
                                               const auto& rows = shown.Find(IDC_HISTORY_REVISIONS)->rows;
                                               // Fails the expectation when the history has fewer
                                               // than two rows, and so keeps rows[1] within range.
                                               if (rows.size() < 2)
                                                   return false;
                                               // Rows count from zero: this remembers the first
                                               // column of the second row, the same row that Select
                                               // picks with index 1.
                                               picked = rows[1][0];
                                               return true;
                                           },
                                           "the root module's revisions")
                                       .Select(IDC_HISTORY_REVISIONS, 1)
                                       .Click(IDOK));
    driver().OnDialog(IDD_MODULE_TREE, testui::Script()
                                           .Expand(IDC_MODULE_TREE, {"project", "branches"})
                                           .SelectItem(IDC_MODULE_TREE, {"project", "branches", "b1"})
                                           .Click(IDOK));
    Choose(testui::Script()
               .Click(IDC_AG_REVISION_PICK)
               .Expect(
                   [&picked](const ui::WindowState& shown) {
                       // The check for an empty value makes sure that the history script has
                       // really run; otherwise two empty texts would count as a match.
                       return !picked.empty() && shown.Find(IDC_AG_REVISION)->text == picked;
                   },
                   "the revision chosen in the history")
               .Check(IDC_AG_ACTION_SWITCH)
               .Check(IDC_AG_SWITCH_PATH)
               .Click(IDC_AG_SWITCH_PATH_BROWSE)
               .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/branches/b1"),
                       "the folder chosen in the browser")
               .Click(IDCANCEL));
    // The nested dialogs are not covered by the check in Choose, so each is shown here to have
    // used its script.
    EXPECT_EQ(driver().PendingScripts(IDD_HISTORY), 0u);
    EXPECT_EQ(driver().PendingScripts(IDD_MODULE_TREE), 0u);
}

TEST_F(AdvancedGetTest, AProjectFolderThatIsNoLongerAWorkingCopyIsNamedAndTheDialogEnds) {
    MakeProject();
    // The metadata folder sits at the top of the working copy, above the trunk. Moved aside after
    // the project was opened, it leaves the files in place but svn no longer recognises the
    // folder.
    std::filesystem::rename(wc().Path(".svn"), wc().Path("svn-away"));
    driver().AnswerBox(
        testui::BoxAnswer::Press(IDOK).Containing("Can't get SVN ROOT for current local path"));
    // Choose is not used because no script may be queued: after the box the dialog ends by itself.
    // The call still returns SCC_OK and, as with Cancel, the null pointer tells that there are no
    // options.
    EXPECT_EQ(env().GetCommandOptions(SCC_COMMAND_GET), SCC_OK);
    EXPECT_EQ(env().CommandOptions(SCC_COMMAND_GET), nullptr);
    ASSERT_EQ(driver().Boxes().size(), 1u);
    // The message must name the project's folder, in brackets, so that the person can see which
    // path has lost its working copy.
    EXPECT_NE(driver().Boxes()[0].request.text.find(" (" + wc().Path("trunk").string() + "). "),
              std::string::npos)
        << driver().Boxes()[0].request.text;
    std::filesystem::rename(wc().Path("svn-away"), wc().Path(".svn"));
}

// The warning that the environment may drop the options: for the caller "VssProvider" only, once
// it listed changed files, while the status workaround is off, and until it is turned off.
TEST_F(AdvancedGetTest, TheWarningComesFirstOnlyWhenTheEnvironmentMayIgnoreTheOptions) {
    MakeLayout(true);
    // Initialized by hand because the caller's name decides whether the warning can appear at all.
    ASSERT_EQ(env().Initialize("VssProvider").result, SCC_OK);
    ASSERT_EQ(
        env()
            .OpenProject({"tester", "project", wc().Path("trunk").string(), repo().Url("project/trunk")},
                         host::Comment::None(), 0)
            .result,
        SCC_OK);
    // Counts over the driver's whole record, so the result adds up through the test: it is
    // expected to go from 0 to 1 and then to stay there. Records of warnings that were not shown
    // are left out.
    auto warnings = [&] {
        size_t count = 0;
        for (const ui::DialogRecord& record : driver().Dialogs())
            count += record.templateId == IDD_ADV_GET_WARN && record.shown ? 1 : 0;
        return count;
    };
    Choose(testui::Script().Click(IDCANCEL));
    EXPECT_EQ(warnings(), 0u) << "no changed files listed yet";
    // Listing changed files is the condition that was still unmet in the round before; the caller,
    // the project and the dialog's answers stay the same.
    env().EnumChangedFiles({P("a.txt")});
    // Ticks "don't show" and confirms. The warning opens ahead of the main dialog within the same
    // call, so both scripts are queued by the time the call is made.
    driver().OnDialog(IDD_ADV_GET_WARN, testui::Script().Check(IDC_ADV_GET_WARN_DONT_SHOW).Click(IDOK));
    Choose(testui::Script().Click(IDCANCEL));
    EXPECT_EQ(warnings(), 1u);
    EXPECT_EQ(driver().PendingScripts(IDD_ADV_GET_WARN), 0u);
    // Turned off for good: the next dialog comes alone.
    LPCMDOPTS options = Choose(testui::Script().Click(IDOK));
    EXPECT_NE(options, nullptr);
    EXPECT_EQ(warnings(), 1u);
}

// Another root module with no tracked names of its own: the names of the first stay behind.
TEST_F(AdvancedGetTest, AnotherRootModuleOffersOnlyItsOwnTagsAndBranches) {
    MakeProject();
    // The new folder has neither binding properties nor tracked names, so whatever the dialog
    // offers for it must be predicted or left over from the trunk.
    svn().Run({"mkdir", "-m", "other", repo().Url("project/other")});
    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_COPY)
                         .Check(IDC_AG_CREATE_TAG)
                         .SetText(IDC_AG_NAME, "rel-1")
                         .Click(IDOK)),
              nullptr);
    // Makes the tag and records it on the trunk, which gives the next dialog a name that must
    // vanish when the root module changes.
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);

    driver().OnDialog(IDD_ASK_MODULE_ROOT,
                      testui::Script().SetText(IDC_MODULE_ROOT_EDIT, "/project/other").Click(IDOK));
    // Both root modules use the same tags folder: beside "/project/other" lies "/project/tags",
    // where rel-1 exists. It still must not be offered, because the names come from what is
    // tracked on the root module and not from a listing of that folder.
    Choose(testui::Script()
               .Expect(
                   [](const ui::WindowState& shown) {
                       return shown.Find(IDC_AG_NAME)->items == std::vector<std::string>{"rel-1"};
                   },
                   "the trunk's tag")
               .Click(IDC_AG_ROOT_SELECT)
               .Expect(Shows(IDC_AG_ROOT, "/project/other"), "the new root module")
               .Expect(Shows(IDC_AG_TAGS, "/project/tags"), "its predicted tags module")
               .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "its own main line")
               .Expect([](const ui::WindowState& shown) { return shown.Find(IDC_AG_NAME)->items.empty(); },
                       "no tag of the trunk offered any more")
               .Check(IDC_AG_ACTION_SWITCH)
               .Expect(
                   [](const ui::WindowState& shown) {
                       return shown.Find(IDC_AG_SWITCH_TAG_COMBO)->items ==
                              std::vector<std::string>{"** Main **"};
                   },
                   "only its own main line among the branches")
               .Click(IDCANCEL));
    EXPECT_EQ(driver().PendingScripts(IDD_ASK_MODULE_ROOT), 0u);
}

// A repository and project whose names hold blanks: the client spells their URLs escaped in one
// answer and plain in another, and the binding must still find the trunk and know it next time.
TEST_F(AdvancedGetTest, ABindingBelowEscapedNamesIsPredictedSavedAndKnownNextTime) {
    const testsupport::Repository spaced = testsupport::Repository::Create(svn(), Path("my repo"));
    // Only the trunk is imported, so the tags and branches modules expected below are predicted
    // from the trunk's place and need not exist.
    spaced.Import({{"src/a.txt", "a\n"}}, "my project/trunk");
    const testsupport::WorkingCopy checkout = spaced.Checkout(Path("spaced wc"), "my project/trunk");
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    // The project is the folder src inside the checkout. The predicted root module has to be the
    // top of the working copy, "/my project/trunk", and not the project's own "/my
    // project/trunk/src".
    ASSERT_EQ(env()
                  .OpenProject({"tester", "project", checkout.Path("src").string(),
                                spaced.Url("my project/trunk/src")},
                               host::Comment::None(), 0)
                  .result,
              SCC_OK);
    driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).ForCaption("Plug-in predicted repository bindings were not changed"));
    driver().OnDialog(IDD_SAVE_BINDING, testui::Script().Click(IDC_SAVE_BINDING_SAVE));
    // A switch is chosen because a plain update asks nothing about the binding. Its target is
    // where the folder already is, so only the confirming and saving matter here.
    ASSERT_NE(Choose(testui::Script()
                         .Expect(Shows(IDC_AG_URL, spaced.Url()), "the repository root")
                         .Expect(Shows(IDC_AG_ROOT, "/my project/trunk"), "the working copy's top")
                         .Expect(Shows(IDC_AG_TAGS, "/my project/tags"), "tags beside it")
                         .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "the main line")
                         .Check(IDC_AG_ACTION_SWITCH)
                         .Check(IDC_AG_SWITCH_PATH)
                         .SetText(IDC_AG_SWITCH_PATH_EDIT, "/my project/trunk")
                         .Click(IDOK)),
              nullptr);
    EXPECT_EQ(driver().PendingScripts(IDD_SAVE_BINDING), 0u);
    // The value is stored with its blanks as they are and not as "%20", so the next dialog can
    // compare it with plain paths.
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:module", spaced.Url("my project/trunk")}),
              "/my project/trunk");
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:branches", spaced.Url("my project/trunk")}),
              "/my project/branches");

    // Read back: nothing predicted is left to confirm or save.
    const size_t boxes = driver().Boxes().size();
    ASSERT_NE(Choose(testui::Script()
                         .Expect(Shows(IDC_AG_ROOT, "/my project/trunk"), "the root module from its property")
                         .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "the main line")
                         .Check(IDC_AG_ACTION_SWITCH)
                         .Check(IDC_AG_SWITCH_BRANCH)
                         .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/my project/trunk"), "the main line's path")
                         .Click(IDOK)),
              nullptr);
    // Compared with the count from before this dialog, since the first one has already left its
    // question in the record.
    EXPECT_EQ(driver().Boxes().size(), boxes);
    // Counts the save dialogs of the whole test. The one allowed belongs to the first round, so
    // the second found the properties and offered nothing to save.
    size_t saves = 0;
    for (const ui::DialogRecord& record : driver().Dialogs())
        saves += record.templateId == IDD_SAVE_BINDING && record.shown ? 1 : 0;
    EXPECT_EQ(saves, 1u);
}

// A branch made from the bound trunk carries a copy of the binding: switched there, the branch is
// the root module, named among the tracked branches, and the main line stays the trunk.
TEST_F(AdvancedGetTest, ASwitchedBranchCarryingTheBindingIsNamedAndTheTrunkStaysTheMainLine) {
    // The bound layout matters here: the trunk's properties travel with the copy, so the new
    // branch names "/project/trunk" as its module.
    MakeProject();
    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_COPY)
                         .Check(IDC_AG_CREATE_BRANCH)
                         .SetText(IDC_AG_NAME, "fix")
                         .Click(IDOK)),
              nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    // Selecting "fix" works only because the Get before has recorded the branch; the list holds
    // tracked names.
    ASSERT_NE(
        Choose(
            testui::Script().Check(IDC_AG_ACTION_SWITCH).Select(IDC_AG_SWITCH_TAG_COMBO, "fix").Click(IDOK)),
        nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    // An assertion and not a mere expectation, because the dialog below means nothing unless the
    // folder is on the branch.
    ASSERT_EQ(UrlOf(""), repo().Url("project/branches/fix"));

    // The folder's URL decides the root module, which is the branch, while the copied property
    // still says "/project/trunk" and decides what "** Main **" stands for. The two have to be
    // kept apart for the way back to lead to the trunk.
    Choose(testui::Script()
               .Expect(Shows(IDC_AG_ROOT, "/project/branches/fix"), "the branch as root module")
               .Expect(Shows(IDC_AG_CURRENT, "branch: fix"), "the branch named")
               .Expect(Shows(IDC_AG_TAGS, "/project/tags"), "the tags module from the copied property")
               .Check(IDC_AG_ACTION_SWITCH)
               .Check(IDC_AG_SWITCH_BRANCH)
               .Select(IDC_AG_SWITCH_TAG_COMBO, "** Main **")
               .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/trunk"), "the trunk as main line")
               .Click(IDCANCEL));
}

// A tag typed with "%" and two hex digits is made under that very name, recorded so that the
// next dialog offers it and reaches it, and, switched there, names it as the current tag.
TEST_F(AdvancedGetTest, ATagTypedWithAPercentIsMadeRecordedAndReachedUnderThatName) {
    MakeProject();
    // In a URL "%41" is the escape for "A", so a name unescaped once too often turns "rel 2%41"
    // into "rel 2A". The decoy gives such a mistake a real folder to hit, where it would show.
    svn().Run({"mkdir", "-m", "decoy", repo().Url("project/tags/rel 2A")});
    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_COPY)
                         .Check(IDC_AG_CREATE_TAG)
                         .SetText(IDC_AG_NAME, "")
                         .Type(IDC_AG_NAME, "rel 2%41")
                         .Expect(Shows(IDC_AG_DEST, "/project/tags/rel 2%41"), "the destination as typed")
                         .Click(IDOK)),
              nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/tags/rel 2%41/a.txt")}), "a\n");
    // The decoy has stayed empty, so the copy went to the typed name and not into the folder its
    // unescaped form names.
    EXPECT_EQ(svn().Run({"list", repo().Url("project/tags/rel 2A")}), "");
    const std::string tracked =
        svn().Run({"propget", "--strict", "subclipse:tags", repo().Url("project/trunk")});
    // Name and path are recorded as typed. The leading comma ties the match to the start of the
    // name field, so a longer name that merely ends in the same letters would not satisfy it.
    EXPECT_NE(tracked.find(",rel 2%41,/project/tags/rel 2%41,tag"), std::string::npos) << tracked;

    ASSERT_NE(Choose(testui::Script()
                         .Check(IDC_AG_ACTION_SWITCH)
                         .Check(IDC_AG_SWITCH_TAG)
                         .Select(IDC_AG_SWITCH_TAG_COMBO, "rel 2%41")
                         .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/tags/rel 2%41"), "the tag's path")
                         .Click(IDOK)),
              nullptr);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(UrlOf(""), repo().Url("project/tags/rel 2%41"));
    Choose(testui::Script()
               .Expect(Shows(IDC_AG_ROOT, "/project/tags/rel 2%41"), "the tag as root module")
               .Expect(Shows(IDC_AG_CURRENT, "tag: rel 2%41"), "the tag named")
               .Click(IDCANCEL));
}

// The root module's property names a folder the repository does not hold: the root module
// stands for the main line.
TEST_F(AdvancedGetTest, AModulePropertyNamingNoFolderLeavesTheRootModuleAsTheMainLine) {
    // The two steps of MakeProject are taken apart here, because the property has to be changed
    // and committed before the project is opened.
    MakeLayout(true);
    // Only the module property is made to dangle; the tags and branches properties still name real
    // folders.
    wc().PropSet("halvyn:module", "/project/nowhere", "trunk");
    wc().Commit("dangling", "trunk");
    OpenProject("trunk", false);
    Choose(testui::Script()
               .Expect(Shows(IDC_AG_ROOT, "/project/trunk"), "the folder holding the property")
               .Expect(Shows(IDC_AG_CURRENT, "** Main **"), "the root module is the main line")
               .Check(IDC_AG_ACTION_SWITCH)
               .Check(IDC_AG_SWITCH_BRANCH)
               .Select(IDC_AG_SWITCH_TAG_COMBO, "** Main **")
               .Expect(Shows(IDC_AG_SWITCH_PATH_EDIT, "/project/trunk"), "the main line's path")
               .Click(IDCANCEL));
}

// A project at the repository's top predicts no root module: the tags and branches buttons
// ask for one first and open nothing.
TEST_F(AdvancedGetTest, TheTagsAndBranchesButtonsAskForARootModuleFirst) {
    MakeLayout(false);
    // The top folder of this checkout is the repository's root, which has no parent within the
    // repository in which a tags or branches folder could lie beside it.
    testsupport::WorkingCopy top = repo().Checkout(Path("topwc"));
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(
        env()
            .OpenProject({"tester", "project", top.Root().string(), repo().Url()}, host::Comment::None(), 0)
            .result,
        SCC_OK);
    for (const int button : {IDC_AG_TAGS_SELECT, IDC_AG_BRANCHES_SELECT}) {
        SCOPED_TRACE(button);
        driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Info"));
        // The button brings up only the box, after which the dialog is still open and Cancel ends
        // it.
        Choose(testui::Script()
                   .Expect(Shows(IDC_AG_ROOT, ""), "no root module")
                   .Expect(Shows(IDC_AG_TAGS, ""), "no tags module")
                   .Click(button)
                   .Click(IDCANCEL));
        ASSERT_FALSE(driver().Boxes().empty());
        EXPECT_EQ(driver().Boxes().back().request.text, "Please select \"Unified root MODULE\" first.");
    }
    // Runs over the records of both rounds, so a folder question opened by either button would be
    // found.
    for (const ui::DialogRecord& record : driver().Dialogs())
        EXPECT_NE(record.templateId, IDD_ASK_TAGS_DIR);
}

// The tags module is missing: declined, the dialog stays and nothing is made; accepted, the
// module is created and the dialog closes.
TEST_F(AdvancedGetTest, AMissingTagsModuleIsCreatedOnlyWhenThePersonAgrees) {
    MakeLayout(true);
    // The trunk's property goes on naming "/project/tags" while the folder is gone. The binding
    // counts as set, so the question about predicted values does not come in between.
    svn().Run({"rm", "-m", "no tags", repo().Url("project/tags")});
    OpenProject("trunk", false);
    // Declining comes first because accepting creates the folder, after which there would be
    // nothing left to ask.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "accepted" : "declined");
        driver().AnswerBox(testui::BoxAnswer::Press(agree ? IDYES : IDNO).ForCaption("Question"));
        // Agreeing leads to a second dialog for the log message of the new folder. A script queued
        // in the declined round would not be used there and would wait for a later dialog.
        if (agree)
            driver().OnDialog(IDD_ASK_MESSAGE,
                              testui::Script().SetText(IDC_ASK_MESSAGE_TEXT, "tags folder").Click(IDOK));
        testui::Script script;
        script.Check(IDC_AG_ACTION_COPY).Check(IDC_AG_CREATE_TAG).SetText(IDC_AG_NAME, "t1").Click(IDOK);
        // After "No" the dialog is open again and the script has to cancel it; after "Yes" the
        // same click on OK goes on and closes it.
        if (!agree)
            script.Click(IDCANCEL);
        LPCMDOPTS options = Choose(std::move(script));
        EXPECT_EQ(options != nullptr, agree);
        ASSERT_FALSE(driver().Boxes().empty());
        EXPECT_EQ(
            driver().Boxes().back().request.text,
            "The following MODULE is not valid:\n\n/project/tags\n\nDo you want to create this module?");
        // No Get runs in this test, so the folder is created by the dialog itself while it handles
        // OK.
        EXPECT_EQ(svn().Run({"ls", repo().Url("project")}),
                  agree ? "branches/\ntags/\ntrunk/\n" : "branches/\ntrunk/\n");
    }
}

// The answers of the save dialog for a predicted binding: only Save with checked items writes,
// and a write the repository refuses is named and keeps the dialog open.
TEST_F(AdvancedGetTest, TheSaveDialogsAnswersDecideWhatIsWrittenAndWhetherTheDialogCloses) {
    MakeLayout(false);
    testsupport::WorkingCopy trunk = repo().Checkout(Path("twc"), "project/trunk");
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env()
                  .OpenProject({"tester", "project", trunk.Root().string(), repo().Url("project/trunk")},
                               host::Comment::None(), 0)
                  .result,
              SCC_OK);
    // A pre-commit hook that ends with a non-zero status makes the repository reject the commit,
    // and what it writes to stderr is passed on to the client. It must be executable to be run,
    // hence the permissions. It stays in place once written, so the row that uses it has to be the
    // last.
    auto refuseCommits = [&] {
        const std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
        testsupport::WriteFile(hook, "#!/bin/sh\necho refused >&2\nexit 1\n");
        std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    };
    const struct {
        const char* what;
        testui::Script answer;
        // Tells whether the advanced dialog closes with options after this answer, or stays open
        // and has to be cancelled.
        bool closes;
        std::function<void()> before;
    } rows[] = {
        {"cancelled", testui::Script().Close(), false, nullptr},
        {"not saved", testui::Script().Click(IDC_SAVE_BINDING_DONT_SAVE), true, nullptr},
        {"saved with nothing checked",
         testui::Script()
             .CheckItem(IDC_SAVE_BINDING_LIST, 0, false)
             .CheckItem(IDC_SAVE_BINDING_LIST, 1, false)
             .CheckItem(IDC_SAVE_BINDING_LIST, 2, false)
             .Click(IDC_SAVE_BINDING_SAVE),
         true, nullptr},
        {"saved where the repository refuses", testui::Script().Click(IDC_SAVE_BINDING_SAVE), false,
         refuseCommits},
    };
    const long head = repo().Head();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The hook is installed only now, so the earlier rows ran against a repository that
        // accepts commits. Had it been there from the start, their unchanged head would not show
        // that they wrote nothing. A row with nullptr leaves the function empty, which tests as
        // false.
        if (row.before)
            row.before();
        driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption(
            "Plug-in predicted repository bindings were not changed"));
        // Only the refused write brings a second box, raised after the save dialog's answer and
        // naming the trunk's URL.
        if (row.before)
            driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("Can't set properties on "));
        // The row is const, so the script is copied and the copy handed to the driver.
        driver().OnDialog(IDD_SAVE_BINDING, testui::Script(row.answer));
        testui::Script script;
        // A switch needs the binding and so leads to the question, which a plain update would
        // skip. As no Get follows, the switch itself is never carried out.
        script.Check(IDC_AG_ACTION_SWITCH)
            .Check(IDC_AG_SWITCH_PATH)
            .SetText(IDC_AG_SWITCH_PATH_EDIT, "/project/branches/b1")
            .Click(IDOK);
        if (!row.closes)
            script.Click(IDCANCEL);
        EXPECT_EQ(Choose(std::move(script)) != nullptr, row.closes);
        EXPECT_EQ(driver().PendingScripts(IDD_SAVE_BINDING), 0u);
        // Asks the repository after every row: nothing was written, whether the person declined,
        // unchecked all the items or was turned away by the hook.
        EXPECT_EQ(svn().Run({"proplist", repo().Url("project/trunk")}), "");
        EXPECT_EQ(repo().Head(), head);
    }
    ASSERT_FALSE(driver().Boxes().empty());
    // The refused row ran last, so its error is the last box in the record.
    const std::string failure = driver().Boxes().back().request.text;
    // A rfind that may only match at position 0 tests how the text begins: with the trunk's URL
    // and a line break, followed by the reason.
    EXPECT_EQ(failure.rfind("Can't set properties on " + repo().Url("project/trunk") + "\n", 0), 0u)
        << failure;
    // The word comes from the hook's own output, so the repository's reason has reached the person
    // and not just the fact of the failure.
    EXPECT_NE(failure.find("refused"), std::string::npos) << failure;
}

} // namespace
