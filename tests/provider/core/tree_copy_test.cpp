// Copying folder trees: content, links copied as links, read-only folders, and failures that are
// reported as failures.
#include "provider/core/filepath.h"
#include "provider/core/message_box.h"

#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Copies small trees inside the sandbox and checks both the result on disk and what the user is
// told. SetUp installs RecordBox as the message box handler, so a box raised by the copy ends up
// in ShownBoxes instead of on screen. Two entry points are used: CFilePath::CopyFolderTo, which
// makes a missing target, and CopyFolderTree, which needs one that exists. Tests that change
// permissions put them back, so that the sandbox folders can be written to again.
struct ShownBox {
    std::string text;
    std::string caption;
    UINT style;
    MessageBoxKind kind;
};

// The handler is a plain function and cannot carry a fixture pointer, so the list is a static that
// both reach. It outlives each test, hence the clear in SetUp.
std::vector<ShownBox>& ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

// Answers IDOK at once, so a copy that reports a failure goes on without waiting for anyone.
int RecordBox(MessageBoxKind kind, HWND, const char* text, const char* caption, UINT style) {
    ShownBoxes().push_back({text, caption, style, kind});
    return IDOK;
}

class TreeCopy : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ShownBoxes().clear();
        SetMessageBoxHandler(&RecordBox);
    }
    // Later tests in the same process must not report into this list.
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    CFilePath At(std::string_view rel) const { return CFilePath(Path(rel).string().c_str()); }
};

TEST_F(TreeCopy, CopiesFilesFoldersAndLinksAsLinks) {
    WriteFile(Path("outside/secret.txt"), "outside");
    testsupport::WriteTree(Path("src"),
                           {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"sub/deep/c.txt", "c"}, {"empty/", ""}});
    // One link has a full path to a folder outside the tree and the other a relative file name.
    // Following the first would copy secret.txt; rewriting the second would lose the plain "a.txt"
    // expected below.
    fs::create_directory_symlink(Path("outside"), Path("src/sub/folderlink"));
    fs::create_symlink("a.txt", Path("src/filelink"));

    // Neither "new" nor "new/dst" exists yet, so the missing parent has to be made too.
    ASSERT_TRUE(At("src").CopyFolderTo(At("new/dst")));

    EXPECT_EQ(ReadFile(Path("new/dst/a.txt")), "a");
    EXPECT_EQ(ReadFile(Path("new/dst/sub/deep/c.txt")), "c");
    EXPECT_TRUE(fs::is_directory(Path("new/dst/empty")));
    // The links stay links with their own targets; nothing behind them was copied.
    ASSERT_TRUE(fs::is_symlink(Path("new/dst/sub/folderlink")));
    EXPECT_EQ(fs::read_symlink(Path("new/dst/sub/folderlink")), Path("outside"));
    ASSERT_TRUE(fs::is_symlink(Path("new/dst/filelink")));
    EXPECT_EQ(fs::read_symlink(Path("new/dst/filelink")), "a.txt");
    EXPECT_TRUE(ShownBoxes().empty());
}

// The copy carries over the folders' missing write permission. Applied when the folder is made, it
// would keep f.txt from being created, so it has to come after the contents.
TEST_F(TreeCopy, ReadOnlyFoldersAreFilledBeforeTheyBecomeReadOnly) {
    WriteFile(Path("src/locked/f.txt"), "f");
    fs::permissions(Path("src/locked"), fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(Path("src"), fs::perms::owner_read | fs::perms::owner_exec);

    // Kept in a variable rather than asserted here: a fatal failure would leave the source folders
    // read-only.
    const bool copied = At("src").CopyFolderTo(At("dst"));

    fs::permissions(Path("src"), fs::perms::owner_all);
    fs::permissions(Path("src/locked"), fs::perms::owner_all);
    ASSERT_TRUE(copied);
    EXPECT_EQ(ReadFile(Path("dst/locked/f.txt")), "f");
    // True when any of the three write bits is set, so a folder passes as read-only only if owner,
    // group and others all lack it.
    const auto isWritable = [](const fs::path& p) {
        return (fs::status(p).permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                               fs::perms::others_write)) != fs::perms::none;
    };
    EXPECT_FALSE(isWritable(Path("dst/locked")));
    EXPECT_FALSE(isWritable(Path("dst")));
    fs::permissions(Path("dst"), fs::perms::owner_all);
    fs::permissions(Path("dst/locked"), fs::perms::owner_all);
}

TEST_F(TreeCopy, AFileThatCannotBeCopiedIsShownAndTheCopyFails) {
    testsupport::WriteTree(Path("src"), {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    // A read-only file in the target is refused, as on Windows.
    WriteFile(Path("dst/b.txt"), "old b");
    fs::permissions(Path("dst/b.txt"), fs::perms::owner_read);

    // One failure makes the whole result false but does not stop the loop: a.txt and c.txt still
    // arrive, and b.txt keeps its old text.
    EXPECT_FALSE(CopyFolderTree(Path("src").c_str(), Path("dst").c_str()));

    // The rest was still copied, and the failed file was named to the user.
    EXPECT_EQ(ReadFile(Path("dst/a.txt")), "new a");
    EXPECT_EQ(ReadFile(Path("dst/c.txt")), "new c");
    EXPECT_EQ(ReadFile(Path("dst/b.txt")), "old b");
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].caption, "Warning");
    // The mask keeps only the icon bits of the style; the button bits are not compared.
    EXPECT_EQ(ShownBoxes()[0].style & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
    // A plain box, not the kit's.
    EXPECT_EQ(ShownBoxes()[0].kind, MessageBoxKind::Plain);
    // The path at the end is that of the source file, not of the read-only target that refused the
    // copy.
    EXPECT_EQ(ShownBoxes()[0].text, "Error in copying file. Probably it is the file name encoding problem.\n"
                                    "Please check that your system support the locale of file name.\n"
                                    "Erroneous file is shown below:\n\n" +
                                        Path("src/b.txt").string());
}

// A file holds the name the subfolder needs. The copy neither replaces nor deletes it.
TEST_F(TreeCopy, AFolderInTheWayEndsTheCopyWithFalse) {
    WriteFile(Path("src/sub/x.txt"), "x");
    WriteFile(Path("dst/sub"), "a file where the folder should go");
    EXPECT_FALSE(CopyFolderTree(Path("src").c_str(), Path("dst").c_str()));
    EXPECT_EQ(ReadFile(Path("dst/sub")), "a file where the folder should go");
}

// Folders are merged: x.txt is overwritten, while other.txt, which the source lacks, survives.
TEST_F(TreeCopy, AnExistingTargetFolderIsFilled) {
    WriteFile(Path("src/sub/x.txt"), "new x");
    WriteFile(Path("dst/sub/x.txt"), "old x");
    WriteFile(Path("dst/sub/other.txt"), "other");
    EXPECT_TRUE(CopyFolderTree(Path("src").c_str(), Path("dst").c_str()));
    EXPECT_EQ(ReadFile(Path("dst/sub/x.txt")), "new x");
    EXPECT_EQ(ReadFile(Path("dst/sub/other.txt")), "other");
}

// Covers a missing source and a source that is a file. Both give false without a box, unlike a
// single file that fails during a copy.
TEST_F(TreeCopy, ASourceThatCannotBeListedIsAFailure) {
    sandbox().MakeDir("dst");
    EXPECT_FALSE(CopyFolderTree(Path("missing").c_str(), Path("dst").c_str()));
    WriteFile(Path("file"), "x");
    EXPECT_FALSE(CopyFolderTree(Path("file").c_str(), Path("dst").c_str()));
    EXPECT_FALSE(At("missing").CopyFolderTo(At("dst2")));
    EXPECT_TRUE(ShownBoxes().empty());
}

// CopyFolderTree does not create its top target. The failure is found before the files are tried,
// otherwise two files would mean two boxes.
TEST_F(TreeCopy, AMissingTargetIsAFailureWithoutABoxPerFile) {
    testsupport::WriteTree(Path("src"), {{"a.txt", "a"}, {"b.txt", "b"}});
    EXPECT_FALSE(CopyFolderTree(Path("src").c_str(), Path("nowhere").c_str()));
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

// A target below the source would become part of what is being copied. The source itself is
// refused as well, and so is "src/new", which does not exist yet, so the check cannot rely on the
// target being there.
TEST_F(TreeCopy, ATargetInsideTheSourceIsRefused) {
    WriteFile(Path("src/a.txt"), "a");
    sandbox().MakeDir("src/inner");
    EXPECT_FALSE(CopyFolderTree(Path("src").c_str(), Path("src/inner").c_str()));
    EXPECT_FALSE(CopyFolderTree(Path("src").c_str(), Path("src").c_str()));
    EXPECT_FALSE(At("src").CopyFolderTo(At("src/new")));
    EXPECT_FALSE(fs::exists(Path("src/inner/a.txt")));
    EXPECT_FALSE(fs::exists(Path("src/new/a.txt")));
}

// Nothing to copy is a success, and the target folder is still made.
TEST_F(TreeCopy, AnEmptySourceCopiesNothingAndSucceeds) {
    sandbox().MakeDir("src");
    EXPECT_TRUE(At("src").CopyFolderTo(At("dst")));
    EXPECT_TRUE(fs::is_directory(Path("dst")));
    EXPECT_TRUE(fs::is_empty(Path("dst")));
}

} // namespace
