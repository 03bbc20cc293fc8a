// When a file's status query asks the server: the server-status setting, inverted while the Ctrl
// key is held, or forced; and for a file missing on disk that only the repository knows.
#include "tests/support/provider/project_fixture.h"

#include "platform/ui/defs.h"
#include "platform/ui/dialogcore.h"
#include "provider/session/change_queues.h"

#include "scc/scc.h"

#include <algorithm>

namespace {

const char* const kFetchingLine = "Fetching status for : ";

class QueryInfoServer : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        url_ = repo().Url();
        session_ = &OpenProject(url_);
        // Every call below starts with a fresh cache.
        SetSessionTime("0");
    }
    void TearDown() override {
        ui::HeldKeys()[VK_CONTROL] = false;
        ProjectTest::TearDown();
    }

    // Commits from a second working copy, so that the project's copy is behind.
    void CommitElsewhere(const testsupport::Tree& changes) {
        auto other = wc().CheckoutAnother(Path("other"));
        for (const auto& [rel, content] : changes) {
            const bool known = std::filesystem::exists(other.Path(rel));
            other.Write(rel, content);
            if (!known)
                other.svn().Run({"add", "--parents", other.Path(rel).string()});
        }
        other.Commit("elsewhere");
    }

    // The flags of one file, in a call of its own after a pause (so with a fresh cache).
    LONG QueryInOwnCall(const std::string& rel, bool forceServer = false) {
        LetTimePass(win::timeGetTime());
        output().Clear();
        session_->BeginCall();
        LONG flags = -1;
        EXPECT_TRUE(session_->QueryInfo(wc().Path(rel).c_str(), &flags, forceServer));
        {
            CLockHolder hold(ProviderLock);
            CSessionCache* cache = FindOpenCallCache(url_);
            fetchedFromServer_ = cache != nullptr && cache->ServerFetched.count(NormalPath(Folder(rel))) != 0;
        }
        session_->EndCall();
        return flags;
    }
    std::string Folder(const std::string& rel) { return wc().Path(rel).parent_path().string(); }
    size_t FetchLines(const std::string& folder) {
        auto lines = output().Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), kFetchingLine + folder));
    }
    static bool Known(const std::string& path) {
        CLockHolder hold(ProviderLock);
        return KnownPaths.count(NormalPath(path)) != 0;
    }

    std::string url_;
    COrbelCvs* session_ = nullptr;
    bool fetchedFromServer_ = false;
};

constexpr LONG kControlled = SCC_STATUS_CONTROLLED;
constexpr LONG kOutOfDate = SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE;

TEST_F(QueryInfoServer, TheControlKeyInvertsTheServerStatusSettingAndForcingWins) {
    CommitElsewhere({{"a.txt", "newer\n"}});
    struct Case {
        const char* setting;
        bool control;
        bool force;
        bool server;
    };
    const Case cases[] = {
        {"0", false, false, false}, {"0", true, false, true},   {"1", false, false, true},
        {"1", true, false, false},  {"2", false, false, false}, {"2", true, false, false},
        {"0", false, true, true},   {"0", true, true, true},    {"1", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("setting [") + c.setting + "] control " + (c.control ? "held" : "up") +
                     (c.force ? " forced" : ""));
        ASSERT_TRUE(WriteSetting("/SVN/SERVERSTATUS", c.setting));
        ui::HeldKeys()[VK_CONTROL] = c.control;
        EXPECT_EQ(QueryInOwnCall("a.txt", c.force), c.server ? kOutOfDate : kControlled);
        EXPECT_EQ(fetchedFromServer_, c.server);
        EXPECT_EQ(FetchLines(wc().Root().string()), c.server ? 1u : 0u);
    }
}

TEST_F(QueryInfoServer, AMissingFileOnlyTheRepositoryKnowsIsFoundByAskingTheServer) {
    CommitElsewhere({{"new.txt", "new\n"}});
    ASSERT_FALSE(std::filesystem::exists(wc().Path("new.txt")));
    ASSERT_TRUE(WriteSetting("/SVN/SERVERSTATUS", "0"));
    EXPECT_EQ(QueryInOwnCall("new.txt"), kOutOfDate);
    EXPECT_TRUE(fetchedFromServer_);
    EXPECT_EQ(FetchLines(wc().Root().string()), 1u);
    EXPECT_TRUE(Known(wc().Path("new.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(wc().Path("new.txt"))); // asked about, not fetched
}

TEST_F(QueryInfoServer, AMissingFileInAFolderOnlyTheRepositoryKnowsIsFoundAfterPreparingTheFolder) {
    CommitElsewhere({{"newdir/x.txt", "x\n"}});
    ASSERT_FALSE(std::filesystem::exists(wc().Path("newdir")));
    // How much of the folder comes to disk is the preparation's business; the file is controlled.
    EXPECT_NE(QueryInOwnCall("newdir/x.txt") & SCC_STATUS_CONTROLLED, 0);
    EXPECT_TRUE(fetchedFromServer_);
    EXPECT_EQ(FetchLines(wc().Path("newdir").string()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(wc().Path("newdir")));
    EXPECT_EQ(wc().InfoItem("url", "newdir"), repo().Url("newdir"));
}

// Files whose status needs no second look: the first pass has it, or the file is on disk.
TEST_F(QueryInfoServer, TheServerIsAskedOnlyForAFileThatIsMissingAndUnknown) {
    wc().Write("unversioned.txt", "u\n");
    std::filesystem::remove(wc().Path("b.txt"));
    ASSERT_TRUE(WriteSetting("/SVN/SERVERSTATUS", "0"));
    struct Case {
        const char* rel;
        LONG flags;
        bool server;
    };
    const Case cases[] = {
        {"a.txt", kControlled, false},
        {"b.txt", SCC_STATUS_CONTROLLED | SCC_STATUS_MODIFIED, false}, // missing but known locally
        {"unversioned.txt", 0, false},
        {"nowhere.txt", 0, true}, // missing everywhere: the server is asked, in vain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(QueryInOwnCall(c.rel), c.flags);
        EXPECT_EQ(fetchedFromServer_, c.server);
        EXPECT_EQ(FetchLines(wc().Root().string()), c.server ? 1u : 0u);
        EXPECT_EQ(Known(wc().Path(c.rel).string()), c.flags != 0);
    }
}

} // namespace
