// SccQueryInfo end to end: every state of a file in a real working copy, as the environment reads
// its flags, with the switches that change them.
#include "tests/support/host/host_project_fixture.h"

#include <fstream>

namespace providertest {
namespace {

class QueryInfoTest : public HostProjectTest {
protected:
    // One working copy with a file in every state this side can see.
    void MakeEveryState() {
        MakeWorkingCopy({{"clean.txt", "c\n"},
                         {"mod.txt", "m\n"},
                         {"del.txt", "d\n"},
                         {"rep.txt", "r\n"},
                         {"gone.txt", "g\n"},
                         {"conf.txt", "base\n"},
                         {"stale.txt", "s\n"},
                         {"lockhere.txt", "k\n"},
                         {"lockother.txt", "o\n"},
                         {"listedclean.txt", "l\n"}});
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        // A conflict: both change the same line, the other commits first.
        other.Write("conf.txt", "theirs\n");
        other.Commit("theirs", "conf.txt");
        // The edit has to come before the update. On an unchanged conf.txt the update would simply
        // bring in "theirs", and no conflict would arise.
        wc().Write("conf.txt", "mine\n");
        // This is the main working copy's last update. Another one after the commit of stale.txt
        // would fetch "s2" and end the out-of-date state.
        wc().Update();
        // Changed in the repository after this working copy's update.
        other.Update();
        other.Write("stale.txt", "s2\n");
        other.Commit("newer", "stale.txt");
        other.Lock("lockother.txt");
        wc().Lock("lockhere.txt");

        wc().Write("mod.txt", "m2\n");
        wc().AddFile("add.txt", "a\n");
        wc().svn().Run({"rm", wc().Path("del.txt").string()});
        // Removing rep.txt and adding it again under the same name makes Subversion report a
        // replacement, which the table expects as 0x801, not as the 0x1803 of add.txt and del.txt.
        wc().svn().Run({"rm", wc().Path("rep.txt").string()});
        wc().AddFile("rep.txt", "r2\n");
        std::filesystem::remove(wc().Path("gone.txt"));
        wc().Write("unversioned.txt", "u\n");
        wc().Write("listed.txt", "x\n");
        // Each name ends with a line feed and then a carriage return, and binary mode keeps those
        // bytes as written. listedclean.txt is versioned and unchanged, so its row shows the
        // effect of the list alone.
        std::ofstream(wc().Path(".svn/zarnik.halvyn"), std::ios::binary)
            << "listed.txt\n\rlistedclean.txt\n\r";
    }
};

TEST_F(QueryInfoTest, EveryStateWithTheSwitchesThatChangeIt) {
    MakeEveryState();
    OpenProject();
    // The server is asked, so out-of-date marks and other working copies' locks show.
    SetOption("/SVN/SERVERSTATUS", "1");
    // Each of the three /CONSIDER switches governs the same two bits, 0x1002. Turned off, it takes
    // 0x1803 to 0x801 for mod.txt, 0x100B to 0x9 for lockhere.txt and 0x1003 to 0x1 for
    // listedclean.txt. Rows whose value lacks these bits, such as conf.txt and lockother.txt, must
    // not move.
    struct Row {
        const char* file;
        const char* setting; // switched to "0" for this row; null: every switch at its default "1"
        LONG flags;
    } rows[] = {
        {"clean.txt", nullptr, SCC_STATUS_CONTROLLED},
        {"mod.txt", nullptr, 0x1803},
        {"mod.txt", "/CONSIDER/MOD", 0x801},
        {"add.txt", nullptr, 0x1803},
        {"add.txt", "/CONSIDER/MOD", 0x801},
        {"del.txt", nullptr, 0x1803},
        {"del.txt", "/CONSIDER/MOD", 0x801},
        {"rep.txt", nullptr, 0x801},
        {"gone.txt", nullptr, 0x801},
        {"conf.txt", nullptr, 0x901},
        {"conf.txt", "/CONSIDER/MOD", 0x901},
        {"stale.txt", nullptr, 0x21},
        {"lockhere.txt", nullptr, 0x100B},
        {"lockhere.txt", "/CONSIDER/LOCK", 0x9},
        {"lockother.txt", nullptr, 0xD},
        {"lockother.txt", "/CONSIDER/LOCK", 0xD},
        {"listed.txt", nullptr, 0x1002},
        {"listed.txt", "/CONSIDER/IDE", 0},
        {"listedclean.txt", nullptr, 0x1003},
        {"listedclean.txt", "/CONSIDER/IDE", 0x1},
        {"unversioned.txt", nullptr, 0},
        {"unversioned.txt", "/CONSIDER/IDE", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) +
                     (row.setting != nullptr ? std::string(" with ") + row.setting + " 0" : ""));
        if (row.setting != nullptr)
            SetOption(row.setting, "0");
        EXPECT_EQ(FlagsOf(row.file), row.flags);
        // The next row may rely on the default: del.txt with /CONSIDER/MOD off is followed by
        // rep.txt, which expects every switch to be on.
        if (row.setting != nullptr)
            SetOption(row.setting, "1");
    }
}

TEST_F(QueryInfoTest, SeveralFilesInOneCallAndFilesOutsideAnyWorkingCopy) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    wc().Write("b.txt", "b2\n");
    std::filesystem::create_directories(Path("plain"));
    std::ofstream(Path("plain/p.txt")) << "p\n";
    OpenProject();
    // The answers keep the order of the paths. A file outside the working copy and files in
    // folders that do not exist get 0, and the call still succeeds.
    host::StatusResult result = env().QueryInfo(
        {wc().Path("a.txt").string(), wc().Path("b.txt").string(), Path("plain/p.txt").string(),
         Path("elsewhere/none/x.txt").string(), wc().Path("gone/x.txt").string()});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1, 0x1803, 0, 0, 0}));
    // A status query never makes folders outside the project.
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere")));
}

TEST_F(QueryInfoTest, OutOfDateNeedsTheServerAndQueryInfoExAlwaysAsksIt) {
    MakeWorkingCopy({{"stale.txt", "s\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("stale.txt", "s2\n");
    other.Commit("newer", "stale.txt");
    OpenProject();
    // With the server left out, the answer rests on the working copy on disk, which knows nothing
    // of the newer commit.
    SetOption("/SVN/SERVERSTATUS", "0");
    EXPECT_EQ(FlagsOf("stale.txt"), SCC_STATUS_CONTROLLED);
    // The setting is still "0" here, so the added out-of-date bit shows that this call goes to the
    // server regardless.
    host::StatusResult forced = env().QueryInfoEx({wc().Path("stale.txt").string()});
    ASSERT_EQ(forced.result, SCC_OK);
    EXPECT_EQ(forced.status, (std::vector<LONG>{SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE}));
}

TEST_F(QueryInfoTest, AProjectInASubFolderOfAWorkingCopy) {
    MakeWorkingCopy(
        {{"top.txt", "t\n"}, {"sub/a.txt", "a\n"}, {"sub/b.txt", "b\n"}, {"sub/deep/c.txt", "c\n"}});
    wc().Write("sub/b.txt", "b2\n");
    wc().Write("sub/new.txt", "n\n");
    wc().Write("sub/listed.txt", "l\n");
    // The sub-folder's own list lives below the working copy's administrative folder.
    std::filesystem::create_directories(wc().Path(".svn/zarnik.halvyn.d/sub"));
    std::ofstream(wc().Path(".svn/zarnik.halvyn.d/sub/zarnik.halvyn"), std::ios::binary) << "listed.txt\n\r";
    OpenProject("sub");
    host::StatusResult result = env().QueryInfo(
        {wc().Path("sub/a.txt").string(), wc().Path("sub/b.txt").string(), wc().Path("sub/new.txt").string(),
         wc().Path("sub/listed.txt").string(), wc().Path("sub/deep/c.txt").string()});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status, (std::vector<LONG>{0x1, 0x1803, 0, 0x1002, 0x1}));
}

TEST_F(QueryInfoTest, APathSpelledWithDotSegmentsIsTheFileItNames) {
    MakeWorkingCopy({{"README", "r\n"}, {"src/main.c", "m\n"}});
    OpenProject();
    const std::string root = wc().Root().string();
    // The dots have to be resolved to find the file: /src/../README is the README at the root, and
    // /src/./../src/main.c is src/main.c again.
    host::StatusResult result =
        env().QueryInfo({root + "/src/../README", root + "/./src/main.c", root + "/src/./../src/main.c"});
    ASSERT_EQ(result.result, SCC_OK);
    EXPECT_EQ(result.status,
              (std::vector<LONG>{SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED}));
}

TEST_F(QueryInfoTest, AFolderWithoutAControlledAncestorHasNoAnswer) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    std::filesystem::create_directories(Path("plain/inner"));
    OpenProject();
    // The folder exists, so it is the lack of a working copy above it that fails the whole call
    // and gives -1, where QueryInfo gives 0 and SCC_OK for a file outside.
    host::StatusResult result = env().DirQueryInfo({Path("plain/inner").string()});
    EXPECT_EQ(result.result, SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(result.status, (std::vector<LONG>{-1}));
}

} // namespace
} // namespace providertest
