// Repository addresses typed in any form become the provider's URL form.
#include "provider/session/normalize_url.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

namespace {

struct UrlCase {
    const char* address;
    const char* expected;
};

// Nothing here exists on disk, so every path keeps the letters as typed.
const UrlCase kTextCases[] = {
    {"", "file:///"},
    {"   \t", "file:///"},
    {"http://server/repo", "http://server/repo"},
    {"HTTP://Server/Repo", "HTTP://Server/Repo"},
    {"  https://host/r/trunk\t\r\n", "https://host/r/trunk"},
    {" \thttps://host/r/trunk/  ", "https://host/r/trunk/"},
    // Names may end in blanks: those after a name's last character are part of it.
    {"svn://host/r/dir ", "svn://host/r/dir "},
    {"  svn://host/r/dir  \r\n", "svn://host/r/dir  "},
    {"svn://host/r/a b /c", "svn://host/r/a b /c"},
    {"/zarnik-nowhere/dir ", "file:///zarnik-nowhere/dir "},
    {"file: ", "file:///"},
    {"http:\\\\server\\repo\\trunk", "http://server/repo/trunk"},
    {"Svn+SSH:server/x", "Svn+SSH://server/x"},
    {"svn://127.0.0.1:3690/r", "svn://127.0.0.1:3690/r"},
    {"svn:://host/r", "svn://host/r"},
    {"file:///zarnik-nowhere/repo", "file:///zarnik-nowhere/repo"},
    {"FILE:///zarnik-nowhere/Repo", "FILE:///zarnik-nowhere/Repo"},
    {"file:/zarnik-nowhere/repo", "file:///zarnik-nowhere/repo"},
    // The first segment of a local path is never taken for a host.
    {"file://zarnik-nowhere/repo", "file:///zarnik-nowhere/repo"},
    // ... but this machine named as the host is the same as none.
    {"file://localhost/zarnik-nowhere/repo", "file:///zarnik-nowhere/repo"},
    {"FILE://LocalHost/zarnik-nowhere/r", "FILE:///zarnik-nowhere/r"},
    {"file://localhostx/repo", "file:///localhostx/repo"},
    {"file:\\\\\\zarnik-nowhere\\repo", "file:///zarnik-nowhere/repo"},
    {"file:////zarnik-nowhere/repo", "file:///zarnik-nowhere/repo"},
    {"file:", "file:///"},
    {"/zarnik-nowhere/a b/c", "file:///zarnik-nowhere/a b/c"},
    {"\\zarnik-nowhere\\x", "file:///zarnik-nowhere/x"},
    {"C:\\zarnik\\x", "file:///C:/zarnik/x"},
    {"zarnik-nowhere/relative", "file:///zarnik-nowhere/relative"},
    // A scheme's name without ":" is a relative path.
    {"Svn+SSH", "file:///Svn+SSH"},
    // An unknown scheme is no URL of ours: the whole text is taken as a path.
    {"ftp://host/x", "file:///ftp://host/x"},
};

TEST(NormalizeUrl, AddressesAsTyped) {
    for (const UrlCase& c : kTextCases)
        EXPECT_EQ(NormalizeRepositoryUrl(c.address), c.expected) << "address: \"" << c.address << "\"";
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Backslashed(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Changes the process's current folder for a scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path saved_;
};

class NormalizeLocalUrl : public testsupport::SandboxTest {};

TEST_F(NormalizeLocalUrl, AnExistingPathGetsItsLetterCaseFromDisk) {
    const std::string root = sandbox().Root().string();
    sandbox().MakeDir("Repos/Main Repo");
    const std::string onDisk = root + "/Repos/Main Repo";
    const std::string typed = root + "/" + Lower("Repos/Main Repo");
    const std::string expected = "file://" + onDisk;

    const std::pair<std::string, std::string> cases[] = {
        {onDisk, expected},
        {typed, expected},
        {typed + "/", expected},
        {Backslashed(typed), expected},
        {"  file://" + typed + "  ", expected},
        {"file:" + typed.substr(1), expected},
        {"FILE:" + Backslashed(typed), "FILE://" + onDisk},
    };
    for (const auto& [address, url] : cases)
        EXPECT_EQ(NormalizeRepositoryUrl(address.c_str()), url) << address;
}

TEST_F(NormalizeLocalUrl, AMissingPathKeepsTheLettersAsTyped) {
    const std::string root = sandbox().Root().string();
    sandbox().MakeDir("Repos");
    const std::string typed = root + "/repos/Not There";
    EXPECT_EQ(NormalizeRepositoryUrl(typed.c_str()), "file://" + typed);
    EXPECT_EQ(NormalizeRepositoryUrl(("file:///" + typed).c_str()), "file://" + typed);
}

TEST_F(NormalizeLocalUrl, BlanksEndALocalNameOnlyWhenSuchANameIsThere) {
    const std::string root = sandbox().Root().string();
    sandbox().MakeDir("Repos");
    sandbox().MakeDir("dir ");
    sandbox().MakeDir("both");
    sandbox().MakeDir("both ");
    const std::pair<std::string, std::string> cases[] = {
        {root + "/dir ", "file://" + root + "/dir "},
        {"file://" + root + "/DIR ", "file://" + root + "/dir "},
        // Blanks typed after an existing path belong to no name.
        {root + "/repos  ", "file://" + root + "/Repos"},
        {root + "/both ", "file://" + root + "/both "},
        {root + "/both", "file://" + root + "/both"},
        // Where neither is there, the text keeps what it says.
        {root + "/missing ", "file://" + root + "/missing "},
    };
    for (const auto& [address, url] : cases)
        EXPECT_EQ(NormalizeRepositoryUrl(address.c_str()), url) << "address: \"" << address << "\"";
    // The client's URLs name repository folders, never files on this disk.
    EXPECT_EQ(NormalizeRepositoryUrl(("file://" + root + "/Repos ").c_str(), false),
              "file://" + root + "/Repos ");
}

TEST_F(NormalizeLocalUrl, ARelativePathCountsFromTheCurrentFolder) {
    sandbox().MakeDir("Repos/Main");
    CurrentFolder inside(sandbox().Root());
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(NormalizeRepositoryUrl("repos\\main"), "file://" + current + "/Repos/Main");
    EXPECT_EQ(NormalizeRepositoryUrl("repos/missing"), "file:///repos/missing");
}

} // namespace
