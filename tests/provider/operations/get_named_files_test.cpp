// SccGet of named files where the folder could be updated whole: the result is what the `svn` client
// gives, and nothing the call did not name comes in, goes or changes state.
#include "tests/provider/operations/file_ops_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

namespace fs = std::filesystem;

// What `svn` printed of the working copy with its root shown as ".".
std::string RootAsDot(std::string text, const testsupport::WorkingCopy& copy) {
    const std::string root = copy.Root().string();
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.replace(at, root.size(), ".");
    return text;
}

class NamedFilesGetTest : public FileOpsTest {
protected:
    // A working copy, a colleague's and one for the `svn` client as the oracle, all at one revision.
    void MakeCopies(const testsupport::Tree& tree) {
        MakeWorkingCopy(tree);
        colleague_.emplace(wc().CheckoutAnother(Path("colleague")));
        oracle_.emplace(wc().CheckoutAnother(Path("oracle")));
    }
    const testsupport::WorkingCopy& colleague() { return *colleague_; }
    const testsupport::WorkingCopy& oracle() { return *oracle_; }

    // The folder and its files as `svn status -v` shows them (paths below the root), or as the
    // status with the options given does, then the content of each file on disk in it.
    static std::string Snapshot(const testsupport::WorkingCopy& copy, const std::string& folder,
                                const std::vector<std::string>& status = {"-v", "--depth", "files"}) {
        std::string text = RootAsDot(copy.Status(folder, status), copy);
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(copy.Path(folder)))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            text += file.filename().string() + ": " + testsupport::ReadFile(file);
        return text;
    }

    std::vector<std::string> Named(const testsupport::WorkingCopy& copy,
                                   const std::vector<std::string>& rels) {
        std::vector<std::string> paths;
        for (const std::string& rel : rels)
            paths.push_back(copy.Path(rel).string());
        return paths;
    }

    // `svn update` of the targets in the oracle's working copy.
    void OracleUpdate(const std::vector<std::string>& rels) {
        std::vector<std::string> args{"update", "-q"};
        for (const std::string& path : Named(oracle(), rels))
            args.push_back(path);
        svn().Run(args);
    }

    std::string Revision(const testsupport::WorkingCopy& copy, const std::string& rel) {
        return copy.InfoItem("revision", rel);
    }

private:
    std::optional<testsupport::WorkingCopy> colleague_;
    std::optional<testsupport::WorkingCopy> oracle_;
};

TEST_F(NamedFilesGetTest, AGetOfEveryFileOfAFolderWhoseOnlyChangesAreThoseFilesEqualsSvnUpdateOfTheFolder) {
    MakeCopies({{"d/a.txt", "a\n"}, {"d/b.txt", "b\n"}, {"d/c.txt", "c\n"}, {"top.txt", "t\n"}});
    colleague().Write("d/a.txt", "a from a colleague\n");
    colleague().Write("d/b.txt", "b from a colleague\n");
    colleague().Commit("colleague");
    Open();
    ASSERT_EQ(env().Get(Named(wc(), {"d/a.txt", "d/b.txt", "d/c.txt"}), 0), SCC_OK);
    OracleUpdate({"d"});
    EXPECT_EQ(Snapshot(wc(), "d"), Snapshot(oracle(), "d"));
    EXPECT_EQ(Revision(wc(), "d"), std::to_string(repo().Head()));
    EXPECT_EQ(Snapshot(wc(), ""), Snapshot(oracle(), ""));
    EXPECT_TRUE(OutputHas("Getting files in: " + P("d")));
}

// Each folder has a.txt, b.txt and c.txt; a colleague changes a.txt and b.txt of every folder and
// something more in each; the get names a.txt and b.txt of every folder. What the get does must be
// what `svn update` of those files does: the rest stays as it was.
TEST_F(NamedFilesGetTest, WhatTheGetDoesNotNameNeitherComesInNorGoesNorChanges) {
    struct Row {
        const char* folder;
        std::function<void(const std::string&)> more;
    };
    const std::vector<Row> rows = {
        {"added", [this](const std::string& folder) { colleague().AddFile(folder + "/new.txt", "new\n"); }},
        {"deleted",
         [this](const std::string& folder) {
             svn().Run({"rm", "-q", colleague().Path(folder + "/c.txt").string()});
         }},
        {"changed",
         [this](const std::string& folder) { colleague().Write(folder + "/c.txt", "c from a colleague\n"); }},
        {"folder-property",
         [this](const std::string& folder) { colleague().PropSet("team:owner", "someone", folder); }},
        // Not a change of the repository: a file gone here, which an update of the folder restores.
        {"missing-here",
         [this](const std::string& folder) {
             fs::remove(wc().Path(folder + "/c.txt"));
             fs::remove(oracle().Path(folder + "/c.txt"));
         }},
    };
    testsupport::Tree tree;
    for (const Row& row : rows)
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            tree[std::string(row.folder) + "/" + name] = std::string(name) + "\n";
    MakeCopies(tree);
    std::vector<std::string> named;
    for (const Row& row : rows) {
        const std::string folder = row.folder;
        colleague().Write(folder + "/a.txt", "a from a colleague\n");
        colleague().Write(folder + "/b.txt", "b from a colleague\n");
        row.more(folder);
        named.push_back(folder + "/a.txt");
        named.push_back(folder + "/b.txt");
    }
    colleague().Commit("colleague");
    const std::string before = Revision(wc(), rows[0].folder);
    Open();
    ASSERT_EQ(env().Get(Named(wc(), named), 0), SCC_OK);
    OracleUpdate(named);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(wc().Read(std::string(row.folder) + "/a.txt"), "a from a colleague\n");
        EXPECT_EQ(Snapshot(wc(), row.folder), Snapshot(oracle(), row.folder));
        EXPECT_EQ(Revision(wc(), row.folder), before);
    }
}

// The files named in two folders, read by one status of their tree, are each in a state of their
// own here, in a folder with nothing new and in one where a colleague changed a file: the get
// leaves each as `svn update` of the same files does, a missing one brought back.
TEST_F(NamedFilesGetTest, EachNamedFileEndsAsSvnUpdateLeavesItWhateverItsStateHere) {
    struct Row {
        const char* name;
        std::function<void(const testsupport::WorkingCopy&, const std::string&)> make;
    };
    const std::vector<Row> rows = {
        {"unchanged.txt", [](const testsupport::WorkingCopy&, const std::string&) {}},
        {"missing.txt",
         [](const testsupport::WorkingCopy& copy, const std::string& rel) { fs::remove(copy.Path(rel)); }},
        {"edited.txt", [](const testsupport::WorkingCopy& copy,
                          const std::string& rel) { copy.Write(rel, "edited here\n"); }},
        {"property.txt", [](const testsupport::WorkingCopy& copy,
                            const std::string& rel) { copy.PropSet("team:note", "x", rel); }},
        {"property-missing.txt",
         [](const testsupport::WorkingCopy& copy, const std::string& rel) {
             copy.PropSet("team:note", "x", rel);
             fs::remove(copy.Path(rel));
         }},
        {"deleted.txt",
         [](const testsupport::WorkingCopy& copy, const std::string& rel) {
             copy.svn().Run({"rm", "-q", "--", copy.Path(rel).string()});
         }},
        {"deleted-kept.txt",
         [](const testsupport::WorkingCopy& copy, const std::string& rel) {
             copy.svn().Run({"rm", "-q", "--keep-local", "--", copy.Path(rel).string()});
         }},
        {"replaced.txt",
         [](const testsupport::WorkingCopy& copy, const std::string& rel) {
             copy.svn().Run({"rm", "-q", "--", copy.Path(rel).string()});
             copy.AddFile(rel, "replacement\n");
         }},
        {"locked.txt", [](const testsupport::WorkingCopy& copy, const std::string& rel) { copy.Lock(rel); }},
    };
    testsupport::Tree tree;
    for (const char* folder : {"quiet", "busy"}) {
        for (const Row& row : rows)
            tree[std::string(folder) + "/" + row.name] = std::string(row.name) + "\n";
        tree[std::string(folder) + "/news.txt"] = "news\n";
    }
    MakeCopies(tree);
    colleague().Write("busy/news.txt", "news from a colleague\n");
    colleague().Commit("colleague");
    std::vector<std::string> named;
    for (const char* folder : {"quiet", "busy"}) {
        named.push_back(std::string(folder) + "/news.txt");
        for (const Row& row : rows) {
            const std::string rel = std::string(folder) + "/" + row.name;
            named.push_back(rel);
            row.make(wc(), rel);
            // The oracle's own lock would steal this one: its file is left unlocked there.
            if (std::string(row.name) != "locked.txt")
                row.make(oracle(), rel);
        }
    }
    Open();
    ASSERT_EQ(env().Get(Named(wc(), named), 0), SCC_OK);
    OracleUpdate(named);
    // What is changed here, as `svn status` shows it without revisions, and what each file holds.
    const std::vector<std::string> changes = {"--depth", "files"};
    for (const char* folder : {"quiet", "busy"}) {
        SCOPED_TRACE(folder);
        std::string ours = Snapshot(wc(), folder, changes);
        // Only the lock's column tells the two apart.
        const size_t line = ours.rfind('\n', ours.find("/locked.txt"));
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(ours.substr(line + 1, 7), "     K ");
        ours.erase(line + 1, ours.find('\n', line + 1) - line);
        EXPECT_EQ(ours, Snapshot(oracle(), folder, changes));
        EXPECT_EQ(wc().Read(std::string(folder) + "/missing.txt"), "missing.txt\n");
        EXPECT_EQ(wc().PropGet("team:note", std::string(folder) + "/property-missing.txt"), "x");
        const std::vector<std::string> lines = Output();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("Restored : ") != std::string::npos &&
                   line.find(std::string(folder) + "/property-missing.txt") != std::string::npos;
        })) << testing::PrintToString(lines);
    }
    EXPECT_FALSE(OutputHas("Reverted : "));
    EXPECT_EQ(wc().Read("busy/news.txt"), "news from a colleague\n");
}

TEST_F(NamedFilesGetTest, ALockBrokenInTheRepositoryIsKeptWhenItsFileIsNotNamed) {
    MakeCopies({{"d/a.txt", "a\n"}, {"d/b.txt", "b\n"}, {"d/c.txt", "c\n"}});
    wc().Lock("d/c.txt");
    svn().Run({"unlock", "--force", repo().Url("project/d/c.txt")});
    colleague().Write("d/a.txt", "a from a colleague\n");
    colleague().Write("d/b.txt", "b from a colleague\n");
    colleague().Commit("colleague");
    Open();
    ASSERT_EQ(env().Get(Named(wc(), {"d/a.txt", "d/b.txt"}), 0), SCC_OK);
    EXPECT_EQ(wc().Read("d/b.txt"), "b from a colleague\n");
    EXPECT_EQ(StatusColumn("d/c.txt", 5), 'K');
}

TEST_F(NamedFilesGetTest, ChangesInASubfolderStayOutWhileTheFolderIsUpdatedWithItsFiles) {
    MakeCopies({{"d/a.txt", "a\n"}, {"d/sub/s.txt", "s\n"}});
    colleague().Write("d/a.txt", "a from a colleague\n");
    colleague().Write("d/sub/s.txt", "s from a colleague\n");
    colleague().PropSet("team:owner", "someone", "d/sub");
    colleague().Commit("colleague");
    Open();
    ASSERT_EQ(env().Get(Named(wc(), {"d/a.txt"}), 0), SCC_OK);
    EXPECT_EQ(wc().Read("d/a.txt"), "a from a colleague\n");
    EXPECT_EQ(Revision(wc(), "d"), std::to_string(repo().Head()));
    EXPECT_EQ(wc().Read("d/sub/s.txt"), "s\n");
    EXPECT_EQ(svn().Run({"proplist", "--", wc().Path("d/sub").string()}), "");
    EXPECT_EQ(Revision(wc(), "d/sub"), Revision(oracle(), "d/sub"));
}

TEST_F(NamedFilesGetTest, AnIncomingChangeToALocallyModifiedFileTakesTheConflictPathAsBefore) {
    MakeCopies({{"d/a.txt", "line\n"}, {"d/b.txt", "b\n"}});
    colleague().Write("d/a.txt", "theirs\n");
    colleague().Write("d/b.txt", "b from a colleague\n");
    colleague().Commit("colleague");
    wc().Write("d/a.txt", "mine\n");
    Open();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Conflicts warning"));
    ASSERT_EQ(env().Get(Named(wc(), {"d/a.txt", "d/b.txt"}), 0), SCC_OK);
    EXPECT_EQ(Revision(wc(), "d"), std::to_string(repo().Head()));
    EXPECT_EQ(wc().Read("d/b.txt"), "b from a colleague\n");
    EXPECT_EQ(StatusColumn("d/a.txt", 0), 'C');
    EXPECT_EQ(wc().Read("d/a.txt"), "mine\n");
    EXPECT_NE(FlagsOf("d/a.txt") & SCC_STATUS_MERGED, 0);
    ASSERT_EQ(ui().Boxes().size(), 1u);
    EXPECT_EQ(ui().Boxes()[0].request.text,
              "There are conflicts in the file " + P("d/a.txt") +
                  "\nDo you want to resolve the conflicts?\n\nNote, selecting 'no' you "
                  "can resolve the conflicts later.");
}

// A get naming every file of several folders, where nothing else in the tree above them changes,
// gives what `svn update` of that tree gives: the folders it passes (named or not) come to the
// new revision too, and their files stay as they were.
TEST_F(NamedFilesGetTest, AGetOfEveryFileOfAQuietTreeEqualsSvnUpdateOfTheTree) {
    MakeCopies({{"top/d1/a.txt", "a\n"},
                {"top/d1/b.txt", "b\n"},
                {"top/d2/a.txt", "a\n"},
                {"top/d2/sub/s.txt", "s\n"},
                {"top/quiet/q.txt", "q\n"}});
    const std::vector<std::string> named = {"top/d1/a.txt", "top/d1/b.txt", "top/d2/a.txt",
                                            "top/d2/sub/s.txt"};
    for (const std::string& rel : named)
        colleague().Write(rel, rel + " from a colleague\n");
    colleague().Commit("colleague");
    Open();
    ASSERT_EQ(env().Get(Named(wc(), named), 0), SCC_OK);
    OracleUpdate({"top"});
    for (const char* folder : {"top", "top/d1", "top/d2", "top/d2/sub", "top/quiet"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Snapshot(wc(), folder), Snapshot(oracle(), folder));
        EXPECT_EQ(Revision(wc(), folder), std::to_string(repo().Head()));
    }
    for (const std::string& rel : named)
        EXPECT_EQ(wc().Read(rel), rel + " from a colleague\n");
    // Each folder's status is told fetched once, whichever walk fetched it.
    const std::vector<std::string> lines = Output();
    for (const char* folder : {"top/d1", "top/d2", "top/d2/sub"}) {
        EXPECT_TRUE(OutputHas("Getting files in: " + P(folder))) << folder;
        const std::string fetched = "Fetching status for : " + P(folder);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.ends_with(fetched); }),
                  1)
            << folder;
    }
}

// Each row is a tree whose folders d1 and d2 hold a.txt, changed by a colleague, and something more
// in the tree that the get, naming d1/a.txt and d2/a.txt, must leave exactly as it is.
TEST_F(NamedFilesGetTest, WhatTheTreeAboveTheNamedFoldersHoldsStaysAsItIs) {
    struct Row {
        const char* root;
        testsupport::Tree more;                         // beside d1/a.txt and d2/a.txt
        std::function<void(const std::string&)> change; // the colleague's or this copy's
        std::function<void(const std::string&)> check;  // after the get
    };
    const std::vector<Row> rows = {
        {"added-above",
         {},
         [this](const std::string& root) { colleague().AddFile(root + "/new.txt", "new\n"); },
         [this](const std::string& root) { EXPECT_FALSE(fs::exists(wc().Path(root + "/new.txt"))); }},
        {"changed-beside",
         {{"other/o.txt", "o\n"}},
         [this](const std::string& root) {
             colleague().Write(root + "/other/o.txt", "o from a colleague\n");
         },
         [this](const std::string& root) { EXPECT_EQ(wc().Read(root + "/other/o.txt"), "o\n"); }},
        {"changed-below-a-named-folder",
         {{"d1/sub/s.txt", "s\n"}},
         [this](const std::string& root) {
             colleague().Write(root + "/d1/sub/s.txt", "s from a colleague\n");
         },
         [this](const std::string& root) { EXPECT_EQ(wc().Read(root + "/d1/sub/s.txt"), "s\n"); }},
        {"property-above",
         {},
         [this](const std::string& root) { colleague().PropSet("team:owner", "someone", root); },
         [this](const std::string& root) {
             EXPECT_EQ(svn().Run({"proplist", "--", wc().Path(root).string()}), "");
         }},
        {"folder-deleted-beside",
         {{"gone/g.txt", "g\n"}},
         [this](const std::string& root) {
             svn().Run({"rm", "-q", colleague().Path(root + "/gone").string()});
         },
         [this](const std::string& root) { EXPECT_TRUE(fs::exists(wc().Path(root + "/gone/g.txt"))); }},
        {"missing-beside",
         {{"other/o.txt", "o\n"}},
         [this](const std::string& root) { fs::remove(wc().Path(root + "/other/o.txt")); },
         [this](const std::string& root) { EXPECT_FALSE(fs::exists(wc().Path(root + "/other/o.txt"))); }},
        {"lock-broken-beside",
         {{"other/o.txt", "o\n"}},
         [this](const std::string& root) {
             wc().Lock(root + "/other/o.txt");
             svn().Run({"unlock", "--force", repo().Url("project/" + root + "/other/o.txt")});
         },
         [this](const std::string& root) { EXPECT_EQ(StatusColumn(root + "/other/o.txt", 5), 'K'); }},
        {"external-above",
         {},
         [this](const std::string&) { colleague().Write("external-source/e.txt", "e from a colleague\n"); },
         [this](const std::string& root) { EXPECT_EQ(wc().Read(root + "/ext/e.txt"), "e\n"); }},
    };
    testsupport::Tree tree;
    for (const Row& row : rows) {
        const std::string root = row.root;
        tree[root + "/d1/a.txt"] = "a\n";
        tree[root + "/d2/a.txt"] = "a\n";
        for (const auto& [rel, content] : row.more)
            tree[root + "/" + rel] = content;
    }
    tree["external-source/e.txt"] = "e\n";
    MakeCopies(tree);
    colleague().PropSet("svn:externals", "^/project/external-source ext", "external-above");
    colleague().Commit("an external");
    wc().Update();
    colleague().Update();
    for (const Row& row : rows) {
        colleague().Write(std::string(row.root) + "/d1/a.txt", "a from a colleague\n");
        colleague().Write(std::string(row.root) + "/d2/a.txt", "a from a colleague\n");
        row.change(row.root);
    }
    colleague().Commit("colleague");
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        const std::string root = row.root;
        ASSERT_EQ(env().Get(Named(wc(), {root + "/d1/a.txt", root + "/d2/a.txt"}), 0), SCC_OK);
        EXPECT_EQ(wc().Read(root + "/d1/a.txt"), "a from a colleague\n");
        EXPECT_EQ(wc().Read(root + "/d2/a.txt"), "a from a colleague\n");
        row.check(root);
    }
}

// Folders of another working copy inside this one are not reached by an update of this one: their
// files are still brought up to date.
TEST_F(NamedFilesGetTest, FilesOfAWorkingCopyNestedInsideTheTreeAreUpdatedToo) {
    MakeCopies({{"d1/a.txt", "a\n"}, {"d2/a.txt", "a\n"}});
    repo().Import({{"n1/a.txt", "n\n"}}, "elsewhere");
    const testsupport::WorkingCopy nested = repo().Checkout(wc().Path("nested"), "elsewhere");
    const testsupport::WorkingCopy elsewhere = repo().Checkout(Path("colleague-elsewhere"), "elsewhere");
    colleague().Write("d1/a.txt", "a from a colleague\n");
    colleague().Write("d2/a.txt", "a from a colleague\n");
    colleague().Commit("colleague");
    elsewhere.Write("n1/a.txt", "n from a colleague\n");
    elsewhere.Commit("colleague");
    Open();
    ASSERT_EQ(env().Get(Named(wc(), {"d1/a.txt", "d2/a.txt", "nested/n1/a.txt"}), 0), SCC_OK);
    EXPECT_EQ(wc().Read("d1/a.txt"), "a from a colleague\n");
    EXPECT_EQ(wc().Read("d2/a.txt"), "a from a colleague\n");
    EXPECT_EQ(nested.Read("n1/a.txt"), "n from a colleague\n");
}

enum class Transport { File, SvnServe };

// A small project whose folder a/x (holding the subfolder y) a colleague takes away from the
// repository one way or another, while this working copy still holds it with a file edited in each
// of the two folders. The environment's "get latest" names every file of the project.
struct GoneFolderCase {
    const char* name;
    Transport transport;
    // What the colleague does in a working copy of their own, committed with a change of keep/k.txt.
    void (*change)(const testsupport::WorkingCopy& colleague);
    // The named files the update takes off the disk.
    std::vector<std::string> erased;
};

std::string CaseNameOf(const GoneFolderCase& c) {
    return std::string(c.name) + (c.transport == Transport::File ? "OverFile" : "OverSvnServe");
}

void PrintTo(const GoneFolderCase& c, std::ostream* os) {
    *os << CaseNameOf(c);
}

const testsupport::Tree kSmallProject = {
    {"top.txt", "top\n"}, {"keep/k.txt", "k\n"},  {"a/a.txt", "a\n"},     {"a/x/f.txt", "f\n"},
    {"a/x/e.txt", "e\n"}, {"a/x/y/g.txt", "g\n"}, {"a/x/y/e.txt", "e\n"},
};
const std::vector<std::string> kEditedHere = {"a/x/e.txt", "a/x/y/e.txt"};

// A file named as the folder was, in its place.
void ReplaceTheFolderByAFile(const testsupport::WorkingCopy& colleague) {
    colleague.svn().Run({"rm", "-q", colleague.Path("a/x").string()});
    colleague.Write("a/x", "x is a file now\n");
    colleague.svn().Run({"add", "-q", colleague.Path("a/x").string()});
}

const GoneFolderCase kTheFolderDeleted = {
    "TheFolderDeleted",
    Transport::File,
    [](const testsupport::WorkingCopy& colleague) {
        colleague.svn().Run({"rm", "-q", colleague.Path("a/x").string()});
    },
    {"a/x/f.txt", "a/x/y/g.txt"}};
const GoneFolderCase kTheFolderReplacedByAFile = {
    "TheFolderReplacedByAFile", Transport::File, ReplaceTheFolderByAFile, {"a/x/f.txt", "a/x/y/g.txt"}};
// Deleted in one revision, the file added in the next.
const GoneFolderCase kTheFolderReplacedByAFileInTwoRevisions = {
    "TheFolderReplacedByAFileInTwoRevisions",
    Transport::File,
    [](const testsupport::WorkingCopy& colleague) {
        colleague.svn().Run({"rm", "-q", colleague.Path("a/x").string()});
        colleague.Commit("deleted");
        colleague.Write("a/x", "x is a file now\n");
        colleague.svn().Run({"add", "-q", colleague.Path("a/x").string()});
    },
    {"a/x/f.txt", "a/x/y/g.txt"}};

// Each row over file:// and over svn://.
template <class Row> std::vector<Row> OverBothTransports(const std::vector<Row>& rows) {
    std::vector<Row> cases;
    for (Transport transport : {Transport::File, Transport::SvnServe})
        for (Row row : rows) {
            row.transport = transport;
            cases.push_back(row);
        }
    return cases;
}

std::vector<GoneFolderCase> GoneFolderCases() {
    return OverBothTransports(std::vector<GoneFolderCase>{
        kTheFolderDeleted,
        {"TheFolderMoved",
         Transport::File,
         [](const testsupport::WorkingCopy& colleague) {
             colleague.svn().Run(
                 {"mv", "-q", colleague.Path("a/x").string(), colleague.Path("a/z").string()});
         },
         {"a/x/f.txt", "a/x/y/g.txt"}},
        // Two levels above the files of a/x/y.
        {"TheFolderTwoLevelsUpDeleted",
         Transport::File,
         [](const testsupport::WorkingCopy& colleague) {
             colleague.svn().Run({"rm", "-q", colleague.Path("a").string()});
         },
         {"a/a.txt", "a/x/f.txt", "a/x/y/g.txt"}},
        // A folder of the same name in its place, holding a file of the same name.
        {"TheFolderReplaced",
         Transport::File,
         [](const testsupport::WorkingCopy& colleague) {
             colleague.svn().Run({"rm", "-q", colleague.Path("a/x").string()});
             colleague.Write("a/x/f.txt", "f anew\n");
             colleague.svn().Run({"add", "-q", colleague.Path("a/x").string()});
         },
         {"a/x/y/g.txt"}},
        kTheFolderReplacedByAFile,
        kTheFolderReplacedByAFileInTwoRevisions,
    });
}

// A get naming some of the project's files, after the colleague's change of a gone-folder case.
struct GoneFolderNamesCase {
    GoneFolderCase gone;
    const char* names;
    std::vector<std::string> named;
    Transport transport;
};

std::string CaseNameOf(const GoneFolderNamesCase& c) {
    GoneFolderCase gone = c.gone;
    gone.transport = c.transport;
    return std::string(c.names) + "After" + CaseNameOf(gone);
}

void PrintTo(const GoneFolderNamesCase& c, std::ostream* os) {
    *os << CaseNameOf(c);
}

std::vector<GoneFolderNamesCase> GoneFolderNamesCases() {
    const std::vector<std::pair<const char*, std::vector<std::string>>> names = {
        {"AFewFilesInSeveralFolders", {"keep/k.txt", "a/x/f.txt", "a/x/y/e.txt"}},
        {"TheFilesOfTheGoneFolderAlone", {"a/x/f.txt", "a/x/e.txt"}},
        {"TheFilesOfTheGoneTreeAlone", {"a/x/f.txt", "a/x/e.txt", "a/x/y/g.txt", "a/x/y/e.txt"}},
    };
    std::vector<GoneFolderNamesCase> rows;
    for (const GoneFolderCase& gone :
         {kTheFolderDeleted, kTheFolderReplacedByAFile, kTheFolderReplacedByAFileInTwoRevisions})
        for (const auto& [title, named] : names)
            rows.push_back({gone, title, named, Transport::File});
    return OverBothTransports(rows);
}

template <class Case>
class GoneFolderFixture : public HostServerProjectTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        HostServerProjectTest::SetUp();
        if (this->GetParam().transport == Transport::SvnServe) {
            ServeWorkingCopy(kSmallProject);
            work_ = &swc();
        } else {
            MakeWorkingCopy(kSmallProject);
            work_ = &wc();
        }
        oracle_.emplace(W().CheckoutAnother(Path("oracle")));
    }

    const testsupport::WorkingCopy& W() { return *work_; }
    const testsupport::WorkingCopy& Oracle() { return *oracle_; }

    // `svn status` of the whole working copy, its paths below the root.
    static std::string StatusBelowRoot(const testsupport::WorkingCopy& copy) {
        std::string text = copy.Status();
        const std::string root = copy.Root().string() + "/";
        for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
            text.erase(at, root.size());
        return text;
    }

    // Whether the get told the file at rel erased, with its path shortened as output lines show it.
    bool ToldErased(const std::string& rel) {
        const std::string full = W().Path(rel).string();
        for (const std::string& line : OutputTexts(env().recorder())) {
            const size_t label = line.find("Erased : ");
            if (label == std::string::npos)
                continue;
            const std::string shown = line.substr(label + 9);
            if (!shown.empty() && (full == shown || full.ends_with("/" + shown)))
                return true;
        }
        return false;
    }

    // After the colleague's change, with a file edited in each of the two folders here and in the
    // oracle, the get of the named files leaves the working copy as `svn update` of the same names
    // leaves the oracle, and tells each file it erased.
    void ExpectGetAsSvnUpdate(const GoneFolderCase& c, const std::vector<std::string>& rels) {
        const testsupport::WorkingCopy colleague = repo().Checkout(Path("colleague"), "project");
        colleague.Write("keep/k.txt", "k from a colleague\n");
        c.change(colleague);
        colleague.Commit("colleague");
        for (const std::string& rel : kEditedHere) {
            W().Write(rel, "edited here\n");
            Oracle().Write(rel, "edited here\n");
        }
        std::vector<std::string> named;
        std::vector<std::string> oracleUpdate{"update", "-q"};
        for (const std::string& rel : rels) {
            named.push_back(W().Path(rel).string());
            oracleUpdate.push_back(Oracle().Path(rel).string());
        }
        if (this->GetParam().transport == Transport::SvnServe)
            OpenServedProject(false);
        else
            OpenProject({}, false);

        ASSERT_EQ(env().Get(named, 0), SCC_OK) << testing::PrintToString(OutputTexts(env().recorder()));

        svn().Run(oracleUpdate);
        EXPECT_EQ(StatusBelowRoot(W()), StatusBelowRoot(Oracle()));
        EXPECT_EQ(testsupport::ReadTree(W().Root()), testsupport::ReadTree(Oracle().Root()));
        for (const std::string& rel : c.erased) {
            if (std::find(rels.begin(), rels.end(), rel) == rels.end())
                continue;
            EXPECT_FALSE(fs::exists(Oracle().Path(rel))) << rel;
            EXPECT_TRUE(ToldErased(rel)) << rel << "\n"
                                         << testing::PrintToString(OutputTexts(env().recorder()));
        }
    }

private:
    const testsupport::WorkingCopy* work_ = nullptr;
    std::optional<testsupport::WorkingCopy> oracle_;
};

using GoneFolderGetTest = GoneFolderFixture<GoneFolderCase>;

TEST_P(GoneFolderGetTest, AGetOfEveryFileOfTheProjectLeavesEachAsSvnUpdateOfTheSameNames) {
    std::vector<std::string> every;
    for (const auto& [rel, content] : kSmallProject)
        every.push_back(rel);
    ExpectGetAsSvnUpdate(GetParam(), every);
}

INSTANTIATE_TEST_SUITE_P(SccGet, GoneFolderGetTest, ::testing::ValuesIn(GoneFolderCases()),
                         [](const ::testing::TestParamInfo<GoneFolderCase>& info) {
                             return CaseNameOf(info.param);
                         });

using GoneFolderNamesGetTest = GoneFolderFixture<GoneFolderNamesCase>;

TEST_P(GoneFolderNamesGetTest, AGetOfSomeFilesLeavesEachAsSvnUpdateOfTheSameNames) {
    ExpectGetAsSvnUpdate(GetParam().gone, GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(SccGet, GoneFolderNamesGetTest, ::testing::ValuesIn(GoneFolderNamesCases()),
                         [](const ::testing::TestParamInfo<GoneFolderNamesCase>& info) {
                             return CaseNameOf(info.param);
                         });

} // namespace
} // namespace providertest
