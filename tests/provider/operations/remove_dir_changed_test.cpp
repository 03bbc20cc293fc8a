// SccRemoveDir of folders the repository changed since the working copy last saw them, and of a
// folder given together with a folder inside it. A folder a colleague deleted (or whose parent
// they deleted) is done, every file of the person's kept on disk; one a colleague moved away
// (itself, or with its parent) is refused as out of date, nothing changed; a folder inside one the
// same call removed is removed with it. Over file:// and svn://, svn and svnlook as the oracle.
#include "tests/support/host/host_server_fixture.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

namespace fs = std::filesystem;

enum class Transport { File, SvnServe };

void PrintTo(Transport c, std::ostream* os) {
    *os << (c == Transport::File ? "OverFile" : "OverSvnServe");
}

// What the person has in the removed folder: nothing changed, a file edited, a file scheduled for
// addition (both deep inside it).
constexpr const char* kStates[] = {"clean", "edited", "added"};

// What a colleague committed meanwhile, from the repository's side.
struct ColleagueRow {
    const char* what;
    const char* folder; // the top folder of the case; the person removes its "sub"
    std::vector<std::string> (*change)(const std::string& url); // the svn command, given the top's URL
    bool done; // the removal succeeds without a commit; otherwise it is refused as out of date
};

const ColleagueRow kColleagueRows[] = {
    {"deleted by a colleague", "deleted",
     [](const std::string& url) -> std::vector<std::string> {
         return {"rm", "-q", "-m", "colleague", url + "/sub"};
     },
     true},
    {"its parent deleted by a colleague", "parentdeleted",
     [](const std::string& url) -> std::vector<std::string> {
         return {"rm", "-q", "-m", "colleague", url};
     },
     true},
    {"renamed by a colleague", "renamed",
     [](const std::string& url) -> std::vector<std::string> {
         return {"mv", "-q", "-m", "colleague", url + "/sub", url + "/sub2"};
     },
     false},
    {"its parent renamed by a colleague", "parentrenamed",
     [](const std::string& url) -> std::vector<std::string> {
         return {"mv", "-q", "-m", "colleague", url, url + "2"};
     },
     false},
};

class RemoveDirChangedTest : public HostServerProjectTest, public ::testing::WithParamInterface<Transport> {
protected:
    void SetUp() override {
        HostServerProjectTest::SetUp();
        testsupport::Tree tree{{"other.txt", "o\n"}};
        for (const std::string& folder : Folders()) {
            tree[folder + "/sub/f.txt"] = "f\n";
            tree[folder + "/sub/deep/g.txt"] = "g\n";
        }
        if (GetParam() == Transport::SvnServe) {
            ServeWorkingCopy(tree, true);
            work_ = &swc();
        } else {
            MakeWorkingCopy(tree);
            work_ = &wc();
        }
        for (const char* state : kStates) {
            for (const std::string& top : TopsFor(state)) {
                if (std::string(state) == "edited")
                    W().Write(top + "/sub/deep/g.txt", "edited\n");
                if (std::string(state) == "added") {
                    W().Write(top + "/sub/deep/new.txt", "new\n");
                    svn().Run({"add", "-q", P(top + "/sub/deep/new.txt")});
                }
            }
        }
    }

    // The top folders of every case: one per colleague row and state, and one per state for the
    // folder removed together with its subfolder.
    static std::vector<std::string> Folders() {
        std::vector<std::string> folders;
        for (const char* state : kStates) {
            std::vector<std::string> tops = TopsFor(state);
            folders.insert(folders.end(), tops.begin(), tops.end());
        }
        return folders;
    }
    static std::vector<std::string> TopsFor(const std::string& state) {
        std::vector<std::string> tops;
        for (const ColleagueRow& row : kColleagueRows)
            tops.push_back(std::string(row.folder) + "-" + state);
        tops.push_back("nested-" + state);
        return tops;
    }

    void Open() {
        if (GetParam() == Transport::SvnServe)
            OpenServedProject(false);
        else
            OpenProject({}, false);
    }
    const testsupport::WorkingCopy& W() { return *work_; }
    std::string P(const std::string& rel) { return W().Path(rel).string(); }
    std::string LastBoxText() {
        const std::vector<ui::BoxRecord> shown = boxes().Boxes();
        return shown.empty() ? std::string() : shown.back().request.text;
    }
    // What `svnlook changed` lists for the repository's youngest revision.
    std::string YoungestChanges() {
        return testsupport::RunProgramChecked({"svnlook", "changed", repo().Path().string()}).out;
    }

private:
    const testsupport::WorkingCopy* work_ = nullptr;
};

TEST_P(RemoveDirChangedTest, AFolderAColleagueDeletedIsDoneAndOneTheyMovedAwayIsRefusedWithNothingChanged) {
    for (const ColleagueRow& row : kColleagueRows)
        for (const char* state : kStates)
            svn().Run(row.change(repo().Url("project/" + std::string(row.folder) + "-" + state)));
    Open();
    for (const ColleagueRow& row : kColleagueRows) {
        for (const char* state : kStates) {
            const std::string top = std::string(row.folder) + "-" + state;
            SCOPED_TRACE(std::string(row.what) + ", " + state);
            const testsupport::Tree disk = testsupport::ReadTree(P(top));
            const std::string status = W().Status(top);
            const long head = repo().Head();
            if (!row.done)
                boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

            const SCCRTN answer = env().RemoveDir({P(top + "/sub")}, host::Comment::Of("drop sub"), 0);

            EXPECT_EQ(repo().Head(), head);
            EXPECT_TRUE(testsupport::ReadTree(P(top)) == disk);
            if (row.done) {
                EXPECT_EQ(answer, SCC_OK) << LastBoxText();
                EXPECT_EQ(W().Status(top + "/sub"), "?       " + P(top + "/sub") + "\n");
            } else {
                EXPECT_EQ(answer, SCC_E_NONSPECIFICERROR);
                EXPECT_NE(LastBoxText().find("out of date"), std::string::npos) << LastBoxText();
                EXPECT_EQ(W().Status(top), status);
            }
        }
    }
    EXPECT_EQ(W().Read("other.txt"), "o\n");
}

TEST_P(RemoveDirChangedTest, AFolderAndItsSubfolderInOneCallAreBothRemovedWithEveryFileKept) {
    Open();
    for (const char* state : kStates) {
        const std::string top = std::string("nested-") + state;
        SCOPED_TRACE(state);
        const testsupport::Tree disk = testsupport::ReadTree(P(top));
        const long head = repo().Head();

        EXPECT_EQ(env().RemoveDir({P(top + "/sub"), P(top + "/sub/deep")}, host::Comment::Of("drop sub"), 0),
                  SCC_OK)
            << LastBoxText();

        EXPECT_EQ(repo().Head(), head + 1);
        EXPECT_EQ(YoungestChanges(), "D   project/" + top + "/sub/\n");
        EXPECT_TRUE(testsupport::ReadTree(P(top)) == disk);
        EXPECT_EQ(W().Status(top), "?       " + P(top + "/sub") + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(SccRemoveDir, RemoveDirChangedTest,
                         ::testing::Values(Transport::File, Transport::SvnServe),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace providertest
