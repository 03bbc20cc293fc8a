// The removed and renamed file questions end to end: a fresh liborbel.so through the host, files
// removed or renamed outside the environment while the monitor settings are on, the questions
// answered on the monitor worker's thread, and the outcome read back with the svn client.
#include "platform/win/thread.h"
#include "tests/provider/dialogs/chooser_fixture.h"
#include "tests/support/svnserve.h"

#include <filesystem>
#include <string>
#include <vector>

namespace providertest {
namespace {

// The files cover the three cases the list must tell apart: single files removed from a folder
// that stays, a whole folder removed, and a file (sub/d.txt) that is left in place.
TEST_F(ChooserTest, RemovedFilesAreAskedAboutOnTheWorkerThreadAndTheCheckedOnesRemovedPerFolder) {
    MakeWorkingCopy({{"a.txt", "a\n"},
                     {"keep.txt", "k\n"},
                     {"sub/c.txt", "c\n"},
                     {"sub/d.txt", "d\n"},
                     {"gone/e.txt", "e\n"},
                     {"gone/f.txt", "f\n"}});
    // Written before the project is opened, so that the setting is already there when the monitor
    // starts.
    WriteSetting("SVN", "REMOVEMONITOR", "1");
    Open();
    Know({"a.txt", "keep.txt", "sub/c.txt", "sub/d.txt", "gone/e.txt", "gone/f.txt"});
    const long before = repo().Head();

    // Filled by the script, because the log has to be read between the two clicks on OK.
    std::string firstLog;
    ui().driver().OnDialog(
        kRemovedDialog,
        testui::Script()
            .Expect(
                [&](const ui::WindowState& shown) {
                    // Six files are known and five go, but only four items appear: gone stands for
                    // e.txt and f.txt, and sub/c.txt stands by itself because its folder still
                    // holds d.txt.
                    return TreeTexts(shown) ==
                           std::vector<std::string>{P("a.txt"), P("gone"), P("keep.txt"), P("sub/c.txt")};
                },
                "the removed files are listed, a removed folder without its files")
            .Expect(
                [](const ui::WindowState& shown) { return shown.Find(kDisable)->checked == BST_UNCHECKED; },
                "monitoring stays on at start")
            .CheckItem(kTree, {P("keep.txt")}, false)
            .SetText(kComment, "Gone outside")
            .Click(IDOK)
            .Expect(
                [&](const ui::WindowState& shown) {
                    // The first OK does the work and leaves the dialog open with its log. Cancel
                    // is hidden by then, and a second OK closes it.
                    firstLog = shown.Find(kLog)->text;
                    return !shown.Find(IDCANCEL)->visible && shown.Find(IDOK)->enabled;
                },
                "after the work only OK remains")
            .Click(IDOK));
    // The script is registered before the first file goes, since the question comes up on another
    // thread and the test cannot choose the moment.
    std::filesystem::remove(P("a.txt"));
    std::filesystem::remove(P("keep.txt"));
    std::filesystem::remove(P("sub/c.txt"));
    std::filesystem::remove_all(P("gone"));
    // The removals are noticed in the background, so nothing below may be read until the dialog
    // has been through its script.
    ASSERT_TRUE(WaitForDialogs(kRemovedDialog, 1));

    const ui::DialogRecord record = ui().driver().LastDialog(kRemovedDialog);
    EXPECT_NE(record.thread, win::GetCurrentThreadId()) << "shown on the monitor worker's thread";
    EXPECT_EQ(record.opened.owner, nullptr);
    EXPECT_EQ(record.opened.caption, "Remove file(s)");
    EXPECT_EQ(record.opened.Find(kDisable)->text, "Disable file remove monitoring");
    EXPECT_EQ(record.opened.Find(1092)->text, "was removed. Should this remove will be applied to SVN.");
    EXPECT_NE(firstLog.find("a.txt"), std::string::npos) << firstLog;
    EXPECT_NE(firstLog.find("c.txt"), std::string::npos) << firstLog;

    // One commit per folder, with the comment; the unchecked file is left alone.
    EXPECT_EQ(repo().Head(), before + 2);
    // Starts at the first revision after the old head, so the import is left out and only the two
    // new commits are searched. One holds a.txt and gone from the project folder, the other holds
    // sub/c.txt.
    const std::string all =
        svn().Run({"log", "-v", "-r", std::to_string(before + 1) + ":HEAD", repo().Url()});
    EXPECT_NE(all.find("D /project/a.txt"), std::string::npos) << all;
    EXPECT_NE(all.find("D /project/sub/c.txt"), std::string::npos) << all;
    // The line break pins the match to the folder's own entry; without it a path below gone would
    // match as well.
    EXPECT_NE(all.find("D /project/gone\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("keep.txt"), std::string::npos) << all;
    EXPECT_NE(all.find("Gone outside"), std::string::npos) << all;
    // In svn's first status column "!" marks a versioned item that is missing on disk. The
    // unchecked file keeps that state, while a committed removal leaves no mark.
    EXPECT_EQ(StatusColumn("keep.txt", 0), '!');
    EXPECT_EQ(StatusColumn("a.txt", 0), ' ');
    EXPECT_FALSE(std::filesystem::exists(P("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(P("sub/c.txt")));
    EXPECT_FALSE(std::filesystem::exists(P("gone")));
    EXPECT_EQ(StatusColumn("sub/d.txt", 0), ' ');
}

TEST_F(ChooserTest, RenamedFilesAndFoldersGoBackAndAreMovedInOneCommit) {
    // The name library begins with lib but is a different folder. It is here to catch a rename of
    // lib that is applied to everything with the same beginning.
    MakeWorkingCopy({{"b.txt", "b\n"}, {"lib/x.txt", "x\n"}, {"library/y.txt", "y\n"}, {"left.txt", "l\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"b.txt", "lib/x.txt", "library/y.txt", "left.txt"});
    const long before = repo().Head();

    // lib/x.txt gets no item of its own because the rename of lib covers it. The first OK does the
    // moves, and the second closes the finished dialog.
    ui().driver().OnDialog(kRenamedDialog,
                           testui::Script()
                               .Expect(
                                   [&](const ui::WindowState& shown) {
                                       return TreeTexts(shown) ==
                                              std::vector<std::string>{P("b.txt") + "  -->>  " + P("b2.txt"),
                                                                       P("left.txt") + "  -->>  " +
                                                                           P("right.txt"),
                                                                       P("lib") + "  -->>  " + P("lib2")};
                                   },
                                   "one item per rename, the folder's contents left out")
                               .CheckItem(kTree, {P("left.txt") + "  -->>  " + P("right.txt")}, false)
                               .SetText(kComment, "Renamed outside")
                               .Click(IDOK)
                               .Click(IDOK));
    // Three renames are made one after the other, yet a single dialog is expected to list them
    // all.
    std::filesystem::rename(P("b.txt"), P("b2.txt"));
    std::filesystem::rename(P("left.txt"), P("right.txt"));
    std::filesystem::rename(P("lib"), P("lib2"));
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));
    const ui::DialogRecord record = ui().driver().LastDialog(kRenamedDialog);
    EXPECT_NE(record.thread, win::GetCurrentThreadId());
    EXPECT_EQ(record.opened.caption, "Rename file(s)");

    // The two checked renames share one commit, unlike the removals, which are committed folder by
    // folder.
    EXPECT_EQ(repo().Head(), before + 1);
    const std::string log = HeadLog();
    EXPECT_NE(log.find("D /project/b.txt"), std::string::npos) << log;
    // The "from" part shows that the new name was committed as a copy of the old one, so the file
    // keeps its history. A plain delete and add would lack it.
    EXPECT_NE(log.find("A /project/b2.txt (from /project/b.txt:"), std::string::npos) << log;
    EXPECT_NE(log.find("D /project/lib\n"), std::string::npos) << log;
    EXPECT_NE(log.find("A /project/lib2 (from /project/lib:"), std::string::npos) << log;
    EXPECT_EQ(log.find("library"), std::string::npos) << log;
    EXPECT_EQ(log.find("left.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Renamed outside"), std::string::npos) << log;
    EXPECT_EQ(testsupport::ReadFile(P("lib2/x.txt")), "x\n");
    EXPECT_FALSE(std::filesystem::exists(P("lib")));
    // The unchecked rename stays as the person left it.
    EXPECT_TRUE(std::filesystem::exists(P("right.txt")));
    // The old name is still versioned but missing, because the unchecked rename was never passed
    // on to svn.
    EXPECT_EQ(StatusColumn("left.txt", 0), '!');
    EXPECT_EQ(StatusColumn("b2.txt", 0), ' ');
}

TEST_F(ChooserTest, TheMonitoringCheckBoxSwitchesTheQuestionOffAndOnAtOnce) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    WriteSetting("SVN", "REMOVEMONITOR", "1");
    Open();
    Know({"a.txt"});
    std::vector<std::string> stored;
    // Looks into the registry itself while the dialog is still open, to show that a click is
    // stored at once and does not wait for OK.
    auto read = [&stored](HWND) {
        HKEY key = nullptr;
        // Cleared in advance, so a missing key or value ends up as an empty string and the
        // comparison below fails instead of reading leftovers.
        char value[16] = {};
        DWORD size = sizeof(value);
        if (win::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn64\\SVN", 0, KEY_READ,
                               &key) == ERROR_SUCCESS) {
            win::RegQueryValueExA(key, "REMOVEMONITOR", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                  &size);
            win::RegCloseKey(key);
        }
        stored.push_back(value);
    };
    // The box starts clear. The clicks tick it, clear it and tick it again, which stores "0", "1"
    // and "0". Cancel comes last and must not matter to the setting.
    ui().driver().OnDialog(
        kRemovedDialog,
        testui::Script().Click(kDisable).Do(read).Click(kDisable).Do(read).Click(kDisable).Do(read).Click(
            IDCANCEL));
    std::filesystem::remove(P("a.txt"));
    ASSERT_TRUE(WaitForDialogs(kRemovedDialog, 1));
    EXPECT_EQ(stored, (std::vector<std::string>{"0", "1", "0"}));
    // The item is still in the tree when the dialog closes: switching the monitoring off does not
    // drop the question already asked.
    EXPECT_EQ(ui().driver().LastDialog(kRemovedDialog).closed.Find(kTree)->tree.size(), 1u);
    // Cancelled: nothing reached the repository.
    EXPECT_EQ(StatusColumn("a.txt", 0), '!');
}

} // namespace
} // namespace providertest

namespace providertest {
namespace {

// Uses a working copy whose repository is reached through a server, so that a test can take the
// server away in the middle.
class ServedChooserTest : public HostServerProjectTest {};

TEST_F(ServedChooserTest, WhileTheServerIsAwayTheQuestionAsksAndStayingOffLineChangesNothing) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, true);
    WriteSetting("SVN", "REMOVEMONITOR", "1");
    OpenServedProject(false);
    // Confirms that the file's status was obtained while the server could still be reached.
    // Otherwise the test might fail for a reason unrelated to the dialog.
    EXPECT_NE(ServedFlagsOf("a.txt"), host::kStatusNotWritten);
    const long before = repo().Head();
    // Stopped after the project is open but before the file goes, so the work behind OK is what
    // meets the missing server.
    server().Stop();

    // Yes means staying offline. The script clicks OK only once, and this answer ends the dialog
    // with IDCANCEL without a further click.
    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Offline mode"));
    boxes().driver().OnDialog(kRemovedDialog, testui::Script().SetText(kComment, "gone").Click(IDOK));
    std::filesystem::remove(swc().Path("a.txt"));
    // Waits for the end and not for the opening, because the result and the box are read right
    // after this.
    ASSERT_TRUE(WaitUntil([&] { return boxes().driver().LastDialog(kRemovedDialog).ended; }));

    const ui::DialogRecord record = boxes().driver().LastDialog(kRemovedDialog);
    EXPECT_NE(record.thread, win::GetCurrentThreadId());
    EXPECT_EQ(record.result, IDCANCEL);
    std::vector<ui::BoxRecord> shown = boxes().Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Offline mode");
    EXPECT_EQ(shown[0].thread, record.thread) << "the question belongs to the dialog, on the worker's thread";
    EXPECT_EQ(shown[0].request.text.rfind("Requested operation not available offline.", 0), 0u);
    EXPECT_EQ(repo().Head(), before);
    // The file is missing but not scheduled for deletion, which would show as "D": the abandoned
    // attempt left no half-done removal behind.
    EXPECT_EQ(swc().Status("a.txt").substr(0, 1), "!");
}

} // namespace
} // namespace providertest
