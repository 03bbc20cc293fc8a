// A status walk with the repository asked, made in halves (the repository asked on the calling
// thread, the working files looked at on workers), against one recursive status of the tree with
// the repository asked: for whatever came from the repository and whatever the working copy holds.
#include "components/vexor/server_walk.h"
#include "tests/components/vexor/vexor_fixture.h"
#include "tests/components/vexor/walked_items.h"
#include "tests/support/svnserve.h"

#include <svn_auth.h>
#include <svn_pools.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

// A libsvn client context of the test's own, as each call of the client component has one.
class OwnContext {
public:
    // The context, the providers and the authentication baton all live in this one pool, so they
    // are released together when the destructor destroys it. The context must be created first, as
    // the lines below fill in its fields.
    OwnContext() : pool_(svn_pool_create(nullptr)) {
        svn_error_clear(svn_client_create_context2(&ctx_, nullptr, pool_));
        // With the username provider alone the context can offer a name but no password. The test
        // against a server that asks for one goes through the client component instead.
        apr_array_header_t* providers = apr_array_make(pool_, 1, sizeof(svn_auth_provider_object_t*));
        svn_auth_provider_object_t* username = nullptr;
        svn_auth_get_username_provider(&username, pool_);
        APR_ARRAY_PUSH(providers, svn_auth_provider_object_t*) = username;
        svn_auth_open(&ctx_->auth_baton, providers, pool_);
        // libsvn takes a plain function pointer, so the lambda captures nothing and reaches the
        // list of events through the baton. The text is built at once because the notification is
        // valid only during the call.
        ctx_->notify_func2 = [](void* baton, const svn_wc_notify_t* notify, apr_pool_t*) {
            static_cast<std::vector<std::string>*>(baton)->push_back(
                std::to_string(notify->action) + " " + notify->path + " " + std::to_string(notify->revision));
        };
        ctx_->notify_baton2 = &heard_;
    }
    ~OwnContext() { svn_pool_destroy(pool_); }

    // What the context's events heard since the last look, one line each: the action, the path and
    // the revision.
    std::vector<std::string> Heard() { return std::exchange(heard_, {}); }

    // One status of root's tree with the repository asked, with nothing kept.
    void WholeStatus(const std::string& root) {
        // Holds what one status needs, so repeated calls on the same context do not pile up memory
        // in the main pool.
        apr_pool_t* scratch = svn_pool_create(pool_);
        svn_opt_revision_t head{};
        head.kind = svn_opt_revision_head;
        svn_revnum_t against = SVN_INVALID_REVNUM;
        // Asks for all items, for what is out of date and for the working copy's state. Ignored
        // items and externals are left out, and no changelist filters the result.
        svn_error_t* err = svn_client_status6(
            &against, ctx_, root.c_str(), &head, svn_depth_infinity, TRUE, TRUE, TRUE, FALSE, TRUE, FALSE,
            nullptr,
            [](void*, const char*, const svn_client_status_t*, apr_pool_t*) -> svn_error_t* {
                // The items are dropped on purpose: this call is made for the events the context
                // hears meanwhile, which Heard then returns.
                return SVN_NO_ERROR;
            },
            nullptr, scratch);
        EXPECT_EQ(err, nullptr);
        // An error of libsvn belongs to its receiver and must be cleared even after a failed
        // check. Clearing a null error does nothing.
        svn_error_clear(err);
        svn_pool_destroy(scratch);
    }
    // The context holds the address of heard_, and the destructor destroys the pool. A copy would
    // report into the other object's list and destroy the same pool twice.
    OwnContext(const OwnContext&) = delete;
    OwnContext& operator=(const OwnContext&) = delete;

    // The walk in halves of root; its error's code, 0 for none.
    int Walk(const std::string& root, IVexorStatusReader* reader, bool& split, bool cancelled = false) {
        // The flag keeps its value for the whole call, so a cancelled walk is one that was
        // cancelled before it began.
        const std::atomic<bool> cancel{cancelled};
        apr_pool_t* scratch = svn_pool_create(pool_);
        svn_error_t* err =
            vexor::detail::WalkInHalves(ctx_, cancel, root.c_str(), true, false, reader, scratch, split);
        // The code is copied out before the error is cleared, because clearing frees the error and
        // its fields with it.
        const int code = err != nullptr ? err->apr_err : 0;
        svn_error_clear(err);
        svn_pool_destroy(scratch);
        return code;
    }

private:
    apr_pool_t* pool_;
    svn_client_ctx_t* ctx_ = nullptr;
    std::vector<std::string> heard_;
};

// Puts both lists in the same order before they are compared. The walk uses workers, so the tests
// compare what was handed over and not the order in which it came.
std::vector<WalkedItem> ByPath(std::vector<WalkedItem> items) {
    std::sort(items.begin(), items.end(),
              [](const WalkedItem& a, const WalkedItem& b) { return a.path < b.path; });
    return items;
}

class ServerWalkTest : public VexorTest {
protected:
    // A project of a few files in three subfolders with folders of their own, checked out twice:
    // the test's working copy and a colleague's.
    void MakeProject(const std::string& name) {
        // Replaces the repository and both checkouts of an earlier round. The name goes into each
        // folder's name, so it must differ between calls within one test.
        repo_.emplace(MakeRepo(name, false));
        repo_->Import({{"trunk/top.txt", "t\n"},
                       {"trunk/s1/a.txt", "a\n"},
                       {"trunk/s1/deep/b.txt", "b\n"},
                       {"trunk/s2/c.txt", "c\n"},
                       {"trunk/s2/deep/d.txt", "d\n"},
                       {"trunk/s3/e.txt", "e\n"},
                       {"branch/c.txt", "other c\n"},
                       {"lib/l.txt", "l\n"}});
        wc_.emplace(repo_->Checkout(Path(name + "-wc"), "trunk"));
        other_.emplace(repo_->Checkout(Path(name + "-other"), "trunk"));
    }
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::optional<testsupport::WorkingCopy> other_;
};

// Each case: what the colleague committed and what this working copy holds, and whether the
// tree lends itself to halves (otherwise nothing is handed over and one status stands to be made).
TEST_F(ServerWalkTest, HalvesHandOverWhatOneStatusOfTheTreeReportsWhateverCameAndWhateverIsHere) {
    using Step = std::function<void(testsupport::Repository&, testsupport::WorkingCopy & wc,
                                    testsupport::WorkingCopy & other)>;
    // Stands for "this side does nothing". A case that uses it on both sides checks an untouched
    // tree.
    const auto none = [](testsupport::Repository&, testsupport::WorkingCopy&, testsupport::WorkingCopy&) {};
    // Deletes through svn, so the item is scheduled for deletion. Removing it from the disk alone,
    // as other cases do, makes it missing, which is a different state.
    const auto rm = [](testsupport::WorkingCopy& wc, const char* rel) {
        wc.svn().Run({"rm", "--", wc.Path(rel).string()});
    };
    // The first step is committed from the colleague's checkout before the second runs. The second
    // step gets the colleague's checkout too, as some cases need a lock taken there after the
    // commit.
    const struct {
        const char* name;
        Step theirs;
        Step mine;
        bool halves;
    } cases[] = {
        {"NothingNew", none, none, true},
        {"AFileChangedDeep", [](auto&, auto&, auto& o) { o.Write("s1/deep/b.txt", "theirs\n"); }, none, true},
        {"AFileAddedDeep", [](auto&, auto&, auto& o) { o.AddFile("s2/deep/new.txt", "n\n"); }, none, true},
        {"AFileAddedInASubfolder", [](auto&, auto&, auto& o) { o.AddFile("s1/new.txt", "n\n"); }, none, true},
        {"ASubfolderPropertyChanged", [](auto&, auto&, auto& o) { o.PropSet("p", "v", "s2"); }, none, true},
        {"ASubfolderDeleted", [&](auto&, auto&, auto& o) { rm(o, "s3"); }, none, true},
        {"AFolderAddedAtTheTop", [](auto&, auto&, auto& o) { o.AddFile("s4/n.txt", "n\n"); }, none, true},
        {"TheTopChanged",
         [](auto&, auto&, auto& o) {
             o.Write("top.txt", "theirs\n");
             o.PropSet("p", "v");
         },
         none, true},
        {"AFileDeletedInASubfolder", [&](auto&, auto&, auto& o) { rm(o, "s1/a.txt"); }, none, true},
        {"AFileDeletedDeep", [&](auto&, auto&, auto& o) { rm(o, "s2/deep/d.txt"); }, none, true},
        {"AFilePropertyChangedDeep", [](auto&, auto&, auto& o) { o.PropSet("p", "v", "s1/deep/b.txt"); },
         none, true},
        {"FoldersAddedInsideEachOther",
         [](auto&, auto&, auto& o) { o.AddFile("s1/deep/n1/n2/x.txt", "x\n"); }, none, true},
        {"AFileDeletedThereAndEditedHere", [&](auto&, auto&, auto& o) { rm(o, "s3/e.txt"); },
         [](auto&, auto& w, auto&) { w.Write("s3/e.txt", "mine\n"); }, true},
        {"AFileReplacedThere",
         [&](auto&, auto&, auto& o) {
             // Deleting and adding the same path in one commit makes a replacement in the
             // repository. Such a tree is expected not to be walked in halves.
             rm(o, "s1/a.txt");
             o.AddFile("s1/a.txt", "another a\n");
         },
         none, false},
        {"AFolderReplacedThere",
         [&](auto&, auto&, auto& o) {
             rm(o, "s2");
             o.AddFile("s2/c.txt", "another c\n");
         },
         none, false},
        {"AFileLockedThere", none, [](auto&, auto&, auto& o) { o.Lock("s1/a.txt"); }, true},
        {"AFileAddedAndLockedThere", [](auto&, auto&, auto& o) { o.AddFile("s2/deep/new.txt", "n\n"); },
         [](auto&, auto&, auto& o) { o.Lock("s2/deep/new.txt"); }, true},
        {"ALockOfHereBrokenThere", none,
         [](auto&, auto& w, auto& o) {
             // After the forced unlock this working copy still holds its lock token, while the
             // repository has no lock on the file any more.
             w.Lock("s2/c.txt");
             o.svn().Run({"unlock", "--force", "--", o.Path("s2/c.txt").string()});
         },
         true},
        {"ALockOfHereStolenThere", none,
         [](auto&, auto& w, auto& o) {
             // Here the repository does have a lock, but the colleague's, so it no longer fits the
             // token this working copy holds.
             w.Lock("s2/c.txt");
             o.svn().Run({"lock", "--force", "--", o.Path("s2/c.txt").string()});
         },
         true},
        {"FilesEditedAddedDeletedAndMissingHere",
         [](auto&, auto&, auto& o) { o.Write("s1/a.txt", "theirs\n"); },
         [&](auto&, auto& w, auto&) {
             // Puts five local states into one tree. The first file is also changed in the
             // repository, so that item has to combine news from both sides.
             w.Write("s1/a.txt", "mine\n");
             w.AddFile("s1/deep/mine.txt", "m\n");
             rm(w, "s2/c.txt");
             // Removed from the disk without svn, so the file is missing and not scheduled for
             // deletion.
             fs::remove(w.Path("s2/deep/d.txt"));
             w.Write("s3/loose.txt", "l\n");
         },
         true},
        {"ASubfolderPropertyChangedHere", none, [](auto&, auto& w, auto&) { w.PropSet("q", "mine", "s1"); },
         true},
        {"AnUnversionedFileWhereTheRepositoryAddedOne",
         [](auto&, auto&, auto& o) { o.AddFile("s2/same.txt", "t\n"); },
         [](auto&, auto& w, auto&) { w.Write("s2/same.txt", "mine\n"); }, false},
        {"AnIgnoredFileWhereTheRepositoryAddedOne",
         [](auto&, auto&, auto& o) { o.AddFile("s2/same.ign", "t\n"); },
         [](auto&, auto& w, auto&) {
             // The pattern hides same.ign from a usual status, yet the repository has added a file
             // at that very path. The tree must not be split, just as with the unversioned file in
             // the case before.
             w.PropSet("svn:ignore", "*.ign", "s2");
             w.Write("s2/same.ign", "mine\n");
         },
         false},
        {"ASubfolderSwitched", [](auto&, auto&, auto& o) { o.Write("s1/a.txt", "theirs\n"); },
         [](auto& r, auto& w, auto&) {
             // The subfolder then shows branch, which has c.txt but no deep folder. It shares no
             // history with trunk/s2, so ancestry has to be ignored.
             w.svn().Run({"switch", "--ignore-ancestry", "--", r.Url("branch"), w.Path("s2").string()});
         },
         true},
        {"ASparseSubfolder", [](auto&, auto&, auto& o) { o.Write("s1/deep/b.txt", "theirs\n"); },
         [](auto&, auto& w, auto&) {
             // With depth immediates s1 keeps a.txt and an empty deep folder. The colleague's
             // change is to deep/b.txt, which this working copy no longer holds.
             w.svn().Run({"update", "--set-depth", "immediates", "--", w.Path("s1").string()});
         },
         true},
        {"AnExternalAtTheTop", none,
         [](auto&, auto& w, auto&) {
             // The "^/" is relative to the repository's root, so lib is brought in as the folder
             // ext. The commit only records the property, and it is the update that fetches the
             // external.
             w.PropSet("svn:externals", "^/lib ext\n");
             w.Commit("external");
             w.Update();
         },
         true},
        {"ASubfolderDeletedHere", none, [&](auto&, auto& w, auto&) { rm(w, "s3"); }, false},
        {"ASubfolderMissing", none, [](auto&, auto& w, auto&) { fs::remove_all(w.Path("s3")); }, false},
        {"ASubfolderObstructed", none,
         [](auto&, auto& w, auto&) {
             // Unlike the missing folder in the case before, the path exists on disk but as a
             // file.
             fs::remove_all(w.Path("s3"));
             w.Write("s3", "a file where the folder was\n");
         },
         false},
        {"AFolderMissingDeep", [](auto&, auto&, auto& o) { o.Write("s1/deep/b.txt", "theirs\n"); },
         [](auto&, auto& w, auto&) { fs::remove_all(w.Path("s1/deep")); }, false},
    };
    OwnContext own;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round gives each case its own names, p0 with p0-wc and p0-other, then p1 and so on,
        // so no case sees what another has left behind.
        MakeProject("p" + std::to_string(round++));
        c.theirs(*repo_, *wc_, *other_);
        // Where the colleague did nothing there is nothing to commit. His commit comes before the
        // local step, so a file he has added is already in the repository when the local step
        // locks it.
        if (!other_->Status().empty())
            other_->Commit("theirs");
        c.mine(*repo_, *wc_, *other_);
        const std::string root = wc_->Root().string();

        std::vector<WalkedItem> expected;
        // The expected items come from the client's one recursive status. The helper reports
        // trouble by assertion, and without this macro a fatal failure inside it would not stop
        // the test.
        ASSERT_NO_FATAL_FAILURE(StatusAsWalked(client, root, true, true, expected));
        WalkRecorder halves;
        bool split = false;
        EXPECT_EQ(own.Walk(root, &halves, split), 0);
        EXPECT_EQ(split, c.halves);
        // A tree that cannot be split must have handed over nothing. The caller still has to make
        // one whole status, and items given out before that would be reported twice.
        if (!split) {
            EXPECT_TRUE(halves.items.empty());
            continue;
        }
        const std::vector<WalkedItem> walked = ByPath(halves.items);
        expected = ByPath(expected);
        EXPECT_EQ(walked.size(), expected.size());
        // The size check above does not end the test, so the loop stops at the shorter list. With
        // 5 items walked and 6 expected, it compares the first 5 and shows where they part.
        for (std::size_t i = 0; i < std::min(walked.size(), expected.size()); ++i)
            EXPECT_EQ(walked[i], expected[i]) << walked[i].path << " \"" << walked[i].text << "\" where \""
                                              << expected[i].text << "\" was expected";
    }
}

// A reader that fails an item ends the walk with nothing more handed over; a cancel ends it too.
TEST_F(ServerWalkTest, HalvesEndWhenTheReaderFailsOrTheCallIsCancelled) {
    MakeProject("p");
    const std::string root = wc_->Root().string();
    OwnContext own;
    WalkRecorder stopping;
    // The reader takes two items and then fails, while the project has more than two to report.
    stopping.stopAfter = 2;
    bool split = false;
    EXPECT_EQ(own.Walk(root, &stopping, split), SVN_ERR_CANCELLED);
    // The flag says how the tree was walked and not whether the walk came to its end, so it is
    // true although the walk returned an error.
    EXPECT_TRUE(split);
    // Exactly two: workers that are still busy when the reader fails must not hand over anything
    // more.
    EXPECT_EQ(stopping.items.size(), 2u);

    WalkRecorder unused;
    // Cancelled before it starts, so the reader must not get a single item.
    EXPECT_EQ(own.Walk(root, &unused, split, true), SVN_ERR_CANCELLED);
    EXPECT_TRUE(unused.items.empty());
}

// The call's events hear of the walk what they hear of one status of the tree: the status against
// the repository's revision, for the tree's folder.
TEST_F(ServerWalkTest, HalvesTellTheCallsEventsWhatOneStatusOfTheTreeTellsThem) {
    MakeProject("p");
    other_->Write("s1/a.txt", "theirs\n");
    other_->Commit("theirs");
    const std::string root = wc_->Root().string();
    OwnContext own;
    own.WholeStatus(root);
    // Taking the list also empties it, so the second look below holds the events of the walk in
    // halves alone.
    const std::vector<std::string> whole = own.Heard();
    // Without this check two empty lists would count as equal and the comparison at the end would
    // prove nothing.
    ASSERT_FALSE(whole.empty());
    WalkRecorder halves;
    bool split = false;
    EXPECT_EQ(own.Walk(root, &halves, split), 0);
    EXPECT_TRUE(split);
    // Each line includes the revision, so both ways must report the same one. That holds because
    // nothing is committed between the two.
    EXPECT_EQ(own.Heard(), whole);
}

// Over the network, with a user the server asks for: the client's walk asks the repository for
// the tree's status once and hands over what the recursive status reports.
TEST_F(ServerWalkTest, AServerWalkAsksTheRepositoryOnceWithTheLoggedOnUser) {
    repo_.emplace(MakeRepo("served", false));
    repo_->Import({{"trunk/top.txt", "t\n"},
                   {"trunk/s1/a.txt", "a\n"},
                   {"trunk/s1/deep/b.txt", "b\n"},
                   {"trunk/s2/c.txt", "c\n"}});
    // The server has one user and gives no access without logging on, so a walk that lost its user
    // on the way to the repository would fail.
    testsupport::SvnServe server(
        *repo_, testsupport::SvnServeConfig{{{"alice", "Pass-4711"}}, testsupport::AnonAccess::None});
    const testsupport::Svn alice = svn().WithCredentials("alice", "Pass-4711");
    alice.Checkout(server.Url("trunk"), Path("served-wc"));
    testsupport::WorkingCopy wc(Path("served-wc"), alice);
    // Comes from the checkout over the server, so the colleague's commit goes through the same
    // server with the same user.
    testsupport::WorkingCopy other = wc.CheckoutAnother(Path("served-other"));
    other.Write("s1/deep/b.txt", "theirs\n");
    other.AddFile("s2/new.txt", "n\n");
    other.Commit("theirs");
    wc.Write("s1/a.txt", "mine\n");

    IVexorLogon2Ptr logon;
    ASSERT_TRUE(SUCCEEDED(logon.CreateInstance(CLSID_VexorLogon)));
    LONG id = 0;
    // The id ties the client to the user: the client first attaches a context and returns its id,
    // then the logon object sets name and password for it. This has to come before the first call
    // that reaches the server.
    VEXOR_OK(client->AttachAuthContext(0, &id));
    VEXOR_OK(logon->LogonUser(id, B("alice"), B("Pass-4711")));
    const std::string root = wc.Root().string();
    std::vector<WalkedItem> expected;
    ASSERT_NO_FATAL_FAILURE(StatusAsWalked(client, root, true, true, expected));
    // Counts the status requests in the server's log, reading it anew at each call. After a hit
    // the search goes on one character further, so each request is counted once.
    const auto statusRequests = [&server] {
        const std::string log = server.Log();
        size_t count = 0;
        for (size_t at = log.find(" status "); at != std::string::npos; at = log.find(" status ", at + 1))
            ++count;
        return count;
    };
    // Taken after the expected items were fetched, because that recursive status asks the server
    // as well and would otherwise be counted.
    const size_t before = statusRequests();
    IVexorStatusWalkPtr walk(client);
    ASSERT_TRUE(walk);
    WalkRecorder recorder;
    VEXOR_OK(walk->WalkServerStatus(B(root), T, F, T, &recorder));
    // A walk that asked per subfolder, or fell back to a second whole status, would raise the
    // difference above 1. If 3 requests were logged before, there must be 4 now.
    EXPECT_EQ(statusRequests() - before, 1u) << server.Log();
    EXPECT_EQ(ByPath(recorder.items), ByPath(expected));
    // Looks for the file the colleague changed, marked with a star as the eighth character of its
    // text. This shows that the repository's news reached the reader, beyond both lists being
    // equal.
    EXPECT_TRUE(std::any_of(recorder.items.begin(), recorder.items.end(), [&](const WalkedItem& item) {
        return item.path == wc.Path("s1/deep/b.txt").string() && item.text[7] == '*';
    }));
    // Ends the logon made for this id, after the last call that needs the user.
    VEXOR_OK(logon->ReleaseContext(id));
}

} // namespace
} // namespace vexortest
