// Calls whose commit the repository holds (a slow hook) while the person presses Cancel in the
// progress window. A commit the repository then takes stands: the call finishes its own work on it
// (the check-out list, the lock kept, the files moved aside) and answers success. A commit it
// refuses leaves the working copy as the person had it: the call's roll-back runs whole, as it does
// for a refusal without a Cancel.
#include "tests/provider/operations/file_ops_fixture.h"
#include "tests/support/held_commit.h"
#include "tests/support/runner.h"
#include "tests/support/svnserve.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace providertest {
namespace {

namespace fs = std::filesystem;
using testsupport::HeldCommit;

constexpr UINT kProgressWindow = 1004;
// Goes into each call's comment, into the rename's commit dialog and to HeldCommit, so the commit
// to be held and the one the call makes carry the same text.
constexpr const char* kMessage = "held by the repository";

// Each value selects a case in Prepare, Call and CheckTaken. A new one needs all three; without
// its case in Call the test would get SCC_E_UNKNOWNERROR.
enum class Operation {
    CheckIn,
    CheckInKeepingItCheckedOut,
    AddKeepingThemCheckedOut,
    RemoveFile,
    RemoveFolder,
    RemoveRenamedFolder,
    RemoveFolderIntoItsOwnWorkingCopy,
    Rename
};

struct HeldCall {
    const char* name;
    Operation operation;
    HeldCommit::Verdict verdict;
    // Through svnserve, where every request to the repository looks for a Cancel.
    bool served = false;
};

void PrintTo(const HeldCall& c, std::ostream* os) {
    *os << c.name;
}

constexpr HeldCommit::Verdict kTaken = HeldCommit::Verdict::Take;
constexpr HeldCommit::Verdict kRefused = HeldCommit::Verdict::Refuse;

// The names become the last part of the test names, so they must be unique and made of letters,
// digits and underscores.
const HeldCall kHeldCalls[] = {
    {"ACheckInTaken", Operation::CheckIn, kTaken},
    {"ACheckInRefused", Operation::CheckIn, kRefused},
    {"ACheckInKeepingTheFileCheckedOutTaken", Operation::CheckInKeepingItCheckedOut, kTaken},
    {"ACheckInKeepingTheFileCheckedOutRefused", Operation::CheckInKeepingItCheckedOut, kRefused},
    {"ACheckInKeepingTheFileCheckedOutTakenOverTheNetwork", Operation::CheckInKeepingItCheckedOut, kTaken,
     true},
    {"AnAddKeepingTheFilesCheckedOutTaken", Operation::AddKeepingThemCheckedOut, kTaken},
    {"AFileRemovalTaken", Operation::RemoveFile, kTaken},
    {"AFileRemovalRefused", Operation::RemoveFile, kRefused},
    {"AFolderRemovalTaken", Operation::RemoveFolder, kTaken},
    {"AFolderRemovalRefused", Operation::RemoveFolder, kRefused},
    {"AFolderRenamedOnDiskTaken", Operation::RemoveRenamedFolder, kTaken},
    {"AFolderRenamedOnDiskRefused", Operation::RemoveRenamedFolder, kRefused},
    {"AFolderRemovalIntoAWorkingCopyOfItsOwnTaken", Operation::RemoveFolderIntoItsOwnWorkingCopy, kTaken},
    {"ARenameTaken", Operation::Rename, kTaken},
    {"ARenameRefused", Operation::Rename, kRefused},
};

class CancelledHeldCommitTest : public FileOpsTest, public ::testing::WithParamInterface<HeldCall> {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        MakeWorkingCopy(
            {{"a.txt", "a\n"}, {"old/f.txt", "f\n"}, {"old/sub/g.txt", "g\n"}, {"other.txt", "o\n"}});
        // A check-out takes the repository's lock; the window shows at once.
        WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
        WriteSetting("PROGRESS", "SHOWDELAY", "0");
        // Added files are committed read-only until checked out.
        WriteSetting("SVN", "SETNEEDSLOCK", "1");
        // An ASSERT inside a helper only returns from that helper; the wrapper makes a failure
        // there end SetUp as well.
        if (GetParam().served)
            ASSERT_NO_FATAL_FAILURE(OpenServed());
        else
            Open();
        // Scripted for both verdicts: a refused commit shows this box, while the taken ones leave
        // the answer unused and check that no error text came up.
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        // Another file's edit, which no call may sweep into its commit.
        wc().Write("other.txt", "local edit\n");
    }

    // The working copy moved to svnserve, which lets the user in with the password svn keeps for it
    // (as svn would have kept it, in its plain cache), and the project opened there.
    void OpenServed() {
        const std::string password = "Tester-Secret-3";
        // Has to run before the lines below, as the port is part of both the realm and the URL.
        server_.emplace(repo(),
                        testsupport::SvnServeConfig{{{kUser, password}}, testsupport::AnonAccess::Read});
        const std::string realm = "<svn://127.0.0.1:" + std::to_string(server_->Port()) + "> zarnik-test";
        std::ostringstream cached;
        // Subversion's own hash format, with the byte length before every key and value:
        // "username" with "tester" is written as "K 8", "username", "V 6", "tester", each on its
        // own line, and END closes the list.
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"passtype", "simple"},
                                         {"password", password},
                                         {"svn:realmstring", realm},
                                         {"username", kUser}})
            cached << "K " << key.size() << "\n" << key << "\nV " << value.size() << "\n" << value << "\n";
        cached << "END\n";
        // Subversion looks a cached password up by file name, the MD5 of the realm string, so a
        // realm that differs in one character would not be found.
        testsupport::WriteFile(sandbox().Home() / ".subversion" / "auth" / "svn.simple" / Md5Hex(realm),
                               cached.str());
        // Relocating rewrites the repository URL kept in the working copy without touching its
        // files. It comes before OpenProject, which is given the server's URL for the same folder.
        svn().Run({"relocate", server_->Url("project"), wc().Root().string(), "--username", kUser,
                   "--password", password});
        ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        ASSERT_EQ(env()
                      .OpenProject({kUser, "project", wc().Root().string(), server_->Url("project")},
                                   host::Comment::None(), 0)
                      .result,
                  SCC_OK);
    }

    // What the person has before the call.
    void Prepare(Operation operation) {
        switch (operation) {
        case Operation::CheckIn:
        case Operation::CheckInKeepingItCheckedOut:
            // With RESERVEDCHECKOUT on, this takes the repository's lock. The commit would
            // normally release it, which is what the two check-in cases differ in.
            ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
            wc().Write("a.txt", "edited\n");
            break;
        case Operation::AddKeepingThemCheckedOut:
            testsupport::WriteFile(P("n1.txt"), "n1\n");
            testsupport::WriteFile(P("n2.txt"), "n2\n");
            break;
        // Both removals work on files SetUp already committed, so there is nothing to add here.
        case Operation::RemoveFile:
        case Operation::RemoveFolder:
            break;
        case Operation::RemoveRenamedFolder:
            // Moved on disk without svn knowing: to svn, old is missing and renamed is
            // unversioned. The Yes below answers the question the call then asks.
            fs::rename(P("old"), P("renamed"));
            ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
            break;
        case Operation::RemoveFolderIntoItsOwnWorkingCopy:
            // The person's own check-out of the folder beside it, taken for its new name.
            svn().Checkout(repo().Url("project/old"), P("mine"));
            ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Question"));
            break;
        case Operation::Rename:
            wc().Write("a.txt", "edited\n");
            // The file already has its new name when the call is made, as when an environment
            // renames it first and tells the provider afterwards.
            fs::rename(P("a.txt"), P("b.txt"));
            // Rename takes no comment argument, so the message is typed into the dialog; it has to
            // be kMessage like the others.
            ui().driver().OnDialog(kCommitMessageDialog,
                                   testui::Script().SetText(kMessageEdit, kMessage).Click(IDOK));
            break;
        }
    }

    // Runs on the thread the test starts and blocks there while the repository holds the commit,
    // so it only makes the call and leaves the checks to the test's own thread.
    SCCRTN Call(Operation operation) {
        const host::Comment comment = host::Comment::Of(kMessage);
        switch (operation) {
        case Operation::CheckIn:
            return env().Checkin({P("a.txt")}, comment, 0);
        case Operation::CheckInKeepingItCheckedOut:
            return env().Checkin({P("a.txt")}, comment, SCC_KEEP_CHECKEDOUT);
        case Operation::AddKeepingThemCheckedOut:
            return env().Add({P("n1.txt"), P("n2.txt")}, comment, SCC_KEEP_CHECKEDOUT);
        case Operation::RemoveFile:
            // Options 0 keep the local copy.
            return env().Remove({P("a.txt")}, comment, 0);
        case Operation::RemoveFolder:
        case Operation::RemoveRenamedFolder:
        case Operation::RemoveFolderIntoItsOwnWorkingCopy:
            return env().RemoveDir({P("old")}, comment, 0);
        case Operation::Rename:
            return env().Rename(P("a.txt"), P("b.txt"));
        }
        return SCC_E_UNKNOWNERROR;
    }

    // What the repository took is what the call made of the working copy.
    void CheckTaken(Operation operation) {
        // The edit to other.txt must still be uncommitted, so this line belongs to each full
        // status compared below.
        const std::string other = "M       " + P("other.txt") + "\n";
        switch (operation) {
        case Operation::CheckIn:
            EXPECT_EQ(svn().Cat(repo().Url("project/a.txt")), "edited\n");
            EXPECT_EQ(wc().Status(), other);
            EXPECT_EQ(CheckoutList().find("a.txt"), std::string::npos);
            break;
        case Operation::CheckInKeepingItCheckedOut:
            EXPECT_EQ(svn().Cat(repo().Url("project/a.txt")), "edited\n");
            EXPECT_EQ(StatusColumn("a.txt", 0), ' ');
            // Column 5 shows K when this working copy holds the lock. A commit releases locks by
            // default, so the K and the comment found by svn info show that the file is still
            // reserved.
            EXPECT_EQ(StatusColumn("a.txt", 5), 'K');
            EXPECT_NE(svn().Run({"info", P("a.txt")}).find("Keep checked out"), std::string::npos);
            EXPECT_NE(CheckoutList().find("a.txt"), std::string::npos);
            break;
        case Operation::AddKeepingThemCheckedOut:
            for (const char* added : {"n1.txt", "n2.txt"}) {
                SCOPED_TRACE(added);
                // Both files must be in the repository: with SETNEEDSLOCK on, a kept file is
                // committed first and locked afterwards, so the work after the commit has to run
                // for each of them despite the Cancel.
                EXPECT_TRUE(InRepository(added));
                EXPECT_EQ(StatusColumn(added, 0), ' ');
                EXPECT_EQ(StatusColumn(added, 5), 'K');
                EXPECT_NE(CheckoutList().find(added), std::string::npos);
                EXPECT_TRUE(Writable(added));
            }
            break;
        case Operation::RemoveFile:
            EXPECT_FALSE(InRepository("a.txt"));
            EXPECT_EQ(wc().Read("a.txt"), "a\n");
            // The removal left the local copy in place, so svn now sees it as an unversioned file,
            // marked with a question mark.
            EXPECT_EQ(wc().Status(), "?       " + P("a.txt") + "\n" + other);
            break;
        case Operation::RemoveFolder:
            EXPECT_FALSE(InRepository("old/"));
            EXPECT_EQ(wc().Read("old/sub/g.txt"), "g\n");
            // svn status names an unversioned folder once and does not go into it, so one line
            // stands for the whole tree.
            EXPECT_EQ(wc().Status(), "?       " + P("old") + "\n" + other);
            break;
        case Operation::RemoveRenamedFolder:
            EXPECT_FALSE(InRepository("old/"));
            // The deepest file is read under the new name, to show that the rename carried the
            // subfolder along.
            EXPECT_EQ(svn().Cat(repo().Url("project/renamed/sub/g.txt")), "g\n");
            EXPECT_EQ(wc().Status(), other);
            break;
        case Operation::RemoveFolderIntoItsOwnWorkingCopy:
            EXPECT_FALSE(InRepository("old/"));
            EXPECT_EQ(svn().Cat(repo().Url("project/mine/sub/g.txt")), "g\n");
            // The folder was checked out from project/old and must now point at its new place in
            // the repository, or its next update would look for a folder that is gone.
            EXPECT_EQ(svn().InfoItem(P("mine"), "url"), repo().Url("project/mine"));
            EXPECT_EQ(svn().Status(P("mine")), "");
            // A nested working copy is unversioned to the one around it, so mine gets a question
            // mark here although its own status is empty.
            EXPECT_EQ(wc().Status(), "?       " + P("mine") + "\n?       " + P("old") + "\n" + other);
            EXPECT_EQ(wc().Read("old/sub/g.txt"), "g\n");
            break;
        case Operation::Rename:
            EXPECT_FALSE(InRepository("a.txt"));
            EXPECT_EQ(svn().Cat(repo().Url("project/b.txt")), "edited\n");
            EXPECT_EQ(wc().Status(), other);
            break;
        }
    }

    // Looks for the text anywhere in the recursive listing, so a name must not also be part of
    // another path. svn list ends folders with a slash, which is why callers write "old/": it
    // matches the folder and what lies below it.
    bool InRepository(const std::string& rel) {
        return svn().Run({"list", "-R", repo().Url("project")}).find(rel) != std::string::npos;
    }

    static std::string Md5Hex(const std::string& text) {
        testsupport::RunOptions options;
        options.stdinText = text;
        // md5sum prints 32 hex digits followed by the input's name, and only the digits are kept.
        // The text goes in without a line end, which would change the sum.
        return testsupport::RunProgramChecked({"md5sum"}, options).out.substr(0, 32);
    }

    static constexpr const char* kUser = "tester";
    // Engaged only for the served case. As a member it keeps the server running through the whole
    // test body.
    std::optional<testsupport::SvnServe> server_;

    // Everything svn tells of the working copy, and the check-out list.
    std::string Records() {
        // Compared as one string before and after a refused call. Status covers schedules and
        // locks, diff the edits, proplist the properties, so anything the roll-back leaves behind
        // shows in one of the parts.
        return wc().Status() + "\n--\n" + svn().Run({"diff", wc().Root().string()}) + "\n--\n" +
               svn().Run({"proplist", "-v", "-R", wc().Root().string()}) + "\n--\n" + CheckoutList();
    }
};

TEST_P(CancelledHeldCommitTest, TheCallFinishesWhatTheRepositoryTookAndPutsBackWhatItRefused) {
    const HeldCall& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(c.operation));
    // Taken after Prepare: a refused call has to come back to the person's edits and check-outs,
    // not to the clean working copy.
    const std::string before = Records();
    const long head = repo().Head();
    HeldCommit held(repo().Path(), Path("held"), kMessage, c.verdict);

    // The call needs a thread of its own, because its commit stays blocked until Release below,
    // while this thread keeps the windows' messages moving.
    auto call = std::async(std::launch::async, [&] { return Call(c.operation); });
    // Declared after the future and so destroyed before it. That matters when an ASSERT returns
    // early, since a future from std::async waits in its destructor until the call has ended.
    const PumpedUntilEnded<SCCRTN> callEnds(call);
    HWND progress = nullptr;
    // Waits until the window is visible and the commit has reached the repository, so the Cancel
    // falls in the middle of the commit. A call that ends early stops the wait too, and the next
    // check reports it.
    ASSERT_TRUE(WaitPumping([&] {
        progress = ui().driver().LastDialog(kProgressWindow).hwnd;
        return (progress != nullptr && win::IsWindowVisible(progress) && held.Held()) || Ended(call);
    }));
    ASSERT_FALSE(Ended(call)) << "the call ended before its commit reached the repository";
    ASSERT_TRUE(ui().driver().Drive(progress, testui::Script().Click(IDCANCEL)));
    // The call hears of the Cancel when it next looks, at most every 50 ms: the repository holds the
    // commit a while after it, as a slow hook would.
    WaitPumping([] { return false; }, std::chrono::milliseconds(200));
    held.Release();
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    const SCCRTN answer = call.get();

    const std::string told = LastBoxText("SVN error");
    if (c.verdict == kTaken) {
        EXPECT_EQ(answer, SCC_OK) << told;
        // Success must also be silent: no error box may tell of a cancelled call when the commit
        // stands.
        EXPECT_EQ(told, "");
        EXPECT_EQ(repo().Head(), head + 1);
        CheckTaken(c.operation);
    } else {
        EXPECT_EQ(answer, SCC_E_NONSPECIFICERROR);
        // The person has to read the repository's refusal, not just that the call was cancelled.
        EXPECT_NE(told.find(HeldCommit::kRefusal), std::string::npos) << told;
        EXPECT_EQ(repo().Head(), head);
        if (c.operation == Operation::Rename) {
            // The environment renamed the file already: the move waits for the next check-in.
            EXPECT_EQ(wc().Read("b.txt"), "edited\n");
            // The D and the "A  +" with their moved-to and moved-from lines show that svn records
            // one move with its history, not a deletion beside an unrelated new file.
            EXPECT_EQ(wc().Status(), "D       " + P("a.txt") + "\n        > moved to " + P("b.txt") +
                                         "\nA  +    " + P("b.txt") + "\n        > moved from " + P("a.txt") +
                                         "\nM       " + P("other.txt") + "\n");
        } else {
            EXPECT_EQ(Records(), before);
        }
    }
    // Holds for both verdicts: the edit to the uninvolved file is neither committed nor lost.
    EXPECT_EQ(svn().Cat(repo().Url("project/other.txt")), "o\n");
    EXPECT_EQ(wc().Read("other.txt"), "local edit\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, CancelledHeldCommitTest, ::testing::ValuesIn(kHeldCalls),
                         [](const ::testing::TestParamInfo<HeldCall>& info) { return info.param.name; });

} // namespace
} // namespace providertest
