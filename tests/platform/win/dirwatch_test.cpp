/*
 * Runs directory watching against real folders in a sandbox, through DirectoryChangeWatcher and
 * through the Win32-style calls that use a handle, an event and an OVERLAPPED. Most tests open a
 * watcher on the fixture's root, change the tree, and then read batches until the wanted changes
 * have come or a deadline passes. What one wait has read is gone for the next, so each wait names
 * only what is still to come. To show that something is not reported, a test makes a reportable
 * change after it and waits for that one. Changes carry paths relative to the watched root, with
 * forward slashes.
 */
#include "platform/win/dirwatch.h"
#include "platform/win/dirwatch_hub.h"
#include "platform/win/dirwatch_text.h"
#include "platform/win/dirwatch_win32.h"
#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"

#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;
using win::DirectoryChange;
using win::DirectoryChangeWatcher;
using win::DirectoryWatchStatus;

namespace win {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// DirectoryChange. In the unnamed namespace below it would not be found.
void PrintTo(const DirectoryChange& change, std::ostream* os) {
    *os << "{" << change.Action << " " << change.FileName << "}";
}
} // namespace win

namespace {

constexpr DWORD kAllNames = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
// With the size flag a file that grows is reported as modified, while making an empty file gives
// only its added change. Several tests rely on this when they compare the whole list.
constexpr DWORD kProviderFilter = FILE_NOTIFY_CHANGE_SIZE | kAllNames;
// An upper bound and not a pause: the read loops leave as soon as their condition holds, so only a
// failing test takes this long.
constexpr auto kDeadline = std::chrono::seconds(20);

using Changes = std::vector<DirectoryChange>;

DirectoryChange Added(const std::string& name) {
    return {FILE_ACTION_ADDED, name};
}
DirectoryChange Removed(const std::string& name) {
    return {FILE_ACTION_REMOVED, name};
}
DirectoryChange Modified(const std::string& name) {
    return {FILE_ACTION_MODIFIED, name};
}

// Gives the first match, or -1 when there is none. Since -1 is smaller than a real index, a check
// that one change comes before another also needs a check that the first is present.
long IndexOf(const Changes& changes, const DirectoryChange& wanted) {
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i] == wanted)
            return static_cast<long>(i);
    return -1;
}

// Order and extra changes do not matter, and neither do repeats: one seen change satisfies two
// equal wanted ones. Tests that care about order compare indexes or whole lists.
bool ContainsAll(const Changes& changes, const Changes& wanted) {
    for (const DirectoryChange& change : wanted)
        if (IndexOf(changes, change) < 0)
            return false;
    return true;
}

// True when the old name is directly followed by the new one, as Windows reports a rename.
bool HasRename(const Changes& changes, const std::string& from, const std::string& to) {
    long at = IndexOf(changes, {FILE_ACTION_RENAMED_OLD_NAME, from});
    // The bounds check comes before the access, so an old name at the very end counts as no rename
    // yet. With the old name at index 2, at least four changes must have been read.
    return at >= 0 && at + 1 < static_cast<long>(changes.size()) &&
           changes[at + 1] == DirectoryChange{FILE_ACTION_RENAMED_NEW_NAME, to};
}

// Reads batches until `done` holds for everything read so far, or the deadline passes.
Changes ReadUntil(DirectoryChangeWatcher& watcher, const std::function<bool(const Changes&)>& done) {
    Changes seen;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // The condition is tested before the first read, with nothing seen. A predicate that already
    // holds for an empty list would return without reading.
    while (!done(seen) && std::chrono::steady_clock::now() < deadline) {
        // The short timeout brings control back to the deadline check when nothing happens; an
        // infinite read could block past it.
        win::DirectoryChangeBatch batch = watcher.Read(100);
        // A timeout only means that nothing has come yet. Another status, such as an overflow,
        // records a failure but lets the loop go on, so the test still prints what was seen.
        if (batch.Status == DirectoryWatchStatus::Changes)
            seen.insert(seen.end(), batch.Changes.begin(), batch.Changes.end());
        else if (batch.Status != DirectoryWatchStatus::Timeout)
            ADD_FAILURE() << "unexpected status " << static_cast<int>(batch.Status);
    }
    return seen;
}

Changes ReadUntilAll(DirectoryChangeWatcher& watcher, const Changes& wanted) {
    return ReadUntil(watcher, [&](const Changes& seen) { return ContainsAll(seen, wanted); });
}

// Reads until a batch with the given status arrives (changes in between are collected).
win::DirectoryChangeBatch ReadUntilStatus(DirectoryChangeWatcher& watcher, DirectoryWatchStatus status) {
    // When the deadline passes, the last batch read is returned whatever its status, so callers
    // check the status again.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    win::DirectoryChangeBatch batch;
    while (std::chrono::steady_clock::now() < deadline) {
        batch = watcher.Read(100);
        if (batch.Status == status)
            break;
    }
    return batch;
}

// Writing no bytes keeps the file at size zero, so under kProviderFilter a new file gives one
// added change and no modified one.
void Touch(const fs::path& path) {
    testsupport::WriteFile(path, "");
}

void Append(const fs::path& path, const std::string& text) {
    // Append mode keeps the old content, so the size really grows. The stream closes when the
    // function returns, which puts the write on disk before the test goes on to read.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text;
}

class DirWatchTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the watched root is made inside its sandbox.
        SandboxTest::SetUp();
        root_ = sandbox().MakeDir("watched");
    }

    // The defaults watch the whole tree with room for 16384 bytes of change records. Tests of
    // overflow and of single-folder watching pass their own values.
    std::unique_ptr<DirectoryChangeWatcher> Watch(DWORD filter = kProviderFilter, bool subtree = true,
                                                  DWORD bufferBytes = 16384) {
        auto watcher = DirectoryChangeWatcher::Open(root_.string(), filter, subtree, bufferBytes);
        // EXPECT is used because the ASSERT macros return without a value, which a function that
        // returns a pointer cannot do.
        EXPECT_NE(watcher, nullptr) << "error " << win::GetLastError();
        return watcher;
    }

    fs::path At(const std::string& rel) const { return root_ / rel; }

    fs::path root_;
};

TEST_F(DirWatchTest, TreeMadeBeforeTheFirstReadIsReportedWhole) {
    // The kernel only says that "new" appeared; its watch comes when that is read, after the
    // whole tree is there, so everything below must come from the scan of the new folder.
    auto watcher = Watch();
    fs::create_directories(At("new/a/b"));
    testsupport::WriteFile(At("new/a/b/deep.txt"), "x");
    testsupport::WriteFile(At("new/top.txt"), "y");

    const Changes wanted{Added("new"), Added("new/a"), Added("new/a/b"), Added("new/a/b/deep.txt"),
                         Added("new/top.txt")};
    Changes seen = ReadUntilAll(*watcher, wanted);
    EXPECT_TRUE(ContainsAll(seen, wanted)) << testing::PrintToString(seen);
    // A folder has to be reported before what it holds, or a consumer would meet a path whose
    // parent it does not know yet.
    EXPECT_LT(IndexOf(seen, Added("new")), IndexOf(seen, Added("new/a/b/deep.txt")));
    // One watch for each folder: the root, new, new/a and new/a/b. Files get none of their own.
    EXPECT_EQ(watcher->WatchedFolderCountForTesting(), 4u);

    // The new folders are watched now: later changes inside them come by their own events.
    testsupport::WriteFile(At("new/a/b/later.txt"), "later");
    Append(At("new/a/b/deep.txt"), "more");
    const Changes later{Added("new/a/b/later.txt"), Modified("new/a/b/deep.txt")};
    seen = ReadUntilAll(*watcher, later);
    EXPECT_TRUE(ContainsAll(seen, later)) << testing::PrintToString(seen);
}

TEST_F(DirWatchTest, FoldersMadeWhileReadingAreFollowed) {
    // The list is complete before the reader thread starts, since that thread reads it by
    // reference. It holds 3 parent folders and then 20 pairs of folder and file, 43 changes in
    // all.
    Changes wanted{Added("p"), Added("p/q"), Added("p/q/r")};
    for (int i = 0; i < 20; ++i) {
        const std::string dir = "p/q/r/s" + std::to_string(i);
        wanted.push_back(Added(dir));
        wanted.push_back(Added(dir + "/f.txt"));
    }
    auto watcher = Watch();
    Changes seen;
    // Only this thread writes to seen until join returns; the main thread must not look at it
    // earlier.
    std::thread reader([&] { seen = ReadUntilAll(*watcher, wanted); });
    // Folders made as fast as mkdir -p makes them, each with a file at once.
    for (int i = 0; i < 20; ++i) {
        const std::string dir = "p/q/r/s" + std::to_string(i);
        fs::create_directories(At(dir));
        // The file may be made before its folder has a watch, or after. Whether it is then found
        // by a scan or comes as an event, it must be reported.
        testsupport::WriteFile(At(dir + "/f.txt"), "data");
    }
    reader.join();
    EXPECT_TRUE(ContainsAll(seen, wanted)) << testing::PrintToString(seen);
    EXPECT_LT(IndexOf(seen, Added("p/q/r/s7")), IndexOf(seen, Added("p/q/r/s7/f.txt")));
}

TEST_F(DirWatchTest, RemovedFoldersDropTheirWatches) {
    fs::create_directories(At("keep"));
    fs::create_directories(At("gone/sub"));
    testsupport::WriteFile(At("gone/sub/file.txt"), "x");
    auto watcher = Watch();
    // The root, keep, gone and gone/sub.
    EXPECT_EQ(watcher->WatchedFolderCountForTesting(), 4u);

    fs::remove_all(At("gone"));
    Changes seen =
        ReadUntilAll(*watcher, {Removed("gone/sub/file.txt"), Removed("gone/sub"), Removed("gone")});
    EXPECT_TRUE(ContainsAll(seen, {Removed("gone/sub/file.txt"), Removed("gone/sub"), Removed("gone")}))
        << testing::PrintToString(seen);
    // The watches of removed folders go once the kernel has said so; a later change proves the
    // reader has caught up with that.
    Touch(At("keep/marker"));
    ReadUntilAll(*watcher, {Added("keep/marker")});
    // Only the root and keep are left. A count that stayed at 4 would mean that watches of removed
    // folders pile up.
    EXPECT_EQ(watcher->WatchedFolderCountForTesting(), 2u);

    // A folder made again under the old name is watched afresh.
    fs::create_directories(At("gone"));
    // Waiting for the folder first means its creation has been read, so the file made next has to
    // come through the new watch.
    ReadUntilAll(*watcher, {Added("gone")});
    Touch(At("gone/again.txt"));
    seen = ReadUntilAll(*watcher, {Added("gone/again.txt")});
    EXPECT_GE(IndexOf(seen, Added("gone/again.txt")), 0) << testing::PrintToString(seen);
}

// Something still holds the removed folder open, so the kernel ends its watch only later: the
// folder made again under that name must get a watch of its own at once.
TEST_F(DirWatchTest, FolderMadeAgainWhileTheOldOneIsStillOpenIsWatched) {
    fs::create_directories(At("again"));
    auto watcher = Watch();
    // An open descriptor keeps the removed folder's inode alive, so the name leaves the tree while
    // the old watch still exists.
    const int held = ::open(At("again").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::remove(At("again"));
    fs::create_directories(At("again"));
    Touch(At("again/early.txt"));
    // The folder was removed, made again and filled before a read took place, so early.txt shows
    // that the second folder was scanned although its name was known already.
    Changes seen = ReadUntilAll(*watcher, {Removed("again"), Added("again"), Added("again/early.txt")});
    EXPECT_GE(IndexOf(seen, Added("again/early.txt")), 0) << testing::PrintToString(seen);
    Touch(At("again/later.txt"));
    // The old folder is still held open during this read. The later change can therefore not
    // depend on the kernel having ended the old watch.
    seen = ReadUntilAll(*watcher, {Added("again/later.txt")});
    ::close(held);
    EXPECT_GE(IndexOf(seen, Added("again/later.txt")), 0) << testing::PrintToString(seen);
}

// A folder made and renamed before the watcher looked: it never had a watch under its first
// name, so what it holds is found by scanning it under the new one.
TEST_F(DirWatchTest, NewFolderRenamedBeforeTheReadStillReportsItsContent) {
    auto watcher = Watch();
    fs::create_directories(At("made/inner"));
    Touch(At("made/inner/file.txt"));
    fs::rename(At("made"), At("renamed"));
    // Both conditions are needed, because the rename and the content found by the scan may come in
    // different batches.
    Changes seen = ReadUntil(*watcher, [](const Changes& s) {
        return HasRename(s, "made", "renamed") && IndexOf(s, Added("renamed/inner/file.txt")) >= 0;
    });
    EXPECT_TRUE(HasRename(seen, "made", "renamed")) << testing::PrintToString(seen);
    EXPECT_GE(IndexOf(seen, Added("renamed/inner/file.txt")), 0) << testing::PrintToString(seen);
    // A change made after the scan shows that the folders were also given watches under the new
    // name, and were not just listed once.
    Touch(At("renamed/inner/later.txt"));
    seen = ReadUntilAll(*watcher, {Added("renamed/inner/later.txt")});
    EXPECT_GE(IndexOf(seen, Added("renamed/inner/later.txt")), 0) << testing::PrintToString(seen);
}

// One row of the rename table. The parent folders of both paths must be in the list of folders,
// unless they are the root, because the test makes nothing else. The label becomes part of the
// test name, so it may hold only letters, digits and underscores.
struct RenameCase {
    const char* label;
    std::vector<const char*> folders; // made before watching
    const char* from;
    const char* to;
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.label;
}

class DirWatchRenameTest : public DirWatchTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(DirWatchRenameTest, OldNameIsDirectlyFollowedByTheNewOne) {
    const RenameCase& param = GetParam();
    for (const char* folder : param.folders)
        fs::create_directories(At(folder));
    // The file is written before the watcher opens, which keeps its creation out of the changes
    // and leaves the rename alone to be reported.
    testsupport::WriteFile(At(param.from), "content");
    auto watcher = Watch();
    fs::rename(At(param.from), At(param.to));
    Changes seen = ReadUntil(*watcher, [&](const Changes& s) { return HasRename(s, param.from, param.to); });
    EXPECT_TRUE(HasRename(seen, param.from, param.to)) << testing::PrintToString(seen);
}

// The rows differ in which watches see the two halves of the move: the same folder, two separate
// sub-folders, or the root and a sub-folder in either direction. A cross-folder move reaches the
// watcher through two watches and must still come out as one adjacent pair.
INSTANTIATE_TEST_SUITE_P(Renames, DirWatchRenameTest,
                         testing::Values(RenameCase{"SameFolder", {"d"}, "d/old.txt", "d/new.txt"},
                                         RenameCase{
                                             "AcrossFolders", {"a/x", "b/y"}, "a/x/f.txt", "b/y/f.txt"},
                                         RenameCase{"IntoRoot", {"deep/er"}, "deep/er/f.txt", "f.txt"},
                                         RenameCase{"FromRoot", {"sub"}, "top.txt", "sub/renamed.txt"}),
                         [](const testing::TestParamInfo<RenameCase>& info) { return info.param.label; });

TEST_F(DirWatchTest, RenamedFolderKeepsReportingUnderItsNewName) {
    fs::create_directories(At("before/inner"));
    auto watcher = Watch();
    fs::rename(At("before"), At("after"));
    Changes seen = ReadUntil(*watcher, [](const Changes& s) { return HasRename(s, "before", "after"); });
    ASSERT_TRUE(HasRename(seen, "before", "after")) << testing::PrintToString(seen);

    // The folder inner was already watched when its parent was renamed. Its changes must now be
    // built from the parent's new name.
    Touch(At("after/inner/file.txt"));
    seen = ReadUntilAll(*watcher, {Added("after/inner/file.txt")});
    EXPECT_GE(IndexOf(seen, Added("after/inner/file.txt")), 0) << testing::PrintToString(seen);
    // The old path must not turn up beside the new one, as it would if the path stored at opening
    // were still in use.
    EXPECT_EQ(IndexOf(seen, Added("before/inner/file.txt")), -1);
}

// Writes inside folders of the name given (here and deeper in the tree) go unseen; what comes,
// goes and moves there is reported, so a file moved out of such a folder is still a rename.
TEST_F(DirWatchTest, WritesInsideFoldersOfTheUnwatchedNameGoUnseenWhileNamesAndMovesAreReported) {
    fs::create_directories(At(".svn/tmp"));
    fs::create_directories(At("d/.svn"));
    fs::create_directories(At("cache"));
    // The name .svn.txt only begins like the unwatched one. Its write must be reported below,
    // which shows that a whole folder name has to match.
    for (const char* rel : {".svn/wc.db", "d/.svn/inner.txt", "d/f.txt", "cache/c.txt", ".svn.txt"})
        testsupport::WriteFile(At(rel), "x");
    // The last argument is the folder name whose writes are left out. It applies at the root and
    // also deeper, as d/.svn shows.
    auto watcher = DirectoryChangeWatcher::Open(root_.string(), kProviderFilter, true, 16384, ".svn");
    ASSERT_NE(watcher, nullptr);

    Append(At(".svn/wc.db"), "more");
    Append(At("d/.svn/inner.txt"), "more");
    Append(At(".svn.txt"), "more");
    testsupport::WriteFile(At(".svn/tmp/new.tmp"), "new");
    fs::rename(At(".svn/tmp/new.tmp"), At("d/g.txt"));
    // This write comes last on purpose. Once it has been read, the earlier writes inside the .svn
    // folders have had their turn, so their absence means something.
    Append(At("d/f.txt"), "more");
    Changes seen = ReadUntil(*watcher, [](const Changes& s) {
        return IndexOf(s, Modified("d/f.txt")) >= 0 && HasRename(s, ".svn/tmp/new.tmp", "d/g.txt");
    });
    EXPECT_GE(IndexOf(seen, Added(".svn/tmp/new.tmp")), 0) << testing::PrintToString(seen);
    EXPECT_TRUE(HasRename(seen, ".svn/tmp/new.tmp", "d/g.txt")) << testing::PrintToString(seen);
    EXPECT_GE(IndexOf(seen, Modified(".svn.txt")), 0) << testing::PrintToString(seen);
    EXPECT_EQ(IndexOf(seen, Modified(".svn/wc.db")), -1) << testing::PrintToString(seen);
    EXPECT_EQ(IndexOf(seen, Modified("d/.svn/inner.txt")), -1) << testing::PrintToString(seen);

    // A folder moved in takes the rule; its writes go unseen from then on.
    fs::rename(At("cache"), At(".svn/cache"));
    // The move has to be read before the next write: only then does the watcher know that cache
    // now lies inside a .svn folder.
    seen = ReadUntil(*watcher, [](const Changes& s) { return HasRename(s, "cache", ".svn/cache"); });
    ASSERT_TRUE(HasRename(seen, "cache", ".svn/cache")) << testing::PrintToString(seen);
    Append(At(".svn/cache/c.txt"), "more");
    // Made after the write that must stay unseen, so waiting for this one also covers the other.
    Append(At("d/f.txt"), "again");
    seen = ReadUntilAll(*watcher, {Modified("d/f.txt")});
    EXPECT_EQ(IndexOf(seen, Modified(".svn/cache/c.txt")), -1) << testing::PrintToString(seen);
}

TEST_F(DirWatchTest, MovesOutOfAndIntoTheTreeAreRemovalsAndAdditions) {
    // This folder lies beside the watched root in the same sandbox, so moving to or from it
    // crosses the border of the watched tree.
    const fs::path outside = sandbox().MakeDir("outside");
    fs::create_directories(At("leaving/sub"));
    testsupport::WriteFile(At("file.txt"), "x");
    testsupport::WriteFile(outside / "incoming.txt", "y");
    fs::create_directories(outside / "infolder/nested");
    auto watcher = Watch();

    fs::rename(At("file.txt"), outside / "file.txt");
    fs::rename(At("leaving"), outside / "leaving");
    fs::rename(outside / "incoming.txt", At("incoming.txt"));
    fs::rename(outside / "infolder", At("infolder"));
    // Only one end of each move lies in the tree, so there is no partner to form a rename with.
    // What leaves is a removal and what arrives is an addition.
    const Changes wanted{Removed("file.txt"), Removed("leaving"), Added("incoming.txt"), Added("infolder")};
    Changes seen = ReadUntilAll(*watcher, wanted);
    EXPECT_TRUE(ContainsAll(seen, wanted)) << testing::PrintToString(seen);

    // The folder that left is no longer watched; the one that came is, down to its sub-folders.
    Touch(outside / "leaving/sub/unseen.txt");
    // Made after the file in the folder that left, so a wrongly kept watch would already have
    // reported that one.
    Touch(At("infolder/nested/seen.txt"));
    seen = ReadUntilAll(*watcher, {Added("infolder/nested/seen.txt")});
    EXPECT_GE(IndexOf(seen, Added("infolder/nested/seen.txt")), 0) << testing::PrintToString(seen);
    for (const DirectoryChange& change : seen)
        EXPECT_EQ(change.FileName.find("unseen"), std::string::npos) << change.FileName;
    EXPECT_EQ(watcher->WatchedFolderCountForTesting(), 3u); // root, infolder, infolder/nested
}

// One row of the filter table. The expected list is compared as a whole, so its order counts and
// an extra change fails the test.
struct FilterCase {
    const char* label;
    DWORD filter;
    Changes expected; // what creating "f.txt", writing to it and making folder "dir" report
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.label;
}

class DirWatchFilterTest : public DirWatchTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(DirWatchFilterTest, ReportsOnlyWhatTheFilterAsksFor) {
    auto watcher = Watch(GetParam().filter);
    Touch(At("f.txt"));
    Append(At("f.txt"), "grown");
    fs::create_directory(At("dir"));
    // A change every filter reports, made last, shows that the reader has seen everything.
    fs::create_directory(At("end"));
    fs::remove(At("end"));
    // All three filters include directory names, so the removal of the folder end is reported
    // under each of them and closes the list.
    Changes seen = ReadUntil(*watcher, [](const Changes& s) { return IndexOf(s, Removed("end")) >= 0; });
    // Drops both changes of the marker folder, its creation and its removal, and leaves only what
    // the row describes.
    std::erase_if(seen, [](const DirectoryChange& c) { return c.FileName == "end"; });
    EXPECT_EQ(seen, GetParam().expected);
}

// The Writes row leaves out file names, so making f.txt gives nothing and only its growth is
// reported. FileNames does the reverse. Everything uses the size flag in place of the last-write
// flag, and the same growth still gives one modified change.
INSTANTIATE_TEST_SUITE_P(
    Filters, DirWatchFilterTest,
    testing::Values(FilterCase{"FileNames",
                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME,
                               {Added("f.txt"), Added("dir")}},
                    FilterCase{"Writes",
                               FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_DIR_NAME,
                               {Modified("f.txt"), Added("dir")}},
                    FilterCase{
                        "Everything", kProviderFilter, {Added("f.txt"), Modified("f.txt"), Added("dir")}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.label; });

TEST_F(DirWatchTest, WithoutSubtreeOnlyTheRootIsWatched) {
    fs::create_directories(At("sub"));
    auto watcher = Watch(kProviderFilter, false);
    Touch(At("sub/inner.txt"));
    Touch(At("top.txt"));
    Changes seen = ReadUntilAll(*watcher, {Added("top.txt")});
    // The inner file was made first, so an exact match with only top.txt shows that it was not
    // reported. The sub-folder itself existed before and does not appear either.
    EXPECT_EQ(seen, Changes{Added("top.txt")});
    EXPECT_EQ(watcher->WatchedFolderCountForTesting(), 1u);
}

TEST_F(DirWatchTest, CancelWakesOneReadAndWatchingGoesOn) {
    auto watcher = Watch();
    auto blocked = std::async(std::launch::async, [&] { return watcher->Read(INFINITE); });
    // Nothing ensures that the other thread is already inside Read. A cancel that comes too early
    // must be kept for that read, or it would block for good.
    watcher->CancelRead();
    ASSERT_EQ(blocked.wait_for(kDeadline), std::future_status::ready);
    const win::DirectoryChangeBatch cancelled = blocked.get();
    EXPECT_EQ(cancelled.Status, DirectoryWatchStatus::Cancelled);
    EXPECT_EQ(cancelled.Error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));

    // The cancel was used up by the read it woke. If it were still set, this read would say
    // Cancelled and not Timeout.
    EXPECT_EQ(watcher->Read(0).Status, DirectoryWatchStatus::Timeout);
    Touch(At("after-cancel.txt"));
    Changes seen = ReadUntilAll(*watcher, {Added("after-cancel.txt")});
    EXPECT_EQ(seen, Changes{Added("after-cancel.txt")});
}

TEST_F(DirWatchTest, BatchLargerThanTheBufferIsAnOverflow) {
    auto watcher = Watch(kProviderFilter, true, 256);
    // A record takes 12 bytes plus 2 for each character of the name, rounded up to 4. That makes
    // 32 bytes for file-0.txt and 36 for file-10.txt, so the 40 files need 1400 bytes where 256
    // are allowed.
    for (int i = 0; i < 40; ++i)
        Touch(At("file-" + std::to_string(i) + ".txt"));
    win::DirectoryChangeBatch batch = ReadUntilStatus(*watcher, DirectoryWatchStatus::Overflow);
    EXPECT_EQ(batch.Status, DirectoryWatchStatus::Overflow);
    EXPECT_EQ(batch.Error, static_cast<DWORD>(ERROR_NOTIFY_ENUM_DIR));
    // After an overflow no partial list is given. The caller must look at the tree itself to learn
    // what changed.
    EXPECT_TRUE(batch.Changes.empty());

    // The rest of the burst may still be on its way, lost with it; once the watcher is quiet, what
    // fits is reported again.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Batches are thrown away here until half a second passes without one. A late change of the
    // burst would otherwise spoil the exact comparison below.
    while (std::chrono::steady_clock::now() < deadline &&
           watcher->Read(500).Status != DirectoryWatchStatus::Timeout) {
    }
    Touch(At("one.txt"));
    Changes seen = ReadUntilAll(*watcher, {Added("one.txt")});
    EXPECT_EQ(seen, Changes{Added("one.txt")});
}

TEST_F(DirWatchTest, KernelQueueOverflowIsReportedAndWatchesAreRebuilt) {
    long limit = 0;
    // If the file cannot be read, limit is 0 and the test is skipped, as it is where the queue is
    // too long to fill in reasonable time.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    if (limit <= 0 || limit > 200000)
        GTEST_SKIP() << "inotify queue limit " << limit << " is too large to fill in a test";

    // A buffer far larger than the queue: only the kernel's queue can overflow.
    fs::create_directories(At("made-before/inside"));
    const fs::path many = At("many");
    fs::create_directories(many);
    // Even at the largest limit accepted, the 200100 files need about 7 MB of records at 36 bytes
    // each, well below these 64 MB.
    auto watcher = Watch(kProviderFilter, true, 64u * 1024 * 1024);
    // The test calls no Read during this loop, and making a file queues at least one event, so 100
    // files beyond the limit are enough to overflow the queue.
    for (long i = 0; i < limit + 100; ++i) {
        int fd = ::open((many / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Made after the queue was full: its creation is lost, yet it gets a watch on the rebuild.
    fs::create_directories(At("made-after"));

    win::DirectoryChangeBatch batch = ReadUntilStatus(*watcher, DirectoryWatchStatus::Overflow);
    EXPECT_EQ(batch.Status, DirectoryWatchStatus::Overflow);
    EXPECT_TRUE(batch.Changes.empty());

    // These files are made only after the overflow has been read, so they must come through the
    // rebuilt watches, for the folder known before as well as for the one whose creation was lost.
    Touch(At("made-after/file.txt"));
    Touch(At("made-before/inside/file.txt"));
    const Changes wanted{Added("made-after/file.txt"), Added("made-before/inside/file.txt")};
    Changes seen = ReadUntilAll(*watcher, wanted);
    EXPECT_TRUE(ContainsAll(seen, wanted)) << seen.size() << " changes";
}

TEST_F(DirWatchTest, RemovedRootEndsWatching) {
    auto watcher = Watch();
    Touch(At("f.txt"));
    fs::remove_all(root_);
    // Removals of the file and of the root may be read first; batches with another status are
    // passed over until the end is reported.
    win::DirectoryChangeBatch batch = ReadUntilStatus(*watcher, DirectoryWatchStatus::RootGone);
    EXPECT_EQ(batch.Status, DirectoryWatchStatus::RootGone);
    EXPECT_EQ(batch.Error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The end is lasting. Even a read without a timeout must return at once, since no change can
    // come to wake it.
    EXPECT_EQ(watcher->Read(INFINITE).Status, DirectoryWatchStatus::RootGone);
}

// The inotify instances the process holds.
int InotifyInstances() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The links under /proc/self/fd name what a descriptor refers to. A descriptor that closes
        // during the walk gives an error and an empty path, which simply does not match.
        if (fs::read_symlink(entry.path(), error).string() == "anon_inode:inotify")
            ++count;
    }
    return count;
}

// The user's inotify instances are few and shared with the whole desktop: watchers take their
// watches from one instance of the process, and each gets the changes of its own tree only.
TEST_F(DirWatchTest, ManyWatchersShareOneInotifyInstanceAndEachSeesItsOwnTreeOnly) {
    // Counted first because the process may hold instances already; the test looks only at the
    // difference.
    const int before = InotifyInstances();
    constexpr int kWatchers = 40;
    std::vector<std::unique_ptr<DirectoryChangeWatcher>> watchers;
    for (int i = 0; i < kWatchers; ++i) {
        fs::create_directories(At("w" + std::to_string(i) + "/sub"));
        watchers.push_back(
            DirectoryChangeWatcher::Open(At("w" + std::to_string(i)).string(), kProviderFilter));
        ASSERT_NE(watchers.back(), nullptr) << i << ": error " << win::GetLastError();
    }
    EXPECT_LE(InotifyInstances() - before, 1);
    for (int i = 0; i < kWatchers; ++i)
        Touch(At("w" + std::to_string(i) + "/sub/f" + std::to_string(i) + ".txt"));
    // All files exist before the first watcher is read. While one watcher reads, the changes of
    // the others must be kept for them and not dropped.
    for (int i = 0; i < kWatchers; ++i) {
        const std::string mine = "sub/f" + std::to_string(i) + ".txt";
        Changes seen = ReadUntilAll(*watchers[i], {Added(mine)});
        // The path is relative to the watcher's own root, and each tree has its own file name, so
        // a change delivered to the wrong watcher shows at once.
        for (const DirectoryChange& change : seen)
            EXPECT_EQ(change.FileName, mine) << i << ": " << testing::PrintToString(seen);
    }
    watchers.clear();
    // The shared instance has to go with its last watcher, or the process would keep holding one
    // of the few the user has.
    EXPECT_EQ(InotifyInstances(), before);
}

// Two watchers of one folder hold one watch: each gets what it asked for, and the one that stays
// goes on seeing changes when the other goes.
TEST_F(DirWatchTest, TwoWatchersOfOneFolderEachGetWhatTheyAskedForAndOneOutlivesTheOther) {
    fs::create_directories(At(".svn"));
    testsupport::WriteFile(At(".svn/wc.db"), "x");
    // The two watchers differ only in the unwatched name, so one write to .svn/wc.db must reach
    // the second and not the first.
    auto quiet = DirectoryChangeWatcher::Open(root_.string(), kProviderFilter, true, 16384, ".svn");
    auto all = DirectoryChangeWatcher::Open(root_.string(), kProviderFilter);
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(all, nullptr);

    Append(At(".svn/wc.db"), "more");
    Touch(At("after.txt"));
    Changes seenByAll = ReadUntilAll(*all, {Modified(".svn/wc.db"), Added("after.txt")});
    EXPECT_TRUE(ContainsAll(seenByAll, {Modified(".svn/wc.db"), Added("after.txt")}));
    // The other watcher has read its changes by now. Its reading must not have used up what
    // belongs to this one.
    Changes seenByQuiet = ReadUntilAll(*quiet, {Added("after.txt")});
    EXPECT_EQ(IndexOf(seenByQuiet, Modified(".svn/wc.db")), -1) << testing::PrintToString(seenByQuiet);

    // Closing one watcher must not remove the kernel watch the other still needs. A new folder and
    // a file in it then show that the remaining watcher also goes on adding watches.
    all.reset();
    fs::create_directories(At("later"));
    Touch(At("later/last.txt"));
    EXPECT_TRUE(ContainsAll(ReadUntilAll(*quiet, {Added("later/last.txt")}), {Added("later/last.txt")}));
}

// At the user's limit of watches a tree that cannot be watched whole is refused, and says why.
TEST_F(DirWatchTest, ATreeBeyondTheUsersWatchLimitIsRefusedWithTheQuotaError) {
    for (const char* rel : {"a", "b", "c", "d"})
        fs::create_directories(At(rel));
    // The root and its four folders need five watches, so a limit of 3 is reached partway through
    // opening.
    win::detail::InotifyHub::SetWatchLimitForTesting(3);
    auto refused = DirectoryChangeWatcher::Open(root_.string(), kProviderFilter);
    // Taken before the next call into the library, which might replace the last error.
    const DWORD error = win::GetLastError();
    // Zero lifts the limit again. The setting belongs to the hub and not to a watcher, so left in
    // place it would reach into later tests.
    win::detail::InotifyHub::SetWatchLimitForTesting(0);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));

    // Watched whole; then a folder appears when no watch is left: that is said, and the rest of
    // the tree stays watched.
    auto watcher = Watch();
    ASSERT_NE(watcher, nullptr);
    // The limit is set to the number of watches now in use, five, so that the next folder finds
    // none left.
    win::detail::InotifyHub::SetWatchLimitForTesting(watcher->WatchedFolderCountForTesting());
    fs::create_directories(At("e"));
    win::DirectoryChangeBatch batch = ReadUntilStatus(*watcher, DirectoryWatchStatus::WatchesMissing);
    win::detail::InotifyHub::SetWatchLimitForTesting(0);
    EXPECT_EQ(batch.Status, DirectoryWatchStatus::WatchesMissing);
    EXPECT_EQ(batch.Error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    // Folder a got its watch before the limit was reached, and must go on reporting after the
    // missing one was announced.
    Touch(At("a/later.txt"));
    EXPECT_TRUE(ContainsAll(ReadUntilAll(*watcher, {Added("a/later.txt")}), {Added("a/later.txt")}));
}

TEST_F(DirWatchTest, OpenRefusesWhatCannotBeWatched) {
    Touch(At("plain.txt"));
    // Each row pairs a bad argument with its error: a missing path, a plain file, an empty filter,
    // an unknown filter bit and an empty path. A caller can tell a missing folder from a path that
    // is no folder.
    struct Case {
        std::string path;
        DWORD filter;
        DWORD error;
    };
    const Case cases[] = {
        {At("missing").string(), kProviderFilter, ERROR_PATH_NOT_FOUND},
        {At("plain.txt").string(), kProviderFilter, ERROR_DIRECTORY},
        {root_.string(), 0, ERROR_INVALID_PARAMETER},
        {root_.string(), 0x80000000u, ERROR_INVALID_PARAMETER},
        {"", kProviderFilter, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Clears the error left by the previous row, so that the value checked below must come
        // from this call.
        win::SetLastError(0);
        EXPECT_EQ(DirectoryChangeWatcher::Open(c.path, c.filter), nullptr) << c.path;
        EXPECT_EQ(win::GetLastError(), c.error) << c.path;
    }
    // Backslashes and trailing separators are accepted.
    std::string windowsForm = root_.string() + "\\";
    auto watcher = DirectoryChangeWatcher::Open(windowsForm, kProviderFilter);
    ASSERT_NE(watcher, nullptr);
    Touch(At("seen.txt"));
    EXPECT_EQ(ReadUntilAll(*watcher, {Added("seen.txt")}), Changes{Added("seen.txt")});
}

TEST(DirWatchText, NamesSurviveTheTripThroughUtf16) {
    // File names on Linux are plain bytes, so the list includes some that are not valid UTF-8: a
    // stray byte, a cut-off sequence and an encoded surrogate. They must come back byte for byte,
    // or the file could not be opened by the reported name.
    const std::string names[] = {"plain.txt",   "caf\xC3\xA9", "\xF0\x9F\x98\x80smile",
                                 "bad\xFFname", "\xC3",        "\xED\xA0\x80surrogate"};
    for (const std::string& name : names) {
        std::u16string wide = win::FileNameToUtf16(name);
        // The length is computed without converting, and must agree with the conversion, as record
        // sizes are counted in UTF-16 units.
        EXPECT_EQ(wide.size(), win::FileNameUtf16Length(name)) << name;
        EXPECT_EQ(win::FileNameFromUtf16(wide), name) << name;
    }
    EXPECT_EQ(win::FileNameToUtf16("caf\xC3\xA9"), u"caf\u00e9");
    // A character outside the basic plane takes a surrogate pair, so one character counts as two
    // units.
    EXPECT_EQ(win::FileNameToUtf16("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(DirWatchText, BufferRecordsAreAlignedAndChained) {
    // The records start with DWORD fields and are read in place through a cast, so the buffer
    // needs that alignment.
    alignas(DWORD) unsigned char buffer[256];
    const Changes changes{Added("a"), Modified("dir/b\xC3\xA9"), Removed("ccc")};
    DWORD bytes = win::FillNotifyBuffer(changes, buffer, sizeof buffer);
    ASSERT_GT(bytes, 0u);
    EXPECT_EQ(win::ParseNotifyBuffer(buffer, bytes), changes);

    const auto* first = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer);
    EXPECT_EQ(first->NextEntryOffset, 16u); // 12 + 2 bytes of name, rounded up to a DWORD
    // The length is in bytes and not in characters: one UTF-16 unit is 2.
    EXPECT_EQ(first->FileNameLength, 2u);
    EXPECT_EQ(DirectoryChangeWatcher::RecordSize("a"), 16u);

    // Records that do not all fit give nothing.
    EXPECT_EQ(win::FillNotifyBuffer(changes, buffer, 40), 0u);
}

// Plays the part of a Win32 watcher thread. The handle, the events, the buffer and the OVERLAPPED
// are shared by the methods, so only one request may be pending on them at a time.
class ReadDirectoryChangesTest : public DirWatchTest {
protected:
    void SetUp() override {
        DirWatchTest::SetUp();
        dir_ = win::OpenDirectoryChangeHandle(root_.c_str());
        ASSERT_NE(dir_, INVALID_HANDLE_VALUE);
        // Both events are manual-reset and start unset. Once signalled they stay so until
        // ResetEvent, and a signal given before the wait begins is not lost.
        event_ = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        stop_ = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        overlapped_.hEvent = event_;
    }
    void TearDown() override {
        // A pending request still points at buffer_ and overlapped_, so it has to be ended before
        // the handle closes and the fixture's members go.
        win::CancelIo(dir_);
        win::CloseHandle(dir_);
        win::CloseHandle(event_);
        win::CloseHandle(stop_);
    }

    // The byte count pointer is null because an overlapped request reports its size later, through
    // GetOverlappedResult.
    BOOL Issue(DWORD filter = kProviderFilter) {
        return win::ReadDirectoryChangesW(dir_, buffer_, sizeof buffer_, TRUE, filter, nullptr, &overlapped_,
                                          nullptr);
    }

    // The watcher thread's loop: wait for the stop event or the completion.
    DWORD WaitForCompletion() {
        // When both are signalled, the wait returns the lower index. The stop event stands first
        // so that a steady flow of completions cannot hold up the stop.
        HANDLE handles[2] = {stop_, event_};
        return win::WaitForMultipleObjects(2, handles, FALSE, 20000);
    }

    HANDLE dir_ = nullptr;
    HANDLE event_ = nullptr;
    HANDLE stop_ = nullptr;
    OVERLAPPED overlapped_{};
    alignas(DWORD) unsigned char buffer_[16384];
};

TEST_F(ReadDirectoryChangesTest, OverlappedRequestCompletesThroughItsEvent) {
    ASSERT_TRUE(Issue());
    // Nothing has changed yet, so the request must be pending. Asking for its result without
    // waiting then fails with ERROR_IO_INCOMPLETE.
    EXPECT_FALSE(HasOverlappedIoCompleted(&overlapped_));
    DWORD bytes = 0;
    EXPECT_FALSE(win::GetOverlappedResult(dir_, &overlapped_, &bytes, FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));

    fs::create_directories(At("sub"));
    testsupport::WriteFile(At("sub/caf\xC3\xA9.txt"), "x");

    Changes seen;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!ContainsAll(seen, {Added("sub"), Added("sub/caf\xC3\xA9.txt")}) &&
           std::chrono::steady_clock::now() < deadline) {
        // Index 1 is the completion event; index 0 would be the stop event, and a timeout is
        // neither.
        ASSERT_EQ(WaitForCompletion(), WAIT_OBJECT_0 + 1);
        ASSERT_TRUE(win::GetOverlappedResult(dir_, &overlapped_, &bytes, TRUE));
        // Done before the next request is issued. Later, it could wipe out that request's
        // completion; left out, the event would stay signalled from the old one.
        win::ResetEvent(event_);
        // Zero bytes would mean an overflow and not an empty batch.
        ASSERT_GT(bytes, 0u);
        Changes batch = win::ParseNotifyBuffer(buffer_, bytes);
        // The changes are copied out before Issue hands the same buffer to the next request.
        seen.insert(seen.end(), batch.begin(), batch.end());
        ASSERT_TRUE(Issue());
    }
    EXPECT_TRUE(ContainsAll(seen, {Added("sub"), Added("sub/caf\xC3\xA9.txt")}))
        << testing::PrintToString(seen);
}

TEST_F(ReadDirectoryChangesTest, CancelIoCompletesThePendingRequestAsAborted) {
    ASSERT_TRUE(Issue());
    ASSERT_TRUE(win::CancelIo(dir_));
    // Cancelled and completed by the time CancelIo returns: the event is already set.
    EXPECT_EQ(win::WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    // Starts at 1 so that the 0 checked below must have been written by the call.
    DWORD bytes = 1;
    EXPECT_FALSE(win::GetOverlappedResult(dir_, &overlapped_, &bytes, TRUE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(bytes, 0u);

    // The handle can be read again.
    ASSERT_TRUE(Issue());
    Touch(At("after.txt"));
    ASSERT_EQ(WaitForCompletion(), WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(win::GetOverlappedResult(dir_, &overlapped_, &bytes, TRUE));
    EXPECT_EQ(win::ParseNotifyBuffer(buffer_, bytes), Changes{Added("after.txt")});
}

TEST_F(ReadDirectoryChangesTest, OverflowCompletesWithNoBytes) {
    // The first request starts the watching and fixes the room kept for changes between
    // requests; cancelling it leaves the watching on.
    alignas(DWORD) unsigned char small[64];
    ASSERT_TRUE(win::ReadDirectoryChangesW(dir_, small, sizeof small, TRUE, kProviderFilter, nullptr,
                                           &overlapped_, nullptr));
    ASSERT_TRUE(win::CancelIo(dir_));
    for (int i = 0; i < 30; ++i)
        Touch(At("overflowing-" + std::to_string(i)));

    ASSERT_TRUE(win::ReadDirectoryChangesW(dir_, small, sizeof small, TRUE, kProviderFilter, nullptr,
                                           &overlapped_, nullptr));
    ASSERT_EQ(WaitForCompletion(), WAIT_OBJECT_0 + 1);
    DWORD bytes = 1;
    // Cleared so that ERROR_NOTIFY_ENUM_DIR below must come from this result. The call itself
    // succeeds, and a caller tells an overflow by the zero byte count.
    win::SetLastError(0);
    EXPECT_TRUE(win::GetOverlappedResult(dir_, &overlapped_, &bytes, TRUE));
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_NOTIFY_ENUM_DIR));
}

TEST_F(ReadDirectoryChangesTest, SynchronousReadFillsTheBuffer) {
    Touch(At("early.txt")); // before the first request: not seen, as on Windows
    // The writer cannot know when the read has started watching: it keeps making files until
    // the read has returned.
    std::atomic<bool> returned{false};
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        for (int i = 0; !returned && std::chrono::steady_clock::now() < deadline; ++i) {
            Touch(At("sync-" + std::to_string(i)));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    DWORD bytes = 0;
    // Without an OVERLAPPED the call blocks until a change has come, and gives the size through
    // bytes. Here only the folder itself and file names are watched.
    const BOOL ok = win::ReadDirectoryChangesW(dir_, buffer_, sizeof buffer_, FALSE,
                                               FILE_NOTIFY_CHANGE_FILE_NAME, &bytes, nullptr, nullptr);
    returned = true;
    // The thread is joined before the first ASSERT, since leaving the test with it still joinable
    // would end the process.
    writer.join();
    ASSERT_TRUE(ok);
    Changes seen = win::ParseNotifyBuffer(buffer_, bytes);
    ASSERT_FALSE(seen.empty());
    for (const DirectoryChange& change : seen) {
        EXPECT_EQ(change.Action, FILE_ACTION_ADDED);
        // rfind with position 0 can only match at the start, so this is a prefix test. It would
        // also catch early.txt, which was made before the watching began.
        EXPECT_EQ(change.FileName.rfind("sync-", 0), 0u) << change.FileName;
    }
}

TEST_F(ReadDirectoryChangesTest, StopEventEndsTheWatchingLoop) {
    // The stop path of a watcher thread: the stop event wins the wait, the request is
    // cancelled, and its buffer may go at once.
    auto loop = std::async(std::launch::async, [&] {
        if (!Issue())
            return WAIT_FAILED;
        DWORD result = WaitForCompletion();
        win::CancelIo(dir_);
        return result;
    });
    // The stop may be signalled before the thread reaches its wait. The event stays set, so the
    // wait then returns at once.
    win::SetEvent(stop_);
    ASSERT_EQ(loop.wait_for(kDeadline), std::future_status::ready);
    // WAIT_OBJECT_0 is the stop event's index. The request is cancelled in the loop before it
    // returns, so it must count as completed once the result is here.
    EXPECT_EQ(loop.get(), WAIT_OBJECT_0);
    EXPECT_TRUE(HasOverlappedIoCompleted(&overlapped_));
}

TEST_F(ReadDirectoryChangesTest, RejectsBadArguments) {
    DWORD bytes = 0;
    EXPECT_FALSE(win::ReadDirectoryChangesW(nullptr, buffer_, sizeof buffer_, TRUE, kProviderFilter, &bytes,
                                            nullptr, nullptr));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Only the alignment is wrong here: the shorter length keeps the shifted buffer inside the
    // array and is still a multiple of 4.
    EXPECT_FALSE(win::ReadDirectoryChangesW(dir_, buffer_ + 1, sizeof buffer_ - 4, TRUE, kProviderFilter,
                                            &bytes, nullptr, nullptr));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A second request while one is pending.
    ASSERT_TRUE(Issue());
    // The second request gets its own OVERLAPPED, so the one belonging to the pending request
    // stays untouched.
    OVERLAPPED other{};
    EXPECT_FALSE(win::ReadDirectoryChangesW(dir_, buffer_, sizeof buffer_, TRUE, kProviderFilter, nullptr,
                                            &other, nullptr));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A failed open gives INVALID_HANDLE_VALUE and not null, so a null check would miss it. A
    // missing folder is ERROR_FILE_NOT_FOUND here, whereas DirectoryChangeWatcher::Open says
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(win::OpenDirectoryChangeHandle(At("missing").c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
