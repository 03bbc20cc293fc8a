// SccRemoveDir of folders the repository changed since the working copy last saw them, and of
// several folders given together. A folder a colleague deleted (or whose parent they deleted) is
// done, every file of the person's kept on disk; one a colleague moved away (itself, or with its
// parent) is refused as out of date, nothing changed; a listed folder inside another listed one is
// removed with it, whatever the order of the list. Over file:// and svn://, svn and svnlook as the
// oracle.
#include "tests/support/host/host_server_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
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

// Folders of one top folder removed in one call, in the order given; the person's changes lie in
// "sub/deep".
struct TogetherRow {
    const char* what;
    const char* folder; // the top folder of the case
    std::vector<std::string> listed;
    std::vector<std::string> deleted; // what the repository deletes, one revision each
};

const TogetherRow kTogetherRows[] = {
    {"a folder then its subfolder", "outerfirst", {"sub", "sub/deep"}, {"sub"}},
    {"a subfolder then its folder", "innerfirst", {"sub/deep", "sub"}, {"sub"}},
    {"a folder two levels down then the folder", "deeperfirst", {"sub/deep/deeper", "sub"}, {"sub"}},
    {"a subfolder, a sibling and the folder", "sibling", {"sub/deep", "x", "sub"}, {"x", "sub"}},
    {"two folders whose names differ only in letter case", "lettercase", {"sub", "Sub"}, {"sub", "Sub"}},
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
        for (const TogetherRow& row : kTogetherRows) {
            for (const char* state : kStates) {
                const std::string top = std::string(row.folder) + "-" + state;
                tree[top + "/sub/deep/deeper/h.txt"] = "h\n";
                tree[top + "/x/i.txt"] = "i\n";
                tree[top + "/Sub/j.txt"] = "j\n";
            }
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

    // The top folders of every case: one per row and state.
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
        for (const TogetherRow& row : kTogetherRows)
            tops.push_back(std::string(row.folder) + "-" + state);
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
    // What `svnlook changed` lists for each revision after `since`, sorted.
    std::vector<std::string> ChangesSince(long since) {
        std::vector<std::string> lines;
        for (long revision = since + 1; revision <= repo().Head(); ++revision) {
            std::istringstream changed(
                testsupport::RunProgramChecked(
                    {"svnlook", "changed", "-r", std::to_string(revision), repo().Path().string()})
                    .out);
            for (std::string line; std::getline(changed, line);)
                lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The lines of `svn status` of a folder, sorted.
    std::vector<std::string> StatusLines(const std::string& rel) {
        std::vector<std::string> lines;
        std::istringstream status(W().Status(rel));
        for (std::string line; std::getline(status, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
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

TEST_P(RemoveDirChangedTest, FoldersGivenTogetherAreEachRemovedOnceInAnyOrderWithEveryFileKept) {
    Open();
    for (const TogetherRow& row : kTogetherRows) {
        for (const char* state : kStates) {
            const std::string top = std::string(row.folder) + "-" + state;
            SCOPED_TRACE(std::string(row.what) + ", " + state);
            const testsupport::Tree disk = testsupport::ReadTree(P(top));
            const long head = repo().Head();
            std::vector<std::string> listed;
            for (const std::string& folder : row.listed)
                listed.push_back(P(top + "/" + folder));

            EXPECT_EQ(env().RemoveDir(listed, host::Comment::Of("drop folders"), 0), SCC_OK) << LastBoxText();

            std::vector<std::string> changes;
            std::vector<std::string> unversioned;
            for (const std::string& folder : row.deleted) {
                changes.push_back("D   project/" + top + "/" + folder + "/");
                unversioned.push_back("?       " + P(top + "/" + folder));
            }
            std::sort(changes.begin(), changes.end());
            std::sort(unversioned.begin(), unversioned.end());
            EXPECT_EQ(repo().Head(), head + static_cast<long>(row.deleted.size()));
            EXPECT_EQ(ChangesSince(head), changes);
            EXPECT_TRUE(testsupport::ReadTree(P(top)) == disk);
            EXPECT_EQ(StatusLines(top), unversioned);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SccRemoveDir, RemoveDirChangedTest,
                         ::testing::Values(Transport::File, Transport::SvnServe),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace providertest
