/*
 * Tests a real svnserve process on the loopback address, serving a repository made for each test.
 * Clients act with the right password, a wrong one or none, and the outcome is compared with the
 * server's anonymous access setting. Some results are checked again through the file URL, which
 * goes around the server. The remaining tests cover stopping, restarting, separate ports and user
 * entries that are refused.
 */
#include "tests/support/files.h"
#include "tests/support/sandbox.h"
#include "tests/support/svn.h"
#include "tests/support/svnserve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using testsupport::AnonAccess;
using testsupport::Layout;
using testsupport::PortAcceptsConnections;
using testsupport::Repository;
using testsupport::Svn;
using testsupport::SvnServe;
using testsupport::SvnServeConfig;

namespace {

const char kUser[] = "alice";
// Holds a space, a semicolon, both kinds of quotes and a dollar sign, so a password that is cut,
// split or expanded on its way to the client or server no longer matches.
const char kPassword[] = "pa ss;word\"'$x";

// Prepares a repository with two revisions, the layout and f.txt, so the first commit made through
// a server is 3. The server is left to each test, because its settings differ.
class SvnServeFixtures : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        // The base class comes first, as the lines after it already use the sandbox and its paths.
        SandboxTest::SetUp();
        repo_.emplace(Repository::Create(svn().WithUser("admin"), Path("repos/main"), {Layout::Standard}));
        repo_->Import({{"f.txt", "served\n"}}, "trunk");
    }

    Svn svn() { return Svn(sandbox()); }
    Svn alice() { return svn().WithCredentials(kUser, kPassword); }
    SvnServeConfig Config(AnonAccess anon = AnonAccess::None) { return {{{kUser, kPassword}}, anon}; }
    const Repository& repo() { return *repo_; }

private:
    // Optional because the repository can't be made before SetUp has a sandbox to put it in.
    std::optional<Repository> repo_;
};

TEST_F(SvnServeFixtures, CheckoutAndCommitWithPassword) {
    SvnServe server(repo(), Config());
    // The URL path starts with "main", the repository's own folder name, without the "repos" above
    // it.
    EXPECT_EQ(server.Url("trunk"), "svn://127.0.0.1:" + std::to_string(server.Port()) + "/main/trunk");

    // Only names the folder and the user; the checkout on the next line creates the content.
    auto wc = testsupport::WorkingCopy(Path("wc"), alice());
    alice().Checkout(server.Url("trunk"), wc.Root());
    EXPECT_EQ(wc.Read("f.txt"), "served\n");
    EXPECT_EQ(wc.InfoItem("url"), server.Url("trunk"));
    wc.Write("f.txt", "changed over svn://\n");
    EXPECT_EQ(wc.Commit("over the network"), 3);
    // Read through the file URL, so it shows the author stored in the repository: the name that
    // logged in over the network.
    EXPECT_EQ(svn().InfoItem(repo().Url("trunk/f.txt"), "last-changed-author"), kUser);

    // Nothing of the credentials is kept in the fixtures' configuration folder: no password
    // anywhere, no credential files (svn makes the empty auth folders).
    std::error_code ec;
    for (fs::recursive_directory_iterator it(sandbox().SvnConfigDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        EXPECT_EQ(testsupport::ReadFile(it->path()).find(kPassword), std::string::npos) << it->path();
        EXPECT_NE(it->path().parent_path().parent_path().filename(), "auth") << it->path();
    }
}

TEST_F(SvnServeFixtures, WrongPasswordFails) {
    // Without anonymous access every request authenticates; with anonymous read only writing does.
    SvnServe closed(repo(), Config(AnonAccess::None));
    // The second entry is the real password cut off before its first quote, which would be
    // accepted if quoting shortened the stored one.
    for (const char* password : {"wrong", "pa ss;word", ""}) {
        SCOPED_TRACE(password);
        auto result = svn().WithCredentials(kUser, password).Try({"info", closed.Url("trunk")});
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.err.find("svn: E"), std::string::npos) << result.err;
    }
    // The right password under an unknown name must fail as well.
    EXPECT_FALSE(svn().WithCredentials("mallory", kPassword).Try({"info", closed.Url()}).Ok());
    closed.Stop();

    auto other = Repository::Create(svn(), Path("repos/open"), {Layout::Standard});
    SvnServe open(other, Config(AnonAccess::Read));
    auto wrong = svn().WithCredentials(kUser, "wrong");
    // Anonymous read needs no login, so the wrong password is never checked. The mkdir below needs
    // write access, and there it is.
    EXPECT_TRUE(wrong.Try({"info", open.Url("trunk")}).Ok());
    auto write = wrong.Try({"mkdir", "-m", "x", open.Url("x")});
    EXPECT_FALSE(write.Ok()) << write.Describe();
    // The same command succeeds with the right password, so the refusal above was due to the login
    // and left no folder "x" behind.
    EXPECT_TRUE(alice().Try({"mkdir", "-m", "x", open.Url("x")}).Ok());
}

TEST_F(SvnServeFixtures, AnonymousAccessFollowsTheSetting) {
    for (AnonAccess anon : {AnonAccess::None, AnonAccess::Read}) {
        const bool canRead = anon == AnonAccess::Read;
        SCOPED_TRACE(canRead ? "anon-access read" : "anon-access none");
        SvnServe server(repo(), Config(anon));
        auto read = svn().Anonymous().Try({"cat", server.Url("trunk/f.txt")});
        EXPECT_EQ(read.Ok(), canRead) << read.Describe();
        if (canRead) {
            EXPECT_EQ(read.out, "served\n");
        }
        // Anonymous users never write; the named user always does.
        auto write = svn().Anonymous().Try({"mkdir", "-m", "anon", server.Url("anon")});
        EXPECT_FALSE(write.Ok()) << write.Describe();
        EXPECT_TRUE(alice().Try({"cat", server.Url("trunk/f.txt")}).Ok());
    }
}

TEST_F(SvnServeFixtures, StopTakesTheServerOffLineAndStartBringsItBack) {
    SvnServe server(repo(), Config());
    const std::string url = server.Url("trunk");
    const int port = server.Port();
    ASSERT_TRUE(alice().Try({"info", url}).Ok());

    // The second round shows that a restarted server can be stopped and started again like the
    // first time.
    for (int round = 0; round < 2; ++round) {
        server.Stop();
        EXPECT_FALSE(server.Running());
        EXPECT_FALSE(PortAcceptsConnections(port));
        auto offline = alice().Try({"info", url});
        EXPECT_FALSE(offline.Ok());
        EXPECT_NE(offline.err.find("svn: E"), std::string::npos) << offline.err;

        server.Start();
        EXPECT_TRUE(server.Running());
        // The port must stay the same, or URLs handed out and working copies checked out before
        // the stop would lead nowhere.
        EXPECT_EQ(server.Port(), port);
        EXPECT_EQ(server.Url("trunk"), url);
        auto online = alice().Try({"info", url});
        EXPECT_TRUE(online.Ok()) << online.Describe() << "\nserver log:\n" << server.Log();
    }
}

TEST_F(SvnServeFixtures, ServersGetTheirOwnPortsAndCloseThemWhenDestroyed) {
    auto other = Repository::Create(svn(), Path("repos/other"), {Layout::Standard});
    // Declared outside the block, because the port is tried again after both servers are gone.
    int firstPort = 0;
    {
        SvnServe first(repo(), Config());
        SvnServe second(other, Config());
        firstPort = first.Port();
        // Both servers run at the same time, so they can't share a port on the one address.
        EXPECT_NE(first.Port(), second.Port());
        EXPECT_TRUE(alice().Try({"info", first.Url()}).Ok());
        EXPECT_TRUE(alice().Try({"info", second.Url()}).Ok());
        // The server's socket, not one of ours.
        EXPECT_FALSE(testsupport::ProcessListensOn(::getpid(), first.Port()));
    }
    EXPECT_FALSE(PortAcceptsConnections(firstPort));
}

TEST_F(SvnServeFixtures, RefusesUsersThatCannotBeWritten) {
    // svnserve reads users from lines of the form name = password. A "=" in the name would move
    // the split, a line break would end the entry early, and leading spaces would be trimmed, so
    // each of these is refused before a server runs.
    EXPECT_THROW(SvnServe(repo(), {{{"bad=user", "x"}}}), std::invalid_argument);
    EXPECT_THROW(SvnServe(repo(), {{{"user", "two\nlines"}}}), std::invalid_argument);
    EXPECT_THROW(SvnServe(repo(), {{{"user", " padded"}}}), std::invalid_argument);
}

} // namespace
