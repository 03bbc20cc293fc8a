// The session cache end to end: within a burst of calls a folder's status is fetched once, so
// changes made meanwhile stay unseen; after a pause longer than /SVN/PLUGINSESSION_TIME the next call
// fetches afresh. The changes are made where the folder watcher never looks (the repository through
// another working copy, and the administrative folder), so only the cache decides what is seen.
#include "tests/provider/session/host_fixture_extra.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace providertest {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class HostSessionCacheTest : public HostProjectTest {
protected:
    // The flags of several files of the working copy, asked in one call.
    std::vector<LONG> FlagsOfAll(const std::vector<std::string>& rels) {
        std::vector<std::string> paths;
        for (const std::string& rel : rels)
            paths.push_back(wc().Path(rel).string());
        host::StatusResult result = env().QueryInfo(paths);
        EXPECT_EQ(result.result, SCC_OK);
        lastCall_ = steady_clock::now();
        return result.status;
    }
    steady_clock::time_point lastCall_;
};

// The same on a working copy that svnserve serves, whose log counts the status requests.
class HostServedSessionCacheTest : public HostServerProjectTest {
protected:
    std::vector<LONG> FlagsOfAll(const std::vector<std::string>& rels) {
        std::vector<std::string> paths;
        for (const std::string& rel : rels)
            paths.push_back(swc().Path(rel).string());
        host::StatusResult result = env().QueryInfo(paths);
        EXPECT_EQ(result.result, SCC_OK);
        lastCall_ = steady_clock::now();
        return result.status;
    }
    steady_clock::time_point lastCall_;
};

TEST_F(HostServedSessionCacheTest, ABurstFetchesEachFolderOnceAndAPauseFetchesAgain) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"stale.txt", "s\n"}, {"listed.txt", "l\n"}, {"sub/b.txt", "b\n"}});
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    swc().Write("new.txt", "n\n");
    OpenServedProject(true);
    // No burst of this test can outlast this session time.
    SetOption("/SVN/PLUGINSESSION_TIME", "3600000");
    SetOption("/SVN/SERVERSTATUS", "1");
    const std::vector<std::string> files = {"a.txt", "stale.txt", "listed.txt", "new.txt", "sub/b.txt"};
    ASSERT_EQ(FlagsOfAll(files), (std::vector<LONG>{0x1, 0x1, 0x1, 0, 0x1}));

    // Newer in the repository, added in the working copy, named in the check-out list.
    other.Write("stale.txt", "s2\n");
    other.Commit("newer", "stale.txt");
    swc().svn().Add(swc().Path("new.txt").string());
    std::ofstream(swc().Path(".svn/zarnik.halvyn"), std::ios::binary) << "listed.txt\n\r";

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("call " + std::to_string(round));
        EXPECT_EQ(FlagsOfAll(files), (std::vector<LONG>{0x1, 0x1, 0x1, 0, 0x1}));
        EXPECT_EQ(ServedFlagsOf("stale.txt"), SCC_STATUS_CONTROLLED);
    }
    // The server was asked for each folder's status once in the whole burst.
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 1u) << server().Log();
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project/sub"), 1u) << server().Log();

    // With a short session time, a call after a longer pause starts from an empty cache.
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    const std::vector<LONG> fresh = {0x1, 0x21, 0x1003, 0x1803, 0x1};
    std::vector<LONG> seen;
    EXPECT_TRUE(WaitUntil([&] {
        PauseLongerThan(lastCall_, milliseconds(10));
        seen = FlagsOfAll(files);
        return seen == fresh;
    })) << "last flags: "
        << ::testing::PrintToString(seen);
    EXPECT_GE(StatusRequestsIn(server().Log(), "/project"), 2u);
    EXPECT_GE(StatusRequestsIn(server().Log(), "/project/sub"), 2u);
}

TEST_F(HostServedSessionCacheTest, ALocalFetchIsFollowedByOneServerFetchWhenTheServerIsWanted) {
    ServeWorkingCopy({{"stale.txt", "s\n"}});
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    other.Write("stale.txt", "s2\n");
    other.Commit("newer", "stale.txt");
    OpenServedProject(true);
    SetOption("/SVN/PLUGINSESSION_TIME", "3600000");
    SetOption("/SVN/SERVERSTATUS", "0");
    EXPECT_EQ(FlagsOfAll({"stale.txt"}), (std::vector<LONG>{0x1}));
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 0u);
    // SccQueryInfoEx always wants the server: the folder is fetched once more, and only once.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("call " + std::to_string(round));
        host::StatusResult forced = env().QueryInfoEx({swc().Path("stale.txt").string()});
        EXPECT_EQ(forced.result, SCC_OK);
        EXPECT_EQ(forced.status, (std::vector<LONG>{0x21}));
        EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 1u);
    }
    // The server's answer stays for the rest of the burst, whatever the next query wants.
    EXPECT_EQ(FlagsOfAll({"stale.txt"}), (std::vector<LONG>{0x21}));
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 1u);
}

// A get of files in several folders asks the repository for the status of their common folder once,
// when its tree holds little beyond them; otherwise each folder's own, as before. Either way it
// brings what a get folder by folder brings: the named files out of date, nothing else.
TEST_F(HostServedSessionCacheTest, AGetAsksForTheCommonFoldersStatusOnceWhenItsTreeHoldsLittleMore) {
    testsupport::Tree tree{{"top.txt", "t\n"}, {"a/x.txt", "x\n"},     {"b/y.txt", "y\n"},
                           {"c/z.txt", "z\n"}, {"c/other.txt", "o\n"}, {"c/deep/d.txt", "d\n"}};
    for (int i = 0; i < 600; ++i)
        tree["big/f" + std::to_string(i) + ".txt"] = "f\n";
    ServeWorkingCopy(tree);
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    OpenServedProject(true);
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    const struct {
        const char* name;
        std::vector<std::string> named;
        std::vector<std::string> changed; // by a colleague before the get
        std::vector<std::string> fetched; // the repository folders whose status the get asks for
    } rows[] = {
        // Four folders whose tree holds little else: one status of the project's root.
        {"FoldersThatMakeUpTheTree",
         {"a/x.txt", "b/y.txt", "c/z.txt", "big/f0.txt"},
         {"a/x.txt", "c/other.txt", "c/deep/d.txt", "big/f0.txt", "big/f1.txt", "top.txt"},
         {"/project"}},
        {"FoldersThatMakeUpTheTreeWithNothingNew",
         {"a/x.txt", "b/y.txt", "c/z.txt", "big/f0.txt"},
         {},
         {"/project"}},
        // Two small folders beside a large one: a status of each.
        {"TwoFoldersBesideALargeOne",
         {"a/x.txt", "c/z.txt"},
         {"c/z.txt", "c/other.txt"},
         {"/project/a", "/project/c"}},
    };
    const std::vector<std::string> folders{"/project", "/project/a", "/project/b", "/project/c",
                                           "/project/big"};
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ++round;
        other.Update();
        for (const std::string& rel : row.changed)
            other.Write(rel, "round " + std::to_string(round) + "\n");
        if (!row.changed.empty())
            other.Commit("colleague", row.changed);
        std::map<std::string, std::string> before;
        for (const auto& [rel, text] : tree)
            before[rel] = swc().Read(rel);
        std::map<std::string, size_t> requests;
        for (const std::string& folder : folders)
            requests[folder] = StatusRequestsIn(server().Log(), folder);
        PauseLongerThan(lastCall_, milliseconds(10));
        std::vector<std::string> paths;
        for (const std::string& rel : row.named)
            paths.push_back(swc().Path(rel).string());
        EXPECT_EQ(env().Get(paths, 0), SCC_OK);
        lastCall_ = steady_clock::now();

        for (const std::string& folder : folders) {
            const bool asked = std::find(row.fetched.begin(), row.fetched.end(), folder) != row.fetched.end();
            EXPECT_EQ(StatusRequestsIn(server().Log(), folder) - requests[folder], asked ? 1u : 0u)
                << folder << "\n"
                << server().Log();
        }
        for (const auto& [rel, text] : tree) {
            const bool named = std::find(row.named.begin(), row.named.end(), rel) != row.named.end();
            const bool changed = std::find(row.changed.begin(), row.changed.end(), rel) != row.changed.end();
            EXPECT_EQ(swc().Read(rel), named && changed ? other.Read(rel) : before[rel]) << rel;
        }
        swc().Update();
    }
}

TEST_F(HostSessionCacheTest, WithinABatchPausesKeepTheCacheUntilTheBatchEnds) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    wc().Write("new.txt", "n\n");
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    ASSERT_EQ(env().BeginBatch(), SCC_OK);
    ASSERT_EQ(FlagsOfAll({"a.txt", "new.txt"}), (std::vector<LONG>{0x1, 0}));
    wc().svn().Add(wc().Path("new.txt").string());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("call " + std::to_string(round));
        PauseLongerThan(lastCall_, milliseconds(10));
        EXPECT_EQ(FlagsOfAll({"a.txt", "new.txt"}), (std::vector<LONG>{0x1, 0}));
    }
    ASSERT_EQ(env().EndBatch(), SCC_OK);
    std::vector<LONG> seen;
    EXPECT_TRUE(WaitUntil([&] {
        PauseLongerThan(lastCall_, milliseconds(10));
        seen = FlagsOfAll({"a.txt", "new.txt"});
        return seen == std::vector<LONG>{0x1, 0x1803};
    })) << "last flags: "
        << ::testing::PrintToString(seen);
}

TEST_F(HostSessionCacheTest, ASessionTimeThatIsNoNumberRenewsAfterAnyPause) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    wc().Write("new.txt", "n\n");
    OpenProject();
    SetOption("/SVN/PLUGINSESSION_TIME", "soon");
    ASSERT_EQ(FlagsOfAll({"new.txt"}), (std::vector<LONG>{0}));
    wc().svn().Add(wc().Path("new.txt").string());
    std::vector<LONG> seen;
    EXPECT_TRUE(WaitUntil([&] {
        PauseLongerThan(lastCall_, milliseconds(1));
        seen = FlagsOfAll({"new.txt"});
        return seen == std::vector<LONG>{0x1803};
    })) << "last flags: "
        << ::testing::PrintToString(seen);
}

} // namespace
} // namespace providertest
