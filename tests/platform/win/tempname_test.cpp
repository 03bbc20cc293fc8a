/*
 * Checks how temporary folders and file names are formed, and that a created file goes to one
 * caller alone. GetTempPathA supplies the folder from TMPDIR, GetTempFileNameA writes folder,
 * prefix, hex number and .tmp into a MAX_PATH buffer, and CreateTempFileFrom searches from a given
 * start number and returns the name in a std::string. Tests begin with a ScratchDir, whose tmp
 * folder is expected to be where TMPDIR points. The later ones let threads and processes compete
 * for names, then compare names or contents.
 */
#include "platform/win/error.h"
#include "platform/win/tempname.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using files_test::ModeOf;
using files_test::ReadFile;
using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

std::string TempPath() {
    char buffer[MAX_PATH];
    // On success the returned length leaves out the terminating zero, so it can size the string
    // directly. A value of MAX_PATH or more would mean the path did not fit.
    const DWORD n = win::GetTempPathA(MAX_PATH, buffer);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, static_cast<DWORD>(MAX_PATH));
    return std::string(buffer, n);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(TempNames, TempPathComesFromTmpdirWithTrailingSlash) {
    ScratchDir dir;
    EXPECT_EQ(TempPath(), dir.Path("tmp/"));
    // This value already ends in a slash, so a second one must not be added.
    setenv("TMPDIR", (dir.Path("tmp") + "/").c_str(), 1);
    EXPECT_EQ(TempPath(), dir.Path("tmp/"));
    // A relative folder is not used; like an unset variable, it falls back to /tmp/.
    setenv("TMPDIR", "relative/dir", 1);
    EXPECT_EQ(TempPath(), "/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(TempPath(), "/tmp/");

    char small[3];
    // When the buffer is too small, the result is the size needed including the zero, unlike the
    // length returned on success.
    EXPECT_EQ(win::GetTempPathA(sizeof small, small), 6u); // "/tmp/" and its zero
}

TEST(TempNames, NameIsFolderPrefixHexAndTmpAndTheFileIsMadeEmpty) {
    ScratchDir dir;
    const std::string folder = TempPath();
    char name[MAX_PATH];
    // Number 0 asks the function to pick a number and create the file. The prefix is cut to three
    // characters and the number is printed in uppercase hex without padding, so 0x1F would give
    // KwH1F.tmp.
    const UINT number = win::GetTempFileNameA(folder.c_str(), "KwHalvyn", 0, name);
    ASSERT_NE(number, 0u);
    const std::string text = name;
    char hex[16];
    snprintf(hex, sizeof hex, "%X", number);
    EXPECT_EQ(text, folder + "KwH" + hex + ".tmp");
    EXPECT_TRUE(std::regex_match(text.substr(folder.size()), std::regex("KwH[0-9A-F]{1,8}\\.tmp")));
    EXPECT_EQ(ReadFile(text), "");
    EXPECT_EQ(ModeOf(text), 0600u);

    // A folder without the trailing slash gets one.
    std::string bare = folder;
    bare.pop_back();
    ASSERT_NE(win::GetTempFileNameA(bare.c_str(), "ab", 0, name), 0u);
    // Searching backwards from position 0 is a starts-with test; the chosen number is not known in
    // advance.
    EXPECT_EQ(std::string(name).rfind(folder + "ab", 0), 0u);
}

TEST(TempNames, GivenNumberOnlyFormsTheName) {
    ScratchDir dir;
    const std::string folder = TempPath();
    char name[MAX_PATH];
    // A nonzero number comes back unchanged and no file is created, so the name may already be in
    // use.
    EXPECT_EQ(win::GetTempFileNameA(folder.c_str(), "KwHalvyn", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::string(name), folder + "KwH1A2B.tmp");
    EXPECT_FALSE(std::filesystem::exists(name));
    // The return value keeps all of 0x51234 although the name holds just 1234.
    EXPECT_EQ(win::GetTempFileNameA(folder.c_str(), "x", 0x51234, name), 0x51234u);
    EXPECT_EQ(std::string(name), folder + "x1234.tmp"); // low 16 bits, as Win32
}

TEST(TempNames, PrefixIsThreeCharactersAndStaysInTheFolder) {
    ScratchDir dir;
    const std::string folder = TempPath();
    char name[MAX_PATH];
    // Characters are counted, not bytes: these letters take two bytes each in UTF-8, so a cut
    // after three bytes would split the second. Passing 1 keeps this call from making a file,
    // which the emptiness check below relies on.
    ASSERT_NE(win::GetTempFileNameA(folder.c_str(), "ЖЁЛТЫЙ", 1, name), 0u);
    EXPECT_EQ(std::string(name), folder + "ЖЁЛ1.tmp");
    // A separator in the prefix could lead out of the folder, so both kinds of slash are refused.
    EXPECT_EQ(win::GetTempFileNameA(folder.c_str(), "../x", 0, name), 0u);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(win::GetTempFileNameA(folder.c_str(), "a\\b", 0, name), 0u);
    EXPECT_TRUE(FilesIn(folder).empty());
    // A null prefix is allowed. This call creates a file, so it has to come after the emptiness
    // check.
    ASSERT_NE(win::GetTempFileNameA(folder.c_str(), nullptr, 0, name), 0u);
}

TEST(TempNames, FailuresLeaveNothingBehind) {
    ScratchDir dir;
    char name[MAX_PATH];
    EXPECT_EQ(win::GetTempFileNameA(dir.Path("none").c_str(), "KwH", 0, name), 0u);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A single name of 240 characters can still be created, but with the scratch path before it
    // the folder is too long for GetTempFileNameA.
    const std::string deep = dir.Path("tmp/" + std::string(240, 'd'));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    EXPECT_EQ(win::GetTempFileNameA(deep.c_str(), "KwH", 0, name), 0u);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_TRUE(FilesIn(deep).empty());
    // Without the length limit the same folder serves.
    std::string out;
    EXPECT_NE(win::CreateTempFileFrom(deep, "KwH", 7, out), 0u);
    EXPECT_EQ(out, deep + "/KwH7.tmp");
}

TEST(TempNames, TakenNamesAreSkippedNeverOverwritten) {
    ScratchDir dir;
    const std::string folder = dir.Path("tmp");
    WriteFile(folder + "/KwH1000.tmp", "precious one");
    WriteFile(folder + "/KwH1001.tmp", "precious two");
    // A link whose target does not exist still takes its name. Creating through it would make
    // `elsewhere`, which is checked below.
    ASSERT_EQ(symlink((folder + "/elsewhere").c_str(), (folder + "/KwH1002.tmp").c_str()), 0);

    std::string out;
    EXPECT_EQ(win::CreateTempFileFrom(folder, "KwHalvyn", 0x1000, out), 0x1003u);
    EXPECT_EQ(out, folder + "/KwH1003.tmp");
    EXPECT_EQ(ReadFile(folder + "/KwH1000.tmp"), "precious one");
    EXPECT_EQ(ReadFile(folder + "/KwH1001.tmp"), "precious two");
    EXPECT_FALSE(std::filesystem::exists(folder + "/elsewhere"));

    // Numbers wrap past the top and never use 0.
    WriteFile(folder + "/KwHFFFFFFFF.tmp", "top");
    // The top number is taken and adding 1 wraps to 0, which is skipped because 0 is the failure
    // result, so 1 is the first free number.
    EXPECT_EQ(win::CreateTempFileFrom(folder, "KwH", 0xFFFFFFFFu, out), 1u);
    EXPECT_EQ(ReadFile(folder + "/KwHFFFFFFFF.tmp"), "top");
}

// Each creator writes its own tag into the files it got; a file handed out
// twice would show one creator's tag too few.
void CheckTags(const std::string& folder, const std::map<std::string, int>& expected, size_t others) {
    std::map<std::string, int> seen;
    size_t count = 0;
    for (const std::string& name : FilesIn(folder)) {
        ++count;
        seen[ReadFile(folder + "/" + name)]++;
    }
    for (const auto& [tag, n] : expected)
        EXPECT_EQ(seen[tag], n) << tag;
    size_t total = others;
    for (const auto& entry : expected)
        total += static_cast<size_t>(entry.second);
    EXPECT_EQ(count, total);
}

TEST(TempNames, ManyThreadsFromTheSameStartGetDistinctFiles) {
    ScratchDir dir;
    const std::string folder = dir.Path("tmp");
    // These two files lie in the range the threads search, so their names must be skipped and
    // their content must survive.
    WriteFile(folder + "/KwH5000.tmp", "pre");
    WriteFile(folder + "/KwH5007.tmp", "pre");
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string name;
                if (win::CreateTempFileFrom(folder, "KwHalvyn", 0x5000, name) == 0)
                    return;
                WriteFile(name, "thread" + std::to_string(t));
                // Each thread appends to its own inner vector and the outer one is not resized, so
                // no lock is needed. A failed creation shows up later as a short list.
                got[t].push_back(name);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> all;
    std::map<std::string, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(got[t].size(), static_cast<size_t>(kEach));
        all.insert(got[t].begin(), got[t].end());
        expected["thread" + std::to_string(t)] = kEach;
    }
    // The set drops repeated names, so it reaches 320 only if no name was given out twice.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    expected["pre"] = 2;
    CheckTags(folder, expected, 0);
}

TEST(TempNames, ManyThreadsWithRandomStartsGetDistinctFiles) {
    ScratchDir dir;
    const std::string folder = TempPath();
    constexpr int kThreads = 8;
    constexpr int kEach = 50;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char name[MAX_PATH];
            for (int i = 0; i < kEach; ++i)
                if (win::GetTempFileNameA(folder.c_str(), "KwHalvyn", 0, name) != 0)
                    got[t].emplace_back(name);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> all;
    for (const auto& names : got)
        all.insert(names.begin(), names.end());
    // 8 threads times 50 calls must leave 400 different names; a failed call or a repeated name
    // lowers the count.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::string& name : all)
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(TempNames, ManyProcessesFromTheSameStartGetDistinctFiles) {
    ScratchDir dir;
    const std::string folder = dir.Path("tmp");
    constexpr int kProcesses = 4;
    constexpr int kEach = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Processes share no memory after fork, so an in-process lock or counter could not keep
        // their names apart; the file system has to decide.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int made = 0;
            for (int i = 0; i < kEach; ++i) {
                std::string name;
                if (win::CreateTempFileFrom(folder, "KwH", 0x77, name) == 0)
                    break;
                FILE* file = fopen(name.c_str(), "wb");
                if (!file)
                    break;
                fprintf(file, "process%d", p);
                // Closing flushes the tag to the file, which _exit would not do for stdio buffers.
                fclose(file);
                ++made;
            }
            // The child leaves here without running destructors such as ScratchDir's or returning
            // into the test runner. Its exit status carries the result, since a failed EXPECT in
            // the child would not reach the parent.
            _exit(made == kEach ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // All children must be finished before the tags are counted, or files still being written
        // would be missed.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<std::string, int> expected;
    for (int p = 0; p < kProcesses; ++p)
        expected["process" + std::to_string(p)] = kEach;
    CheckTags(folder, expected, 0);
}

} // namespace
