#include "monitor/monitors.h"

#include "monitor/checkout_list.h"
#include "monitor/root_cache.h"
#include "platform/win/dirwatch_hub.h"
#include "platform/win/sync.h"
#include "tests/monitor/monitor_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace tillet;

namespace {

class RootWatcherTest : public MonitorTest {
protected:
    void TearDown() override {
        StopMonitor("ALL");
        MonitorTest::TearDown();
    }

    // Starts the root's watcher and waits until it watches: it watches before it learns the
    // states, and writes the cache when it has learnt them.
    void StartAndWait(const std::filesystem::path& root) {
        std::string cache = CacheFolder() + EscapeRootName(Folder(root)) + ".txt";
        StartMonitor(Folder(root));
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(cache); })) << "no cache for " << root;
    }

    // The provider's check-out of files of one folder: their names in the folder's list, each
    // followed by LF CR, and the files writable.
    static void CheckedOut(const std::filesystem::path& wcRoot, const std::filesystem::path& folder,
                           const std::vector<std::string>& names, const std::string& admin = ".svn") {
        std::string list = CheckoutListPath(File(wcRoot), File(folder), admin);
        ASSERT_FALSE(list.empty());
        std::string text;
        for (const std::string& name : names) {
            text += name + "\n\r";
            std::filesystem::permissions(folder / name, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
        std::filesystem::create_directories(std::filesystem::path(list).parent_path());
        testsupport::WriteFile(list, text);
    }
};

TEST_F(RootWatcherTest, ACommitFromOutsideMakesTheCommittedFilesReadOnlyAndTakesThemOffTheList) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"b.c", "b"}, {"c.c", "c"}, {"sub/d.c", "d"}});
    auto wc = repo.Checkout(Path("wc"));
    CheckedOut(wc.Root(), wc.Root(), {"a.c", "b.c"});
    CheckedOut(wc.Root(), wc.Path("sub"), {"d.c"});
    wc.Write("a.c", "a changed");
    wc.Write("b.c", "b changed");
    wc.Write("sub/d.c", "d changed");

    StartAndWait(wc.Root());
    wc.Commit("from outside", std::vector<std::string>{"a.c", "sub/d.c"});

    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("a.c")) && !IsWritable(wc.Path("sub/d.c")); }));
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Root()), ".svn")), "b.c\n\r");
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Path("sub")), ".svn")), "");
    // Files whose entries did not change keep their attribute, in the list or not.
    EXPECT_TRUE(IsWritable(wc.Path("b.c")));
    EXPECT_TRUE(IsWritable(wc.Path("c.c")));
}

// A file's state follows its last committed change, not the revision its folder was updated to.
TEST_F(RootWatcherTest, ACheckedOutFileKeepsItsAttributeThroughAnUpdateThatBringsItNothing) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"b.c", "b"}});
    auto wc = repo.Checkout(Path("wc"));
    auto other = wc.CheckoutAnother(Path("other"));
    const std::string list = CheckoutListPath(File(wc.Root()), File(wc.Root()), ".svn");
    CheckedOut(wc.Root(), wc.Root(), {"a.c"});
    wc.Write("a.c", "a edited");
    StartAndWait(wc.Root());

    other.Write("b.c", "b from a colleague");
    other.Commit("b");
    wc.Update();
    // The update brings b.c a new text: its state changes. a.c's stays.
    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("b.c")); }));
    EXPECT_TRUE(IsWritable(wc.Path("a.c")));
    EXPECT_EQ(testsupport::ReadFile(list), "a.c\n\r");
    EXPECT_EQ(wc.Status("a.c").substr(0, 1), "M");

    wc.Commit("a from outside", std::vector<std::string>{"a.c"});
    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("a.c")); }));
    EXPECT_EQ(testsupport::ReadFile(list), "");

    // Checked out again; an update that brings it a colleague's text takes it back.
    CheckedOut(wc.Root(), wc.Root(), {"a.c"});
    other.Update();
    other.Write("a.c", "a from a colleague");
    other.Commit("a");
    wc.Update();
    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("a.c")); }));
    EXPECT_EQ(wc.Read("a.c"), "a from a colleague");
    EXPECT_EQ(testsupport::ReadFile(list), "");
}

struct InsideCase {
    std::string name;
    bool throughLink; // the location is a symbolic link to the folder
    friend void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }
};

class RootWatcherInsideTest : public RootWatcherTest, public ::testing::WithParamInterface<InsideCase> {};

// The working copy's records lie in its root's administrative folder, above the watched folder (and
// above the folder a link reaches).
TEST_P(RootWatcherInsideTest, ARootInsideAWorkingCopyHasItsFilesMadeReadOnlyByACommitFromOutsideAndNoOthers) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"src/b.c", "b"}, {"src/c.c", "c"}, {"src/deep/d.c", "d"}});
    auto wc = repo.Checkout(Path("wc"));
    CheckedOut(wc.Root(), wc.Root(), {"a.c"});
    CheckedOut(wc.Root(), wc.Path("src"), {"b.c", "c.c"});
    CheckedOut(wc.Root(), wc.Path("src/deep"), {"d.c"});
    for (const char* rel : {"a.c", "src/b.c", "src/deep/d.c"})
        wc.Write(rel, "changed");
    std::filesystem::path location = wc.Path("src");
    if (GetParam().throughLink) {
        std::filesystem::create_directory_symlink(location, Path("lnk"));
        location = Path("lnk");
    }

    StartAndWait(location);
    wc.Commit("from outside", std::vector<std::string>{"a.c", "src/b.c", "src/deep/d.c"});

    ASSERT_TRUE(
        WaitFor([&] { return !IsWritable(wc.Path("src/b.c")) && !IsWritable(wc.Path("src/deep/d.c")); }));
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Path("src")), ".svn")),
              "c.c\n\r");
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Path("src/deep")), ".svn")),
              "");
    EXPECT_TRUE(IsWritable(wc.Path("src/c.c")));
    // A file of the working copy outside the watched tree is no file of this root: left as it is.
    EXPECT_TRUE(IsWritable(wc.Path("a.c")));
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Root()), ".svn")), "a.c\n\r");
}

INSTANTIATE_TEST_SUITE_P(Locations, RootWatcherInsideTest,
                         ::testing::Values(InsideCase{"GivenByItsPath", false},
                                           InsideCase{"ReachedThroughALink", true}),
                         [](const ::testing::TestParamInfo<InsideCase>& info) { return info.param.name; });

TEST_F(RootWatcherTest, ARootInsideAWorkingCopyFollowsAnUpdateFromOutsideThereAndNowhereElse) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"src/b.c", "b"}, {"src/c.c", "c"}});
    auto wc = repo.Checkout(Path("wc"));
    auto other = wc.CheckoutAnother(Path("other"));
    StartAndWait(wc.Path("src"));
    other.Write("src/b.c", "b changed");
    other.Write("a.c", "a changed");
    other.Commit("changes");
    repo.Import({{"new.c", "n"}, {"newdir/e.c", "e"}}, "src");
    repo.Import({{"top.c", "t"}});
    wc.Update();

    // The update brings new files and a new folder, and a new text of b.c and of a.c.
    ASSERT_TRUE(WaitFor([&] {
        return !IsWritable(wc.Path("src/new.c")) && !IsWritable(wc.Path("src/newdir/e.c")) &&
               !IsWritable(wc.Path("src/b.c"));
    }));
    // What it brings nothing keeps its attribute, and so does all outside the watched tree.
    EXPECT_TRUE(IsWritable(wc.Path("src/c.c")));
    EXPECT_TRUE(IsWritable(wc.Path("a.c")));
    EXPECT_TRUE(IsWritable(wc.Path("top.c")));
}

TEST_F(RootWatcherTest, OldEntriesFilesThatChangeMakeTheirFilesReadOnly) {
    auto root = Path("root");
    auto folder = root / "old";
    OldWorkingFolder(folder, {{"a.c", "3"}, {"data.c", "3"}});
    testsupport::WriteFile(folder / ".svn/zarnik.halvyn", "data.c\n\ra.c\n\r");
    std::filesystem::create_directories(root / "cvs/CVS/Base");
    testsupport::WriteFile(root / "cvs/CVS/Entries", "/m.c/1.1/x//\n/n.c/1.1/x//\n");
    testsupport::WriteFile(root / "cvs/m.c", "m");
    testsupport::WriteFile(root / "cvs/n.c", "n");
    testsupport::WriteFile(root / "cvs/CVS/Base/n.c", "n as checked out for editing");

    StartAndWait(root);
    // Written as Subversion wrote it: a new file renamed over the old one.
    testsupport::WriteFile(folder / ".svn/tmp-entries",
                           XmlEntries({{"a.c", "4"}, {"data.c", "3"}, {"new0.c", "0"}, {"new5.c", "5"}}));
    for (const char* name : {"new0.c", "new5.c"})
        testsupport::WriteFile(folder / name, name);
    std::filesystem::rename(folder / ".svn/tmp-entries", folder / ".svn/entries");
    testsupport::WriteFile(root / "cvs/CVS/Entries", "/m.c/1.2/x//\n/n.c/1.2/x//\n");

    ASSERT_TRUE(WaitFor([&] {
        return !IsWritable(folder / "a.c") && !IsWritable(folder / "new5.c") && !IsWritable(root / "cvs/m.c");
    }));
    EXPECT_EQ(testsupport::ReadFile(folder / ".svn/zarnik.halvyn"), "data.c\n\r");
    EXPECT_TRUE(IsWritable(folder / "data.c"));
    EXPECT_TRUE(IsWritable(folder / "new0.c"));
    // CVS keeps a base copy of a file being edited: that file stays writable.
    EXPECT_TRUE(IsWritable(root / "cvs/n.c"));
}

TEST_F(RootWatcherTest, AFileWrittenInTheLastSecondsKeepsItsAttributeWhenItsEntryChanges) {
    auto folder = Path("root/old");
    OldWorkingFolder(folder, {{"edited.c", "3"}, {"idle.c", "3"}});
    StartAndWait(Path("root"));
    testsupport::WriteFile(folder / "edited.c", "being edited");
    testsupport::WriteFile(folder / ".svn/entries", XmlEntries({{"edited.c", "4"}, {"idle.c", "4"}}));
    ASSERT_TRUE(WaitFor([&] { return !IsWritable(folder / "idle.c"); }));
    EXPECT_TRUE(IsWritable(folder / "edited.c"));
}

TEST_F(RootWatcherTest, AStreamOfChangesPostponesTheReadingUntilTheTreeIsQuietForASecond) {
    auto root = Path("root");
    auto folder = root / "old";
    OldWorkingFolder(folder, {{"a.c", "3"}});
    StartAndWait(root);
    testsupport::WriteFile(folder / ".svn/entries", XmlEntries({{"a.c", "4"}}));
    // Writes of an unversioned file, far less than a second apart, keep the tree from being quiet.
    auto streamEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int i = 0; std::chrono::steady_clock::now() < streamEnd; ++i) {
        testsupport::WriteFile(root / "noise.txt", std::to_string(i));
        ASSERT_TRUE(IsWritable(folder / "a.c")) << "read while changes still came, after write " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WaitFor([&] { return !IsWritable(folder / "a.c"); }));
}

TEST_F(RootWatcherTest, SwitchedOffKindsAndSkippedFoldersAreNotActedOn) {
    auto root = Path("root");
    OldWorkingFolder(root / "skipped", {{"s.c", "1"}});
    testsupport::WriteFile(root / "skipped/.zarnikprops", "zarnik:tillet=skip-folder");
    std::filesystem::create_directories(root / "cvs/CVS");
    testsupport::WriteFile(root / "cvs/CVS/Entries", "/m.c/1.1/x//\n");
    testsupport::WriteFile(root / "cvs/m.c", "m");
    OldWorkingFolder(root / "watched", {{"w.c", "1"}});
    SettingsFlags().CheckCVS = false;

    StartAndWait(root);
    testsupport::WriteFile(root / "skipped/.svn/entries", XmlEntries({{"s.c", "2"}}));
    testsupport::WriteFile(root / "cvs/CVS/Entries", "/m.c/1.2/x//\n");
    // Written last: once its change is seen, the others were seen before it.
    testsupport::WriteFile(root / "watched/.svn/entries", XmlEntries({{"w.c", "2"}}));

    ASSERT_TRUE(WaitFor([&] { return !IsWritable(root / "watched/w.c"); }));
    EXPECT_TRUE(IsWritable(root / "skipped/s.c"));
    EXPECT_TRUE(IsWritable(root / "cvs/m.c"));
}

TEST_F(RootWatcherTest, AWorkingCopyCheckedOutUnderTheRootIsScannedAndItsFilesBecomeReadOnly) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"sub/b.c", "b"}});
    auto root = Path("root");
    std::filesystem::create_directories(root);

    StartAndWait(root);
    auto wc = repo.Checkout(root / "wc");

    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("a.c")) && !IsWritable(wc.Path("sub/b.c")); }));
}

TEST_F(RootWatcherTest, AStartWithACacheReadsItInsteadOfScanning) {
    auto root = Path("root");
    OldWorkingFolder(root / "w", {{"a.c", "1"}});
    StartAndWait(root);
    StopMonitor(Folder(root));

    int scans = 0;
    SetScanProgressSink([&](bool show) { scans += show ? 1 : 0; });
    StartMonitor(Folder(root));
    // The cached folder is watched: a change of its entries makes its file read-only. Nothing tells
    // when the watcher has begun to watch, so the entries change again until one change is seen.
    bool readOnly = false;
    for (int revision = 2; revision < 30 && !readOnly; ++revision) {
        testsupport::WriteFile(root / "w/.svn/entries", XmlEntries({{"a.c", std::to_string(revision)}}));
        readOnly = WaitFor([&] { return !IsWritable(root / "w/a.c"); }, std::chrono::milliseconds(2500));
    }
    ASSERT_TRUE(readOnly);
    StopMonitor(Folder(root));
    EXPECT_EQ(scans, 0);
}

TEST_F(RootWatcherTest, StoppingWhileTheFirstScanRunsEndsTheWatcherWithoutACache) {
    auto root = Path("root");
    for (int i = 0; i < 200; ++i)
        OldWorkingFolder(root / ("f" + std::to_string(i)) / "deeper", {{"a.c", "1"}});
    std::string r = Folder(root);
    FolderCounter() = 0;
    // The stop request comes as the scan starts.
    SetScanProgressSink([&](bool show) {
        if (show)
            win::SetEvent(StopEvents().at(r));
    });
    StartMonitor(r);
    auto stopped = std::async(std::launch::async, [&] { StopMonitor(r); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_LT(FolderCounter().load(), 400);
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() + EscapeRootName(r) + ".txt"));
    EXPECT_TRUE(RunningMonitors().empty());
    EXPECT_TRUE(StopEvents().empty());
}

enum class Going {
    Removed,       // the old working copy is removed
    RenamedAway,   // ... renamed away
    LinkRepointed, // the location is a symbolic link to it, pointed at a new working copy then
};

struct ComeBackCase {
    std::string name;
    std::string location; // below the working copy's root ("" for the root itself)
    Going going;
    bool throughLink; // the location is a symbolic link to the folder
    friend void PrintTo(const ComeBackCase& c, std::ostream* out) { *out << c.name; }
};

class RootWatcherComeBackTest : public RootWatcherTest, public ::testing::WithParamInterface<ComeBackCase> {};

// A location that goes away and comes back (a working copy checked out again, the folder a link
// leads to too) is watched again and its records are read afresh: a commit from outside then makes its
// committed file read-only.
TEST_P(RootWatcherComeBackTest, ALocationCheckedOutAgainIsWatchedAgain) {
    const ComeBackCase& c = GetParam();
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"a.c", "a"}, {"src/b.c", "b"}, {"src/c.c", "c"}});
    auto first = repo.Checkout(Path("wc"));
    auto location = first.Path(c.location);
    if (c.throughLink) {
        std::filesystem::create_directory_symlink(location, Path("lnk"));
        location = Path("lnk");
    }
    StartAndWait(location);
    std::string cache = CacheFolder() + EscapeRootName(Folder(location)) + ".txt";
    std::filesystem::remove(cache);

    if (c.going == Going::RenamedAway)
        std::filesystem::rename(first.Root(), Path("wc.old"));
    else if (c.going == Going::Removed)
        std::filesystem::remove_all(first.Root());
    auto wc = repo.Checkout(Path(c.going == Going::LinkRepointed ? "wc2" : "wc"));
    if (c.going == Going::LinkRepointed) {
        std::filesystem::create_directory_symlink(wc.Path(c.location), Path("lnk.new"));
        std::filesystem::rename(Path("lnk.new"), Path("lnk"));
    }
    // Read afresh: the cache is written again.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(cache); })) << "not watched again";

    // Checked out through the environment and changed (a property: no write of the file's text),
    // then committed from outside.
    CheckedOut(wc.Root(), wc.Path("src"), {"b.c", "c.c"});
    wc.PropSet("reviewed", "yes", "src/b.c");
    wc.Commit("from outside", std::vector<std::string>{"src/b.c"});
    ASSERT_TRUE(WaitFor([&] { return !IsWritable(wc.Path("src/b.c")); }));
    EXPECT_EQ(testsupport::ReadFile(CheckoutListPath(File(wc.Root()), File(wc.Path("src")), ".svn")),
              "c.c\n\r");
    EXPECT_TRUE(IsWritable(wc.Path("src/c.c")));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RootWatcherComeBackTest,
    ::testing::Values(ComeBackCase{"WorkingCopyRemoved", "", Going::Removed, false},
                      ComeBackCase{"WorkingCopyRenamedAway", "", Going::RenamedAway, false},
                      ComeBackCase{"FolderInsideRemoved", "src", Going::Removed, false},
                      ComeBackCase{"FolderInsideRenamedAway", "src", Going::RenamedAway, false},
                      ComeBackCase{"LinkedWorkingCopyRemoved", "", Going::Removed, true},
                      ComeBackCase{"LinkPointedAtAnotherWorkingCopy", "", Going::LinkRepointed, true},
                      ComeBackCase{"LinkToAFolderInsidePointedAtAnotherWorkingCopy", "src",
                                   Going::LinkRepointed, true}),
    [](const auto& info) { return info.param.name; });

// What the process writes to its error output goes to a file while this lives.
class ErrorOutputInFile {
public:
    explicit ErrorOutputInFile(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~ErrorOutputInFile() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    std::string Text() const { return testsupport::ReadFile(file_); }

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

// The inotify instances the process holds.
int InotifyInstances() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:inotify")
            ++count;
    }
    return count;
}

// Locations take their watches from one inotify instance: the user's instances (128 by default,
// shared with the whole desktop) do not limit them. A location that cannot be watched (here the
// user's watches are used up) is named, with the reason, and is not said to be watched.
TEST_F(RootWatcherTest, ManyLocationsShareOneInotifyInstanceAndOneThatCannotBeWatchedIsNamed) {
    const int before = InotifyInstances();
    std::vector<std::filesystem::path> roots;
    for (int i = 0; i < 20; ++i) {
        roots.push_back(Path("loc" + std::to_string(i)));
        OldWorkingFolder(Path("loc" + std::to_string(i) + "/sub"), {{"a.c", "1"}});
    }
    auto refused = Path("refused");
    OldWorkingFolder(refused / "sub", {{"a.c", "1"}});

    ErrorOutputInFile output(Path("stderr.txt"));
    for (const std::filesystem::path& root : roots)
        StartAndWait(root);
    const int instances = InotifyInstances() - before;
    win::detail::InotifyHub::SetWatchLimitForTesting(1);
    StartAndWait(refused);
    // A folder that appears in a watched location when no watch is left: the location is named.
    std::filesystem::create_directories(Path("loc3/new"));
    const std::string partly = "tillet: cannot watch all of " + Folder(roots[3]) +
                               ": the user's inotify watches are used up (fs.inotify.max_user_watches)\n";
    EXPECT_TRUE(WaitFor([&] { return output.Text().find(partly) != std::string::npos; })) << output.Text();
    win::detail::InotifyHub::SetWatchLimitForTesting(0);
    const std::string said = output.Text();

    EXPECT_LE(instances, 1);
    for (const std::filesystem::path& root : roots)
        EXPECT_NE(said.find("tillet: watching " + Folder(root) + "\n"), std::string::npos) << root << "\n"
                                                                                           << said;
    EXPECT_NE(said.find("tillet: cannot watch " + Folder(refused) +
                        ": the user's inotify watches are used up (fs.inotify.max_user_watches)\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("watching " + Folder(refused)), std::string::npos) << said;
    // The others are still watched.
    testsupport::WriteFile(Path("loc7/sub/.svn/entries"), XmlEntries({{"a.c", "2"}}));
    EXPECT_TRUE(WaitFor([&] { return !IsWritable(Path("loc7/sub/a.c")); }));
}

TEST_F(RootWatcherTest, ARootHasOneWatcherAndARootThatCannotBeOpenedStillStops) {
    auto root = Path("root");
    std::filesystem::create_directories(root);
    StartMonitor(Folder(root));
    HANDLE first = RunningMonitors().at(Folder(root));
    StartMonitor(File(root));
    EXPECT_EQ(RunningMonitors().size(), 1u);
    EXPECT_EQ(RunningMonitors().at(Folder(root)), first);

    StartMonitor(Folder(Path("missing")));
    EXPECT_EQ(RunningMonitors().size(), 2u);
    auto stopped = std::async(std::launch::async, [] { StopMonitor("ALL"); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(RunningMonitors().empty());
    EXPECT_TRUE(StopEvents().empty());
}

} // namespace
