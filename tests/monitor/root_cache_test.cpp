/*
 * Checks how a scan root's folder modes are kept in a text file and read back. A save writes one
 * line per folder, its path, a bar, a word for the mode and a semicolon, into a file named after
 * the escaped root. Revisions are not in that file: a load takes the folders from the lines and
 * reads their entries from disk again, so the tests build real working folders first. The fixture
 * loads into two maps that its tests compare, and a test that loads repeatedly clears them in
 * between.
 */
#include "monitor/root_cache.h"

#include "monitor/wc_records.h"
#include "tests/monitor/monitor_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tillet;

namespace {

TEST(RootCacheNames, RootsAreEscapedIntoFileNamesAndBack) {
    struct Case {
        std::string root;
        std::string name;
    };
    const Case cases[] = {
        {"/home/u/work/", "%2Fhome%2Fu%2Fwork%2F"}, {"/", "%2F"},
        {"C:\\work\\", "C%3A%5Cwork%5C"},           {"/a\"b%c<d>e?f|g/", "%2Fa%22b%25c%3Cd%3Ee%3Ff%7Cg%2F"},
        {"/tab\there/", "%2Ftab%09here%2F"},        {"/caf\xC3\xA9 x/", "%2Fcaf\xC3\xA9 x%2F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeRootName(c.root), c.name) << c.root;
        // A tab goes one way only: it is escaped to %09, but %09 is not undone, so the round trip
        // is not expected for that root.
        if (c.root.find('\t') == std::string::npos) {
            EXPECT_EQ(UnescapeRootName(c.name), c.root) << c.name;
        }
    }
    // Only escapes of bytes from 0x20 on are undone; any other "%" stays as it is.
    EXPECT_EQ(UnescapeRootName("%2fa%09b%zz%4"), "/a%09b%zz%4");
}

// The slash at the end of the prefix is optional, and case counts. "/w/src/" and "/w/src2/" share
// their first letters but part inside a segment, so neither holds the other.
TEST(RootCacheNames, PrefixesAreWholePathSegments) {
    EXPECT_TRUE(IsPathPrefix("/w/src/", "/w/src/proj/"));
    EXPECT_TRUE(IsPathPrefix("/w/src", "/w/src/"));
    EXPECT_TRUE(IsPathPrefix("/", "/w/"));
    EXPECT_FALSE(IsPathPrefix("/w/src/", "/w/src2/"));
    EXPECT_FALSE(IsPathPrefix("/w/src/", "/w/"));
    EXPECT_FALSE(IsPathPrefix("/w/Src/", "/w/src/"));
}

class RootCacheTest : public MonitorTest {
protected:
    // The reader and records are new for each call, so a load sees the disk as it is now. The maps
    // are not cleared here.
    bool Load(const std::filesystem::path& root) {
        WcReader reader;
        WcRecordsCache records(reader);
        ScanContext context(nullptr, records);
        return LoadRootCache(context, Folder(root), states, modes);
    }
    // Writes the text as given, past SaveRootCache, so that a test can load lines a save would not
    // produce.
    void WriteCache(const std::string& root, const std::string& text) {
        std::filesystem::create_directories(CacheFolder());
        testsupport::WriteFile(CacheFolder() + EscapeRootName(root) + ".txt", text);
    }

    // Full file path to its revision as text, such as "3" or, for CVS, "1.2".
    FileStates states;
    FolderModes modes;
};

TEST_F(RootCacheTest, TheCacheLivesInTheUsersCacheFolder) {
    EXPECT_EQ(CacheFolder(), Folder(sandbox().CacheHome() / "ZarnikTillet"));
}

TEST_F(RootCacheTest, TheCacheIsWrittenWhenTheUsersCacheFolderDoesNotExistYet) {
    OldWorkingFolder(Path("root/a"), {{"a.c", "3"}});
    std::string r = Folder(Path("root"));
    std::filesystem::create_directories(Path("fresh-home"));
    struct Case {
        const char* what;
        std::optional<std::string> cacheHome;
        std::string home;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME two levels below an existing folder", Path("new/cache/home").string(),
         sandbox().Home().string()},
        {"no XDG_CACHE_HOME, a home without .cache", std::nullopt, Path("fresh-home").string()},
    };
    for (const Case& c : cases) {
        sandbox().Env().Set("XDG_CACHE_HOME", c.cacheHome);
        sandbox().Env().Set("HOME", c.home);
        // The folder must be missing at this point, or the save would not have to create it.
        ASSERT_FALSE(std::filesystem::exists(CacheFolder())) << c.what;
        SaveRootCache(r, {{r + "a/", CheckTree}});
        EXPECT_EQ(FindRootCacheFile(r), CacheFolder() + EscapeRootName(r) + ".txt") << c.what;
        states.clear();
        modes.clear();
        EXPECT_TRUE(Load(Path("root"))) << c.what;
        EXPECT_EQ(modes, (FolderModes{{r + "a/", CheckTree}})) << c.what;
    }
}

TEST_F(RootCacheTest, ASavedCacheLoadsTheModesAndReadsTheStatesAgain) {
    auto root = Path("root");
    OldWorkingFolder(root / "a", {{"a.c", "3"}});
    // This name holds both separators: its line reads "odd|name;x/|check-tree;", so the first bar
    // and the first semicolon do not end the path. The next folder does the same with a line
    // break.
    OldWorkingFolder(root / "odd|name;x", {{"o.c", "4"}});
    OldWorkingFolder(root / "line\nbreak", {{"l.c", "5"}});
    std::filesystem::create_directories(root / "s/CVS");
    testsupport::WriteFile(root / "s/CVS/Entries", "/m.c/1.2/x//\n");
    std::string r = Folder(root);
    FolderModes saved = {{r + "a/", CheckFolder},
                         {r + "odd|name;x/", CheckTree},
                         {r + "line\nbreak/", CheckFolder},
                         {r + "s/", SkipFolder}};
    SaveRootCache(r, saved);
    // The 17 characters after the root are "a/" (2), the bar (1), "check-folder" (12), the
    // semicolon and the line feed.
    EXPECT_EQ(testsupport::ReadFile(CacheFolder() + EscapeRootName(r) + ".txt").substr(0, r.size() + 17),
              r + "a/|check-folder;\n");

    ASSERT_TRUE(Load(root));
    EXPECT_EQ(modes, saved);
    // Unlike the scan, the load reads the entries of skipped folders too.
    FileStates expected = {
        {r + "a/a.c", "3"}, {r + "odd|name;x/o.c", "4"}, {r + "line\nbreak/l.c", "5"}, {r + "s/m.c", "1.2"}};
    EXPECT_EQ(states, expected);
}

// Another user of a shared cache folder, or a program of the user's, may plant a link at a cache
// file's name: saving replaces the link, never writes through it.
TEST_F(RootCacheTest, SavingReplacesALinkAtTheCacheFilesNameAndLeavesItsTargetAlone) {
    std::string r = Folder(Path("root"));
    std::filesystem::create_directories(CacheFolder());
    auto victim = Path("victim.txt");
    testsupport::WriteFile(victim, "precious");
    std::string file = CacheFolder() + EscapeRootName(r) + ".txt";
    std::filesystem::create_symlink(victim, file);

    SaveRootCache(r, {{r + "a/", CheckTree}});
    EXPECT_EQ(testsupport::ReadFile(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(testsupport::ReadFile(file), r + "a/|check-tree;\n");
    // Nothing but the cache file is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(CacheFolder()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(RootCacheTest, ARootWithoutItsOwnFileTakesItsLinesFromALocationThatHoldsIt) {
    auto root = Path("src/proj");
    OldWorkingFolder(root, {{"p.c", "2"}});
    OldWorkingFolder(Path("src/proj2"), {{"q.c", "3"}});
    std::string s = Folder(Path("src"));
    // A decoy: src2 does not hold src/proj, so taking its line would give the wrong mode.
    WriteCache(Folder(Path("src2")), s + "proj/|skip-tree;\n");
    // Only the middle line belongs to the root. The proj2 folder exists on disk, so matching it by
    // its first letters would add q.c to the states. The doubled carriage returns must not disturb
    // the parsing.
    WriteCache(s, s + "other/|check-tree;\r\r\n" + s + "proj/|check-folder;\r\r\n" + s +
                      "proj2/|check-tree;\r\r\n");
    ASSERT_TRUE(Load(root));
    EXPECT_EQ(modes, (FolderModes{{s + "proj/", CheckFolder}}));
    EXPECT_EQ(states, (FileStates{{s + "proj/p.c", "2"}}));
}

TEST_F(RootCacheTest, MalformedOrMissingCachesFailAndOddLinesStillLoad) {
    auto root = Path("root");
    OldWorkingFolder(root / "a", {{"a.c", "3"}});
    std::string r = Folder(root);
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        size_t modeCount;
        size_t stateCount;
    };
    const Case cases[] = {
        {"an empty file", "", false, 0, 0},
        {"a line without its bar", r + "a/check-tree;\n", false, 0, 0},
        {"a line without its semicolon", r + "a/|check-tree\n", false, 1, 0},
        {"an unknown word sets no mode but reads the entries", r + "a/|watch-it;\n", true, 0, 1},
        {"a last line without line end", r + "a/|check-tree;", true, 1, 1},
    };
    for (const Case& c : cases) {
        modes.clear();
        states.clear();
        WriteCache(r, c.text);
        EXPECT_EQ(Load(root), c.loads) << c.what;
        // The counts are compared only for loads that succeed.
        if (c.loads) {
            EXPECT_EQ(modes.size(), c.modeCount) << c.what;
            EXPECT_EQ(states.size(), c.stateCount) << c.what;
        }
    }
    std::filesystem::remove_all(CacheFolder());
    EXPECT_FALSE(Load(root));
}

TEST_F(RootCacheTest, TodaysWorkingCopiesLoadTheirStatesFromLibsvn) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"sub/b.c", "b"}});
    auto wc = repo.Checkout(Path("wc"));
    wc.AddFile("sub/new.c", "n");
    std::string r = Folder(wc.Root());
    SaveRootCache(r, {{r, CheckFolder}, {r + "sub/", CheckFolder}});
    ASSERT_TRUE(Load(wc.Root()));
    // The import is the repository's first commit, which gives revision 1; the file added but not
    // committed reads as "0".
    EXPECT_EQ(states, (FileStates{{r + "a.c", "1"}, {r + "sub/b.c", "1"}, {r + "sub/new.c", "0"}}));
}

} // namespace
