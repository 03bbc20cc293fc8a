/*
 * Checks searching a folder with Windows wildcards and the name matching beneath it. Search drives
 * a whole find sequence, from the first entry through the following ones to the close, and returns
 * the names in the order reported, so the tests compare order as well as content. FindFixture
 * supplies a folder with mixed-case, dotted, dotless and Cyrillic names. The FindSpec tests call
 * the matcher and the comparison directly, without files.
 */
#include "platform/win/error.h"
#include "platform/win/find.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using files_test::ScratchDir;
using files_test::WriteFile;

namespace {

// Every name a search reports, in order; empty with the error kept when none.
std::vector<std::string> Search(const std::string& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = win::FindFirstFileA(pattern.c_str(), &data);
    // A failed first call leaves no handle to close, and the code is read at once, before other
    // calls can change it.
    if (find == INVALID_HANDLE_VALUE) {
        if (error)
            *error = win::GetLastError();
        return names;
    }
    // FindFirstFileA has already filled data with the first match, so the name is taken before
    // asking for the next one.
    do
        names.emplace_back(data.cFileName);
    while (win::FindNextFileA(find, &data));
    // The end of a search is also a FALSE return, and only this code tells it from a real failure.
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(win::FindClose(find));
    return names;
}

class FindFixture : public testing::Test {
protected:
    void SetUp() override {
        folder = dir.Path("home");
        for (const char* name : {"Alpha.TXT", "beta.txt", "gamma.cpp", "noext", ".hidden", "Привет.txt"})
            WriteFile(folder + "/" + name, "12345");
        // mkdir makes a single level, so the home folder must exist by now.
        ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
    }
    ScratchDir dir;
    std::string folder;
};

using Names = std::vector<std::string>;

// The expected lists are in order without regard to case, which puts Alpha.TXT before beta.txt and
// the Cyrillic name last. "*.*" also finds names with no dot, such as noext and sub, and "noext.*"
// finds noext.
TEST_F(FindFixture, WildcardsMatchWithoutLetterCase) {
    const struct {
        const char* mask;
        Names names;
    } cases[] = {
        {"*", {".", "..", ".hidden", "Alpha.TXT", "beta.txt", "gamma.cpp", "noext", "sub", "Привет.txt"}},
        {"*.*", {".", "..", ".hidden", "Alpha.TXT", "beta.txt", "gamma.cpp", "noext", "sub", "Привет.txt"}},
        {"*.txt", {"Alpha.TXT", "beta.txt", "Привет.txt"}},
        {"*.TxT", {"Alpha.TXT", "beta.txt", "Привет.txt"}},
        {"?ETA.*", {"beta.txt"}},
        {"noext.*", {"noext"}},
        {"G*", {"gamma.cpp"}},
        {"*a*.c??", {"gamma.cpp"}},
        {"ПРИВЕТ.*", {"Привет.txt"}},
        {"alpha.txt", {"Alpha.TXT"}},
        {"SUB", {"sub"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Search(folder + "/" + c.mask), c.names);
    }
}

// A name spelled exactly as on disk gives that entry alone. "readme" has no exact match, so both
// other spellings come back. The test needs a file system that tells letter case apart.
TEST_F(FindFixture, ExactSpellingWinsOverOtherCase) {
    WriteFile(folder + "/README", "upper");
    WriteFile(folder + "/Readme", "mixed");
    EXPECT_EQ(Search(folder + "/Readme"), Names{"Readme"});
    EXPECT_EQ(Search(folder + "/README"), Names{"README"});
    EXPECT_EQ(Search(folder + "/readme"), (Names{"README", "Readme"}));
}

TEST_F(FindFixture, EntriesCarryAttributesAndSize) {
    ASSERT_EQ(chmod((folder + "/beta.txt").c_str(), 0444), 0);
    ASSERT_EQ(symlink((folder + "/sub").c_str(), (folder + "/link").c_str()), 0);
    WIN32_FIND_DATAA data;
    HANDLE find = win::FindFirstFileA((folder + "/*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The loop checks only the entries it meets, so the count proves that none was missing: sub,
    // the two dot entries, beta.txt, link and gamma.cpp make 6.
    int seen = 0;
    do {
        const std::string name = data.cFileName;
        if (name == "sub" || name == "." || name == "..") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY) << name;
            EXPECT_EQ(data.nFileSizeLow, 0u) << name;
            ++seen;
        } else if (name == "beta.txt") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
            EXPECT_EQ(data.nFileSizeLow, 5u);
            EXPECT_EQ(data.nFileSizeHigh, 0u);
            ++seen;
        } else if (name == "link") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
            ++seen;
        } else if (name == "gamma.cpp") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
            // The high half turns over about every 430 seconds, so it is nonzero for any
            // present-day time.
            EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
            ++seen;
        }
    } while (win::FindNextFileA(find, &data));
    EXPECT_TRUE(win::FindClose(find));
    EXPECT_EQ(seen, 6);
}

TEST_F(FindFixture, ErrorsAreTheWindowsOnes) {
    DWORD error = 0;
    EXPECT_TRUE(Search(folder + "/*.xyz", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Search(folder + "/missing", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Search(dir.Path("none/*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // The parent exists but is a file, and that gives the path code just as a missing parent does.
    EXPECT_TRUE(Search(folder + "/noext/*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WIN32_FIND_DATAA data;
    // A plain name without wildcards opens a search too, with one entry and then the usual end.
    HANDLE find = win::FindFirstFileA((folder + "/noext").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(win::FindNextFileA(find, &data));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(win::FindClose(find));
    // After the close the handle must be recognised as dead, both by a further search step and by
    // a second close.
    EXPECT_FALSE(win::FindNextFileA(find, &data));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(win::FindClose(find));
}

// The mask must cover the whole name, so "*.txt" rejects "a.txt.bak". Case folding goes one
// character to one character: accented and Polish letters match, while "ß" does not become "SS".
// An empty mask does not match "a", but "*" matches an empty name.
TEST(FindSpec, MatchesAsWindowsDoes) {
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.txt", "*", true},
        {"a.txt", "*.*", true},
        {"noext", "*.*", true},
        {"a.txt", "A.TXT", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"a.txt.bak", "*.txt", false},
        {"a.txt.bak", "*.txt*", true},
        {"x", "x.*", true},
        {"xy", "x.*", false},
        {"Ärger", "ärger", true},
        {"straße", "STRASSE", false},
        {"Łódź", "łÓDŹ", true},
        {"abc", "a*b*c", true},
        {"abd", "a*b*c", false},
        {"", "*", true},
        {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::MatchFileSpec(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

TEST(FindSpec, BytesThatAreNotUtf8CompareAsThemselves) {
    EXPECT_TRUE(win::MatchFileSpec("a\xff", "A\xff"));
    EXPECT_FALSE(win::MatchFileSpec("a\xff", "a\xfe"));
    // A stray byte counts as one character, so a single question mark takes it.
    EXPECT_TRUE(win::MatchFileSpec("a\xff", "a?"));
    EXPECT_EQ(win::CompareNamesIgnoringCase("ABC", "abd"), -1);
    // Compared as bytes, "Z" would come before "a"; ignoring case puts Zeta after alpha.
    EXPECT_EQ(win::CompareNamesIgnoringCase("Zeta", "alpha"), 1);
    EXPECT_EQ(win::CompareNamesIgnoringCase("ÉTÉ", "été"), 0);
}

} // namespace
