// SccRename end to end: the environment has renamed the file already; the provider records the move
// with its history and commits both names, and a failed commit loses nothing of the person's.
#include "tests/provider/operations/either_transport_fixture.h"
#include "tests/support/new_folder_rename_cases.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace providertest {
namespace {

namespace fs = std::filesystem;

class RenameTest : public FileOpsTest {
protected:
    void ConfirmMessage(const std::string& text) { providertest::ConfirmMessage(ui(), text); }
};

TEST_F(RenameTest, TheMoveIsCommittedWithHistoryWhateverStateTheFileWasIn) {
    struct Case {
        const char* name;
        bool checkedOut;
        bool edited;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"checked out", true, false},
                          Case{"with local changes", true, true}}) {
        SCOPED_TRACE(c.name);
        MakeWorkingCopy({{"a.txt", "a\n"}});
        Open();
        if (c.checkedOut) {
            ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
        }
        if (c.edited)
            wc().Write("a.txt", "edited\n");
        ConfirmMessage("renamed");
        fs::rename(P("a.txt"), P("b.txt"));
        const long before = repo().Head();
        ASSERT_EQ(env().Rename(P("a.txt"), P("b.txt")), SCC_OK);
        EXPECT_EQ(repo().Head(), before + 1);
        const std::string expected = c.edited ? "edited\n" : "a\n";
        EXPECT_EQ(svn().Run({"cat", repo().Url("project/b.txt")}), expected);
        EXPECT_EQ(wc().Read("b.txt"), expected);
        EXPECT_FALSE(fs::exists(P("a.txt")));
        const std::string log = svn().Run({"log", "-v", "-l1", repo().Url("project/b.txt")});
        EXPECT_NE(log.find("(from /project/a.txt:"), std::string::npos) << log;
        EXPECT_TRUE(OutputHas("Renamed  " + P("a.txt") + "  to  " + P("b.txt")));
        env().CloseProject();
        env().Uninitialize();
        fs::remove_all(wc().Root());
        svn().Run({"delete", "-m", "reset", repo().Url("project")});
    }
}

TEST_F(RenameTest, ARenameInLetterCaseAloneIsCommittedAsAMove) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    wc().Write("a.txt", "edited\n");
    ConfirmMessage("renamed");
    fs::rename(P("a.txt"), P("A.txt"));
    const long before = repo().Head();
    ASSERT_EQ(env().Rename(P("a.txt"), P("A.txt")), SCC_OK);
    EXPECT_EQ(repo().Head(), before + 1);
    EXPECT_EQ(svn().Run({"list", repo().Url("project")}), "A.txt\nb.txt\n");
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/A.txt")}), "edited\n");
    const std::string log = svn().Run({"log", "-v", "-l1", repo().Url("project/A.txt")});
    EXPECT_NE(log.find("(from /project/a.txt:"), std::string::npos) << log;
    EXPECT_EQ(testsupport::ReadTree(wc().Root()),
              (testsupport::Tree{{"A.txt", "edited\n"}, {"b.txt", "b\n"}}));
    EXPECT_EQ(wc().Status(), "");
    EXPECT_EQ(FlagsOf("A.txt") & SCC_STATUS_CHECKEDOUT, 0);
}

TEST_F(RenameTest, ACancelledCommitMessageLeavesTheFileWhereItWas) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open();
    ui().driver().OnDialog(kCommitMessageDialog, testui::Script().Close());
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    fs::rename(P("a.txt"), P("b.txt"));
    EXPECT_EQ(env().Rename(P("a.txt"), P("b.txt")), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled");
    // Back under its old name, where the working copy still has it.
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(wc().Status(), "");
}

// The pair given the wrong way round: the old name was never versioned, the new one is the person's
// edited file. The rename fails, and the file stays under its name with its edits, whether the
// move itself refused it or the person cancelled the message before it.
TEST_F(RenameTest, APairGivenTheWrongWayRoundLeavesTheEditedFileWhereItWas) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    wc().Write("a.txt", "edited\n");
    Open();
    const long before = repo().Head();
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "message cancelled" : "move refused");
        if (cancelled)
            ui().driver().OnDialog(kCommitMessageDialog, testui::Script().Close());
        else
            ConfirmMessage("renamed");
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
        EXPECT_EQ(env().Rename(P("b.txt"), P("a.txt")), SCC_E_NONSPECIFICERROR);
        EXPECT_EQ(repo().Head(), before);
        EXPECT_EQ(wc().Read("a.txt"), "edited\n");
        EXPECT_FALSE(fs::exists(P("b.txt")));
        EXPECT_EQ(wc().Status(), "M       " + P("a.txt") + "\n");
    }
}

// A file scheduled for addition and never committed (the person kept it checked out) has nothing in
// the repository to move: its rename refuses to commit its old name, and the addition the person
// chose not to commit stays out of the repository under either name.
TEST_F(RenameTest, AFileScheduledForAdditionIsNotCommittedByItsRename) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WriteFile(P("kept.txt"), "k\n");
    Open();
    ASSERT_EQ(env().Add({P("kept.txt")}, host::Comment::Of("kept"), SCC_KEEP_CHECKEDOUT), SCC_OK);
    const long before = repo().Head();
    ConfirmMessage("renamed");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    fs::rename(P("kept.txt"), P("renamed.txt"));

    EXPECT_EQ(env().Rename(P("kept.txt"), P("renamed.txt")), SCC_E_NONSPECIFICERROR);

    EXPECT_NE(LastBoxText("SVN error").find("E200009"), std::string::npos) << LastBoxText("SVN error");
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(svn().Run({"list", repo().Url("project")}), "a.txt\n");
    EXPECT_EQ(wc().Read("renamed.txt"), "k\n");
    EXPECT_EQ(StatusColumn("renamed.txt", 0), 'A');
}

// A rename whose commit the repository refused stays scheduled under the new name. The person goes
// on with the same rename, or with a check-in of the new name or of the old: either commits the move
// whole, with its history, and leaves nothing scheduled; so does a rename on to a third name, while a
// rename back leaves the repository's names as they were. A rename that fails meanwhile moves
// nothing on disk.
enum class Finish { RenameAgain, CheckInNewName, RenameOn, RenameBack, CheckInOldName };

struct FinishCase {
    const char* name;
    bool folder;
    Finish finish;
};

void PrintTo(const FinishCase& c, std::ostream* out) {
    *out << c.name;
}

const FinishCase kFinishCases[] = {
    {"AFileRenamedAgain", false, Finish::RenameAgain},
    {"AFileCheckedInUnderItsNewName", false, Finish::CheckInNewName},
    {"AFolderRenamedAgain", true, Finish::RenameAgain},
    {"AFolderCheckedInUnderItsNewName", true, Finish::CheckInNewName},
    {"AFileRenamedOnToAThirdName", false, Finish::RenameOn},
    {"AFolderRenamedOnToAThirdName", true, Finish::RenameOn},
    {"AFileRenamedBack", false, Finish::RenameBack},
    {"AFolderRenamedBack", true, Finish::RenameBack},
    {"AFileCheckedInUnderItsOldName", false, Finish::CheckInOldName},
};

class RenameFinishedLaterTest : public EitherTransportTest,
                                public ::testing::WithParamInterface<std::tuple<FinishCase, Transport>> {
protected:
    Transport Over() const override { return std::get<1>(GetParam()); }
};

TEST_P(RenameFinishedLaterTest, TheMoveACommitLeftScheduledIsCommittedWhole) {
    const FinishCase& c = std::get<0>(GetParam());
    const bool folder = c.folder;
    MakeProject({{"a.txt", "a\n"}, {"old/f.txt", "f\n"}, {"old/sub/g.txt", "g\n"}, {"other.txt", "o\n"}});
    Open();
    const std::string from = folder ? "old" : "a.txt";
    const std::string to = folder ? "new" : "b.txt";
    const std::string third = folder ? "third" : "c.txt";
    // The person's edit, which the move carries: the file itself, or a file of the renamed folder.
    const std::string file = folder ? from + "/f.txt" : from;
    W().Write(file, "edited\n");
    const std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    testsupport::WriteFile(hook, "#!/bin/sh\necho 'Refused by policy' >&2\nexit 1\n");
    fs::permissions(hook, fs::perms::owner_all);
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    fs::rename(P(from), P(to));
    const long before = repo().Head();
    ConfirmMessage("renamed");
    ASSERT_EQ(env().Rename(P(from), P(to)), SCC_E_NONSPECIFICERROR);
    ASSERT_NE(LastBoxText("SVN error").find("Refused by policy"), std::string::npos);
    ASSERT_FALSE(fs::exists(P(from)));
    fs::remove(hook);
    // The same rename in a later session, its message cancelled, leaves the item where the working
    // copy holds it.
    env().CloseProject();
    env().Uninitialize();
    Open();
    ui().driver().OnDialog(kCommitMessageDialog, testui::Script().Close());
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Rename(P(from), P(to)), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "Operation canceled");
    EXPECT_FALSE(fs::exists(P(from)));
    EXPECT_EQ(W().Read(folder ? to + "/f.txt" : to), "edited\n");
    const size_t boxes = ui().Boxes().size();

    // Where the item ends; a check-in names what the environment shows: a name, or a file under it.
    const std::string last = c.finish == Finish::RenameOn     ? third
                             : c.finish == Finish::RenameBack ? from
                                                              : to;
    const std::string lastFile = folder ? last + "/f.txt" : last;
    ConfirmMessage("renamed");
    SCCRTN answer = SCC_E_NONSPECIFICERROR;
    switch (c.finish) {
    case Finish::RenameAgain:
        answer = env().Rename(P(from), P(to));
        break;
    case Finish::CheckInNewName:
        answer = env().Checkin({P(lastFile)}, host::Comment::Of("renamed"), 0);
        break;
    case Finish::RenameOn:
    case Finish::RenameBack:
        fs::rename(P(to), P(last));
        answer = env().Rename(P(to), P(last));
        break;
    case Finish::CheckInOldName:
        answer = env().Checkin({P(from)}, host::Comment::Of("renamed"), 0);
        break;
    }
    EXPECT_EQ(answer, SCC_OK) << LastBoxText("SVN error");
    EXPECT_EQ(ui().Boxes().size(), boxes);
    if (c.finish == Finish::RenameBack) {
        EXPECT_EQ(svn().Run({"list", repo().Url("project")}), "a.txt\nold/\nother.txt\n");
    } else {
        EXPECT_EQ(repo().Head(), before + 1);
        const std::string changes = svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()});
        EXPECT_NE(changes.find("   A /project/" + last + " (from /project/" + from + ":"), std::string::npos)
            << changes;
        EXPECT_NE(changes.find("   D /project/" + from + "\n"), std::string::npos) << changes;
    }
    EXPECT_EQ(W().Read(lastFile), "edited\n");
    for (const std::string& name : {from, to, third}) {
        if (name != last) {
            EXPECT_FALSE(fs::exists(P(name))) << name;
        }
    }
    // A folder's rename commits the folder; an edit inside it goes in with a check-in that names it.
    if (folder && c.finish != Finish::CheckInNewName) {
        EXPECT_EQ(svn().Cat(repo().Url("project/" + lastFile)), "f\n");
        EXPECT_EQ(W().Status(), "M       " + P(lastFile) + "\n");
    } else {
        EXPECT_EQ(svn().Cat(repo().Url("project/" + lastFile)), "edited\n");
        EXPECT_EQ(W().Status(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(SccRename, RenameFinishedLaterTest,
                         ::testing::Combine(::testing::ValuesIn(kFinishCases),
                                            ::testing::Values(Transport::File, Transport::SvnServe)),
                         [](const ::testing::TestParamInfo<std::tuple<FinishCase, Transport>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    ::testing::PrintToString(std::get<1>(info.param));
                         });

class RenameOfflineTest : public HostServerProjectTest {};

TEST_F(RenameOfflineTest, ACommitThatFailsKeepsTheFileWithItsChangesUnderItsNewName) {
    ServeWorkingCopy({{"a.txt", "a\n"}}, true);
    OpenServedProject(true);
    SetOption("/SVN/ASKMESSAGE", "0");
    swc().Write("a.txt", "edited\n");
    fs::rename(swc().Path("a.txt"), swc().Path("b.txt"));
    server().Stop();
    const long before = repo().Head();
    EXPECT_EQ(env().Rename(swc().Path("a.txt").string(), swc().Path("b.txt").string()),
              SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(swc().Read("b.txt"), "edited\n");
}

// A file the environment renamed into a folder the repository does not have yet: the folder goes in
// with the move, in one revision with the message, whatever state the folder was in, and each
// affected path has one line in the output.
class RenameIntoNewFolderTest : public RenameTest, public ::testing::WithParamInterface<NewFolderRenameCase> {
protected:
    // The output's texts without their kinds.
    std::vector<std::string> OutputLines() {
        std::vector<std::string> lines;
        for (const std::string& text : Output())
            lines.push_back(text.substr(text.find(':') + 1));
        return lines;
    }
};

TEST_P(RenameIntoNewFolderTest, TheFolderIsCommittedWithTheMoveInOneRevisionWithTheMessage) {
    const NewFolderRenameCase& row = GetParam();
    MakeWorkingCopy({{"a.txt", "a\n"}, {"keep.txt", "k\n"}});
    const auto path = [&](const std::string& rel) { return P(rel); };
    const std::string content = LayOutNewFolderRenameCase(row, svn(), path);
    Open();
    ConfirmMessage("renamed");
    fs::rename(P("a.txt"), P(row.target));
    const long before = repo().Head();

    ASSERT_EQ(env().Rename(P("a.txt"), P(row.target)), SCC_OK);

    EXPECT_EQ(repo().Head(), before + 1);
    EXPECT_EQ(YoungestMessage(), "renamed");
    const std::string log = svn().Run({"log", "-v", "-r", "HEAD", repo().Url()});
    EXPECT_NE(log.find("D /project/a.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("A /project/" + std::string(row.target) + " (from /project/a.txt:"), std::string::npos)
        << log;
    for (const std::string& folder : row.newFolders)
        EXPECT_NE(log.find("A /project/" + folder + "\n"), std::string::npos) << log;
    for (const std::string& file : row.unversionedFiles)
        EXPECT_EQ(log.find(file), std::string::npos) << log;
    EXPECT_EQ(svn().Run({"cat", repo().Url("project/" + std::string(row.target))}), content);
    EXPECT_EQ(wc().Status(), StatusAfterNewFolderRename(row, path));
    const std::vector<std::string> lines = OutputLines();
    EXPECT_EQ(LinesFor(lines, "Deleted :", "a.txt"), 1u);
    for (const std::string& folder : row.newFolders)
        EXPECT_EQ(LinesFor(lines, "Added :", folder), 1u) << folder;
}

INSTANTIATE_TEST_SUITE_P(SccRename, RenameIntoNewFolderTest, ::testing::ValuesIn(NewFolderRenameCases),
                         [](const ::testing::TestParamInfo<NewFolderRenameCase>& info) {
                             return std::string(info.param.sentence);
                         });

TEST_F(RenameTest, AFolderTheRepositoryHasAlreadyIsTakenFromItAndOnlyTheMoveIsCommitted) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    svn().Run({"mkdir", "-m", "a colleague's folder", repo().Url("project/new")});
    fs::create_directories(P("new"));
    Open();
    ConfirmMessage("renamed");
    fs::rename(P("a.txt"), P("new/a.txt"));
    const long before = repo().Head();

    ASSERT_EQ(env().Rename(P("a.txt"), P("new/a.txt")), SCC_OK);

    EXPECT_EQ(repo().Head(), before + 1);
    const std::string log = svn().Run({"log", "-v", "-r", "HEAD", repo().Url()});
    EXPECT_NE(log.find("A /project/new/a.txt (from /project/a.txt:"), std::string::npos) << log;
    EXPECT_EQ(log.find("/project/new\n"), std::string::npos) << log;
    EXPECT_EQ(wc().Status(), "");
}

TEST_F(RenameTest, AFileTheWorkingCopyDoesNotHoldLeavesTheNewFolderAsItWas) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    testsupport::WriteFile(P("u.txt"), "u\n");
    fs::create_directories(P("new"));
    Open();
    ConfirmMessage("renamed");
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    fs::rename(P("u.txt"), P("new/u.txt"));
    const long before = repo().Head();

    EXPECT_EQ(env().Rename(P("u.txt"), P("new/u.txt")), SCC_E_NONSPECIFICERROR);

    EXPECT_NE(LastBoxText("SVN error").find("u.txt"), std::string::npos) << LastBoxText("SVN error");
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(wc().Read("u.txt"), "u\n");
    EXPECT_EQ(wc().Status(), "?       " + P("new") + "\n?       " + P("u.txt") + "\n");
}

} // namespace
} // namespace providertest
