/*
 * Tests the Subversion helpers against real repositories in the sandbox, reached by file URLs. The
 * usual path is to create a repository, import a tree, check it out, then change and commit it,
 * comparing revision numbers and svn's own output along the way. The revision numbers follow from
 * that order: the standard layout is revision 1 and the first import revision 2, so the first
 * commit after them is 3. Failures are checked through exceptions from Run and through results
 * from Try.
 */
#include "tests/support/files.h"
#include "tests/support/sandbox.h"
#include "tests/support/svn.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::CommandFailed;
using testsupport::FileUrl;
using testsupport::Layout;
using testsupport::Repository;
using testsupport::Svn;
using testsupport::Tree;
using testsupport::WorkingCopy;

namespace {

// Holds the content likely to be altered on the way: a last line without an end, bytes with NUL
// and CRLF, an empty folder, and a name on svn's default ignore list. The binary entry states its
// 13 bytes because a plain literal would stop at the first NUL.
const Tree kTree{
    {"a.txt", "alpha\n"},
    {"dir/b.txt", "beta without line end"},
    {"dir/sub/c.bin", std::string("\0\1\2\xff binary\r\n", 13)},
    {"dir/x.o", "an object file svn would ignore by default"},
    {"empty/", ""},
};

// Gives each test a sandbox, a fresh svn client per call and a way to make repositories.
// Repositories are created as "admin", which is why that name shows up as the author of imported
// files.
class SvnFixtures : public testsupport::SandboxTest {
protected:
    Svn svn() { return Svn(sandbox()); }
    Repository MakeRepo(Layout layout = Layout::Standard, const std::string& name = "repos/main") {
        return Repository::Create(svn().WithUser("admin"), Path(name), {layout});
    }
};

TEST(FileUrl, IsFileSchemeWithAbsolutePath) {
    // A trailing slash is dropped and ".." is folded away. Characters with a meaning in URLs are
    // escaped, and non-ASCII text is escaped byte by byte, so the two UTF-8 bytes of the accented
    // letter become %C3%A9.
    const std::pair<std::string, std::string> cases[] = {
        {"/srv/repo", "file:///srv/repo"},
        {"/srv/repo/", "file:///srv/repo"},
        {"/srv/a/../repo", "file:///srv/repo"},
        {"/srv/with space/r#1?%", "file:///srv/with%20space/r%231%3F%25"},
        {"/srv/caf\xc3\xa9", "file:///srv/caf%C3%A9"},
    };
    for (const auto& [path, url] : cases)
        EXPECT_EQ(FileUrl(path), url) << path;
    // A relative path is made absolute first, so the first segment never becomes a host.
    EXPECT_EQ(FileUrl("rel/repo"), "file://" + (fs::current_path() / "rel/repo").string());
    EXPECT_EQ(testsupport::JoinUrl("svn://127.0.0.1:3690/r/", "trunk/a b"),
              "svn://127.0.0.1:3690/r/trunk/a%20b");
    EXPECT_THROW(testsupport::JoinUrl("file:///r", "../x"), std::invalid_argument);
}

TEST_F(SvnFixtures, ImportedTreeChecksOutClean) {
    Repository repo = MakeRepo();
    // Making the three standard folders is a commit of its own.
    EXPECT_EQ(repo.Head(), 1);
    EXPECT_EQ(svn().Run({"list", repo.Url()}), "branches/\ntags/\ntrunk/\n");

    EXPECT_EQ(repo.Import(kTree, "trunk"), 2);
    WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    // Also proves that import and checkout left out neither the empty folder nor the object file.
    EXPECT_EQ(testsupport::ReadTree(wc.Root()), kTree);
    EXPECT_EQ(wc.Status(), "");
    EXPECT_EQ(wc.InfoItem("url"), repo.Url("trunk"));
    EXPECT_EQ(wc.InfoItem("revision"), "2");
    EXPECT_EQ(wc.InfoItem("wc-root"), Path("wc").string());
    EXPECT_EQ(wc.InfoItem("last-changed-author"), "admin");
    EXPECT_EQ(svn().Cat(repo.Url("trunk/dir/sub/c.bin")), kTree.at("dir/sub/c.bin"));
}

TEST_F(SvnFixtures, EmptyLayoutAndImportIntoNewFolder) {
    Repository repo = MakeRepo(Layout::Empty);
    EXPECT_EQ(repo.Head(), 0);
    // The missing parent folders are made in the same commit as the file, so the empty repository
    // goes from 0 straight to 1.
    EXPECT_EQ(repo.Import({{"f.txt", "f"}}, "project/deep"), 1);
    EXPECT_EQ(svn().Run({"list", "-R", repo.Url()}), "project/\nproject/deep/\nproject/deep/f.txt\n");
}

TEST_F(SvnFixtures, RepositoryInFolderWithAwkwardName) {
    // A space, "#" and "%" each have to be escaped for the URL to lead back to this folder.
    Repository repo = MakeRepo(Layout::Standard, "with space/r #1 %");
    repo.Import({{"f.txt", "f"}}, "trunk");
    WorkingCopy wc = repo.Checkout(Path("wc dir"), "trunk");
    EXPECT_EQ(wc.InfoItem("repos-root-url"), repo.Url());
    EXPECT_EQ(wc.Read("f.txt"), "f");
}

TEST_F(SvnFixtures, CommitInOneWorkingCopyUpdateInAnother) {
    Repository repo = MakeRepo();
    repo.Import(kTree, "trunk");
    // As gives a working copy on the same folder that acts for another user.
    WorkingCopy first = repo.Checkout(Path("first"), "trunk").As(svn().WithUser("alice"));
    WorkingCopy second = first.CheckoutAnother(Path("second"));

    first.Write("a.txt", "alpha changed\n");
    first.AddFile("new/dir/n.txt", "new file\n");
    // svn prints eight columns before the path, with the state in the first. Adding one file in a
    // new folder also schedules its parents, so "new" and "new/dir" are listed.
    EXPECT_EQ(first.Status(), "M       " + first.Path("a.txt").string() + "\nA       " +
                                  first.Path("new").string() + "\nA       " + first.Path("new/dir").string() +
                                  "\nA       " + first.Path("new/dir/n.txt").string() + "\n");
    // The message has quotes and text that looks like options; all of it must reach the log as one
    // argument.
    EXPECT_EQ(first.Commit("first change; \"quoted\" -m --x"), 3);
    // With nothing to commit svn makes no revision, which is reported as 0.
    EXPECT_EQ(first.Commit("nothing left"), 0);

    second.Update();
    EXPECT_EQ(second.Read("a.txt"), "alpha changed\n");
    EXPECT_EQ(second.Read("new/dir/n.txt"), "new file\n");
    EXPECT_EQ(second.Status(), "");
    const std::string log = second.Log({}, {"-r", "3"});
    EXPECT_NE(log.find("r3 | alice |"), std::string::npos) << log;
    EXPECT_NE(log.find("first change; \"quoted\" -m --x"), std::string::npos) << log;
}

TEST_F(SvnFixtures, UserNamesAreNotRemembered) {
    // A cached user name would make every later commit claim the first author.
    Repository repo = MakeRepo();
    repo.Import({{"f.txt", "1"}}, "trunk");
    WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    wc.As(svn().WithUser("alice")).Write("f.txt", "2");
    EXPECT_EQ(wc.As(svn().WithUser("alice")).Commit("as alice"), 3);
    wc.Write("f.txt", "3");
    // Without a user name, svn takes the author of a commit over a file URL from the system
    // account running it.
    EXPECT_EQ(wc.As(svn().Anonymous()).Commit("as whoever runs the test"), 4);
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(svn().InfoItem(repo.Url("trunk/f.txt"), "last-changed-author"), me->pw_name);
}

TEST_F(SvnFixtures, PropertiesAndLocks) {
    Repository repo = MakeRepo();
    repo.Import({{"f.txt", "1"}, {"g.txt", "1"}}, "trunk");
    WorkingCopy bob = repo.Checkout(Path("bob"), "trunk").As(svn().WithUser("bob"));
    WorkingCopy carol = bob.CheckoutAnother(Path("carol")).As(svn().WithUser("carol"));

    // Values starting with "-" and spanning lines arrive exactly.
    const std::string value = "-looks like an option\nsecond line";
    bob.PropSet("zarnik:note", value, "f.txt");
    EXPECT_EQ(bob.PropGet("zarnik:note", "f.txt"), value);
    EXPECT_EQ(bob.Commit("property"), 3);

    bob.Lock("f.txt", "mine now");
    // K in the sixth column means that this working copy holds the lock.
    EXPECT_EQ(bob.Status("f.txt"), "     K  " + bob.Path("f.txt").string() + "\n");
    const std::string info = svn().Run({"info", repo.Url("trunk/f.txt")});
    EXPECT_NE(info.find("Lock Owner: bob"), std::string::npos) << info;
    EXPECT_NE(info.find("mine now"), std::string::npos) << info;

    // Brings carol to revision 3, where the property of f.txt changed. Otherwise her commit could
    // fail for being out of date instead of for the lock.
    carol.Update();
    EXPECT_EQ(carol.PropGet("zarnik:note", "f.txt"), value);
    carol.Write("f.txt", "carol's edit");
    try {
        carol.Commit("blocked by the lock");
        FAIL() << "commit over another user's lock succeeded";
    } catch (const CommandFailed& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("svn commit --non-interactive --config-dir"), std::string::npos) << what;
        EXPECT_NE(what.find("--username carol"), std::string::npos) << what;
        EXPECT_NE(what.find("E195022"), std::string::npos) << what; // locked by another user
    }
    bob.Unlock("f.txt");
    // Locking, unlocking and the refused commit make no revisions, so this one follows directly on
    // 3.
    EXPECT_EQ(carol.Commit("after the unlock"), 4);
}

TEST_F(SvnFixtures, FailureNamesCommandAndError) {
    const std::string url = FileUrl(Path("no-repository"));
    try {
        svn().Run({"info", url});
        FAIL() << "svn info on a missing repository succeeded";
    } catch (const CommandFailed& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("svn info --non-interactive"), std::string::npos) << what;
        EXPECT_NE(what.find(url), std::string::npos) << what;
        EXPECT_NE(what.find("svn: E"), std::string::npos) << what;
        EXPECT_EQ(e.result().exitCode, 1);
    }
    // Try hands back the failed result where Run throws.
    EXPECT_FALSE(svn().Try({"info", url}).Ok());
}

TEST_F(SvnFixtures, ImportRefusesPathsLeavingTheTree) {
    Repository repo = MakeRepo();
    EXPECT_THROW(repo.Import({{"../escaped.txt", "x"}}, "trunk"), std::invalid_argument);
    EXPECT_THROW(repo.Import({{"/abs.txt", "x"}}, "trunk"), std::invalid_argument);
    // Still the layout's revision: the refused imports committed nothing.
    EXPECT_EQ(repo.Head(), 1);
    EXPECT_FALSE(fs::exists(sandbox().Tmp() / "escaped.txt"));
}

TEST_F(SvnFixtures, RevisionPropertyChangesFollowTheOption) {
    // Subversion refuses revision property changes unless the repository has a hook that allows
    // them, so both settings are tried.
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        Repository repo =
            Repository::Create(svn(), Path(allow ? "open" : "closed"), {Layout::Standard, allow});
        // Revision 1 is the layout commit, whose message "standard layout" must survive when the
        // change is refused.
        auto result = svn().Try({"propset", "--revprop", "-r", "1", "svn:log", "edited", repo.Url()});
        EXPECT_EQ(result.Ok(), allow) << result.Describe();
        EXPECT_EQ(svn().Run({"propget", "--revprop", "-r", "1", "--no-newline", "svn:log", repo.Url()}),
                  allow ? "edited" : "standard layout");
    }
}

} // namespace
