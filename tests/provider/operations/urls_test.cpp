// Repository URLs of working-copy paths, repository roots, module roots and the client's version,
// in-process on a connected session, with the real svn client as the oracle.
#include "tests/provider/operations/urls_fixture.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace urlstest {
namespace {

using UrlOfPath = UrlSessionTest;

TEST_F(UrlOfPath, AnEmptyPathFailsAtOnceAndLeavesTheUrlAlone) {
    COrbelCvs& session = NewSession();
    // An empty string and a null pointer must take the same early exit, which leaves url
    // untouched; a path that is looked up and found uncontrolled empties it instead, as the next
    // test shows.
    for (const char* path : {"", static_cast<const char*>(nullptr)}) {
        CStr url = "kept";
        EXPECT_FALSE(session.GetUrlOfPath(path, url));
        EXPECT_EQ(url, "kept");
        EXPECT_EQ(GetLastErrorText(), "Can't get SVN URL for empty path");
    }
}

TEST_F(UrlOfPath, APathOutsideAnyWorkingCopyIsNotControlled) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    std::filesystem::create_directories(Path("plain"));
    std::ofstream(Path("plain/p.txt")) << "p\n";
    COrbelCvs& session = NewSession();
    // An unversioned file inside the working copy is no more controlled than one outside it.
    wc().Write("loose.txt", "l\n");
    // Four ways to be uncontrolled: a file and a folder outside the working copy, an unversioned
    // file inside it, and a path that does not exist at all.
    for (const std::string& path : {Path("plain/p.txt").string(), Path("plain").string(),
                                    wc().Path("loose.txt").string(), Path("nowhere/x.txt").string()}) {
        SCOPED_TRACE(path);
        CStr url = "kept";
        EXPECT_FALSE(session.GetUrlOfPath(path.c_str(), url));
        // The earlier value must be gone, so a caller that ignores the result cannot go on with a
        // stale URL.
        EXPECT_EQ(url, "");
        EXPECT_EQ(GetLastErrorText(), "Path is not controlled: " + path);
    }
}

using RepositoryRoot = UrlSessionTest;

TEST_F(RepositoryRoot, OfAUrlBelowTheRootAndOfTheRootItself) {
    MakeWorkingCopy({{"sub/a.txt", "a\n"}});
    COrbelCvs& session = NewSession();
    const std::string expected = SvnItem(repo().Url(), "repos-root-url");
    for (const std::string& url : {repo().Url("project/sub/a.txt"), repo().Url("project"), repo().Url()}) {
        SCOPED_TRACE(url);
        CStr root = "kept";
        ASSERT_TRUE(session.GetRepositoryRoot(url.c_str(), root)) << GetLastErrorText();
        EXPECT_EQ(root, expected);
    }
}

TEST_F(RepositoryRoot, AClientFailureIsReportedAndTheRootStays) {
    COrbelCvs& session = NewSession();
    CStr root = "kept";
    // No repository is ever created at this path, so the failure comes from the client itself and
    // not from a check of the arguments.
    const std::string missing = testsupport::FileUrl(Path("no-such-repository")) + "/x";
    EXPECT_FALSE(session.GetRepositoryRoot(missing.c_str(), root));
    EXPECT_EQ(root, "kept");
    // Find returning 0 means the text starts with this prefix. The digits of the code are left
    // open here, while the line break checked next shows that the text goes on past its first
    // line.
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
    EXPECT_GT(GetLastErrorText().Find("\r\n"), 0);
}

TEST_F(RepositoryRoot, WithoutAClientTheCallFailsWithANullPointerCode) {
    // Built directly and not through NewSession, so it has no client to call; 0x80004003 is the
    // standard E_POINTER code.
    COrbelCvs bare;
    CStr root = "kept";
    EXPECT_FALSE(bare.GetRepositoryRoot(repo().Url().c_str(), root));
    EXPECT_EQ(root, "kept");
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x80004003\r\n"), 0) << GetLastErrorText();
}

using ClientVersion = UrlSessionTest;

TEST_F(ClientVersion, IsTheSubversionLibraryVersionAfterAStatusLine) {
    COrbelCvs& session = NewSession();
    // Drops whatever was written while the session was set up, so that the comparison at the end
    // sees the lines of this one call.
    output().Clear();
    CStr version;
    EXPECT_TRUE(session.GetClientVersion(version));
    // With --quiet the client prints the bare version number and a line end. The line end is
    // trimmed below, and the result only has to start with the number, so text after it is
    // accepted.
    std::string expected = svn().Run({"--version", "--quiet"});
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    EXPECT_EQ(version.Find(expected.c_str()), 0) << version;
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Get version for svn"});
}

TEST_F(ClientVersion, WithoutAClientTheAnswerIsStillTrueAndTheTextStays) {
    COrbelCvs bare;
    for (const char* before : {"", "kept"}) {
        // Without this reset the second round could pass on the error text left by the first.
        SetLastErrorText("");
        CStr version = before;
        // True is returned even though the call failed, so the return value cannot tell a caller
        // that the version is missing; the error text can.
        EXPECT_TRUE(bare.GetClientVersion(version));
        EXPECT_EQ(version, before);
        // The reason stays for whoever asks after the empty answer.
        EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x80004003\r\n"), 0)
            << GetLastErrorText();
    }
}

TEST(RebaseUrl, MatchesTheBaseItselfOrBelowItByteForByte) {
    struct Row {
        const char* url;
        bool matches;
        // Null where nothing matches; the check below then expects the output to keep its old text
        // and does not read this field.
        const char* result;
    } rows[] = {
        {"svn://h/r/trunk", true, "svn://h/r/branches/b1"},
        {"svn://h/r/trunk/x", true, "svn://h/r/branches/b1/x"},
        {"svn://h/r/trunk/x/y.txt", true, "svn://h/r/branches/b1/x/y.txt"},
        {"svn://h/r/trunk/", true, "svn://h/r/branches/b1/"},
        {"svn://h/r/trunk2", false, nullptr},
        {"svn://h/r/Trunk/x", false, nullptr},
        {"svn://h/r/tru", false, nullptr},
        {"svn://h/r", false, nullptr},
        {"", false, nullptr},
        {"svn://other/svn://h/r/trunk/x", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        CStr result = "kept";
        EXPECT_EQ(COrbelCvs::RebaseUrl("svn://h/r/trunk", "svn://h/r/branches/b1", row.url, result),
                  row.matches);
        EXPECT_EQ(result, row.matches ? row.result : "kept");
    }
}

// A session whose repository root and module properties are given by the test, so the order of
// the folders asked can be seen.
class WalkingSession : public COrbelCvs {
public:
    // An empty Root plays a failed lookup and leaves the output as it was.
    bool GetRepositoryRoot(const char*, CStr& root) override {
        if (Root.empty())
            return false;
        root = Root;
        return true;
    }
    bool GetModuleProperty(const char* url, const char*, CStr& value) override {
        // Recorded before the failure check, so the folder whose read fails is also listed in
        // Asked.
        Asked.emplace_back(url);
        if (url == FailAt)
            return false;
        // A folder without an entry leaves value as passed and still succeeds, so having no module
        // is not an error and the walk can go on to the parent.
        for (const auto& [folder, module] : Modules)
            if (folder == url)
                value = module;
        return true;
    }
    std::string Root;
    // URL of the folder whose property read fails; when empty, no folder of the walk fails.
    std::string FailAt;
    // Pairs of folder URL and module value, compared as exact text, so a folder asked for in
    // another spelling finds nothing.
    std::vector<std::pair<std::string, std::string>> Modules;
    std::vector<std::string> Asked;
};

// For root/a/b/c with modules on a and a/b, the walk asks a/b/c, finds "mb" on a/b and stops, so a
// is never asked. A module on the root itself does not count: that row asks a/b/c, a/b and a, then
// answers true with empty outputs. A URL outside the root asks nothing and is no failure either.
TEST(FindModuleRootWalk, AsksFromTheDeepestFolderUpToBelowTheRoot) {
    const std::string root = "svn://h/r";
    struct Row {
        const char* name;
        std::string url;
        std::vector<std::pair<std::string, std::string>> modules;
        std::string failAt;
        bool answer;
        std::string moduleRoot;
        std::string module;
        std::vector<std::string> asked;
    } rows[] = {
        {"the root itself", root, {{root, "top"}}, "", true, "", "", {}},
        {"nearest wins",
         root + "/a/b/c",
         {{root + "/a", "ma"}, {root + "/a/b", "mb"}},
         "",
         true,
         root + "/a/b",
         "mb",
         {root + "/a/b/c", root + "/a/b"}},
        {"on the URL itself",
         root + "/a/b/c",
         {{root + "/a/b/c", "mc"}},
         "",
         true,
         root + "/a/b/c",
         "mc",
         {root + "/a/b/c"}},
        {"none below the root",
         root + "/a/b/c",
         {{root, "top"}},
         "",
         true,
         "",
         "",
         {root + "/a/b/c", root + "/a/b", root + "/a"}},
        {"a failing property read",
         root + "/a/b/c",
         {{root + "/a", "ma"}},
         root + "/a/b",
         false,
         "",
         "",
         {root + "/a/b/c", root + "/a/b"}},
        // The client names the root in its own form; the URL may spell scheme, host and escapes
        // otherwise.
        {"the root spelt otherwise",
         "SVN://H/r/a b/c",
         {{root + "/a b", "m"}},
         "",
         true,
         root + "/a b",
         "m",
         {root + "/a b/c", root + "/a b"}},
        {"a URL outside the root", "svn://elsewhere/a/b", {}, "", true, "", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WalkingSession session;
        session.Root = root;
        session.Modules = row.modules;
        session.FailAt = row.failAt;
        // Preset text shows that the outputs are emptied when no module is found and also when a
        // property read fails halfway.
        CStr moduleRoot = "kept";
        CStr module = "kept";
        EXPECT_EQ(session.FindModuleRoot(row.url, "HEAD", moduleRoot, module), row.answer);
        EXPECT_EQ(moduleRoot, row.moduleRoot);
        EXPECT_EQ(module, row.module);
        // Compares order as well as content, which catches a walk from the top down, a folder
        // asked twice or one asked after the match.
        EXPECT_EQ(session.Asked, row.asked);
    }
}

TEST(FindModuleRootWalk, ARootThatCannotBeFoundLeavesTheOutputsAlone) {
    // Root stays empty, so the lookup fails before the walk begins. This failure keeps the
    // outputs, unlike a failing property read, which empties them.
    WalkingSession session;
    CStr moduleRoot = "kept";
    CStr module = "kept";
    EXPECT_FALSE(session.FindModuleRoot("svn://h/r/a", "HEAD", moduleRoot, module));
    EXPECT_EQ(moduleRoot, "kept");
    EXPECT_EQ(module, "kept");
    EXPECT_TRUE(session.Asked.empty());
}

} // namespace
} // namespace urlstest
