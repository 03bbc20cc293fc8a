/*
 * Exercises the Windows-style file calls on a POSIX file system, where the read-only attribute is
 * expressed through write permission bits. The tests work inside a ScratchDir, prepare files with
 * plain POSIX calls and then compare what the win functions report with the real modes, links and
 * contents. Failures are judged by the return value first and by GetLastError straight after it,
 * before another call can replace the code. Tests that compare exact modes after write bits are
 * given back, or after a folder is made, fix the umask first, since the expected numbers depend on
 * it.
 */
#include "platform/win/error.h"
#include "platform/win/files.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using files_test::ModeOf;
using files_test::ReadFile;
using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

// Sets the umask for one test and puts the old one back.
class UmaskScope {
public:
    // umask() returns the mask it replaces, so one call both sets the new mask and yields the one
    // to restore. The mask belongs to the whole process, not to the thread.
    explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
    ~UmaskScope() { umask(old_); }

private:
    mode_t old_;
};

struct ReadOnlyCase {
    mode_t start;
    mode_t mask;
    mode_t afterClear;
};

TEST(FilesAttributes, ReadOnlyRoundTripRestoresWriteBitsByUmask) {
    // Clearing read-only gives write back to the classes that can read, less the umask. 0444 under
    // 002 gains 0220 and becomes 0664; 0440 under 0 becomes 0660 and not 0662, because others had
    // no read bit.
    const ReadOnlyCase cases[] = {
        {0644, 022, 0644}, {0444, 022, 0644}, {0444, 002, 0664}, {0400, 022, 0600}, {0440, 0, 0660},
    };
    for (const ReadOnlyCase& c : cases) {
        ScratchDir dir;
        // Declared after dir, so the old umask is back before the scratch folder is destroyed.
        UmaskScope scope(c.mask);
        const std::string file = dir.Path("f.txt");
        WriteFile(file, "x");
        // chmod ignores the umask, so the file starts with exactly the mode in the table.
        ASSERT_EQ(chmod(file.c_str(), c.start), 0);
        SCOPED_TRACE(testing::Message() << "start " << std::oct << c.start << " umask " << c.mask);

        const DWORD before = win::GetFileAttributesA(file.c_str());
        EXPECT_EQ(before, (c.start & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY);

        ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), before | FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(ModeOf(file) & 0222, 0u);
        EXPECT_EQ(win::GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_READONLY);

        ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), win::GetFileAttributesA(file.c_str()) &
                                                              ~FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(ModeOf(file), c.afterClear);
        EXPECT_EQ(win::GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(FilesAttributes, FolderKeepsDirectoryAttributeThroughReadOnly) {
    ScratchDir dir;
    UmaskScope scope(022);
    const std::string sub = dir.Path("sub");
    ASSERT_TRUE(win::CreateDirectoryA(sub.c_str()));
    // A new folder asks for 0777, and the umask 022 leaves 0755.
    EXPECT_EQ(ModeOf(sub), 0755u);
    EXPECT_EQ(win::GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(win::GetFileAttributesA((sub + "/").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    ASSERT_TRUE(win::SetFileAttributesA(sub.c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf(sub), 0555u);
    EXPECT_EQ(win::GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(win::SetFileAttributesA(sub.c_str(), FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(ModeOf(sub), 0755u);
}

TEST(FilesAttributes, MissingPathsGiveWindowsCodes) {
    ScratchDir dir;
    // Clears any code left by earlier calls, so the one read below must come from the failed
    // lookup.
    win::SetLastError(0);
    EXPECT_EQ(win::GetFileAttributesA(dir.Path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Here the parent itself is missing, which gives the path code; a missing last component alone
    // gives the file code.
    EXPECT_EQ(win::GetFileAttributesA(dir.Path("none/deeper").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(win::PathFileExistsA(dir.Path("none").c_str()));
    EXPECT_FALSE(win::SetFileAttributesA(dir.Path("none").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FilesAttributes, LinksAreReportedAsThemselvesAndNeverChangeTheirTarget) {
    ScratchDir dir;
    const std::string target = dir.Path("target.txt");
    const std::string folder = dir.Path("folder");
    WriteFile(target, "t");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(symlink(target.c_str(), dir.Path("to-file").c_str()), 0);
    ASSERT_EQ(symlink(folder.c_str(), dir.Path("to-folder").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("gone").c_str(), dir.Path("dangling").c_str()), 0);

    // The trailing slash matters: POSIX lookup would follow "to-folder/" into the folder, yet the
    // link itself must be reported. The dangling link counts as existing for the same reason.
    for (const char* name : {"to-file", "to-folder", "to-folder/", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(win::GetFileAttributesA(dir.Path(name).c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
        EXPECT_TRUE(win::PathFileExistsA(dir.Path(name).c_str()));
    }
    // Setting attributes on a link succeeds but changes nothing behind it. Followed, this call
    // would have added write bits to the 0444 target, and the next one would have taken them from
    // the folder.
    EXPECT_TRUE(win::SetFileAttributesA(dir.Path("to-file").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ModeOf(target), 0444u);
    EXPECT_TRUE(win::SetFileAttributesA(dir.Path("to-folder").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf(folder), 0755u);
}

TEST(FilesAttributes, SizeOfSparseFileBeyondFourGigabytes) {
    ScratchDir dir;
    const std::string file = dir.Path("big.bin");
    // 5 GiB + 3 does not fit in 32 bits, so both halves of the reported size are put to use.
    const ULONGLONG size = 5ULL * 1024 * 1024 * 1024 + 3;
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file without writing data, so a file system with sparse files needs
    // hardly any space for it.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);

    ULONGLONG got = 0;
    ASSERT_TRUE(win::GetFileSize64(file.c_str(), &got));
    EXPECT_EQ(got, size);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(win::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    // 5 GiB + 3 is one whole 4 GiB unit in the high half, with 1 GiB + 3 left in the low half.
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, static_cast<DWORD>(1024u * 1024 * 1024 + 3));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);

    // got still holds the big size from above, so the zero for a folder must have been written by
    // this call.
    ASSERT_TRUE(win::GetFileSize64(dir.Root().c_str(), &got));
    EXPECT_EQ(got, 0u);
}

TEST(FilesDelete, ReadOnlyFilesAndFoldersAreRefusedLinksGoAlone) {
    ScratchDir dir;
    const std::string file = dir.Path("ro.txt");
    WriteFile(file, "keep");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // POSIX unlink looks at the folder's permissions and not at the file's, so this refusal needs
    // a check of the file's own mode.
    EXPECT_FALSE(win::DeleteFileA(file.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(file), "keep");

    ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(win::DeleteFileA(file.c_str()));
    EXPECT_FALSE(win::PathFileExistsA(file.c_str()));
    EXPECT_FALSE(win::DeleteFileA(file.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(win::DeleteFileA(dir.Path("home").c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    const std::string target = dir.Path("target.txt");
    WriteFile(target, "target");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(symlink(target.c_str(), dir.Path("link").c_str()), 0);
    // The target is read-only, but only the link is judged and removed, so the delete goes
    // through.
    EXPECT_TRUE(win::DeleteFileA(dir.Path("link").c_str()));
    EXPECT_FALSE(files_test::IsLink(dir.Path("link")));
    EXPECT_EQ(ReadFile(target), "target");
}

TEST(FilesFolders, CreateGivesWindowsCodes) {
    ScratchDir dir;
    const std::string sub = dir.Path("sub");
    ASSERT_TRUE(win::CreateDirectoryA(sub.c_str()));
    EXPECT_FALSE(win::CreateDirectoryA(sub.c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(win::CreateDirectoryA(dir.Path("none/sub").c_str()));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(win::PathFileExistsA(sub.c_str()));
}

TEST(FilesPaths, BackslashesBecomeSlashes) {
    EXPECT_EQ(win::ToSlashes("C:\\work\\a b\\x.c"), "C:/work/a b/x.c");
    EXPECT_EQ(win::ToSlashes("/already/posix"), "/already/posix");
}

} // namespace
