/*
 * Builds folder trees on disk, scans them and compares two maps: the modes of the folders and the
 * states of the monitored files. Old-format and CVS folders are written by hand, while today's
 * working copies come from a real repository through svn. The fixture's Scan wires reader, records
 * cache and context together for one run and fills the fixture's maps, which the tests then
 * compare with paths built by the Folder and File helpers.
 */
#include "monitor/folder_scan.h"

#include "monitor/wc_records.h"
#include "platform/win/sync.h"
#include "platform/win/unique_handle.h"
#include "tests/monitor/monitor_fixture.h"

#include <gtest/gtest.h>

using namespace tillet;

namespace {

class FolderScanTest : public MonitorTest {
protected:
    // Scans a folder with no stop request; true when the scan ran to its end.
    bool Scan(const std::filesystem::path& folder, bool inherited = false) {
        // Reader and cache live for one call, so a scan reads its records anew; the maps belong to
        // the fixture and outlive it.
        WcReader reader;
        WcRecordsCache records(reader);
        ScanContext context(nullptr, records);
        return ScanFolder(context, Folder(folder), states, modes, inherited);
    }

    FileStates states;
    FolderModes modes;
};

TEST_F(FolderScanTest, RuleFilesAndFolderPropertiesGiveTheModes) {
    auto root = Path("root");
    // A working-copy folder without rules.
    OldWorkingFolder(root / "plain", {{"a.c", "3"}});
    // check-tree: the folders below are check-tree whatever their own rules say.
    OldWorkingFolder(root / "tree", {{"t.c", "4"}});
    testsupport::WriteFile(root / "tree/.zarnikprops", "x\nzarnik:tillet=check-tree and more\n");
    OldWorkingFolder(root / "tree/below", {{"u.c", "5"}});
    testsupport::WriteFile(root / "tree/below/.zarnikprops", "zarnik:tillet=skip-tree");
    // skip-tree under the older marker: nothing below is looked at.
    OldWorkingFolder(root / "skipped", {{"s.c", "6"}});
    testsupport::WriteFile(root / "skipped/.zarnikprops", "zarnik::tillet=skip-tree");
    OldWorkingFolder(root / "skipped/inner", {{"i.c", "7"}});
    // The folder property of the old format.
    OldWorkingFolder(root / "prop", {{"p.c", "8"}});
    // K and V give the byte lengths of what follows: 13 for the key, 11 for skip-folder. A changed
    // value needs a new count.
    testsupport::WriteFile(root / "prop/.svn/dir-prop-base", "K 13\nzarnik:tillet\nV 11\nskip-folder\nEND\n");
    OldWorkingFolder(root / "prop/sub", {{"q.c", "9"}});
    // The rule file wins over the property.
    OldWorkingFolder(root / "both", {{"b.c", "2"}});
    testsupport::WriteFile(root / "both/.zarnikprops", "zarnik:tillet=check-folder");
    testsupport::WriteFile(root / "both/.svn/dir-prop-base", "K 13\nzarnik:tillet\nV 9\nskip-tree\nEND\n");
    // CVS, and a folder that is no working copy inside the tree.
    std::filesystem::create_directories(root / "cvs/CVS");
    testsupport::WriteFile(root / "cvs/CVS/Entries", "/m.c/1.2/x//\nD/d////\n");
    testsupport::WriteFile(root / "cvs/unversioned/n.c", "n");
    // A link to a working-copy folder is not entered.
    std::filesystem::create_directory_symlink(root / "plain", root / "link");

    ASSERT_TRUE(Scan(root));

    std::string r = Folder(root);
    // The root is no working copy and has no mode, and neither have cvs/unversioned/ and the link.
    // skipped/ is listed but skipped/inner/ is not, as skip-tree stops the descent, while
    // skip-folder on prop/ still lets prop/sub/ be scanned.
    FolderModes expectedModes = {
        {r + "plain/", CheckFolder}, {r + "tree/", CheckTree},  {r + "tree/below/", CheckTree},
        {r + "skipped/", SkipTree},  {r + "prop/", SkipFolder}, {r + "prop/sub/", CheckFolder},
        {r + "both/", CheckFolder},  {r + "cvs/", CheckFolder},
    };
    EXPECT_EQ(modes, expectedModes);
    // No p.c or s.c here: a skipped folder gets a mode but its files get no state.
    FileStates expectedStates = {
        {r + "plain/a.c", "3"},    {r + "tree/t.c", "4"}, {r + "tree/below/u.c", "5"},
        {r + "prop/sub/q.c", "9"}, {r + "both/b.c", "2"}, {r + "cvs/m.c", "1.2"},
    };
    EXPECT_EQ(states, expectedStates);
}

TEST_F(FolderScanTest, WithInverseLogicOnlyFoldersThatRulesNameAreMonitored) {
    SettingsFlags().InversLogic = true;
    auto root = Path("root");
    OldWorkingFolder(root / "norule", {{"a.c", "3"}});
    OldWorkingFolder(root / "norule/named", {{"b.c", "4"}});
    testsupport::WriteFile(root / "norule/named/.zarnikprops", "zarnik:tillet=check-folder");

    ASSERT_TRUE(Scan(root));

    std::string r = Folder(root);
    // norule/ gets skip-folder, not skip-tree, so the scan still goes down and reaches the rule in
    // norule/named/.
    EXPECT_EQ(modes, (FolderModes{{r + "norule/", SkipFolder}, {r + "norule/named/", CheckFolder}}));
    EXPECT_EQ(states, (FileStates{{r + "norule/named/b.c", "4"}}));
}

TEST_F(FolderScanTest, AnInheritedScanReadsNoRules) {
    auto root = Path("root");
    OldWorkingFolder(root, {{"a.c", "3"}});
    testsupport::WriteFile(root / ".zarnikprops", "zarnik:tillet=skip-tree");
    // With inherited true the folder counts as lying under a check-tree one, so its own skip-tree
    // is passed over.
    ASSERT_TRUE(Scan(root, true));
    EXPECT_EQ(modes, (FolderModes{{Folder(root), CheckTree}}));
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(FolderScanTest, TodaysWorkingCopiesAreReadThroughLibsvn) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"},
                 {"sub/b.c", "b"},
                 {"sub/deep/c.c", "c"},
                 {"skip/d.c", "d"},
                 {"local/e.c", "e"},
                 {"treed/f.c", "f"},
                 {"treed/inner/g.c", "g"}});
    auto wc = repo.Checkout(Path("wc"));
    wc.PropSet("zarnik:tillet", "skip-tree", "skip");
    wc.PropSet("zarnik:tillet", "check-tree", "treed");
    wc.PropSet("zarnik:tillet", "skip-folder", "treed/inner");
    wc.Commit("rules");
    // Rules only set here, not committed, do not count.
    wc.PropSet("zarnik:tillet", "skip-tree", "local");
    wc.AddFile("new.c", "n");
    std::filesystem::create_directories(wc.Path("unversioned/more"));
    testsupport::WriteFile(wc.Path("unversioned/more/x.c"), "x");

    ASSERT_TRUE(Scan(wc.Root()));

    std::string r = Folder(wc.Root());
    // treed/inner/ is CheckTree although it carries skip-folder, since the check-tree above it
    // wins. unversioned/ has no entry.
    FolderModes expectedModes = {
        {r, CheckFolder},
        {r + "sub/", CheckFolder},
        {r + "sub/deep/", CheckFolder},
        {r + "skip/", SkipTree},
        {r + "local/", CheckFolder},
        {r + "treed/", CheckTree},
        {r + "treed/inner/", CheckTree},
    };
    EXPECT_EQ(modes, expectedModes);
    // The states are the revisions as `svn info` gives them; a file scheduled for addition has "0".
    for (const char* rel : {"a.c", "sub/b.c", "sub/deep/c.c", "local/e.c", "treed/f.c", "treed/inner/g.c"})
        EXPECT_EQ(states[File(wc.Path(rel))], wc.InfoItem("revision", rel)) << rel;
    EXPECT_EQ(states[File(wc.Path("new.c"))], "0");
    // count is used because operator[] would add the missing key and spoil the size check below.
    // The seven are the six files of the loop and new.c.
    EXPECT_EQ(states.count(File(wc.Path("skip/d.c"))), 0u);
    EXPECT_EQ(states.size(), 7u);
}

TEST_F(FolderScanTest, AWorkingCopyInsideAnotherFolderIsFoundAndASubFolderScansWithItsRecords) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"sub/b.c", "b"}});
    auto wc = repo.Checkout(Path("top/wc"));

    ASSERT_TRUE(Scan(Path("top")));
    // wc/ and wc/sub/ have modes; top/ itself is no working copy and has none.
    EXPECT_EQ(modes.size(), 2u);
    EXPECT_EQ(states[File(wc.Path("sub/b.c"))], "1");

    // A scan that starts at a folder inside the working copy finds the working copy's records.
    modes.clear();
    // Cleared so that what is compared below can come only from the second scan.
    states.clear();
    ASSERT_TRUE(Scan(wc.Path("sub")));
    EXPECT_EQ(modes, (FolderModes{{Folder(wc.Path("sub")), CheckFolder}}));
    EXPECT_EQ(states, (FileStates{{File(wc.Path("sub/b.c")), "1"}}));
}

TEST_F(FolderScanTest, AStopRequestEndsTheScanAndStaysSeen) {
    for (int i = 0; i < 20; ++i)
        OldWorkingFolder(Path("root/f" + std::to_string(i)), {{"a.c", "1"}});
    // An auto-reset event that starts signalled: the first wait that sees it also clears it, so
    // the context has to remember the request itself for later questions.
    win::UniqueHandle stop(win::CreateEventA(nullptr, FALSE, TRUE, nullptr));
    WcReader reader;
    WcRecordsCache records(reader);
    ScanContext context(stop.Get(), records);
    // The signal is there before the scan starts, so it ends false with none of the 20 folders
    // recorded.
    EXPECT_FALSE(ScanFolder(context, Folder(Path("root")), states, modes, false));
    EXPECT_TRUE(modes.empty());
    EXPECT_TRUE(context.StopRequested());
}

} // namespace
