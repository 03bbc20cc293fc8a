// The difference dialog end to end: SccDiff through the host opens it on a working file, a person
// picks versions in the headless driver, and a test tool records the files it is given and copies
// them aside, so the test reads what the tool saw after the provider has cleaned up.
#include "platform/ui/controls/combobox.h"
#include "platform/win/registry.h"
#include "provider/compare/scc_diff_dialog.h"
#include "tests/provider/compare/tool_fixture.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/host/user_settings.h"

#include <filesystem>
#include <optional>
#include <string>

namespace comparetest {
namespace {

namespace fs = std::filesystem;
using providertest::DriverScope;

// The items must match the dialog's text exactly, as Select and the check of the preselection
// compare whole strings. In the list they stand in the order local, HEAD, base.
const std::string kLocalItem = "\"Local\" version (LOCAL)";
const std::string kHeadItem = "Most recent repository version (HEAD)";
const std::string kBaseItem = "\"Local pre checkout\" version (LOCALBASE)";

// Opens a version list as a person does (which may fill it again) and picks the first item that
// begins with the text: revision items end with the date of their commit.
testui::Script& SelectStarting(testui::Script& script, int id, const std::string& prefix) {
    // The step is played later, while the dialog is open, so the id and the prefix are captured by
    // value: references to this function's parameters would no longer be valid by then.
    return script.Step(
        "select the item beginning with " + prefix, [id, prefix](ui::ScriptContext& c, std::string& why) {
            // The cast gives null both for a missing control and for one that is not a combo box;
            // the step then fails with a reason instead of crashing.
            auto* combo = dynamic_cast<ui::ComboControl*>(ui::Control::From(ui::FindControl(c.dialog, id)));
            if (combo == nullptr) {
                why = "no combo box " + std::to_string(id);
                return false;
            }
            // The list is opened before its items are counted, because the logged revisions are
            // not in it until then.
            combo->UserOpenList();
            for (int i = 0; i < combo->Count(); ++i) {
                std::string text;
                // rfind with position 0 can match at the start alone, so this tests for a prefix.
                // Callers choose one that is distinct: "V:1 (" does not match "V:10 (".
                if (combo->GetItemText(i, text) && text.rfind(prefix, 0) == 0)
                    return combo->UserSelect(i, why);
            }
            // Closed again on failure, so that the dialog is not left with an open list.
            combo->UserCloseList();
            why = "no item begins with " + prefix;
            return false;
        });
}

// What the tool was given and what the files held when it ran.
struct ToolRun {
    std::vector<std::string> arguments;
    std::string first;
    std::string second;
    // One name per line, as ls printed them, hidden files included.
    std::string secondFolderListing;
};

// The tool the provider is set to start: it records its arguments, copies the first two files
// aside and lists the folder the second one is in.
class RecordingTool {
public:
    // The script takes its copies while it runs, because the provider deletes the fetched version
    // and its folder as soon as the tool ends. ls -A lists hidden files but leaves out the entries
    // for the folder itself and its parent, so a listing of one name means that nothing else is
    // there.
    explicit RecordingTool(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        WriteTestTool(Program(), folder_ / "arguments",
                      "cp \"$1\" '" + (folder_ / "first").string() + "'\n" + "cp \"$2\" '" +
                          (folder_ / "second").string() + "'\n" + "ls -A \"$(dirname \"$2\")\" > '" +
                          (folder_ / "listing").string() + "'");
    }
    fs::path Program() const { return folder_ / "compare-tool"; }
    // No arguments file means that the tool never started, which is reported as nullopt. That is
    // kept apart from a run whose copies failed, which gives a ToolRun with empty texts.
    std::optional<ToolRun> Run() const {
        if (!fs::exists(folder_ / "arguments"))
            return std::nullopt;
        ToolRun run;
        run.arguments = RecordedArguments(folder_ / "arguments");
        // A template that wraps the paths in more text leaves no copies.
        const auto read = [&](const char* name) {
            return fs::exists(folder_ / name) ? testsupport::ReadFile(folder_ / name) : std::string();
        };
        run.first = read("first");
        run.second = read("second");
        run.secondFolderListing = read("listing");
        return run;
    }
    // Lets a test tell a new run from an earlier one. Removing a file that does not exist is no
    // error, so this may be called before the first run.
    void Forget() const {
        for (const char* name : {"arguments", "first", "second", "listing"})
            fs::remove(folder_ / name);
    }

private:
    fs::path folder_;
};

// a.txt: "one" imported (r1), "two" committed from the working copy (r2, its base), "three"
// committed from elsewhere (r3, HEAD), and "local" in the working file.
class DiffDialogTest : public providertest::HostProjectTest {
protected:
    // The working copy is never updated after r3, so its base stays at r2 and the local, base and
    // HEAD versions all have different texts; a test can tell from the content which one the tool
    // was given.
    void SetUp() override {
        HostProjectTest::SetUp();
        driver_.emplace();
        MakeWorkingCopy({{"a.txt", "one\n"}, {"b.txt", "b\n"}});
        wc().Write("a.txt", "two\n");
        wc().Commit("two");
        // Checked out after the commit of r2, so its own commit goes in without a conflict and
        // becomes r3.
        testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
        other.Write("a.txt", "three\n");
        other.Commit("three");
        wc().Write("a.txt", "local\n");
        tool_.emplace(Path("tool"));
        // The two ways to configure the tool differ in order: options are set on a project that is
        // already open, while registry settings are written before it opens.
        if (testMode_) {
            OpenProject();
            SetOption("/DIFF/DIFFTOOL", "1");
            SetOption("/DIFF/DIFFEXE", tool_->Program().string());
        } else {
            providertest::WriteSetting("DIFF", "DIFFTOOL", "1");
            providertest::WriteSetting("DIFF", "DIFFEXE", tool_->Program().c_str());
            OpenProject({}, false);
        }
    }
    // The driver goes last, so it is still in place while the host closes the project.
    void TearDown() override {
        HostProjectTest::TearDown();
        driver_.reset();
    }

    std::string File() { return wc().Path("a.txt").string(); }
    // The settings GO stored, as the registry holds them.
    static std::string Stored(const char* section, const char* name) {
        win::UniqueKey key;
        const std::string path = std::string("Software\\Zarnik Software\\Halvyn64\\") + section;
        if (win::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
            return "<none>";
        char buffer[1024] = {};
        DWORD size = sizeof buffer - 1;
        if (win::RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                  &size) != ERROR_SUCCESS)
            return "<none>";
        return buffer;
    }

    // Read by SetUp, so a derived fixture has to change it in its constructor; later would have no
    // effect.
    bool testMode_ = true;
    const RecordingTool& tool() { return *tool_; }
    testui::HeadlessDriver& driver() { return driver_->driver(); }
    // Takes the captions away as it returns them: a second call gives the boxes shown since the
    // first.
    std::vector<std::string> BoxCaptions() { return driver_->TakeCaptions(); }

private:
    std::optional<DriverScope> driver_;
    std::optional<RecordingTool> tool_;
};

// Each row picks two versions and checks three things: the texts the tool saw, which argument is
// the real working file, and the name and place of the fetched copy. The copy's name is the
// version followed by the file name, such as HEAD_a.txt, LOCALBASE_a.txt or 1_a.txt.
TEST_F(DiffDialogTest, TheWorkingFileIsComparedWithTheChosenVersionFetchedIntoAFolderOfItsOwn) {
    const struct {
        const char* what;
        std::function<void(testui::Script&)> choose;
        const char* firstContent;
        const char* secondName;
        const char* secondContent;
        // Says which of the two arguments is the working file; the other one is the fetched copy.
        // In the third row they change places.
        bool firstIsWorkingFile;
    } cases[] = {
        {"HEAD, as preselected", [](testui::Script&) {}, "local\n", "HEAD_a.txt", "three\n", true},
        {"the base", [](testui::Script& s) { s.Select(IDC_DIFF_SECOND_VERSION, kBaseItem); }, "local\n",
         "LOCALBASE_a.txt", "two\n", true},
        {"a logged revision against the working file",
         [](testui::Script& s) {
             SelectStarting(s, IDC_DIFF_FIRST_VERSION, "V:1 (");
             s.Select(IDC_DIFF_SECOND_VERSION, kLocalItem);
         },
         "one\n", "a.txt", "local\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a row in which no tool ran would read the previous row's record and pass
        // for the wrong reason.
        tool().Forget();
        testui::Script script;
        // Comes before the row's own choice, because opening a list may add the revisions. The
        // selections are indexes: 0 is the local file and 1 is HEAD.
        script.Expect(
            [](const ui::WindowState& s) {
                const ui::ControlState* first = s.Find(IDC_DIFF_FIRST_VERSION);
                const ui::ControlState* second = s.Find(IDC_DIFF_SECOND_VERSION);
                return first->items == std::vector<std::string>{kLocalItem, kHeadItem, kBaseItem} &&
                       first->selection == std::vector<int>{0} && second->selection == std::vector<int>{1};
            },
            "the local file against HEAD, without the history yet");
        c.choose(script);
        script.Click(IDOK);
        // Handed over before Diff is called, since the dialog is opened and closed inside that
        // call.
        driver().OnDialog(IDD_SCC_DIFF, script);

        EXPECT_EQ(env().Diff(File(), 0), SCC_OK);

        std::optional<ToolRun> run = tool().Run();
        ASSERT_TRUE(run.has_value()) << "the tool never ran";
        ASSERT_EQ(run->arguments.size(), 2u);
        EXPECT_EQ(run->first, c.firstContent);
        EXPECT_EQ(run->second, c.secondContent);
        const fs::path working = c.firstIsWorkingFile ? run->arguments[0] : run->arguments[1];
        const fs::path copy = c.firstIsWorkingFile ? run->arguments[1] : run->arguments[0];
        EXPECT_EQ(working, File()) << "the working file itself, not a copy";
        EXPECT_EQ(copy.filename(), c.firstIsWorkingFile ? c.secondName : "1_a.txt");
        // The parent of the copy is its own folder, and the parent of that must be the temporary
        // folder, so the copy lies exactly one level down.
        EXPECT_EQ(copy.parent_path().parent_path(), sandbox().Tmp())
            << "a folder of its own in the temporary folder";
        // The tool lists the folder of its second argument. In the third row that is the working
        // copy, where other files are expected.
        if (c.firstIsWorkingFile) {
            EXPECT_EQ(run->secondFolderListing, std::string(c.secondName) + "\n") << "nothing else in it";
        }
        EXPECT_FALSE(fs::exists(copy.parent_path())) << "the copy's folder is deleted after the tool";
        EXPECT_EQ(wc().Read("a.txt"), "local\n");
    }
    EXPECT_TRUE(BoxCaptions().empty());
    // Still modified and not in conflict: comparing has neither updated nor reverted the file.
    EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "M");
}

// The file is deleted in r4, so the preselected HEAD no longer has it, while the working copy at
// r2 knows nothing of that. The fresh checkout is at r3, which lets the deletion be committed.
TEST_F(DiffDialogTest, AVersionTheRepositoryNoLongerHasIsReportedAndNoToolRuns) {
    testsupport::WorkingCopy other = repo().Checkout(Path("other2"), "project");
    other.svn().Run({"delete", other.Path("a.txt").string()});
    other.Commit("a.txt goes");

    driver().AnswerBox(IDOK);
    // The dialog stays open after the failed fetch, so a second click is needed to close it.
    driver().OnDialog(IDD_SCC_DIFF, testui::Script().Click(IDOK).Click(IDCANCEL));
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);

    EXPECT_FALSE(tool().Run().has_value()) << "nothing to compare with";
    const std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "SVN error");
    EXPECT_NE(boxes[0].request.text.find("could not be fetched"), std::string::npos) << boxes[0].request.text;
    // The folder made for the copy has to go as well, even though the fetch into it failed and no
    // tool ran.
    EXPECT_TRUE(fs::is_empty(sandbox().Tmp())) << "no copy is left behind";
}

TEST_F(DiffDialogTest, GoStoresTheToolSettingsAndWithShiftOnlyRunsUnseen) {
    // The first opening stores the check box; the second, with Shift up, compares without showing.
    driver().OnDialog(IDD_SCC_DIFF, testui::Script().Check(IDC_DIFF_SHIFT_ONLY).Click(IDOK));
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);
    ASSERT_TRUE(tool().Run().has_value());
    tool().Forget();

    // No script is queued for this opening: the stored check box makes the dialog act as if GO had
    // been pressed, so the tool gets the preselected pair, the local file and HEAD.
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);
    std::optional<ToolRun> run = tool().Run();
    ASSERT_TRUE(run.has_value()) << "GO ran with the preselection";
    EXPECT_EQ(run->first, "local\n");
    EXPECT_EQ(run->second, "three\n");
    int opened = 0;
    int shown = 0;
    // The driver records a dialog even when it is never made visible, so openings and showings are
    // counted apart: two opened, one shown.
    for (const ui::DialogRecord& record : driver().Dialogs()) {
        if (record.templateId == IDD_SCC_DIFF) {
            ++opened;
            shown += record.shown ? 1 : 0;
        }
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(shown, 1) << "the second opening was never seen";
}

TEST_F(DiffDialogTest, AFileInConflictOffersTheConflictEditorInstead) {
    // The file was changed on top of r2 and r3 changes the same line, so the update cannot merge
    // it.
    wc().Update(); // "local" against "three": a conflict
    ASSERT_EQ(wc().Status("a.txt").substr(0, 1), "C");
    const fs::path conflictRecord = Path("conflict-arguments");
    WriteTestTool(Path("conflict-tool"), conflictRecord);
    SetOption("/DIFF/CONFTOOL", "1");
    SetOption("/DIFF/CONFEXE", Path("conflict-tool").string());

    // No: the difference dialog after all.
    driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Containing("open conflict editor"));
    driver().OnDialog(IDD_SCC_DIFF, testui::Script().Click(IDCANCEL));
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Question"});
    EXPECT_FALSE(fs::exists(conflictRecord));
    // The script was used up, so the difference dialog did open after the No.
    EXPECT_EQ(driver().PendingScripts(IDD_SCC_DIFF), 0u);

    // Yes: the conflict editor on the file, and no dialog is seen.
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("open conflict editor"));
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Question"});
    const std::vector<std::string> arguments = RecordedArguments(conflictRecord);
    ASSERT_FALSE(arguments.empty()) << "the conflict editor never ran";
    EXPECT_EQ(arguments[0], File());
    int shown = 0;
    for (const ui::DialogRecord& record : driver().Dialogs())
        shown += record.templateId == IDD_SCC_DIFF && record.shown ? 1 : 0;
    // Counted over the whole test: the one showing is from the No above, so the Yes added none.
    EXPECT_EQ(shown, 1);
    // The No ended in a cancelled dialog and the Yes went to the conflict tool, so the comparison
    // tool had no reason to start in either part.
    EXPECT_FALSE(tool().Run().has_value());
}

// The conflict editor chosen there: a tool that returns at once (an editor handing the file to its
// running instance) leaves the file in conflict with both sides in it; a tool that wrote the file
// leaves its result, still in conflict until the person marks it.
TEST_F(DiffDialogTest, TheConflictEditorChosenInsteadKeepsBothSidesUnlessItChangedTheFile) {
    const struct {
        const char* name;
        std::string program;
        bool bothSides;
    } rows[] = {
        {"a tool that returns at once", "/bin/true", true},
        {"a tool that writes the merged text", Path("merge-tool").string(), false},
    };
    WriteTestTool(Path("merge-tool"), Path("merge-arguments"), "printf 'merged\\n' > \"$1\"");
    SetOption("/DIFF/CONFTOOL", "1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the conflict up anew for each row: the revert drops the old one, and going back to
        // r2 gives the update r3 to merge again. Without the step back, the second row's text
        // would be a plain change on top of r3 and no conflict would arise.
        svn().Run({"revert", File()});
        svn().Run({"update", "-r", "2", File()});
        wc().Write("a.txt", "local\n");
        wc().Update(); // "local" against "three": a conflict
        ASSERT_EQ(wc().Status("a.txt").substr(0, 1), "C");
        SetOption("/DIFF/CONFEXE", row.program);
        driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("open conflict editor"));
        EXPECT_EQ(env().Diff(File(), 0), SCC_OK);

        // Holds for both rows: even a file with the merged text stays in conflict, since running
        // the editor from here does not mark it resolved.
        EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "C");
        const std::string text = wc().Read("a.txt");
        if (!row.bothSides) {
            EXPECT_EQ(text, "merged\n");
            continue;
        }
        // The tool changed nothing, so the file must hold the marked block with both texts. One
        // side alone would mean that the other was lost from the file.
        EXPECT_NE(text.find("<<<<<<<"), std::string::npos) << text;
        EXPECT_NE(text.find("local\n"), std::string::npos) << text;
        EXPECT_NE(text.find("three\n"), std::string::npos) << text;
        // The colleague's line is no change that a check-in would undo.
        const std::string diff = svn().Run({"diff", File()});
        EXPECT_EQ(diff.find("-three"), std::string::npos) << diff;
    }
}

// The same with the settings in the registry, where GO stores them.
class DiffDialogSettingsTest : public DiffDialogTest {
protected:
    // Set in the constructor because SetUp, which runs after it, chooses by this flag between
    // options and the registry.
    DiffDialogSettingsTest() { testMode_ = false; }
};

TEST_F(DiffDialogSettingsTest, TheTortoiseChoiceFillsInTheExternalToolAndGoStoresIt) {
    // Registry values of the machine live in a hive of their own.
    win::UniqueKey machine;
    ASSERT_EQ(win::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TortoiseSVN", 0, nullptr, 0, KEY_ALL_ACCESS,
                                   nullptr, machine.Out(), nullptr),
              ERROR_SUCCESS);
    const std::string program = tool().Program().string();
    // The size of a REG_SZ value includes the terminating zero, hence the added one.
    ASSERT_EQ(win::RegSetValueExA(machine.Get(), "TMergePath", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(program.c_str()),
                                  static_cast<DWORD>(program.size() + 1)),
              ERROR_SUCCESS);
    // Replaces the external tool that SetUp stored. The project is already open by now, so the
    // script's first check also shows that the dialog reads these settings when it opens.
    providertest::WriteSetting("DIFF", "DIFFTOOL", "0");
    providertest::WriteSetting("DIFF", "DIFFEXE", "");

    // Picking the TortoiseSVN entry works as a command rather than a lasting choice: the selection
    // ends at index 1, the external tool, with the program taken from TMergePath and the templates
    // filled in. The fields become editable and the ancestor list is enabled, both of which the
    // built-in editor had switched off.
    driver().OnDialog(IDD_SCC_DIFF,
                      testui::Script()
                          .Expect(
                              [](const ui::WindowState& s) {
                                  return s.Find(IDC_DIFF_TOOL)->items.size() == 3 &&
                                         s.Find(IDC_DIFF_EXE)->readOnly &&
                                         !s.Find(IDC_DIFF_ANCESTOR_VERSION)->enabled;
                              },
                              "the built-in editor chosen, the external tool's fields read-only")
                          .Select(IDC_DIFF_TOOL, "TortoiseSVN merge/compare tool")
                          .Expect(
                              [program](const ui::WindowState& s) {
                                  return s.Find(IDC_DIFF_TOOL)->selection == std::vector<int>{1} &&
                                         s.Find(IDC_DIFF_EXE)->text == program &&
                                         !s.Find(IDC_DIFF_EXE)->readOnly &&
                                         s.Find(IDC_DIFF_TWO_WAY)->text == "/base:%first /mine:%second" &&
                                         s.Find(IDC_DIFF_ANCESTOR_VERSION)->enabled;
                              },
                              "the external tool with TortoiseSVN's program and templates")
                          .Click(IDOK));
    EXPECT_EQ(env().Diff(File(), 0), SCC_OK);

    // GO stores what the dialog ended with: kind 1 and not an entry for TortoiseSVN, both
    // templates although this comparison uses the two-way one, and 0 for the Shift check box,
    // which was left unticked.
    EXPECT_EQ(Stored("DIFF", "DIFFTOOL"), "1");
    EXPECT_EQ(Stored("DIFF", "DIFFEXE"), program);
    EXPECT_EQ(Stored("DIFF", "DIFF2PARAM"), "/base:%first /mine:%second");
    EXPECT_EQ(Stored("DIFF", "DIFF3PARAM"), "/base:%first /mine:%second /theirs:%ancestor");
    EXPECT_EQ(Stored("DIALOG", "DIFFSHIFT"), "0");
    std::optional<ToolRun> run = tool().Run();
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->arguments.size(), 2u);
    // The template puts a prefix before each path: %first is the working file, so the whole
    // argument is known. The second is a copy in a folder whose name the test cannot know, so just
    // its prefix is checked.
    EXPECT_EQ(run->arguments[0], "/base:" + File());
    EXPECT_EQ(run->arguments[1].rfind("/mine:", 0), 0u) << run->arguments[1];
}

// The working copy checked out through svnserve, which the test stops.
class DiffDialogServerTest : public providertest::HostServerProjectTest {};

TEST_F(DiffDialogServerTest, WithTheServerAwayTheNewestVersionIsReportedAndTheBaseStillCompares) {
    ServeWorkingCopy({{"a.txt", "served\n"}});
    swc().Write("a.txt", "mine\n");
    // This fixture does not derive from DiffDialogTest, so the tool is made here and set up by
    // options once the project is open.
    RecordingTool tool(Path("tool"));
    OpenServedProject(true);
    SetOption("/DIFF/DIFFTOOL", "1");
    SetOption("/DIFF/DIFFEXE", tool.Program().string());
    // Stopped after the project is opened and configured, so that the loss of the server is met by
    // the comparison and not by the opening.
    server().Stop();

    // Answers the error box that the first OK brings up; the base raises none, so one answer is
    // enough.
    boxes().driver().AnswerBox(IDOK);
    // The first OK asks for HEAD, which needs the server, and fails with the dialog still open.
    // The second compares with the base. The check between them captures the tool by reference,
    // which is valid because the script is played inside the Diff call below.
    boxes().driver().OnDialog(IDD_SCC_DIFF,
                              testui::Script()
                                  .Click(IDOK)
                                  .Expect([&](const ui::WindowState&) { return !tool.Run().has_value(); },
                                          "no tool for a version that could not be fetched")
                                  .Select(IDC_DIFF_SECOND_VERSION, kBaseItem)
                                  .Click(IDOK));
    EXPECT_EQ(env().Diff(swc().Path("a.txt").string(), 0), SCC_OK);

    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{"SVN error"});
    std::optional<ToolRun> run = tool.Run();
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->first, "mine\n");
    // Subversion keeps an unmodified copy of the base in the working copy, so "served" can be read
    // with the server stopped.
    EXPECT_EQ(run->second, "served\n") << "the base needs no server";
    EXPECT_EQ(fs::path(run->arguments[1]).filename(), "LOCALBASE_a.txt");
}

} // namespace
} // namespace comparetest
