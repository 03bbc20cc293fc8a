// Working-copy operations, each checked afterwards with the real svn client.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>

namespace vexortest {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::Tree;
using testsupport::WorkingCopy;

// Each test starts with a fresh repository whose trunk holds a.txt, b.txt and dir/c.txt, and a
// working copy of that trunk. The client under test makes the changes, and the svn command line,
// run through wc, repo or svn(), checks them.
class WcOpsTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        // The last argument allows revision property changes, which a Subversion repository
        // refuses by default; RevisionPropertiesRoundTrip depends on it.
        repo.emplace(MakeRepo("repo", true, true));
        repo->Import({{"a.txt", "alpha\n"}, {"b.txt", "beta\n"}, {"dir/c.txt", "gamma\n"}}, "trunk");
        wc.emplace(repo->Checkout(Path("wc"), "trunk"));
        // The name is fixed so that log authors and lock owners can be compared with "alice",
        // whoever runs the tests.
        VEXOR_OK(client->SetOption(VEXOR_OPTION_USER_NAME, com::_variant_t("alice")));
    }

    std::string P(const std::string& rel) const { return wc->Path(rel).string(); }
    // Asking by URL shows the newest commit even when the working copy is still at an older
    // revision; -v adds the changed paths the tests look for.
    std::string HeadLog() const { return wc->svn().Run({"log", "-v", "-r", "HEAD", "--", repo->Url()}); }

    std::optional<testsupport::Repository> repo;
    std::optional<WorkingCopy> wc;
};

TEST_F(WcOpsTest, AddAndCommitMakeOneRevisionWithTheMessageInLfForm) {
    wc->Write("new.txt", "new\n");
    wc->Write("newdir/inner.txt", "inner\n");
    VEXOR_OK(client->Add(List({P("new.txt"), P("newdir/inner.txt")}), F, F, F));
    EXPECT_EQ(wc->Status("new.txt").substr(0, 1), "A");
    EXPECT_EQ(wc->Status("newdir").substr(0, 1), "A"); // the unversioned parent came along

    // Names beyond ASCII pass as UTF-8 whatever the process's locale.
    const std::string unicode = "\u00fcnic\u00f8d\u00e9 file.txt";
    wc->Write(unicode, "u\n");
    VEXOR_OK(client->Add(List({P(unicode)}), F, F, F));
    // The new folder goes along with the file inside it without being named.
    VEXOR_OK(client->Commit(List({P("new.txt"), P("newdir/inner.txt"), P(unicode)}),
                            B("first line\r\nsecond line"), F, F));
    std::string log = HeadLog();
    EXPECT_NE(log.find("A /trunk/new.txt"), std::string::npos) << log;
    // The line end in the pattern matters: without it the entry for newdir/inner.txt would match
    // too, and a missing folder entry would go unnoticed.
    EXPECT_NE(log.find("A /trunk/newdir\n"), std::string::npos) << log;
    EXPECT_NE(log.find("A /trunk/newdir/inner.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("| alice |"), std::string::npos) << log;
    EXPECT_NE(log.find("A /trunk/" + unicode), std::string::npos) << log;
    // The property is read raw, with no added newline, so a carriage return left in the message
    // would make the comparison fail.
    EXPECT_EQ(wc->svn().Run({"propget", "--revprop", "-r", "HEAD", "--no-newline", "svn:log", repo->Url()}),
              "first line\nsecond line");
}

TEST_F(WcOpsTest, CommitWithoutRecursionTakesOnlyTheNamedItems) {
    wc->Write("a.txt", "changed a\n");
    wc->Write("dir/c.txt", "changed c\n");
    VEXOR_OK(client->Commit(List({P("a.txt")}), B("only a"), F, F));
    EXPECT_EQ(wc->Status("dir/c.txt").substr(0, 1), "M");
    // Naming the root with recursion on reaches dir/c.txt, which the first commit left modified.
    VEXOR_OK(client->Commit(List({wc->Root().string()}), B("the rest"), T, F));
    EXPECT_EQ(wc->Status(), "");
    // Nothing left to commit is not a failure.
    VEXOR_OK(client->Commit(List({wc->Root().string()}), B("nothing"), T, F));
}

TEST_F(WcOpsTest, UpdateReportsAConflictAndConflictFilesNamesBaseTheirsAndMine) {
    WorkingCopy other = wc->CheckoutAnother(Path("other"));
    other.Write("a.txt", "theirs\n");
    long theirsRev = other.Commit("theirs");
    // The base revision is read before the update, because the update moves it to theirsRev. With
    // base 2 and theirs 3 the conflict files are a.txt.r2 and a.txt.r3.
    long baseRev = std::stol(wc->InfoItem("revision", "a.txt"));
    wc->Write("a.txt", "mine\n");

    IVexorNotifyListPtr notes;
    // A conflict does not fail the update: the call succeeds, and the conflict shows in the notes
    // and in the status.
    VEXOR_OK(client->Update(List({P("a.txt")}), B(""), F, F, &notes));
    LONG count = 0;
    VEXOR_OK(notes->Count(&count));
    bool conflicted = false;
    for (LONG i = 1; i <= count; ++i) {
        IVexorNotifyInfoPtr info;
        VEXOR_OK(notes->Item(i, &info));
        com::_bstr_t path;
        LONG state = 0;
        info->Path(path.GetAddress());
        info->ContentState(&state);
        // 7 is libsvn's conflicted content state. Path and state must match in the same note, so a
        // conflict reported for another path does not count.
        if (path.str() == P("a.txt") && state == 7)
            conflicted = true;
    }
    EXPECT_TRUE(conflicted);
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "C");
    EXPECT_EQ(StatusText(P("a.txt")).substr(0, 1), "C");

    com::_bstr_t base, repository, working;
    VEXOR_OK(client->ConflictFiles(B(P("a.txt")), base.GetAddress(), repository.GetAddress(),
                                   working.GetAddress()));
    // The names come back without a folder. They can be passed to wc->Read as they are because
    // a.txt lies in the root of the working copy.
    EXPECT_EQ(base.str(), "a.txt.r" + std::to_string(baseRev));
    EXPECT_EQ(repository.str(), "a.txt.r" + std::to_string(theirsRev));
    EXPECT_EQ(working.str(), "a.txt.mine");
    EXPECT_EQ(wc->Read(base.str()), "alpha\n");
    EXPECT_EQ(wc->Read(repository.str()), "theirs\n");
    EXPECT_EQ(wc->Read(working.str()), "mine\n");

    wc->Write("a.txt", "merged\n");
    VEXOR_OK(client->Resolved(List({P("a.txt")}), F));
    // The base is now "theirs", so the merged text counts as a modification. This also shows that
    // resolving kept the text on disk.
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "M");
    EXPECT_FALSE(fs::exists(wc->Path(working.str())));

    // A file without a conflict has no conflict files.
    Outcome none = Call(client->ConflictFiles(B(P("b.txt")), base.GetAddress(), repository.GetAddress(),
                                              working.GetAddress()));
    EXPECT_FALSE(none.ok());
    EXPECT_NE(none.text.find("not in a text conflict"), std::string::npos) << none.text;
}

TEST_F(WcOpsTest, LockUnlockAndAStolenLockThatFailsTheCall) {
    VEXOR_OK(client->Lock(List({P("a.txt")}), B("reason one\r\nreason two"), F));
    EXPECT_EQ(LockOwner(P("a.txt")), "alice");
    std::string info = wc->svn().Run({"info", "--", repo->Url("trunk/a.txt")});
    EXPECT_NE(info.find("reason one\nreason two"), std::string::npos) << info;
    // Index 5 is the sixth status column: K for a lock this working copy holds, T for one stolen
    // by somebody else. The server has to be asked, since the working copy alone cannot know of
    // the theft.
    EXPECT_EQ(StatusText(P("a.txt"), true)[5], 'K');

    // Someone else steals it: this working copy's unlock fails, with the reason.
    WorkingCopy other = wc->CheckoutAnother(Path("other")).As(wc->svn().WithUser("bob"));
    // Force is needed because alice holds the lock at this point.
    other.svn().Run({"lock", "--force", "--", other.Path("a.txt").string()});
    EXPECT_EQ(StatusText(P("a.txt"), true)[5], 'T');
    Outcome unlock = Call(client->Unlock(List({P("a.txt")}), F));
    EXPECT_FALSE(unlock.ok());
    EXPECT_FALSE(unlock.text.empty());
    // The URL is asked because the repository decides who owns the lock: the failed unlock must
    // not have removed bob's.
    EXPECT_EQ(LockOwner(repo->Url("trunk/a.txt")), "bob");

    // Locking a file locked elsewhere is a failed call too, reported with libsvn's code.
    other.Lock("dir/c.txt");
    auto sink = com::MakeObject<Sink>();
    Outcome refused;
    {
        // The subscription lasts just for this block, so the sink holds the events of the one
        // refused call and none of the later locks.
        Advised advised(client, sink);
        refused = Call(client->Lock(List({P("dir/c.txt")}), B(""), F));
    }
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.svnCode(), 160035) << refused.text; // SVN_ERR_FS_PATH_ALREADY_LOCKED
    EXPECT_NE(refused.text.find("c.txt"), std::string::npos) << refused.text;
    // The notification that reported it: action 23 (failed lock) with the error.
    std::vector<Event> notes = sink->Of(VEXOR_EVENT_WCNOTIFY);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().action, 23);
    EXPECT_EQ(notes.front().errorCode, 160035);
    // The event and the failed call must give the same text, so a caller may show either.
    EXPECT_EQ(notes.front().errorText, refused.text);

    // Stealing works with force; then an unlock of our own lock.
    VEXOR_OK(client->Lock(List({P("dir/c.txt")}), B("mine now"), T));
    EXPECT_EQ(LockOwner(P("dir/c.txt")), "alice");
    VEXOR_OK(client->Unlock(List({P("dir/c.txt")}), F));
    // Checked by URL, so the lock is known to be gone from the repository and not just from the
    // working copy.
    EXPECT_EQ(LockOwner(repo->Url("trunk/dir/c.txt")), "");
}

TEST_F(WcOpsTest, MoveKeepsHistoryAndRecordsARenameAlreadyMadeOnDisk) {
    VEXOR_OK(client->Move(List({P("a.txt")}), List({P("moved.txt")}), T, B("")));
    EXPECT_FALSE(fs::exists(wc->Path("a.txt")));
    EXPECT_EQ(wc->Read("moved.txt"), "alpha\n");

    // The caller renamed b.txt itself.
    fs::rename(wc->Path("b.txt"), wc->Path("renamed.txt"));
    // The source is already gone and the target already exists, so the call has to record the
    // rename and leave the file's content alone.
    VEXOR_OK(client->Move(List({P("b.txt")}), List({P("renamed.txt")}), T, B("")));
    EXPECT_EQ(wc->Read("renamed.txt"), "beta\n");

    // One recursive commit of the root takes both halves of each move, the addition with history
    // and the deletion.
    VEXOR_OK(client->Commit(List({wc->Root().string()}), B("moves"), T, F));
    std::string log = HeadLog();
    // The pattern stops at the colon, so the test does not depend on the source revision that
    // follows it.
    EXPECT_NE(log.find("A /trunk/moved.txt (from /trunk/a.txt:"), std::string::npos) << log;
    EXPECT_NE(log.find("D /trunk/a.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("A /trunk/renamed.txt (from /trunk/b.txt:"), std::string::npos) << log;
}

TEST_F(WcOpsTest, CopyToATagIsOneCommitWithTheMessage) {
    // Taken before the copy, as it is the revision the log must name as the source. If it is 3,
    // the log reads "(from /trunk:3)" and the new head is 4.
    long head = repo->Head();
    VEXOR_OK(client->Copy(List({repo->Url("trunk")}), List({repo->Url("tags/v1")}), B("tag v1"), B("HEAD")));
    std::string log = HeadLog();
    EXPECT_NE(log.find("A /tags/v1 (from /trunk:" + std::to_string(head) + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("tag v1"), std::string::npos) << log;
    EXPECT_EQ(repo->Head(), head + 1);
}

TEST_F(WcOpsTest, DeleteInTheWorkingCopyAndByUrl) {
    // On a working-copy path this just schedules the deletion, hence the empty message; the commit
    // below sends it.
    VEXOR_OK(client->Delete(List({P("a.txt")}), B(""), F));
    EXPECT_EQ(wc->Status("a.txt").substr(0, 1), "D");
    VEXOR_OK(client->Commit(List({P("a.txt")}), B("delete a"), F, F));
    EXPECT_NE(HeadLog().find("D /trunk/a.txt"), std::string::npos);

    // On a URL the deletion is a commit of its own, made at once with the message given.
    VEXOR_OK(client->Delete(List({repo->Url("trunk/b.txt")}), B("delete b remotely"), F));
    std::string log = HeadLog();
    EXPECT_NE(log.find("D /trunk/b.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("delete b remotely"), std::string::npos) << log;

    // A modified file is not deleted without force.
    wc->Write("dir/c.txt", "changed\n");
    // A refusal must leave the edited file on disk, which the next line checks before the same
    // call is made with force.
    EXPECT_FALSE(Call(client->Delete(List({P("dir/c.txt")}), B(""), F)).ok());
    EXPECT_TRUE(fs::exists(wc->Path("dir/c.txt")));
    VEXOR_OK(client->Delete(List({P("dir/c.txt")}), B(""), T));
    EXPECT_FALSE(fs::exists(wc->Path("dir/c.txt")));
}

TEST_F(WcOpsTest, MakeDirInTheWorkingCopyAndByUrlWithAMissingParentCode) {
    VEXOR_OK(client->MakeDir(List({P("made")}), B("")));
    EXPECT_EQ(wc->Status("made").substr(0, 1), "A");

    // By URL the folder is committed at once, so the message counts here, while the local call
    // above passes an empty one.
    VEXOR_OK(client->MakeDir(List({repo->Url("trunk/remote")}), B("make remote")));
    EXPECT_NE(HeadLog().find("A /trunk/remote"), std::string::npos);

    Outcome missing = Call(client->MakeDir(List({repo->Url("trunk/no/such/parent")}), B("deep")));
    // A missing parent has a code of its own, so a caller can tell it from other failures without
    // reading the text. The parents are not created on the way.
    EXPECT_EQ(missing.hr, VEXOR_E_PARENT_MISSING) << missing.text;
    EXPECT_FALSE(missing.text.empty());
}

TEST_F(WcOpsTest, PropertiesSetReadListedAndDeleted) {
    VEXOR_OK(client->PropSet(B(P("a.txt")), B("my:prop"), B("value 1"), F, F));
    VEXOR_OK(client->PropSet(B(P("a.txt")), B("another"), B("two"), F, F));
    EXPECT_EQ(wc->PropGet("my:prop", "a.txt"), "value 1");

    com::_bstr_t value;
    VEXOR_OK(client->PropGet(B(P("a.txt")), B("my:prop"), B(""), B(""), F, value.GetAddress()));
    EXPECT_EQ(value.str(), "value 1");
    // A property that is not set is no failure: the call succeeds and replaces the earlier value
    // with an empty string.
    VEXOR_OK(client->PropGet(B(P("a.txt")), B("not:set"), B(""), B(""), F, value.GetAddress()));
    EXPECT_EQ(value.str(), "");

    IVexorPropListPtr list;
    VEXOR_OK(client->PropList(B(P("a.txt")), B(""), B(""), F, &list));
    LONG count = 0;
    VEXOR_OK(list->Count(&count));
    // The list holds one set per path and the set holds the properties, so a single file with two
    // properties gives 1 here and 2 below.
    ASSERT_EQ(count, 1);
    IVexorPropSetPtr set;
    VEXOR_OK(list->Item(1, &set));
    LONG props = 0;
    VEXOR_OK(set->Count(&props));
    ASSERT_EQ(props, 2);
    com::_bstr_t name;
    // The properties come back in name order, not in the order they were set: "another" was set
    // second and is read first.
    VEXOR_OK(set->First(name.GetAddress(), value.GetAddress()));
    EXPECT_EQ(name.str() + "=" + value.str(), "another=two");
    VEXOR_OK(set->Next(name.GetAddress(), value.GetAddress()));
    EXPECT_EQ(name.str() + "=" + value.str(), "my:prop=value 1");
    // The end of the set is S_FALSE, which is a success code. VEXOR_OK would accept it, so the
    // code is compared directly.
    EXPECT_EQ(set->Next(name.GetAddress(), value.GetAddress()), S_FALSE);

    // A path without properties still comes first in a recursive list.
    VEXOR_OK(client->PropList(B(wc->Root().string()), B(""), B(""), T, &list));
    VEXOR_OK(list->Item(1, &set));
    com::_bstr_t path;
    VEXOR_OK(set->Path(path.GetAddress()));
    EXPECT_EQ(path.str(), wc->Root().string());

    VEXOR_OK(client->PropDel(B(P("a.txt")), B("another"), F));
    VEXOR_OK(client->Commit(List({P("a.txt")}), B("props"), F, F));
    // Read from the repository by URL, so the check covers what was committed and not the local
    // state.
    std::string listed = wc->svn().Run({"proplist", "-v", "--", repo->Url("trunk/a.txt")});
    EXPECT_NE(listed.find("my:prop"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("another"), std::string::npos) << listed;
}

TEST_F(WcOpsTest, RevisionPropertiesRoundTrip) {
    long head = repo->Head();
    // A revision property is changed in place without a new revision, so head still names the same
    // revision in the reads below.
    VEXOR_OK(
        client->RevPropSet(B(repo->Url()), B("svn:log"), B("edited\r\nlog"), B(std::to_string(head)), F));
    EXPECT_EQ(wc->svn().Run({"propget", "--revprop", "-r", std::to_string(head), "--no-newline", "svn:log",
                             repo->Url()}),
              "edited\nlog");
    com::_bstr_t value;
    VEXOR_OK(client->RevPropGet(B(repo->Url()), B("svn:log"), B(std::to_string(head)), value.GetAddress()));
    EXPECT_EQ(value.str(), "edited\nlog");
    // A working-copy path stands for its repository.
    VEXOR_OK(client->RevPropGet(B(P("a.txt")), B("svn:author"), B(std::to_string(head)), value.GetAddress()));
    // The expected author is asked of svn and not written out, because the revision was not
    // committed by the client under test.
    EXPECT_EQ(value.str(), wc->svn().Run({"propget", "--revprop", "-r", std::to_string(head), "--no-newline",
                                          "svn:author", repo->Url()}));
}

TEST_F(WcOpsTest, RevertAndRestore) {
    // Four kinds of change are set up side by side: an edited text, a changed property, a missing
    // file and an addition. Restore must undo the first and the third and leave the other two.
    wc->Write("a.txt", "changed\n");
    wc->PropSet("p", "v", "b.txt");
    fs::remove(wc->Path("dir/c.txt"));
    wc->AddFile("added.txt", "added\n");

    // Restore gives back base texts and missing files, keeping properties and additions.
    VEXOR_OK(client->Restore(List({P("a.txt"), P("b.txt"), P("dir/c.txt")}), F));
    EXPECT_EQ(wc->Read("a.txt"), "alpha\n");
    EXPECT_EQ(wc->Read("dir/c.txt"), "gamma\n");
    EXPECT_EQ(wc->PropGet("p", "b.txt"), "v");
    EXPECT_EQ(wc->Status("added.txt").substr(0, 1), "A");
    EXPECT_EQ(wc->Status("a.txt"), "");

    // A missing file keeps its property changes; a missing folder comes back with all it holds; an
    // addition missing from disk has nothing to come back from and stays scheduled.
    wc->PropSet("p", "v", "a.txt");
    fs::remove(wc->Path("a.txt"));
    fs::remove_all(wc->Path("dir"));
    wc->AddFile("added-gone.txt", "added\n");
    fs::remove(wc->Path("added-gone.txt"));
    VEXOR_OK(client->Restore(List({P("a.txt"), P("dir"), P("added-gone.txt")}), F));
    EXPECT_EQ(wc->Read("a.txt"), "alpha\n");
    EXPECT_EQ(wc->PropGet("p", "a.txt"), "v");
    // The first column is about the text and the second about properties: " M" means the base text
    // is back and the property change is still there.
    EXPECT_EQ(wc->Status("a.txt").substr(0, 2), " M");
    EXPECT_EQ(wc->Read("dir/c.txt"), "gamma\n");
    EXPECT_EQ(wc->svn().Run({"status", "--", P("dir")}), "");
    EXPECT_EQ(wc->Status("added-gone.txt").substr(0, 1), "!");
    EXPECT_NE(wc->svn().Run({"info", "--", P("added-gone.txt")}).find("Schedule: add"), std::string::npos);

    // added.txt is under version control and nothing.txt is not; the error has to name the path
    // that stopped the call.
    Outcome unversioned = Call(client->Restore(List({P("added.txt"), P("nothing.txt")}), F));
    EXPECT_FALSE(unversioned.ok());
    EXPECT_NE(unversioned.text.find("nothing.txt"), std::string::npos) << unversioned.text;

    VEXOR_OK(client->Revert(List({P("b.txt"), P("added.txt")}), F));
    // Unlike Restore, Revert also drops the property change and the scheduled addition. The added
    // file itself stays on disk, now unversioned, hence the '?' below.
    EXPECT_EQ(wc->svn().Run({"proplist", "--", P("b.txt")}), "");
    EXPECT_EQ(wc->Status("added.txt").substr(0, 1), "?");
}

TEST_F(WcOpsTest, RestoreGivesAChangedSymbolicLinkItsBaseTarget) {
    fs::create_symlink("a.txt", wc->Path("link"));
    wc->svn().Run({"add", "--", P("link")});
    wc->Commit("a link");
    // fs::remove deletes the link itself and not the file it points to, so a.txt stays in place.
    fs::remove(wc->Path("link"));
    fs::create_symlink("dir", wc->Path("link"));
    // This makes sure svn sees the new target as a change; otherwise Restore would have nothing to
    // do and the test would prove nothing.
    ASSERT_EQ(wc->Status("link").substr(0, 1), "M");

    VEXOR_OK(client->Restore(List({P("link")}), F));
    // Subversion stores a link as a small text naming its target. Checking the type catches a
    // restore that writes that text out as a plain file.
    ASSERT_TRUE(fs::is_symlink(wc->Path("link")));
    EXPECT_EQ(fs::read_symlink(wc->Path("link")), fs::path("a.txt"));
    EXPECT_EQ(wc->Status("link"), "");
}

TEST_F(WcOpsTest, AWorkingCopyCheckedOutAgainWhereADeletedOneWasIsSeenAfresh) {
    testsupport::Repository second = MakeRepo("second", false);
    second.Import({{"x.txt", "x\n"}});
    const fs::path target = Path("again");
    VEXOR_OK(client->Checkout(List({repo->Url("trunk"), target.string()}), B(""), B(""), T, F));
    // Eight blanks mean a versioned file with nothing to report. The read also makes the client
    // work with the first copy before it is deleted, without which the later checks would show
    // little.
    EXPECT_EQ(StatusText((target / "a.txt").string()).substr(0, 8), "        ");

    // The folder goes away outside the client; a working copy of another repository takes its place.
    fs::remove_all(target);
    VEXOR_OK(client->Checkout(List({second.Url(), target.string()}), B(""), B(""), T, F));
    com::_bstr_t url;
    VEXOR_OK(client->UrlFromPath(B((target / "x.txt").string()), url.GetAddress()));
    EXPECT_EQ(url.str(), second.Url("x.txt"));
    testsupport::WriteFile(target / "x.txt", "changed\n");
    EXPECT_EQ(StatusText((target / "x.txt").string()).substr(0, 1), "M");
    VEXOR_OK(client->Commit(List({(target / "x.txt").string()}), B("into the second"), F, F));
    // The import made revision 1 and this commit revision 2, so the change went into the second
    // repository.
    EXPECT_EQ(second.Head(), 2);
    EXPECT_EQ(svn().Status(target.string()), "");
}

TEST_F(WcOpsTest, CheckoutAndAdjustFolderKeepFilesAlreadyThere) {
    fs::path target = Path("co");
    testsupport::WriteFile(target / "a.txt", "local edit\n");
    testsupport::WriteFile(target / "dir/c.txt", "gamma\n");
    VEXOR_OK(client->Checkout(List({repo->Url("trunk"), target.string()}), B(""), B(""), F, F));
    WorkingCopy co(target, svn());
    EXPECT_EQ(co.Read("a.txt"), "local edit\n");
    // The file that was already there counts as a local edit of the repository's "alpha" text; the
    // checkout did not overwrite it.
    EXPECT_EQ(co.Status("a.txt").substr(0, 1), "M");
    EXPECT_EQ(co.Read("b.txt"), "beta\n");
    // Without recursion the folder came without its sub-folder.
    EXPECT_EQ(co.Status("dir").substr(0, 1), "?");

    VEXOR_OK(client->AdjustFolder(B((target / "dir").string())));
    // The whole status is this one line, so dir is now versioned, and its c.txt, whose content
    // equals the repository's, counts as unmodified.
    EXPECT_EQ(co.Status(), "M       " + (target / "a.txt").string() + "\n");
    EXPECT_EQ(co.InfoItem("url", "dir/c.txt"), repo->Url("trunk/dir/c.txt"));

    // A local folder the repository does not have stays as it is.
    testsupport::WriteFile(target / "local/own.txt", "mine\n");
    Outcome unknown = Call(client->AdjustFolder(B((target / "local").string())));
    EXPECT_FALSE(unknown.ok());
    EXPECT_NE(unknown.text.find("no such folder"), std::string::npos) << unknown.text;
    // The refusal must not cost the user the file, so its content is read again after the failed
    // call.
    EXPECT_EQ(co.Read("local/own.txt"), "mine\n");

    Outcome outside = Call(client->AdjustFolder(B(Path("nowhere/sub").string())));
    EXPECT_FALSE(outside.ok());
    EXPECT_FALSE(outside.text.empty());
}

TEST_F(WcOpsTest, AFolderCheckedOutAloneHoldsNothingAndCommitsItsOwnProperties) {
    IVexorFolderCheckoutPtr alone(client);
    ASSERT_TRUE(alone);
    const fs::path target = Path("alone");
    VEXOR_OK(alone->CheckoutFolderOnly(B(repo->Url("trunk")), B(target.string()), B("")));
    WorkingCopy co(target, svn());
    EXPECT_EQ(co.InfoItem("depth"), "empty");
    EXPECT_EQ(co.InfoItem("revision"), std::to_string(repo->Head()));
    // The administrative folder may be the only entry: depth "empty" must also hold on disk.
    for (const auto& entry : fs::directory_iterator(target))
        EXPECT_EQ(entry.path().filename(), ".svn");

    VEXOR_OK(client->PropSet(B(target.string()), B("halvyn:tags"), B("/tags"), F, F));
    VEXOR_OK(client->Commit(List({target.string()}), B("binding"), F, F));
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:tags", repo->Url("trunk")}), "/tags");
    // The commit came from a working copy without children. This shows that it did not take the
    // absent files for deletions.
    EXPECT_EQ(svn().Run({"cat", repo->Url("trunk/dir/c.txt")}), "gamma\n");

    // A revision checks out the folder as it was then; a file is no folder to check out.
    const fs::path old = Path("old");
    // The revision is passed as text, and trunk must already exist in revision 1 for this to
    // succeed.
    VEXOR_OK(alone->CheckoutFolderOnly(B(repo->Url("trunk")), B(old.string()), B("1")));
    EXPECT_EQ(WorkingCopy(old, svn()).InfoItem("revision"), "1");
    EXPECT_FALSE(
        Call(alone->CheckoutFolderOnly(B(repo->Url("trunk/a.txt")), B(Path("file").string()), B(""))).ok());
}

TEST_F(WcOpsTest, SwitchAndMergeDryRun) {
    VEXOR_OK(client->Copy(List({repo->Url("trunk")}), List({repo->Url("branches/b")}), B("branch"), B("")));
    WorkingCopy branch = repo->Checkout(Path("branch"), "branches/b");
    branch.Write("a.txt", "alpha\nbranch line\n");
    long change = branch.Commit("branch change");

    VEXOR_OK(client->Switch(B(P("b.txt")), B(repo->Url("branches/b/b.txt")), B(""), F));
    EXPECT_EQ(wc->InfoItem("url", "b.txt"), repo->Url("branches/b/b.txt"));
    // Index 4 is the fifth status column, where S marks an item switched away from its parent's
    // URL.
    EXPECT_EQ(StatusText(P("b.txt"))[4], 'S');

    auto sink = com::MakeObject<Sink>();
    Advised advised(client, sink);
    // The range covers just the branch commit: if change is 5, the merge takes the difference from
    // 4 to 5 and leaves out the copy that made the branch.
    VEXOR_OK(client->Merge(B(repo->Url("branches/b")), B(std::to_string(change - 1)),
                           B(repo->Url("branches/b")), B(std::to_string(change)), B(wc->Root().string()), T,
                           F, F, T));
    bool reported = false;
    // The events are the evidence that the merge looked at a.txt, because a dry run leaves no
    // trace in the file or its status.
    for (const Event& e : sink->Of(VEXOR_EVENT_WCNOTIFY))
        if (e.path == P("a.txt"))
            reported = true;
    EXPECT_TRUE(reported);
    EXPECT_EQ(wc->Read("a.txt"), "alpha\n"); // a dry run changes nothing
    EXPECT_EQ(wc->Status("a.txt"), "");
}

} // namespace
} // namespace vexortest
