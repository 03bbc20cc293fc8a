// Repository URLs of real working-copy paths (file:// and svn://), the URL and root of a path or
// URL, and module roots found through the module property, checked against the real svn client.
#include "tests/provider/operations/urls_fixture.h"

#include <vector>

namespace urlstest {
namespace {

class UrlsOnWorkingCopy : public UrlSessionTest {
protected:
    // What svn takes our URL for must be what svn says the path's URL is.
    void ExpectSameLocation(const std::string& ours, const std::string& path) {
        EXPECT_EQ(SvnItem(ours, "url"), SvnItem(path, "url")) << ours;
    }
};

TEST_F(UrlsOnWorkingCopy, UrlOfPathGivesReadableUrlsOfTheSameLocation) {
    MakeWorkingCopy({{"a.txt", "a\n"},
                     {"sub/c.txt", "c\n"},
                     {"odd dir 50%/o.txt", "o\n"},
                     {"100%ab/p.txt", "p\n"},
                     {"na\xC3\xAFve/n.txt", "n\n"}});
    COrbelCvs& session = NewSession();
    const std::string base = repo().Url("project");
    ASSERT_EQ(base.rfind("file:///", 0), 0u);
    struct Row {
        std::string rel;
        std::string url;
    } rows[] = {
        {"", base},
        {"sub", base + "/sub"},
        // Escapes become plain characters, except a "%", which stays escaped: "100%ab" would read
        // as another name.
        {"odd dir 50%", base + "/odd dir 50%25"},
        {"100%ab", base + "/100%25ab"},
        {"na\xC3\xAFve", base + "/na\xC3\xAFve"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rel);
        const std::string path = wc().Path(row.rel).string();
        CStr url = "kept";
        ASSERT_TRUE(session.GetUrlOfPath(path.c_str(), url)) << GetLastErrorText();
        EXPECT_EQ(url, row.url);
        ExpectSameLocation(url, path);
    }
}

TEST_F(UrlsOnWorkingCopy, UrlOfPathKeepsWhatTrimmingOrTheDiskWouldChange) {
    // Folders named like the repository's own files ("db", "conf") in other letters, and one whose
    // name ends in a blank, all at the repository's root.
    repo().Import({{"DB/a.txt", "a\n"}, {"Conf/b.txt", "b\n"}, {"ends with blank /c.txt", "c\n"}});
    svn().Checkout(repo().Url(), Path("rootwc"));
    COrbelCvs& session = NewSession();
    struct Row {
        std::string rel;
        std::string url;
    } rows[] = {
        {"DB", repo().Url("DB")},
        {"Conf", repo().Url("Conf")},
        {"ends with blank ", repo().Url() + "/ends with blank%20"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rel);
        const std::string path = (Path("rootwc") / row.rel).string();
        CStr url;
        ASSERT_TRUE(session.GetUrlOfPath(path.c_str(), url)) << GetLastErrorText();
        EXPECT_EQ(url, row.url);
        ExpectSameLocation(url, path);
    }
}

TEST_F(UrlsOnWorkingCopy, AVersionedFileIsNoControlledFolder) {
    // Callers ask for a file's folder and add the name themselves.
    MakeWorkingCopy({{"a.txt", "a\n"}});
    COrbelCvs& session = NewSession();
    const std::string path = wc().Path("a.txt").string();
    CStr url = "kept";
    EXPECT_FALSE(session.GetUrlOfPath(path.c_str(), url));
    EXPECT_EQ(url, "");
    EXPECT_EQ(GetLastErrorText(), "Path is not controlled: " + path);
}

TEST_F(UrlsOnWorkingCopy, UrlOfPathOnAServerKeepsItsScheme) {
    repo().Import({{"sub/a.txt", "a\n"}, {"my dir/b.txt", "b\n"}}, "project");
    testsupport::SvnServeConfig config;
    config.anonAccess = testsupport::AnonAccess::Read;
    testsupport::SvnServe server(repo(), config);
    svn().Checkout(server.Url("project"), Path("wcs"));
    COrbelCvs& session = NewSession();
    struct Row {
        std::string rel;
        std::string url;
    } rows[] = {
        {"", server.Url("project")},
        {"sub", server.Url("project") + "/sub"},
        {"my dir", server.Url("project") + "/my dir"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rel);
        const std::string path = row.rel.empty() ? Path("wcs").string() : (Path("wcs") / row.rel).string();
        CStr url;
        ASSERT_TRUE(session.GetUrlOfPath(path.c_str(), url)) << GetLastErrorText();
        EXPECT_EQ(url, row.url);
        ExpectSameLocation(url, path);
    }
}

TEST_F(UrlsOnWorkingCopy, UrlAndRootOfAPathAndOfAUrl) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/c.txt", "c\n"}});
    // Only in the working copy so far: a path is asked as it is there, not at the newest revision.
    wc().AddFile("sub/new.txt", "n\n");
    COrbelCvs& session = NewSession();
    const std::string root = SvnItem(repo().Url(), "repos-root-url");
    for (const std::string& target : {wc().Path("a.txt").string(), wc().Path("sub/new.txt").string(),
                                      wc().Path().string(), repo().Url("project/sub/c.txt")}) {
        SCOPED_TRACE(target);
        CStr url;
        CStr foundRoot;
        ASSERT_TRUE(session.GetUrlAndRoot(target.c_str(), url, foundRoot)) << GetLastErrorText();
        EXPECT_EQ(url, SvnItem(target, "url"));
        EXPECT_EQ(foundRoot, root);
    }
    CStr url = "kept";
    CStr foundRoot = "kept";
    EXPECT_FALSE(session.GetUrlAndRoot(repo().Url("project/none.txt").c_str(), url, foundRoot));
    EXPECT_EQ(url, "kept");
    EXPECT_EQ(foundRoot, "kept");
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
}

class ModuleRoots : public UrlSessionTest {
protected:
    void SetUp() override {
        UrlSessionTest::SetUp();
        // A repository whose path holds a blank, so the client's root is escaped while a URL of a
        // working-copy path is not.
        spaced_.emplace(testsupport::Repository::Create(svn(), Path("re po")));
        spaced_->Import({{"lib/src/deep/x.c", "x\n"}, {"app/main.c", "m\n"}}, "project");
        wc_.emplace(spaced_->Checkout(Path("wcm")));
        wc_->PropSet("halvyn:module", "libmod", "project/lib");
        wc_->PropSet("halvyn:module", "everything", "");
        wc_->Commit("modules");
        root_ = SvnItem(spaced_->Url(), "repos-root-url");
    }
    void TearDown() override {
        wc_.reset();
        spaced_.reset();
        UrlSessionTest::TearDown();
    }
    std::optional<testsupport::Repository> spaced_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::string root_;
};

TEST_F(ModuleRoots, TheNearestFolderWithTheModulePropertyBelowTheRoot) {
    COrbelCvs& session = NewSession();
    CStr readable;
    ASSERT_TRUE(session.GetUrlOfPath(wc_->Path("project/lib/src/deep").c_str(), readable))
        << GetLastErrorText();
    struct Row {
        std::string url;
        std::string revision;
        std::string moduleRoot;
        std::string module;
    } rows[] = {
        {spaced_->Url("project/lib/src/deep"), "HEAD", root_ + "/project/lib", "libmod"},
        {readable, "HEAD", root_ + "/project/lib", "libmod"},
        {spaced_->Url("project/lib"), "HEAD", root_ + "/project/lib", "libmod"},
        // Before the property was set, and where no folder below the root has it.
        {spaced_->Url("project/lib/src/deep"), "1", "", ""},
        {spaced_->Url("project/app"), "HEAD", "", ""},
        {spaced_->Url(), "HEAD", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url + "@" + row.revision);
        CStr moduleRoot = "kept";
        CStr module = "kept";
        ASSERT_TRUE(session.FindModuleRoot(row.url, row.revision, moduleRoot, module)) << GetLastErrorText();
        EXPECT_EQ(moduleRoot, row.moduleRoot);
        EXPECT_EQ(module, row.module);
    }
}

TEST_F(ModuleRoots, AFolderMissingAtTheRevisionFailsWithEmptyOutputs) {
    COrbelCvs& session = NewSession();
    CStr moduleRoot = "kept";
    CStr module = "kept";
    EXPECT_FALSE(session.FindModuleRoot(spaced_->Url("project/none/deeper"), "HEAD", moduleRoot, module));
    EXPECT_EQ(moduleRoot, "");
    EXPECT_EQ(module, "");
}

} // namespace
} // namespace urlstest
