// The cleanup walk on real working copies, with `svn status --no-ignore` as the oracle: only
// unversioned items go, everything versioned, changed or ignored stays.
#include "cleanup/vexor_calls.h"
#include "cleanup/walk.h"
#include "tests/cleanup/cleanup_fixture.h"
#include "tests/cleanup/private_mounts.h"

#include "tests/support/components/libsvn_process.h"
#include "tests/support/unreadable_folder.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace cleanuptest {
namespace {

// Each fixture test gets a fresh checkout, plants stray items in it, calls RunCleanup on a folder
// and compares disk, status and report with what must be left. Two ways of deleting are told apart
// throughout: in a versioned folder an item that cannot be deleted ends the run as Failed, while
// in an unversioned tree it is noted in notDeleted and the walk goes on. Nested working copies,
// mounts, links and administrative folders mark the borders the walk must respect. Tests whose
// set-up the system may refuse skip themselves, and the last two need no working copy.
TEST_F(CleanupTest, UnversionedFilesAndFoldersGoAndEverythingVersionedChangedOrIgnoredStays) {
    // svn:ignore covers names directly in the folder that carries it, which is why main.o and
    // build are both put in the root.
    wc().PropSet("svn:ignore", "*.o\nbuild\n");
    Write("mod.txt", "changed\n");
    wc().AddFile("added.txt", "new\n");
    // Scheduled for addition through svn, so newdir is versioned and newdir/stray.txt counts as a
    // single stray item in it rather than as part of an unversioned tree.
    wc().svn().Run({"mkdir", wc().Path("newdir").string()});
    Write("newdir/stray.txt");
    Write("main.o");
    Write("build/out.bin");
    Write("stray.txt");
    Write("src/stray.c");
    Write("src/deep/stray.c");
    Write("junk/file.txt");
    Write("junk/nested/more/file.txt");
    fs::create_directories(wc().Path("hollow/empty"));
    // Deleting a file needs write permission on its folder, not on the file, so mode 0444 alone
    // must not save it.
    Write("readonly.txt");
    ::chmod(wc().Path("readonly.txt").c_str(), 0444);

    std::set<std::string> before = StatusLines();
    std::set<std::string> expected;
    for (const std::string& line : before)
        if (line[0] != '?')
            expected.insert(line);
    // An unversioned folder holding no file stays, as it always did.
    expected.insert(StatusLine('?', "hollow"));
    // One line of each kind is required first, so that the comparison after the run cannot succeed
    // merely because the set-up failed to take.
    ASSERT_TRUE(before.count(StatusLine('?', "junk")));
    ASSERT_TRUE(before.count(StatusLine('I', "build")));
    ASSERT_TRUE(before.count(StatusLine('A', "added.txt")));

    CleanupRun run = RunCleanup(Root());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_EQ(StatusLines(), expected);
    EXPECT_EQ(wc().Read("mod.txt"), "changed\n");
    // Status shows an ignored folder as one line and says nothing of its contents, so the file
    // inside is looked up by itself.
    EXPECT_TRUE(Exists("build/out.bin")) << "an ignored folder is kept whole";
    EXPECT_TRUE(Exists("docs")) << "an empty versioned folder stays";
    EXPECT_FALSE(Exists("readonly.txt")) << "a read-only unversioned file goes too";
}

// The links stand in three places: in the root, inside an unversioned tree and in a versioned
// folder. Following any of them would reach files outside the working copy.
TEST_F(CleanupTest, ALinkOutOfTheWorkingCopyGoesButNeverWhatItPointsTo) {
    const fs::path outside = Path("outside");
    testsupport::WriteTree(outside, {{"precious.txt", "keep me\n"}, {"inner/more.txt", "me too\n"}});
    fs::create_directory_symlink(outside, wc().Path("link"));
    fs::create_directories(wc().Path("junk"));
    fs::create_directory_symlink(outside, wc().Path("junk/link"));
    // An unversioned folder holding no file stays, so junk gets a plain file of its own beside the
    // link.
    Write("junk/zz.txt");
    fs::create_directory_symlink(outside / "inner", wc().Path("src/inner-link"));

    CleanupRun run = RunCleanup(Root());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    // Exists does not follow links, so false here means that the link itself is gone, not that its
    // target is missing.
    EXPECT_FALSE(Exists("link"));
    EXPECT_FALSE(Exists("junk"));
    EXPECT_FALSE(Exists("src/inner-link"));
    EXPECT_EQ(testsupport::ReadTree(outside),
              (testsupport::Tree{{"precious.txt", "keep me\n"}, {"inner/more.txt", "me too\n"}}));
}

TEST_F(CleanupTest, AFolderMountedInsideTheWorkingCopyIsLeftAloneWithEverythingOnIt) {
    // Mounted from the test's own sandbox: a walk that crossed would delete nothing else.
    const fs::path outside = Path("outside");
    const testsupport::Tree precious{{"precious.txt", "keep me\n"}, {"inner/more.txt", "me too\n"}};
    testsupport::WriteTree(outside, precious);
    Write("junk/a.txt");
    Write("zz-stray.txt");
    for (const char* folder : {"junk/mnt", "junk/disk", "src/mnt"})
        fs::create_directories(wc().Path(folder));
    // Where the bind mounts stand: inside an unversioned tree, an unversioned folder of a versioned
    // one, a versioned folder; and a file system of its own inside the unversioned tree.
    const std::vector<std::string> bound = {"junk/mnt", "src/mnt", "docs"};
    // Declared in the test body, so the mounts are taken down before TearDown runs and before the
    // fixture is destroyed.
    PrivateMounts mounts;
    for (const std::string& at : bound) {
        // The source lies in the same sandbox, so a bind mount normally shows the same device
        // number as the folders around it. Comparing device numbers alone would therefore miss
        // these three and notice only the tmpfs.
        if (!mounts.Bind(outside, wc().Path(at)))
            GTEST_SKIP() << "mounting is not permitted here: " << mounts.why();
    }
    ASSERT_TRUE(mounts.Tmpfs(wc().Path("junk/disk"))) << mounts.why();
    // Written after mounting; done earlier, the file would lie in the folder underneath, hidden by
    // the mount.
    Write("junk/disk/on-disk.txt", "in memory\n");

    CleanupRun run = RunCleanup(Root());
    EXPECT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_EQ(testsupport::ReadTree(outside), precious);
    EXPECT_EQ(wc().Read("junk/disk/on-disk.txt"), "in memory\n");
    EXPECT_FALSE(Exists("junk/a.txt"));
    EXPECT_FALSE(Exists("zz-stray.txt"));
    for (const char* at : {"junk/mnt", "junk/disk", "src/mnt", "docs"})
        EXPECT_TRUE(Listed(run, at, "another file system")) << at << "\n" << Notes(run);
    // junk survives only because mounts stand in it. docs is versioned, so it has no line of its
    // own, but Subversion sees the mounted files through it and reports them as unversioned.
    EXPECT_EQ(StatusLines(),
              (std::set<std::string>{StatusLine('?', "junk"), StatusLine('?', "src/mnt"),
                                     StatusLine('?', "docs/precious.txt"), StatusLine('?', "docs/inner")}));
}

TEST_F(CleanupTest, AFolderThatIsNoVersionedFolderIsRefusedBeforeAnythingIsDeleted) {
    const fs::path plain = Path("plain");
    testsupport::WriteTree(plain, {{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    Write("junk/file.txt");
    wc().PropSet("svn:ignore", "ignored\n");
    Write("ignored/file.txt");
    // junk and ignored lie inside a working copy, so finding a root somewhere above the folder is
    // not enough to accept it: the folder itself must be versioned.
    for (const fs::path& folder : {plain, wc().Path("junk"), wc().Path("ignored"), Path("missing")}) {
        SCOPED_TRACE(folder.string());
        CleanupRun run = RunCleanup(folder.string());
        EXPECT_EQ(run.outcome, CleanupRun::NotWorkingCopy);
    }
    EXPECT_EQ(testsupport::ReadTree(plain), (testsupport::Tree{{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}}));
    EXPECT_TRUE(Exists("junk/file.txt"));
    EXPECT_TRUE(Exists("ignored/file.txt"));
}

TEST_F(CleanupTest, AFileThatCannotBeDeletedEndsTheWalkInAVersionedFolderAndIsListedInAnUnversionedOne) {
    struct Case {
        const char* frozen; // the folder made unchangeable
        const char* file;   // the unversioned file in it
        CleanupRun::Outcome outcome;
    };
    // Both passes use the same working copy. What the first leaves behind, src/stray.c included,
    // has to be deletable in the second, or that run could not end as Done.
    for (Case c : {Case{"src", "src/stray.c", CleanupRun::Failed},
                   Case{"junk/inner", "junk/inner/stray.c", CleanupRun::Done}}) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        Write("junk/beside.txt");
        Write("later.txt");
        // Frozen only after the files are written, since an unchangeable folder takes no new
        // entries.
        FrozenFolder frozen(wc().Path(c.frozen));
        if (!frozen.ok())
            GTEST_SKIP() << "this file system cannot make a folder unchangeable";
        CleanupRun run = RunCleanup(Root());
        EXPECT_EQ(run.outcome, c.outcome) << run.failure;
        const std::string why = wc().Path(c.file).string() + " could not be deleted: ";
        // Nothing is asserted here about beside.txt and later.txt: whether they went depends on
        // what the walk met before it stopped at src.
        if (c.outcome == CleanupRun::Failed) {
            EXPECT_NE(run.failure.find(why), std::string::npos) << run.failure;
        } else {
            // A tree that cannot go whole loses all else and the walk goes on.
            EXPECT_TRUE(Listed(run, c.file, "could not be deleted: ")) << Notes(run);
            EXPECT_FALSE(Exists("junk/beside.txt"));
            EXPECT_FALSE(Exists("later.txt"));
        }
        EXPECT_TRUE(Exists(c.file));
    }
}

// Makes in the folder a sub-folder and a file that its listing gives in the order asked: the order
// is the file system's own, so names and the order of making are tried until it fits. The
// sub-folder's and the file's paths; empty when no try gave that order.
std::pair<fs::path, fs::path> FolderAndFileListed(const fs::path& folder, bool folderFirst) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const fs::path sub = folder / ("sub" + std::to_string(attempt));
        const fs::path file = folder / ("file" + std::to_string(attempt) + ".txt");
        // Even tries make the folder first and odd ones the file first, so both the names and the
        // order of making vary.
        if (attempt % 2 == 0)
            fs::create_directories(sub);
        testsupport::WriteFile(file, "x\n");
        // Does nothing on even tries, where the folder is there already.
        fs::create_directories(sub);
        for (const auto& item : fs::directory_iterator(folder)) {
            if (item.path() == sub || item.path() == file) {
                // The first of the two that the listing meets decides, and other entries are
                // passed over. With folderFirst false, meeting file0.txt first gives false ==
                // false, and the pair is returned.
                if ((item.path() == sub) == folderFirst)
                    return {sub, file};
                break;
            }
        }
        // A try that did not fit is cleared away, so the folder ends up with one pair at most.
        fs::remove_all(sub);
        fs::remove(file);
    }
    return {};
}

struct UnreadableCase {
    const char* name;
    const char* parent; // where the unreadable folder stands; "" for the working copy's root
    bool folderFirst;   // listed before the file beside it
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
    // instead of its raw bytes.
    friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadableFolderTest : public CleanupTest, public ::testing::WithParamInterface<UnreadableCase> {};

// What the walk cannot open it cannot delete: listed as left, and the walk goes on, whether the
// listing meets it before or after the file beside it.
TEST_P(UnreadableFolderTest, AnUnversionedFolderThatCannotBeOpenedIsListedAsLeftAndTheWalkGoesOn) {
    const UnreadableCase& c = GetParam();
    const fs::path parent = *c.parent == 0 ? wc().Root() : wc().Path(c.parent);
    // Makes junk for the cases that need it; the working copy's root exists already.
    fs::create_directories(parent);
    const auto [sub, file] = FolderAndFileListed(parent, c.folderFirst);
    ASSERT_FALSE(sub.empty()) << "no names gave the listing order";
    const std::string rel = fs::relative(sub, wc().Root()).string();
    // Gives the folder a file, since an unversioned folder without one would stay anyway and prove
    // nothing.
    Write(rel + "/inside.txt");
    Write("src/stray.c");
    CleanupRun run;
    {
        // The guard ends with this block, before the checks below have to look inside the folder
        // for inside.txt.
        testsupport::UnreadableFolder unreadable(sub);
        ASSERT_TRUE(unreadable.ok()) << "the folder could not be made unreadable";
        run = RunCleanup(Root());
    }
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure << "\n" << Notes(run);
    EXPECT_TRUE(Listed(run, rel, "could not be deleted: ")) << Notes(run);
    // Exactly one note must begin with the folder's path. The space after it keeps "sub1" from
    // matching "sub10" and leaves out notes on items inside the folder.
    EXPECT_EQ(std::count_if(run.notDeleted.begin(), run.notDeleted.end(),
                            [&](const std::string& line) { return line.starts_with(sub.string() + " "); }),
              1)
        << Notes(run);
    EXPECT_TRUE(Exists(rel + "/inside.txt"));
    EXPECT_FALSE(fs::exists(file)) << "the file beside it goes";
    EXPECT_FALSE(Exists("src/stray.c"));
}

// The names become part of the test names, where GoogleTest allows no spaces or punctuation, hence
// "Copys".
INSTANTIATE_TEST_SUITE_P(
    Listings, UnreadableFolderTest,
    ::testing::Values(UnreadableCase{"InsideAnUnversionedFolderBeforeItsFile", "junk", true},
                      UnreadableCase{"InsideAnUnversionedFolderAfterItsFile", "junk", false},
                      UnreadableCase{"InTheWorkingCopysRoot", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleanupTest, AnUnversionedFolderBesideANestedWorkingCopyGoesAllButThatAndTheWalkGoesOn) {
    Write("holder/h.txt");
    Write("holder/sub/s.txt");
    // A complete working copy two levels down, inside a folder the outer one does not know:
    // deleting holder as a tree would take the local change in mod.txt with it.
    testsupport::WorkingCopy inner = repo().Checkout(wc().Path("holder/inner"), "project");
    inner.Write("mod.txt", "my change\n");
    inner.Write("stray.txt", "x\n");
    Write("zz-later.txt");
    Write("src/deep/later.c");
    Write("zz-junk/a.txt");

    CleanupRun run = RunCleanup(Root());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_EQ(StatusLines(), (std::set<std::string>{StatusLine('?', "holder")}));
    // stray.txt is absent from the expected tree: the inner working copy is kept but is itself
    // cleaned, and its changed mod.txt survives.
    EXPECT_EQ(testsupport::ReadTree(wc().Path("holder/inner")),
              (testsupport::Tree{{"docs/", ""},
                                 {"keep.txt", "kept\n"},
                                 {"mod.txt", "my change\n"},
                                 {"src/main.c", "int main;\n"},
                                 {"src/deep/util.c", "util\n"}}));
    EXPECT_EQ(inner.Status({}, {"--no-ignore"}), "M       " + inner.Path("mod.txt").string() + "\n");
    EXPECT_TRUE(Listed(run, "holder/inner", "working copy")) << Notes(run);
    EXPECT_EQ(run.notDeleted.size(), 1u) << Notes(run);
    // The log's lines end in CR LF. With a single note, front() is the whole list, so this fixes
    // the exact end of the log.
    EXPECT_TRUE(run.log.ends_with("\r\nNot deleted:\r\n" + run.notDeleted.front() + "\r\n\r\nFinished."))
        << run.log;
}

TEST_F(CleanupTest, AWorkingCopyCheckedOutInsideIsCleanedAsOneNotDeletedWhole) {
    testsupport::WorkingCopy nested = repo().Checkout(wc().Path("nested"), "project");
    nested.Write("mod.txt", "my change\n");
    // Seen from the outer working copy all of nested is unversioned, yet only what nested's own
    // status calls unversioned may go.
    nested.Write("stray.txt", "x\n");
    nested.Write("junk/file.txt", "x\n");

    CleanupRun run = RunCleanup(Root());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_EQ(nested.Read("mod.txt"), "my change\n");
    EXPECT_TRUE(Exists("nested/src/deep/util.c"));
    EXPECT_FALSE(Exists("nested/stray.txt"));
    EXPECT_FALSE(Exists("nested/junk"));
}

TEST_F(CleanupTest, AnExternalIsCleanedAsAWorkingCopyOfItsOwn) {
    // The definition alone puts nothing on disk; the Update that follows fetches project/src into
    // ext, with main.c and deep/util.c.
    wc().PropSet("svn:externals", repo().Url("project/src") + " ext\n");
    wc().Update();
    Write("ext/main.c", "changed\n");
    Write("ext/stray.c");
    Write("ext/deep/stray.c");

    CleanupRun run = RunCleanup(Root());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_EQ(wc().Read("ext/main.c"), "changed\n");
    EXPECT_TRUE(Exists("ext/deep/util.c"));
    EXPECT_FALSE(Exists("ext/stray.c"));
    EXPECT_FALSE(Exists("ext/deep/stray.c"));
}

TEST_F(CleanupTest, AnAdministrativeFolderIsNeverEnteredNorDeletedEvenInsideUnversionedFolders) {
    // "_svn" in a working copy that uses ".svn", and a stray ".svn" inside an unversioned folder.
    Write("_svn/entries", "stray\n");
    Write("src/_svn/file", "stray\n");
    // This .svn holds one stray file and is no real working copy, but the name alone must be
    // enough to keep the whole of junk, file.txt included.
    Write("junk/.svn/file", "stray\n");
    Write("junk/file.txt");

    CleanupRun run = RunCleanup(Root());
    EXPECT_TRUE(Exists("_svn/entries"));
    EXPECT_TRUE(Exists("src/_svn/file"));
    EXPECT_TRUE(Exists("junk/.svn/file"));
    EXPECT_TRUE(Exists("junk/file.txt")) << "a tree holding an administrative folder is left as it is";
    EXPECT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_TRUE(Listed(run, "junk", "was not deleted: it holds the administrative folder .svn"))
        << Notes(run);
}

// Makes folder/name/name/... until the path is longer than the system allows, with a file at the
// bottom; opened folder by folder, since no single path reaches it.
void MakeTooDeepChain(const fs::path& folder) {
    // Long names keep the chain short. From a folder path of 50 characters, with PATH_MAX at 4096,
    // each level adds 201: after 20 levels the length is 4070, so a 21st is made and it reaches
    // 4271.
    const std::string name(200, 'd');
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (size_t length = folder.string().size(); length <= PATH_MAX; length += name.size() + 1) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        // The next level is opened relative to the current one, so the current descriptor may be
        // closed only afterwards; one folder at a time stays open.
        int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
}

// Removes what MakeTooDeepChain made, folder by folder.
void RemoveChain(int parent, const char* name) {
    // A missing name ends the recursion at the bottom of the chain, and O_NOFOLLOW keeps it from
    // passing through a link.
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::unlinkat(fd, "bottom.txt", 0);
    // The level below must be gone first, since a folder can be removed only when empty. Each
    // level keeps its descriptor open until then.
    RemoveChain(fd, std::string(200, 'd').c_str());
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

TEST_F(CleanupTest, APathLongerThanTheSystemAllowsIsRefusedNotCutShort) {
    // Folders alone, so that the walk reaches the chain's end rather than deleting it as a tree.
    fs::create_directories(wc().Path("docs/deep"));
    MakeTooDeepChain(wc().Path("docs/deep"));

    CleanupRun run = RunCleanup(Root());
    EXPECT_EQ(run.outcome, CleanupRun::Failed);
    EXPECT_NE(run.failure.find(" is too long"), std::string::npos) << run.failure;
    // The chain's first folder is still there: the refusal came without deleting the chain from
    // the top.
    EXPECT_TRUE(Exists("docs/deep/" + std::string(200, 'd')));
    // AT_FDCWD lets the first step take an ordinary path; deeper steps go by descriptor, so the
    // length of the whole path no longer matters. docs/deep itself goes too.
    RemoveChain(AT_FDCWD, wc().Path("docs/deep").c_str());

    // Here the folder handed in is itself too long, which must be told as Failed and not as
    // NotWorkingCopy, the answer for a folder that is merely missing.
    CleanupRun tooLong = RunCleanup(Root() + "/" + std::string(PATH_MAX, 'x'));
    EXPECT_EQ(tooLong.outcome, CleanupRun::Failed);
    EXPECT_NE(tooLong.failure.find(" is too long"), std::string::npos);
}

TEST_F(CleanupTest, AWorkingCopyWhoseAdministrativeFolderIsUnderscoreSvnIsCleanedWithThatName) {
    // The name holds for the whole process, so it is chosen before its first Subversion call.
    IVexorClientPtr client;
    ASSERT_TRUE(SUCCEEDED(brask::CreateVexor(client)));
    try {
        // Throws when the process has settled on a name already, as happens when other tests ran
        // in it before; the test then skips.
        brask::SetAdminName(client, "_svn");
    } catch (const com::_com_error&) {
        GTEST_SKIP() << "needs a process of its own (the administrative name is chosen already)";
    }
    IVexorStringListPtr urlAndPath;
    ASSERT_TRUE(SUCCEEDED(urlAndPath.CreateInstance(CLSID_VexorStringList)));
    urlAndPath->Add(com::_bstr_t(repo().Url("project")));
    urlAndPath->Add(com::_bstr_t(Path("under").string()));
    ASSERT_TRUE(SUCCEEDED(
        client->Checkout(urlAndPath, com::_bstr_t(""), com::_bstr_t(""), VARIANT_TRUE, VARIANT_FALSE)));
    // Confirms that the checkout really used the other name; with .svn on disk the rest would test
    // nothing new.
    ASSERT_TRUE(fs::is_directory(Path("under/_svn")));
    ASSERT_FALSE(fs::exists(Path("under/.svn")));
    testsupport::WriteTree(Path("under"),
                           {{"stray.txt", "x\n"}, {"junk/a.txt", "x\n"}, {"docs/.svn/stray", "x\n"}});
    EXPECT_EQ(brask::AdminNameFor(Path("under/src/deep").string()), "_svn");

    CleanupRun run = RunCleanup(Path("under").string());
    ASSERT_EQ(run.outcome, CleanupRun::Done) << run.failure;
    EXPECT_FALSE(fs::exists(Path("under/stray.txt")));
    EXPECT_FALSE(fs::exists(Path("under/junk")));
    EXPECT_TRUE(fs::exists(Path("under/docs/.svn/stray")))
        << "the other administrative name is never entered";
    EXPECT_TRUE(fs::exists(Path("under/src/deep/util.c")));
}

TEST(CleanupNames, TheDotsAndBothAdministrativeNamesAreSkipped) {
    for (const char* name : {".", "..", ".svn", "_svn"})
        EXPECT_TRUE(brask::IsSkippedEntry(name)) << name;
    // Near misses: the whole name must match, in its exact case, and an empty name is not skipped.
    for (const char* name : {"...", ".SVN", "svn", "_svn2", ".svnignore", ""})
        EXPECT_FALSE(brask::IsSkippedEntry(name)) << name;
    EXPECT_TRUE(brask::IsDotEntry(".."));
    EXPECT_FALSE(brask::IsDotEntry(".svn"));
}

TEST(CleanupNames, ATypedFolderTakesBackslashesAsSeparatorsAndLosesTrailingOnes) {
    EXPECT_EQ(brask::FolderFromText("/home/me/wc/"), "/home/me/wc");
    // Unescaped, the text ends in two backslashes. All turn into slashes, giving "/home/me/wc//",
    // and then both trailing ones go.
    EXPECT_EQ(brask::FolderFromText("\\home\\me\\wc\\\\"), "/home/me/wc");
    // The root is nothing but a trailing separator and must keep it, or the result would be empty.
    EXPECT_EQ(brask::FolderFromText("/"), "/");
}

} // namespace
} // namespace cleanuptest
