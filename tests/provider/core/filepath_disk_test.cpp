// CFilePath on real files: existence, sizes, folders made with their parents, deletion and the
// letter case stored on disk.
#include "provider/core/filepath.h"

#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::WriteFile;

namespace {

class FilePathDisk : public testsupport::SandboxTest {
protected:
    // Takes a path relative to the sandbox root, so that the tests touch only their own folder.
    CFilePath At(std::string_view rel) const { return CFilePath(Path(rel).string().c_str()); }
};

TEST_F(FilePathDisk, ExistsAndIsFolderSeeFilesFoldersAndLinks) {
    WriteFile(Path("f.txt"), "hello");
    sandbox().MakeDir("d");
    // The target is never made. Exists can be true for this link only if it looks at the link
    // itself and doesn't follow it.
    fs::create_symlink(Path("gone"), Path("dangling"));
    fs::create_directory_symlink(Path("d"), Path("dirlink"));

    EXPECT_TRUE(At("f.txt").Exists());
    EXPECT_FALSE(At("f.txt").IsFolder());
    EXPECT_TRUE(At("d").Exists());
    EXPECT_TRUE(At("d").IsFolder());
    EXPECT_TRUE(At("d/").IsFolder());
    // A link is itself, never the folder it points at.
    EXPECT_TRUE(At("dangling").Exists());
    EXPECT_FALSE(At("dangling").IsFolder());
    EXPECT_FALSE(At("dirlink").IsFolder());
    EXPECT_FALSE(At("missing").Exists());
    EXPECT_FALSE(CFilePath().Exists());
}

TEST_F(FilePathDisk, SizesAreSixtyFourBit) {
    WriteFile(Path("small"), "12345");
    EXPECT_EQ(At("small").GetSize(), 5);

    // Sparse: 5 GiB on paper, nothing on the disk.
    const uintmax_t big = (uintmax_t{5} << 30) + 7;
    // The file has to exist before it can be resized. The new size is 5368709127, which doesn't
    // fit 32 bits: cut to 32 bits it would read 1073741831, and the comparison would fail.
    WriteFile(Path("big"), "");
    fs::resize_file(Path("big"), big);
    EXPECT_EQ(At("big").GetSize(), static_cast<int64_t>(big));

    // The answer for a missing file is -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(At("missing").GetSize(), -1);
}

TEST_F(FilePathDisk, CreateFolderMakesTheMissingParents) {
    // Only "a" exists beforehand, so one call has to make both "b" and "c".
    sandbox().MakeDir("a");
    const CFilePath path = At("a/b/c");
    EXPECT_TRUE(path.CreateFolder());
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    // Again: it is there already.
    EXPECT_TRUE(path.CreateFolder());
}

TEST_F(FilePathDisk, CreateFolderFailsWhereAFileIsInTheWay) {
    WriteFile(Path("file"), "x");
    // The file stands first where the folder itself should be, then where one of its parents
    // should be. Both must fail, and the file must still be a file afterwards instead of being
    // replaced.
    EXPECT_FALSE(At("file").CreateFolder());
    EXPECT_FALSE(At("file/sub/deeper").CreateFolder());
    EXPECT_TRUE(fs::is_regular_file(Path("file")));
    EXPECT_FALSE(CFilePath().CreateFolder());
}

TEST_F(FilePathDisk, DeleteRemovesATreeButNothingALinkPointsAt) {
    WriteFile(Path("outside/keep.txt"), "keep");
    WriteFile(Path("tree/a.txt"), "a");
    WriteFile(Path("tree/sub/ro.txt"), "ro");
    // Leaves the file without write permission. Deleting the tree must still succeed, since on
    // POSIX removing a name needs write access to its folder and not to the file.
    fs::permissions(Path("tree/sub/ro.txt"), fs::perms::owner_read);
    // The link sits inside the tree but leads out of it. A deletion that followed it would empty
    // the outside folder, which the last check would notice.
    fs::create_directory_symlink(Path("outside"), Path("tree/sub/link"));

    EXPECT_TRUE(At("tree").Delete());
    // symlink_status looks at the entry itself, so anything left under that name counts, even a
    // link to nothing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("tree"))));
    EXPECT_EQ(testsupport::ReadFile(Path("outside/keep.txt")), "keep");
}

TEST_F(FilePathDisk, DeleteOfAFileOrLinkLeavesTheRest) {
    WriteFile(Path("f.txt"), "x");
    WriteFile(Path("target.txt"), "t");
    fs::create_symlink(Path("target.txt"), Path("link"));

    EXPECT_TRUE(At("f.txt").Delete());
    EXPECT_FALSE(fs::exists(Path("f.txt")));
    EXPECT_TRUE(At("link").Delete());
    // A plain exists would follow the link and report on its target. Asking for the link's own
    // status shows that the link itself is gone, while the target must remain.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("link"))));
    EXPECT_TRUE(fs::exists(Path("target.txt")));

    // Deleting something that isn't there is a failure, unlike CreateFolder, which succeeds when
    // the folder already exists.
    EXPECT_FALSE(At("missing").Delete());
    EXPECT_FALSE(CFilePath().Delete());
}

TEST_F(FilePathDisk, RemoveFolderTreeRefusesWhatIsNoFolder) {
    WriteFile(Path("f.txt"), "x");
    EXPECT_FALSE(RemoveFolderTree(Path("f.txt").c_str()));
    EXPECT_TRUE(fs::exists(Path("f.txt")));
    EXPECT_FALSE(RemoveFolderTree(Path("missing").c_str()));
    EXPECT_FALSE(RemoveFolderTree(""));
    // This call names the real root and not a sandbox path, so the refusal has to come before
    // anything is removed. Keep that in mind when changing the checks in RemoveFolderTree.
    EXPECT_FALSE(RemoveFolderTree("/"));
}

TEST_F(FilePathDisk, FixCaseTakesTheSpellingOnDisk) {
    WriteFile(Path("Work/Sub/File.TXT"), "x");
    const CStr root = sandbox().Root().string();

    // Each of the three parts below the root is spelt in another case than on disk, so folders and
    // file name all have to be looked up.
    CFilePath typed((root + "/work/SUB/file.txt").c_str());
    EXPECT_TRUE(typed.FixCase());
    EXPECT_EQ(typed.GetPath(), root + "/Work/Sub/File.TXT");

    // A name that is not on disk keeps its spelling; the folders above it are still fixed.
    CFilePath missing((root + "/WORK/new.txt").c_str());
    EXPECT_TRUE(missing.FixCase());
    EXPECT_EQ(missing.GetPath(), root + "/Work/new.txt");

    CFilePath top("/");
    // The root has no name that could be looked up, and FixCase answers false.
    EXPECT_FALSE(top.FixCase());
}

TEST_F(FilePathDisk, FixCaseKeepsANameThatSeveralEntriesSpellInOtherCases) {
    // The two names must be able to exist side by side, so this test needs a file system that
    // tells letter case apart.
    WriteFile(Path("Work/a.txt"), "lower");
    WriteFile(Path("Work/A.txt"), "upper");
    const CStr root = sandbox().Root().string();

    // Each name spelt exactly is that file, even beside its other spelling.
    for (const char* name : {"a.txt", "A.txt"}) {
        // The folder is misspelt on purpose. It is corrected to "Work", while the exact file name
        // must not be swapped for its neighbour.
        CFilePath exact((root + "/work/" + name).c_str());
        EXPECT_TRUE(exact.FixCase());
        EXPECT_EQ(exact.GetPath(), root + "/Work/" + name);
    }
    // A third spelling could mean either: it stays as given.
    CFilePath either((root + "/Work/a.TXT").c_str());
    EXPECT_TRUE(either.FixCase());
    EXPECT_EQ(either.GetPath(), root + "/Work/a.TXT");
}

TEST_F(FilePathDisk, FixCaseNeverTakesAnotherEntryForAWildcardName) {
    WriteFile(Path("d/abc"), "x");
    const CStr root = Path("d").string();
    // Taken as a pattern, "a*" would match the existing "abc" and be replaced by it. The name is
    // to be compared literally, so it finds no entry and stays as typed.
    CFilePath typed((root + "/a*").c_str());
    EXPECT_TRUE(typed.FixCase());
    EXPECT_EQ(typed.GetName(), "a*");
}

} // namespace
