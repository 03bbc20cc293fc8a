// Temporary files and folders: made in the user's temporary folder with the system's prefix, unique
// across threads, and handed over as made rather than deleted to be made again later.
#include "provider/core/filepath.h"

#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempNames : public testsupport::SandboxTest {
protected:
    // TMPDIR of the sandbox, as the names are made there.
    std::string TempFolder() { return sandbox().Tmp().string(); }
};

TEST_F(TempNames, TempFileIsMadeEmptyAndKept) {
    CFilePath path;
    ASSERT_TRUE(MakeTempFilePath(path));

    EXPECT_EQ(path.GetFolder(), TempFolder());
    EXPECT_EQ(path.GetName().substr(0, 3), "KwH");
    EXPECT_EQ(path.GetName().substr(path.GetName().size() - 4), ".tmp");
    // The file is there, empty and the caller's: nobody else can have taken the name meanwhile.
    ASSERT_TRUE(fs::is_regular_file(path.GetPath().c_str()));
    EXPECT_EQ(fs::file_size(path.GetPath().c_str()), 0u);
}

TEST_F(TempNames, TempFilesAreUniqueAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 40;
    std::mutex mutex;
    std::set<std::string> names;
    int failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                CFilePath path;
                const bool made = MakeTempFilePath(path);
                std::lock_guard<std::mutex> hold(mutex);
                if (made)
                    names.insert(path.GetPath());
                else
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kEach));
    for (const auto& name : names)
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
}

TEST_F(TempNames, TempFolderIsMadeWithoutTheTmpEnding) {
    CFilePath first;
    CFilePath second;
    ASSERT_TRUE(CreateTempFolder(first));
    ASSERT_TRUE(CreateTempFolder(second));

    EXPECT_NE(first.GetPath(), second.GetPath());
    for (const CFilePath& folder : {first, second}) {
        EXPECT_EQ(folder.GetFolder(), TempFolder());
        EXPECT_EQ(folder.GetName().substr(0, 3), "KwH");
        EXPECT_EQ(folder.GetName().find(".tmp"), std::string::npos);
        EXPECT_TRUE(fs::is_directory(folder.GetPath().c_str()));
        EXPECT_TRUE(fs::is_empty(folder.GetPath().c_str()));
    }
    // The file that reserved each name is gone again: only the two folders are left.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(TempFolder()))
        left.insert(entry.path().string());
    EXPECT_EQ(left, (std::set<std::string>{first.GetPath(), second.GetPath()}));
}

TEST_F(TempNames, NoTemporaryFolderMeansNoName) {
    sandbox().Env().Set("TMPDIR", Path("does-not-exist").string());
    CFilePath path;
    EXPECT_FALSE(MakeTempFilePath(path));
    EXPECT_FALSE(CreateTempFolder(path));
    EXPECT_FALSE(fs::exists(Path("does-not-exist")));
}

} // namespace
