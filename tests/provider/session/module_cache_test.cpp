// Module URLs: answered from the modules listed before while they are known, asked of the server
// otherwise; a module whose parent folder the server will not show is checked by its own URL.
#include "tests/support/provider/session_fixture.h"

#include "provider/session/known_modules.h"

#include <algorithm>

namespace {

const char* const kCheckingLine = "Checking connection to SVNURL :";

class ModuleUrls : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "a\n"}, {"MyModule/m.txt", "m\n"}});
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Read;
        server_.emplace(*repo_, config);
    }
    void TearDown() override {
        SessionTest::TearDown();
        server_.reset();
        repo_.reset();
        svn_.reset();
    }

    // Whether a status line about asking the server was written.
    bool AskedTheServer() {
        auto lines = output().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind(kCheckingLine, 0) == 0; });
    }
    static std::optional<ModuleNameSet> Known(const std::string& folderUrl) {
        CLockHolder hold(ProviderLock);
        auto entry = KnownModuleCache.find(folderUrl);
        if (entry == KnownModuleCache.end())
            return std::nullopt;
        return entry->second;
    }

    static size_t KnownCount() {
        CLockHolder hold(ProviderLock);
        return KnownModuleCache.size();
    }

    testsupport::SvnServe& server() { return *server_; }
    const testsupport::Repository& repo() { return *repo_; }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::SvnServe> server_;
};

TEST_F(ModuleUrls, AModuleListedBeforeIsAnsweredWithoutTheServer) {
    COrbelCvs& session = NewSession();
    CStr resolved;
    ASSERT_TRUE(session.ResolveModuleUrl(server().Url("mymodule").c_str(), &resolved)) << GetLastErrorText();
    EXPECT_EQ(resolved, server().Url("MyModule"));
    EXPECT_TRUE(AskedTheServer());
    EXPECT_EQ(Known(server().Url()), (ModuleNameSet{"a.txt", "MyModule"}));

    server().Stop();
    output().Clear();
    resolved = "left";
    EXPECT_TRUE(session.ResolveModuleUrl(server().Url("MYMODULE").c_str(), &resolved)) << GetLastErrorText();
    EXPECT_EQ(resolved, server().Url("MyModule")); // as the listing spells it
    EXPECT_TRUE(session.ResolveModuleUrl(server().Url("MyModule").c_str(), nullptr));
    // The scheme's and the host's letter case do not matter; the answer spells the module as it
    // was listed.
    const std::string otherCase = "SVN://127.0.0.1:" + std::to_string(server().Port()) + "/repo/mymodule";
    EXPECT_TRUE(session.ResolveModuleUrl(otherCase.c_str(), &resolved));
    EXPECT_EQ(resolved, server().Url("MyModule"));
    EXPECT_FALSE(AskedTheServer());
    // A repository folder in another letter case is another folder: not answered from the listing.
    const std::string otherFolder = "svn://127.0.0.1:" + std::to_string(server().Port()) + "/REPO/mymodule";
    EXPECT_FALSE(session.ResolveModuleUrl(otherFolder.c_str(), &resolved));

    // A name the listing did not hold is asked of the server, which is gone.
    EXPECT_FALSE(session.ResolveModuleUrl(server().Url("Other").c_str(), &resolved));
    EXPECT_TRUE(AskedTheServer());
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    EXPECT_NE(GetLastErrorText(), "Module is not known on server.");
    EXPECT_EQ(Known(server().Url()), (ModuleNameSet{"a.txt", "MyModule"})); // kept
}

TEST_F(ModuleUrls, AModuleMadeSinceTheListingIsFoundOnTheServerAndTheListingRenewed) {
    COrbelCvs& session = NewSession();
    CStr resolved;
    ASSERT_TRUE(session.ResolveModuleUrl(server().Url("MyModule").c_str(), &resolved));
    repo().svn().Run({"mkdir", "-m", "new module", repo().Url("Later")});
    output().Clear();
    EXPECT_TRUE(session.ResolveModuleUrl(server().Url("later").c_str(), &resolved)) << GetLastErrorText();
    EXPECT_EQ(resolved, server().Url("Later"));
    EXPECT_TRUE(AskedTheServer());
    EXPECT_EQ(Known(server().Url()), (ModuleNameSet{"a.txt", "Later", "MyModule"}));
}

// The folder above a repository's root is no repository: only the URL as given can be checked.
TEST_F(ModuleUrls, WhenOnlyTheFullUrlAnswersTheUrlIsTakenAsGiven) {
    struct Case {
        std::string url;
        bool exists;
    };
    const Case cases[] = {
        {server().Url(), true},
        {server().Url() + "/", true},
        {repo().Url(), true},
        {"svn://127.0.0.1:" + std::to_string(server().Port()) + "/no-such-repo", false},
    };
    COrbelCvs& session = NewSession();
    const size_t knownBefore = KnownCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        output().Clear();
        SetLastErrorText("before");
        CStr resolved = "left";
        EXPECT_EQ(session.CheckModuleOnServer(c.url.c_str(), &resolved), c.exists);
        EXPECT_EQ(resolved, c.url);
        EXPECT_EQ(output().Lines(), std::vector<std::string>{kCheckingLine + c.url});
        if (c.exists) {
            EXPECT_EQ(GetLastErrorText(), "before");
        } else {
            EXPECT_NE(GetLastErrorText(), "before");
            EXPECT_FALSE(GetLastErrorText().IsEmpty());
        }
        EXPECT_EQ(session.CheckModuleOnServer(c.url.c_str(), nullptr), c.exists);
    }
    EXPECT_EQ(KnownCount(), knownBefore); // nothing was listed, so nothing was remembered
}

} // namespace
