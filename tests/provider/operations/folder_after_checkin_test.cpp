// A folder renamed or removed after a check-in inside it, which leaves the folder at two revisions:
// the move or the deletion reaches the repository in one revision with nothing left scheduled, a
// check-in naming a file of a folder moved away takes the move along, and where the repository
// cannot take the work the working copy is left as it was found.
#include "tests/provider/dialogs/chooser_fixture.h"
#include "tests/provider/operations/either_transport_fixture.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace providertest {
namespace {

namespace fs = std::filesystem;

enum class Step { Rename, RemoveQuestion, Remove, CheckinAfterSvnMove, CheckinAfterRefusedRename };

struct FolderRow {
    const char* name;
    Step step;
};

void PrintTo(const FolderRow& row, std::ostream* out) {
    *out << row.name;
}

const FolderRow kFolderRows[] = {
    {"RenamedThroughTheEnvironment", Step::Rename},
    {"DeletedOnDiskAndTheRemoveQuestionAnswered", Step::RemoveQuestion},
    {"RemovedThroughTheEnvironment", Step::Remove},
    {"MovedBySvnAndAFileOfItsOldNameCheckedIn", Step::CheckinAfterSvnMove},
    {"RenamedWithTheCommitRefusedAndAFileOfItsOldNameCheckedIn", Step::CheckinAfterRefusedRename},
};

class FolderAfterCheckinTest : public EitherTransportTest {
protected:
    // The project: folder d with a.txt and b.txt, and a file beside it. With the removal question
    // asked for, the monitor asks about removed files.
    void MakeAndOpen(bool askAboutRemovals) {
        MakeProject({{"d/a.txt", "a\n"}, {"d/b.txt", "b\n"}, {"keep.txt", "k\n"}});
        if (askAboutRemovals)
            WriteSetting("SVN", "REMOVEMONITOR", "1");
        WriteSetting("SVN", "ASKMESSAGE", "0");
        Open();
    }
    // A check-in of d/a.txt through the environment: d stays at the revision it had.
    void CheckInsideTheFolder() {
        W().Write("d/a.txt", "a2\n");
        ASSERT_EQ(env().Checkin({P("d/a.txt")}, host::Comment::Of("inside"), 0), SCC_OK);
        ASSERT_NE(W().InfoItem("revision", "d"), W().InfoItem("revision", "d/a.txt"));
    }
    void RefuseCommits() {
        const fs::path hook = repo().Path() / "hooks" / "pre-commit";
        testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
        fs::permissions(hook, fs::perms::owner_all);
    }
    void AcceptCommits() { fs::remove(repo().Path() / "hooks" / "pre-commit"); }
    // The removal question, shown when the monitor sees d gone, applied to d; the log it showed.
    std::string DeleteAndAnswerTheQuestion() {
        env().QueryInfo({P("d/a.txt"), P("d/b.txt")});
        std::string log;
        ui().driver().OnDialog(kRemovedDialog, ListedThenDone({P("d")}, log));
        fs::remove_all(P("d"));
        EXPECT_TRUE(WaitUntil([&] { return ui().driver().LastDialog(kRemovedDialog).ended; }));
        return log;
    }
    std::vector<std::string> Scheduled() { return ScheduledLines(W().Status()); }
    std::string HeadChanges() { return svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()}); }
};

class FolderAfterCheckinDoneTest
    : public FolderAfterCheckinTest,
      public ::testing::WithParamInterface<std::tuple<FolderRow, bool, Transport>> {
protected:
    Transport Over() const override { return std::get<2>(GetParam()); }
};

TEST_P(FolderAfterCheckinDoneTest, OneRevisionHoldsTheMoveOrTheDeletionAndNothingStaysScheduled) {
    const Step step = std::get<0>(GetParam()).step;
    const bool edited = std::get<1>(GetParam());
    MakeAndOpen(step == Step::RemoveQuestion);
    CheckInsideTheFolder();
    if (step == Step::CheckinAfterSvnMove) {
        // svn moves a folder at one revision only.
        W().Update();
        W().svn().Run({"mv", P("d"), P("d2")});
    }
    if (step == Step::CheckinAfterRefusedRename) {
        RefuseCommits();
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        fs::rename(P("d"), P("d2"));
        ASSERT_EQ(env().Rename(P("d"), P("d2")), SCC_E_NONSPECIFICERROR);
        ASSERT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos)
            << LastBoxText("SVN error");
        AcceptCommits();
    }
    const bool moved = step != Step::Remove && step != Step::RemoveQuestion;
    const std::string at = moved && step != Step::Rename ? "d2" : "d";
    if (edited)
        W().Write(at + "/b.txt", "b edited\n");
    if (step == Step::CheckinAfterSvnMove || step == Step::CheckinAfterRefusedRename)
        W().Write("d2/a.txt", "a3\n");
    const size_t boxes = ui().Boxes().size();
    const long before = repo().Head();

    switch (step) {
    case Step::Rename:
        fs::rename(P("d"), P("d2"));
        EXPECT_EQ(env().Rename(P("d"), P("d2")), SCC_OK) << LastBoxText("SVN error");
        break;
    case Step::RemoveQuestion: {
        const std::string log = DeleteAndAnswerTheQuestion();
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        break;
    }
    case Step::Remove:
        EXPECT_EQ(env().Remove({P("d")}, host::Comment::Of("gone"), 0), SCC_OK) << LastBoxText("SVN error");
        break;
    case Step::CheckinAfterSvnMove:
    case Step::CheckinAfterRefusedRename:
        EXPECT_EQ(env().Checkin({P("d/a.txt")}, host::Comment::Of("moved"), 0), SCC_OK)
            << LastBoxText("SVN error");
        break;
    }

    EXPECT_EQ(ui().Boxes().size(), boxes);
    EXPECT_EQ(repo().Head(), before + 1);
    const std::string changes = HeadChanges();
    EXPECT_NE(changes.find("   D /project/d\n"), std::string::npos) << changes;
    if (moved) {
        EXPECT_NE(changes.find("   A /project/d2 (from /project/d:"), std::string::npos) << changes;
        EXPECT_FALSE(fs::exists(P("d")));
        const std::string a = step == Step::Rename ? "a2\n" : "a3\n";
        EXPECT_EQ(svn().Cat(repo().Url("project/d2/a.txt")), a);
        EXPECT_EQ(W().Read("d2/a.txt"), a);
        EXPECT_EQ(svn().Cat(repo().Url("project/d2/b.txt")), "b\n");
        EXPECT_EQ(W().Read("d2/b.txt"), edited ? "b edited\n" : "b\n");
        // An edit the check-in did not name stays an edit, and nothing is scheduled.
        EXPECT_EQ(W().Status(), edited ? "M       " + P("d2/b.txt") + "\n" : "");
    } else {
        EXPECT_EQ(svn().Run({"list", repo().Url("project")}), "keep.txt\n");
        if (step == Step::Remove) {
            // Kept on disk, now outside version control, edits and all.
            EXPECT_EQ(W().Read("d/a.txt"), "a2\n");
            EXPECT_EQ(W().Read("d/b.txt"), edited ? "b edited\n" : "b\n");
            EXPECT_EQ(W().Status(), "?       " + P("d") + "\n");
        } else {
            EXPECT_FALSE(fs::exists(P("d")));
            EXPECT_EQ(W().Status(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AfterACheckinInside, FolderAfterCheckinDoneTest,
                         ::testing::Combine(::testing::ValuesIn(kFolderRows), ::testing::Bool(),
                                            ::testing::Values(Transport::File, Transport::SvnServe)),
                         [](const ::testing::TestParamInfo<std::tuple<FolderRow, bool, Transport>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithAnEditInside" : "") +
                                    ::testing::PrintToString(std::get<2>(info.param));
                         });

// Where the repository cannot take the work (a colleague changed what is edited here, or a hook
// refuses every commit), the answer is -15 with the reason, and nothing is scheduled or lost.
enum class Obstacle { AColleaguesChangeOfAnEditedFile, AHookRefusingTheCommit };

struct ObstacleRow {
    const char* name;
    Step step;
    Obstacle obstacle;
    const char* reason;
};

void PrintTo(const ObstacleRow& row, std::ostream* out) {
    *out << row.name;
}

const ObstacleRow kObstacleRows[] = {
    {"ARenameMeetingAColleaguesChange", Step::Rename, Obstacle::AColleaguesChangeOfAnEditedFile,
     "cannot be brought to one revision"},
    {"ARemovalMeetingAColleaguesChange", Step::Remove, Obstacle::AColleaguesChangeOfAnEditedFile,
     "cannot be brought to one revision"},
    {"ARemovalRefusedByAHook", Step::Remove, Obstacle::AHookRefusingTheCommit, "Refused by policy"},
    {"AnAnsweredRemoveQuestionRefusedByAHook", Step::RemoveQuestion, Obstacle::AHookRefusingTheCommit,
     "Refused by policy"},
};

class FolderAfterCheckinRefusedTest
    : public FolderAfterCheckinTest,
      public ::testing::WithParamInterface<std::tuple<ObstacleRow, Transport>> {
protected:
    Transport Over() const override { return std::get<1>(GetParam()); }
};

TEST_P(FolderAfterCheckinRefusedTest, TheWorkingCopyIsLeftAsItWasFound) {
    const ObstacleRow& row = std::get<0>(GetParam());
    MakeAndOpen(row.step == Step::RemoveQuestion);
    CheckInsideTheFolder();
    W().Write("d/b.txt", "b edited\n");
    if (row.obstacle == Obstacle::AColleaguesChangeOfAnEditedFile) {
        testsupport::WorkingCopy other = W().CheckoutAnother(Path("other"));
        other.Write("d/b.txt", "from a colleague\n");
        other.Commit("colleague");
    } else {
        RefuseCommits();
    }
    const long before = repo().Head();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

    switch (row.step) {
    case Step::Rename:
        fs::rename(P("d"), P("d2"));
        EXPECT_EQ(env().Rename(P("d"), P("d2")), SCC_E_NONSPECIFICERROR);
        EXPECT_NE(LastBoxText("SVN error").find(row.reason), std::string::npos) << LastBoxText("SVN error");
        break;
    case Step::Remove:
        EXPECT_EQ(env().Remove({P("d")}, host::Comment::Of("gone"), 0), SCC_E_NONSPECIFICERROR);
        EXPECT_NE(LastBoxText("SVN error").find(row.reason), std::string::npos) << LastBoxText("SVN error");
        break;
    default: {
        const std::string log = DeleteAndAnswerTheQuestion();
        EXPECT_NE(log.find(row.reason), std::string::npos) << log;
        break;
    }
    }

    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(Scheduled(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(P("d2")));
    if (row.step == Step::RemoveQuestion) {
        // Gone as the person left it; svn brings it back whole.
        EXPECT_FALSE(fs::exists(P("d")));
        AcceptCommits();
        W().Update();
        EXPECT_EQ(W().Status(), "");
        EXPECT_EQ(W().Read("d/a.txt"), "a2\n");
        return;
    }
    EXPECT_EQ(W().Read("d/a.txt"), "a2\n");
    EXPECT_EQ(W().Read("d/b.txt"), "b edited\n");
    EXPECT_EQ(W().Status(), "M       " + P("d/b.txt") + "\n");
}

INSTANTIATE_TEST_SUITE_P(AfterACheckinInside, FolderAfterCheckinRefusedTest,
                         ::testing::Combine(::testing::ValuesIn(kObstacleRows),
                                            ::testing::Values(Transport::File, Transport::SvnServe)),
                         [](const ::testing::TestParamInfo<std::tuple<ObstacleRow, Transport>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    ::testing::PrintToString(std::get<1>(info.param));
                         });

// What an earlier build's failed rename left, the folder copied and deleted rather than moved: a
// check-in of a file under the old name has nothing of its own to commit, and says so.
class FolderAfterCheckinOverTest : public FolderAfterCheckinTest,
                                   public ::testing::WithParamInterface<Transport> {
protected:
    Transport Over() const override { return GetParam(); }
};

TEST_P(FolderAfterCheckinOverTest, ACheckinOfAFileOfAFolderLeftCopiedAndDeletedSaysWhyAndChangesNothing) {
    MakeAndOpen(false);
    CheckInsideTheFolder();
    W().svn().Run({"cp", P("d"), P("d2")});
    W().svn().Run({"rm", P("d")});
    const std::string status = W().Status();
    const long before = repo().Head();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

    EXPECT_EQ(env().Checkin({P("d/a.txt")}, host::Comment::Of("moved"), 0), SCC_E_NONSPECIFICERROR);

    EXPECT_NE(LastBoxText("SVN error").find("is deleted with the folder"), std::string::npos)
        << LastBoxText("SVN error");
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(W().Status(), status);
    EXPECT_FALSE(fs::exists(P("d")));
}

// The folder's removal through SccRemoveDir gets nothing first, as svn deletes: the repository
// refuses the folder as out of date, and the working copy stays as it was.
TEST_P(FolderAfterCheckinOverTest, RemoveDirStillRefusesTheFolderAsOutOfDate) {
    MakeAndOpen(false);
    CheckInsideTheFolder();
    const long before = repo().Head();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

    EXPECT_EQ(env().RemoveDir({P("d")}, host::Comment::Of("gone"), 0), SCC_E_NONSPECIFICERROR);

    EXPECT_NE(LastBoxText("SVN error").find("out of date"), std::string::npos) << LastBoxText("SVN error");
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(W().Status(), "");
    EXPECT_EQ(W().Read("d/a.txt"), "a2\n");
}

INSTANTIATE_TEST_SUITE_P(AfterACheckinInside, FolderAfterCheckinOverTest,
                         ::testing::Values(Transport::File, Transport::SvnServe),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return ::testing::PrintToString(info.param);
                         });

} // namespace
} // namespace providertest
