#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/filetree.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using files_test::ReadFile;
using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

// tree/            a folder to delete, with
//   a.txt           a plain file
//   ro.txt          a read-only file
//   sub/b.txt       a file in a sub-folder
//   locked/c.txt    a file in a read-only folder
//   file-link  ->   outside/keep.txt
//   dir-link   ->   outside
// outside/keep.txt  must survive everything done to the tree
class TreeFixture : public testing::Test {
protected:
    void SetUp() override {
        tree = dir.Path("tree");
        outside = dir.Path("outside");
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        WriteFile(outside + "/keep.txt", "outside");
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        WriteFile(tree + "/a.txt", "a");
        WriteFile(tree + "/ro.txt", "ro");
        ASSERT_EQ(chmod((tree + "/ro.txt").c_str(), 0444), 0);
        ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0755), 0);
        WriteFile(tree + "/sub/b.txt", "b");
        ASSERT_EQ(mkdir((tree + "/locked").c_str(), 0755), 0);
        WriteFile(tree + "/locked/c.txt", "c");
        ASSERT_EQ(chmod((tree + "/locked").c_str(), 0555), 0);
        ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/file-link").c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), (tree + "/dir-link").c_str()), 0);
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadFile(outside + "/keep.txt"), "outside");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(outside))
            ++entries;
        EXPECT_EQ(entries, 1u);
    }

    ScratchDir dir;
    std::string tree;
    std::string outside;
};

TEST_F(TreeFixture, DeleteRemovesEverythingButNothingOutside) {
    ASSERT_TRUE(win::DeleteTree(tree.c_str()));
    EXPECT_FALSE(win::PathFileExistsA(tree.c_str()));
    ExpectOutsideUntouched();

    EXPECT_FALSE(win::DeleteTree(tree.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(TreeFixture, DeletingALinkToAFolderDeletesTheLinkOnly) {
    ASSERT_TRUE(win::DeleteTree((tree + "/dir-link").c_str()));
    EXPECT_FALSE(win::PathFileExistsA((tree + "/dir-link").c_str()));
    EXPECT_FALSE(win::DeleteTree((tree + "/dir-link").c_str()));
    ExpectOutsideUntouched();
    // A trailing slash does not make the call reach through a link either.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/again").c_str()), 0);
    ASSERT_TRUE(win::DeleteTree((tree + "/again/").c_str()));
    ExpectOutsideUntouched();
}

TEST(TreeDelete, TheRootFolderIsRefusedUnderEverySpelling) {
    ScratchDir dir;
    WriteFile(dir.Path("marker"), "stay");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Within a chroot to the scratch folder "/" is that folder, so a slip costs only it.
        if (chroot(dir.Root().c_str()) != 0 || chdir("/") != 0)
            _exit(2);
        const char* const spellings[] = {"/", "//", "/.", "/..", "/./", "/../.", "."};
        int refused = 0;
        for (const char* root : spellings)
            refused +=
                !win::DeleteTree(root) && win::GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED);
        _exit(refused == static_cast<int>(std::size(spellings)) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "chroot is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(dir.Path("marker")), "stay");
}

} // namespace
