// The client's events: raised on the calling thread, in order, during the call; Cancel from an
// Idle handler, which leaves no lock of the call in the working copy; transfer progress from a
// server.
#include "tests/components/vexor/vexor_fixture.h"
#include "tests/support/loaded_revision.h"
#include "tests/support/shared_fixture.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <thread>

namespace vexortest {
namespace {

namespace fs = std::filesystem;
using testsupport::Tree;
using testsupport::WorkingCopy;

// An Idle handler that asks the client to cancel once `due()` holds, counting each time in `cancels`.
std::function<void(IDispatch*)> CancelOnIdleWhen(std::function<bool()> due, int& cancels) {
    return [due = std::move(due), &cancels](IDispatch* target) {
        if (!due())
            return;
        IVexorClientPtr asked(target);
        ASSERT_TRUE(asked);
        ++cancels;
        asked->Cancel();
    };
}

TEST_F(VexorTest, NotificationsArriveInOrderOnTheCallingThreadDuringTheCall) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "trunk");
    WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    WorkingCopy other = wc.CheckoutAnother(Path("other"));
    other.Write("a.txt", "a2\n");
    other.AddFile("c.txt", "c\n");
    other.svn().Run({"rm", "--", other.Path("b.txt").string()});
    other.Commit("changes");

    auto sink = com::MakeObject<Sink>();
    Advised advised(client, sink);
    IVexorNotifyListPtr notes;
    VEXOR_OK(client->Update(List({wc.Root().string()}), B(""), T, F, &notes));

    std::vector<Event> events = sink->Of(VEXOR_EVENT_WCNOTIFY);
    ASSERT_FALSE(events.empty());
    for (const Event& e : sink->Events())
        EXPECT_EQ(e.thread, std::this_thread::get_id());
    // The event order is the order of the returned list.
    LONG count = 0;
    VEXOR_OK(notes->Count(&count));
    ASSERT_EQ(static_cast<std::size_t>(count), events.size());
    for (LONG i = 1; i <= count; ++i) {
        IVexorNotifyInfoPtr info;
        VEXOR_OK(notes->Item(i, &info));
        LONG action = 0;
        com::_bstr_t path;
        info->Action(&action);
        info->Path(path.GetAddress());
        EXPECT_EQ(action, events[static_cast<std::size_t>(i - 1)].action);
        EXPECT_EQ(path.str(), events[static_cast<std::size_t>(i - 1)].path);
    }
    // libsvn's numbering: 8 update delete, 9 update add, 10 update update, 11 update completed (last).
    auto find = [&](LONG action, const std::string& rel) {
        for (const Event& e : events)
            if (e.action == action && e.path == wc.Path(rel).string())
                return true;
        return false;
    };
    EXPECT_TRUE(find(10, "a.txt"));
    EXPECT_TRUE(find(9, "c.txt"));
    EXPECT_TRUE(find(8, "b.txt"));
    EXPECT_EQ(events.back().action, 11);

    // Commit notifications: 15 modified, 16 added.
    sink->Clear();
    wc.Write("a.txt", "a3\n");
    wc.Write("d.txt", "d\n");
    VEXOR_OK(client->Add(List({wc.Path("d.txt").string()}), F, F, F));
    EXPECT_EQ(sink->Of(VEXOR_EVENT_WCNOTIFY).front().action, 0);
    sink->Clear();
    VEXOR_OK(client->Commit(List({wc.Root().string()}), B("commit"), T, F));
    std::vector<LONG> actions;
    for (const Event& e : sink->Of(VEXOR_EVENT_WCNOTIFY))
        actions.push_back(e.action);
    EXPECT_NE(std::find(actions.begin(), actions.end(), 15), actions.end());
    EXPECT_NE(std::find(actions.begin(), actions.end(), 16), actions.end());
}

// The calls a person can cancel from the progress window, each cancelled from an Idle handler once
// it is well under way on thousands of files.
constexpr int kManyFiles = 3000;

std::string ManyFile(int i) {
    return "big/f" + std::to_string(i) + ".txt";
}

enum class Prepared {
    Nothing,         // no working copy yet
    AtFirstRevision, // a working copy of "project" as imported, the person's mine.txt edited
    WithoutBig,      // the same at the colleague's revision, without big/ (only the root's files)
    BigEdited,       // the same at the latest revision, with every file of big/ edited too
    NewFolder,       // AtFirstRevision with a new unversioned folder of many files
};

struct CancelledCall {
    const char* name;
    Prepared prepared;
    // Whether the cancel stops the work part way through the files; a deletion or a rename is
    // recorded at once, and the cancel comes while the files go from the disk.
    bool partWay;
    // The call, given the client, the repository and the working copy's folder.
    std::function<HRESULT(IVexorClient4Ptr&, const testsupport::Repository&, const fs::path&)> call;
};

void PrintTo(const CancelledCall& c, std::ostream* os) {
    *os << c.name;
}

std::string Under(const fs::path& wc, const std::string& rel) {
    return (wc / rel).string();
}

const CancelledCall kCancelledCalls[] = {
    {"ACheckout", Prepared::Nothing, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository& repo, const fs::path& wc) {
         return c->Checkout(List({repo.Url("project"), wc.string()}), B(""), B(""), T, F);
     }},
    {"AnUpdateOfAFolderBelowTheRoot", Prepared::AtFirstRevision, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         IVexorNotifyListPtr notes;
         return c->Update(List({Under(wc, "big")}), B(""), F, F, &notes);
     }},
    {"AnUpdateOfTheWholeWorkingCopy", Prepared::AtFirstRevision, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         IVexorNotifyListPtr notes;
         return c->Update(List({wc.string()}), B(""), T, T, &notes);
     }},
    {"AnUpdateOfFilesNamedOneByOne", Prepared::AtFirstRevision, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         IVexorStringListPtr files = List({});
         for (int i = 0; i < kManyFiles; ++i)
             com::check(files->Add(B(Under(wc, ManyFile(i)))));
         IVexorNotifyListPtr notes;
         return c->Update(files, B(""), F, F, &notes);
     }},
    {"AFolderJoiningItsWorkingCopy", Prepared::WithoutBig, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->AdjustFolder(B(Under(wc, "big")));
     }},
    {"ASwitchOfAFolder", Prepared::AtFirstRevision, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository& repo, const fs::path& wc) {
         return c->Switch(B(Under(wc, "big")), B(repo.Url("branch/big")), B(""), T);
     }},
    {"AMergeIntoAFolder", Prepared::AtFirstRevision, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository& repo, const fs::path& wc) {
         return c->Merge(B(repo.Url("project/big")), B("1"), B(repo.Url("project/big")), B("2"),
                         B(Under(wc, "big")), T, F, F, F);
     }},
    {"ARevertOfAFolder", Prepared::BigEdited, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->Revert(List({Under(wc, "big")}), T);
     }},
    {"ADeletionOfAFolder", Prepared::AtFirstRevision, false,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->Delete(List({Under(wc, "big")}), B(""), F);
     }},
    {"ARenameOfAFolder", Prepared::AtFirstRevision, false,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->Move(List({Under(wc, "big")}), List({Under(wc, "renamed")}), F, B(""));
     }},
    {"ACheckinOfAFolder", Prepared::BigEdited, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->Commit(List({Under(wc, "big")}), B("edits"), T, F);
     }},
    {"AnAdditionOfAFolder", Prepared::NewFolder, true,
     [](IVexorClient4Ptr& c, const testsupport::Repository&, const fs::path& wc) {
         return c->Add(List({Under(wc, "new")}), T, F, F);
     }},
};

class CancelledCallTest : public VexorTest, public ::testing::WithParamInterface<CancelledCall> {
protected:
    // "project" holds big/ with many files and mine.txt; revision 2 changes every file of big/;
    // "branch" is a copy of revision 2's "project".
    // Made once for the program: each test works on a copy of its own.
    testsupport::Repository MakeManyFiles() {
        testsupport::CopyOfSharedFixture("many-files", Path("repo"), [this](const fs::path& made) {
            testsupport::Repository repo = testsupport::Repository::Create(svn(), made);
            Tree first{{"project/mine.txt", "mine\n"}};
            Tree second;
            for (int i = 0; i < kManyFiles; ++i) {
                first["project/" + ManyFile(i)] = "first " + std::to_string(i) + "\n";
                second["project/" + ManyFile(i)] = "second " + std::to_string(i) + "\n";
            }
            testsupport::LoadRevision(repo, first, testsupport::LoadAs::Added, "import");
            testsupport::LoadRevision(repo, second, testsupport::LoadAs::Changed, "a colleague's change");
            svn().Run({"copy", "--message", "branch", repo.Url("project"), repo.Url("branch")});
        });
        return testsupport::Repository::Existing(svn(), Path("repo"));
    }
};

TEST_P(CancelledCallTest, ACallCancelledFromAnIdleHandlerStopsAndLeavesNoLockOfItsOwn) {
    const CancelledCall& c = GetParam();
    testsupport::Repository repo = MakeManyFiles();
    const fs::path wc = Path("wc");
    testsupport::Svn cli = svn();
    if (c.prepared != Prepared::Nothing) {
        if (c.prepared == Prepared::WithoutBig)
            cli.Run({"checkout", "--quiet", "--depth", "files", repo.Url("project"), wc.string()});
        else if (c.prepared == Prepared::BigEdited)
            cli.Run({"checkout", "--quiet", repo.Url("project"), wc.string()});
        else
            cli.Run({"checkout", "--quiet", "--revision", "1", repo.Url("project"), wc.string()});
        testsupport::WriteFile(wc / "mine.txt", "my edit\n");
    }
    if (c.prepared == Prepared::BigEdited)
        for (int i = 0; i < kManyFiles; ++i)
            testsupport::WriteFile(wc / ManyFile(i), "edited " + std::to_string(i) + "\n");
    if (c.prepared == Prepared::NewFolder)
        for (int i = 0; i < kManyFiles; ++i)
            testsupport::WriteFile(wc / "new" / ("n" + std::to_string(i) + ".txt"), "new\n");

    auto sink = com::MakeObject<Sink>();
    int notified = 0;
    int cancels = 0;
    sink->onNotify = [&](const Event&) { ++notified; };
    // Once the call is well under way, the next Idle cancels it.
    sink->onIdle = CancelOnIdleWhen([&] { return notified >= 50; }, cancels);
    Advised advised(client, sink);
    Outcome outcome = Call(c.call(client, repo, wc));
    EXPECT_FALSE(outcome.ok());
    // Cancelled (SVN_ERR_CANCELLED); a cancel that lands while libsvn runs its queued work comes
    // wrapped in the work queue's error.
    EXPECT_TRUE(outcome.svnCode() == 200015 ||
                (outcome.svnCode() == 155009 && outcome.text.find("E200015") != std::string::npos))
        << outcome.text;
    EXPECT_FALSE(outcome.text.empty());
    EXPECT_GE(cancels, 1);
    if (c.partWay) {
        EXPECT_LT(notified, kManyFiles);
    }

    // Nothing of the call stays locked: the real client works in the working copy at once, and the
    // person's edit stays.
    const std::string status = cli.Status(wc.string());
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.size() > 2 && line[2] == 'L') << "locked: " << line;
    testsupport::RunResult update = cli.Try({"update", "--", wc.string()});
    EXPECT_TRUE(update.Ok()) << update.Describe();
    if (c.prepared != Prepared::Nothing) {
        EXPECT_EQ(testsupport::ReadFile(wc / "mine.txt"), "my edit\n");
    } else {
        EXPECT_EQ(cli.Status(wc.string()), "");
    }
    if (c.partWay) {
        EXPECT_TRUE(fs::exists(wc / ManyFile(kManyFiles - 1)));
    }

    // The next call of the same client starts uncancelled.
    sink->onIdle = nullptr;
    IVexorStatusPtr next;
    VEXOR_OK(client->Status(B(wc.string()), F, B(""), F, F, F, F, &next));
}

INSTANTIATE_TEST_SUITE_P(Calls, CancelledCallTest, ::testing::ValuesIn(kCancelledCalls),
                         [](const ::testing::TestParamInfo<CancelledCall>& info) { return info.param.name; });

// A Cancel asked for once the commit is being finalised reaches the call only after the repository
// took the commit: the commit stands, so the call answers that it went through, with the working
// copy in line with it and no lock left.
TEST_F(VexorTest, ACancelThatComesAfterTheRepositoryTookTheCommitLeavesItStandingAndTheCallSucceeds) {
    constexpr int kFiles = 200;
    testsupport::Repository repo = MakeRepo();
    Tree files;
    for (int i = 0; i < kFiles; ++i)
        files["f" + std::to_string(i) + ".txt"] = "first\n";
    repo.Import(files, "trunk");
    WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    for (int i = 0; i < kFiles; ++i)
        wc.Write("f" + std::to_string(i) + ".txt", "second\n");
    const long before = repo.Head();

    constexpr LONG kCommitFinalizing = 79; // svn_wc_notify_commit_finalizing
    auto sink = com::MakeObject<Sink>();
    bool finalizing = false;
    int cancels = 0;
    sink->onNotify = [&](const Event& e) { finalizing = finalizing || e.action == kCommitFinalizing; };
    sink->onIdle = CancelOnIdleWhen([&] { return finalizing; }, cancels);
    Advised advised(client, sink);
    Outcome outcome = Call(client->Commit(List({wc.Root().string()}), B("second"), T, F));
    ASSERT_TRUE(finalizing) << "no notification said the commit was being finalised";
    EXPECT_GE(cancels, 1);
    EXPECT_TRUE(outcome.ok()) << outcome.text;
    EXPECT_EQ(repo.Head(), before + 1);
    EXPECT_EQ(wc.Status(), "");
    EXPECT_EQ(svn().InfoItem(wc.Path("f0.txt").string(), "last-changed-revision"),
              std::to_string(before + 1));
}

TEST_F(VexorTest, ProgressEventsComeFromTheServerTransfer) {
    testsupport::Repository repo = MakeRepo("repo", false);
    // Text that does not compress, so the bytes on the wire are at least the file's size.
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>('!' + (state >> 16) % 90);
    }
    repo.Import({{"big.txt", noise}, {"small.txt", "s\n"}});
    testsupport::SvnServe server(repo, testsupport::SvnServeConfig{{}, testsupport::AnonAccess::Read});

    auto sink = com::MakeObject<Sink>();
    Advised advised(client, sink);
    VEXOR_OK(client->Checkout(List({server.Url(), Path("wc").string()}), B(""), B(""), T, F));
    std::vector<Event> progress = sink->Of(VEXOR_EVENT_WCPROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.back().done, 200000);
    for (const Event& e : progress)
        EXPECT_EQ(e.thread, std::this_thread::get_id());
}

TEST_F(VexorTest, AnEventHandlerCannotCallTheClientAgain) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}}, "trunk");
    auto sink = com::MakeObject<Sink>();
    Outcome nested;
    bool tried = false;
    sink->onNotify = [&](const Event&) {
        if (tried)
            return;
        tried = true;
        LONG kind = 0;
        nested = Call(client->CheckPath(B(repo.Url("trunk")), B(""), &kind));
    };
    Advised advised(client, sink);
    VEXOR_OK(client->Checkout(List({repo.Url("trunk"), Path("wc").string()}), B(""), B(""), T, F));
    ASSERT_TRUE(tried);
    EXPECT_FALSE(nested.ok());
    EXPECT_NE(nested.text.find("event handler"), std::string::npos) << nested.text;
}

TEST_F(VexorTest, ClientsWorkFromSeveralThreadsAndOneClientSerialisesItsCalls) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}}, "trunk");
    std::vector<WorkingCopy> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(repo.Checkout(Path("wc" + std::to_string(i)), "trunk"));

    // Each thread has a client of its own and commits in its own working copy.
    std::vector<std::thread> threads;
    std::vector<std::string> failures(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        threads.emplace_back([&, i] {
            com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                IVexorClientPtr own;
                if (FAILED(own.CreateInstance(CLSID_VexorClient))) {
                    failures[i] = "create";
                } else {
                    for (int round = 0; round < 3 && failures[i].empty(); ++round) {
                        std::string name = "t" + std::to_string(i) + "r" + std::to_string(round) + ".txt";
                        copies[i].Write(name, "x\n");
                        IVexorNotifyListPtr notes;
                        Outcome add = Call(own->Add(List({copies[i].Path(name).string()}), F, F, F));
                        Outcome up =
                            Call(own->Update(List({copies[i].Root().string()}), B(""), T, F, &notes));
                        Outcome commit = Call(
                            own->Commit(List({copies[i].Path(name).string()}), B("from a thread"), F, F));
                        if (!add.ok() || !up.ok() || !commit.ok())
                            failures[i] = add.text + up.text + commit.text;
                    }
                }
            }
            com::CoUninitialize();
        });
    }
    // Meanwhile the fixture's client answers calls from two threads at once.
    std::vector<std::thread> sharers;
    std::vector<int> statusFailures(2, 0);
    for (int t = 0; t < 2; ++t) {
        sharers.emplace_back([&, t] {
            com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            for (int round = 0; round < 5; ++round) {
                IVexorStatusPtr status;
                if (FAILED(client->Status(B(copies[0].Root().string()), T, B(""), T, F, F, F, &status))) {
                    ++statusFailures[static_cast<std::size_t>(t)];
                    TakeErrorText();
                }
            }
            com::CoUninitialize();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::thread& t : sharers)
        t.join();
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");
    EXPECT_EQ(statusFailures, (std::vector<int>{0, 0}));
    EXPECT_EQ(repo.Head(), 2 + 9); // layout, import, nine commits
}

} // namespace
} // namespace vexortest
