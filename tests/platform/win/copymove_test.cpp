/*
 * Exercises copying and moving files through the Windows-style calls on a Linux file system,
 * checking the result, the last error and what is left on disk. Each test builds its files in its
 * own scratch folder and sets modes, times and links with POSIX calls, so the state is not
 * produced by the code under test. After a refused call the tests mostly read the files back,
 * since a failure must not damage source or target. Moves between file systems need a second
 * device and are skipped where none is found.
 */
#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/filetime.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using files_test::IsLink;
using files_test::ModeOf;
using files_test::ReadFile;
using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

std::string LinkText(const std::string& path) {
    // The error_code overload does not throw: a path that is not a link gives an empty string, and
    // the comparison fails instead.
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

// Counts direct entries of any kind, hidden ones included, so a temporary file left by a copy or
// move shows up as one too many.
size_t EntriesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(FilesCopy, FailIfExistsKeepsTargetOtherwiseReplaced) {
    ScratchDir dir;
    const std::string src = dir.Path("home/src.txt");
    const std::string dst = dir.Path("home/dst.txt");
    WriteFile(src, "new content");
    WriteFile(dst, "old");

    // TRUE asks to fail if the target exists. The copy reports ERROR_FILE_EXISTS here, while a
    // move onto an existing target reports ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(win::CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(dst), "old");

    EXPECT_TRUE(win::CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ReadFile(dst), "new content");
    EXPECT_EQ(ReadFile(src), "new content");
    EXPECT_EQ(EntriesIn(dir.Path("home")), 2u) << "no temporary file may be left beside the target";

    // With no target in the way, the same TRUE flag does not stop the copy.
    EXPECT_TRUE(win::CopyFileA(src.c_str(), dir.Path("home/fresh.txt").c_str(), TRUE));
    EXPECT_EQ(ReadFile(dir.Path("home/fresh.txt")), "new content");
}

TEST(FilesCopy, KeepsModeAndLastWriteTime) {
    ScratchDir dir;
    const std::string src = dir.Path("src.txt");
    const std::string dst = dir.Path("dst.txt");
    WriteFile(src, "abc");
    // The access and modification times, in that order. A fixed time in the past cannot be
    // mistaken for the moment of copying.
    const timespec when[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), when, 0), 0);
    // The copy must end up read-only as well, although its content and time have to be written
    // first.
    ASSERT_EQ(chmod(src.c_str(), 0444), 0);

    ASSERT_TRUE(win::CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(ModeOf(dst), 0444u);
    struct stat written {};
    ASSERT_EQ(stat(dst.c_str(), &written), 0);
    EXPECT_EQ(written.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(written.st_mtim.tv_nsec, 0);
}

TEST(FilesCopy, RefusesReadOnlyTargetAndFolders) {
    ScratchDir dir;
    const std::string src = dir.Path("src.txt");
    const std::string dst = dir.Path("dst.txt");
    WriteFile(src, "new");
    WriteFile(dst, "old");
    // The refusal has to come from the file's mode: replacing a file by rename needs write
    // permission on the folder only, so the system would not object by itself.
    ASSERT_EQ(chmod(dst.c_str(), 0444), 0);
    EXPECT_FALSE(win::CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(dst), "old");

    EXPECT_FALSE(win::CopyFileA(src.c_str(), dir.Path("home").c_str(), FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A folder as source is refused like a folder as target; neither is copied into or recursed
    // through.
    EXPECT_FALSE(win::CopyFileA(dir.Path("home").c_str(), dir.Path("copy").c_str(), FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(win::CopyFileA(dir.Path("none").c_str(), dir.Path("copy").c_str(), FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The source exists and the target's folder does not, which gives the path error, not the file
    // error of the missing source above.
    EXPECT_FALSE(win::CopyFileA(src.c_str(), dir.Path("none/copy").c_str(), FALSE));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesCopy, NeverWritesThroughALinkAndCopiesLinksAsLinks) {
    ScratchDir dir;
    const std::string outside = dir.Path("outside.txt");
    WriteFile(outside, "precious");
    const std::string src = dir.Path("home/src.txt");
    WriteFile(src, "new");
    const std::string dst = dir.Path("home/dst");
    // The target name is a link to a file elsewhere. Opening it for writing would follow the link
    // and overwrite "precious".
    ASSERT_EQ(symlink(outside.c_str(), dst.c_str()), 0);

    // The link itself is replaced by a regular file, and the file it pointed to keeps its content.
    ASSERT_TRUE(win::CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_FALSE(IsLink(dst));
    EXPECT_EQ(ReadFile(dst), "new");
    EXPECT_EQ(ReadFile(outside), "precious");

    const std::string link = dir.Path("home/link");
    // The link text is relative and must be copied as it stands, neither resolved to a full path
    // nor followed to the content.
    ASSERT_EQ(symlink("../outside.txt", link.c_str()), 0);
    ASSERT_TRUE(win::CopyFileA(link.c_str(), dir.Path("home/link-copy").c_str(), TRUE));
    EXPECT_TRUE(IsLink(dir.Path("home/link-copy")));
    EXPECT_EQ(LinkText(dir.Path("home/link-copy")), "../outside.txt");
}

TEST(FilesMove, NoReplaceThenReplace) {
    ScratchDir dir;
    const std::string a = dir.Path("a.txt");
    const std::string b = dir.Path("b.txt");
    WriteFile(a, "A");
    WriteFile(b, "B");

    // Without MOVEFILE_REPLACE_EXISTING an existing target stops the move, and both files stay.
    EXPECT_FALSE(win::MoveFileA(a.c_str(), b.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFile(a), "A");
    EXPECT_EQ(ReadFile(b), "B");

    EXPECT_TRUE(win::MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(win::PathFileExistsA(a.c_str()));
    EXPECT_EQ(ReadFile(b), "A");

    EXPECT_TRUE(win::MoveFileA(b.c_str(), a.c_str()));
    EXPECT_EQ(ReadFile(a), "A");
    EXPECT_FALSE(win::PathFileExistsA(b.c_str()));
    // The move just before took b.txt away, so now the source is what is missing.
    EXPECT_FALSE(win::MoveFileA(b.c_str(), a.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FilesMove, FoldersMoveButAreNeverReplaced) {
    ScratchDir dir;
    const std::string from = dir.Path("from");
    ASSERT_EQ(mkdir(from.c_str(), 0755), 0);
    WriteFile(from + "/inner.txt", "inner");
    ASSERT_EQ(mkdir(dir.Path("empty").c_str(), 0755), 0);

    // The target folder is empty on purpose: a plain POSIX rename would replace an empty folder,
    // so this has to be refused explicitly. The error depends on the flag: ERROR_ALREADY_EXISTS
    // without replace, ERROR_ACCESS_DENIED with it.
    EXPECT_FALSE(win::MoveFileA(from.c_str(), dir.Path("empty").c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(win::MoveFileExA(from.c_str(), dir.Path("empty").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(from + "/inner.txt"), "inner");

    WriteFile(dir.Path("file.txt"), "f");
    EXPECT_FALSE(
        win::MoveFileExA(dir.Path("file.txt").c_str(), dir.Path("empty").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    EXPECT_TRUE(win::MoveFileA(from.c_str(), dir.Path("To").c_str()));
    EXPECT_EQ(ReadFile(dir.Path("To/inner.txt")), "inner");
}

TEST(FilesMove, ReplaceRefusesReadOnlyTarget) {
    ScratchDir dir;
    WriteFile(dir.Path("a"), "A");
    WriteFile(dir.Path("b"), "B");
    ASSERT_EQ(chmod(dir.Path("b").c_str(), 0444), 0);
    EXPECT_FALSE(win::MoveFileExA(dir.Path("a").c_str(), dir.Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(dir.Path("b")), "B");
    // The target "c" is free, so the flag alone causes the refusal: a move put off until restart
    // is rejected as a bad parameter.
    EXPECT_FALSE(win::MoveFileExA(dir.Path("a").c_str(), dir.Path("c").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A second file system for the cross-device cases: /dev/shm when it is one.
class OtherFileSystem {
public:
    // Leaves root_ empty when either path cannot be examined, both are on the same device, or no
    // folder can be made; callers take an empty Root as the sign to skip.
    explicit OtherFileSystem(const std::string& near) {
        struct stat a {
        }, b{};
        // mkdtemp writes the final name over the six X characters in place, so the string must be
        // writable and is kept as the root afterwards.
        std::string pattern = "/dev/shm/zarnik-files-XXXXXX";
        if (stat(near.c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev ||
            !mkdtemp(pattern.data()))
            return;
        root_ = pattern;
    }
    ~OtherFileSystem() {
        // Takes an error_code so that a failed clean-up does not throw out of a destructor.
        std::error_code ec;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

TEST(FilesMove, AcrossFileSystemsCopiesWithoutReplacing) {
    ScratchDir dir;
    OtherFileSystem other(dir.Root());
    if (other.Root().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string src = dir.Path("moving.txt");
    WriteFile(src, "payload");
    ASSERT_EQ(chmod(src.c_str(), 0640), 0);
    const std::string taken = other.Root() + "/taken.txt";
    WriteFile(taken, "keep");

    // Flags of 0 lack MOVEFILE_COPY_ALLOWED, so a move that cannot be a rename fails. MoveFileA
    // does allow the copy, as the move to moved.txt below shows.
    EXPECT_FALSE(win::MoveFileExA(src.c_str(), (other.Root() + "/x").c_str(), 0));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
    EXPECT_FALSE(win::MoveFileA(src.c_str(), taken.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFile(taken), "keep");
    EXPECT_EQ(ReadFile(src), "payload");

    const std::string dst = other.Root() + "/moved.txt";
    ASSERT_TRUE(win::MoveFileA(src.c_str(), dst.c_str()));
    EXPECT_FALSE(win::PathFileExistsA(src.c_str()));
    EXPECT_EQ(ReadFile(dst), "payload");
    EXPECT_EQ(ModeOf(dst), 0640u);
    // The two are taken.txt and moved.txt: neither the refused move to "x" nor a temporary file
    // left anything behind.
    EXPECT_EQ(EntriesIn(other.Root()), 2u);

    // The copy that stands in for a rename covers files only; a folder is refused even by
    // MoveFileA.
    const std::string folder = dir.Path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(win::MoveFileA(folder.c_str(), (other.Root() + "/folder").c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
}

// Makes a file undeletable (even by root) while it lives, where the file system allows.
class Immutable {
public:
    // Setting the flag needs privileges and file system support, so callers must check ok() and
    // skip when it is false.
    explicit Immutable(const std::string& path) : path_(path) { ok_ = Set(true); }
    // Clears the flag only if it was set here. This must happen before the scratch folder is
    // removed, so the object has to be declared after the ScratchDir, as locals are destroyed in
    // reverse order.
    ~Immutable() {
        if (ok_)
            Set(false);
    }
    bool ok() const { return ok_; }

private:
    bool Set(bool on) {
        // Reading access is enough to change the flags, and it still works once the file is
        // immutable, which clearing the flag needs.
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Nothing is written if the flags could not be read; otherwise flags would hold just this
        // change to 0 and wipe the file's other attributes.
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }
    std::string path_;
    bool ok_ = false;
};

TEST(FilesMove, AcrossFileSystemsASourceThatStaysLeavesTheTargetAsItWas) {
    ScratchDir dir;
    OtherFileSystem other(dir.Root());
    if (other.Root().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string src = dir.Path("stuck.txt");
    WriteFile(src, "new");
    // Made after WriteFile, because an immutable file can no longer be written.
    Immutable stuck(src);
    if (!stuck.ok())
        GTEST_SKIP() << "the file system cannot make a file undeletable here";
    const std::string target = other.Root() + "/target.txt";
    WriteFile(target, "old");
    const std::string fresh = other.Root() + "/fresh.txt";

    // The content can be copied over but the source cannot be deleted. The move must then fail as
    // a whole, with the old target still in place rather than two copies of the new content.
    EXPECT_FALSE(
        win::MoveFileExA(src.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(target), "old");
    // The same failure with no earlier target: the new copy must be gone again.
    EXPECT_FALSE(win::MoveFileA(src.c_str(), fresh.c_str()));
    EXPECT_FALSE(win::PathFileExistsA(fresh.c_str()));
    EXPECT_EQ(ReadFile(src), "new");
    // Only target.txt remains, so neither attempt left a temporary or backup file.
    EXPECT_EQ(EntriesIn(other.Root()), 1u);
}

} // namespace
