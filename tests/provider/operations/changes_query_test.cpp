// SccQueryChanges and SccEnumChangedFiles end to end: files in every state a working copy and its
// repository can put them in, as the environment reads their change codes and out-of-date marks.
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/recorded.h"

#include <filesystem>

namespace {

// Puts change queries to the provider through the host environment and compares the recorded
// answers with the files asked about. MakeEveryState builds a working copy that stays at its first
// revision while a second one commits a deletion, a change and an addition, and then adds local
// changes of its own. Two tests open the project on that scene, one reading change codes and the
// other out-of-date marks. The remaining test asks about paths outside a working copy. Answers are
// matched to files by position, so the order of the request matters.
class QueryChangesTest : public providertest::HostProjectTest {
protected:
    // A working copy with a file in every state, and the repository moved on behind it.
    void MakeEveryState() {
        MakeWorkingCopy({{"unchanged.txt", "u\n"},
                         {"modified.txt", "m\n"},
                         {"deleted.txt", "d\n"},
                         {"kept.txt", "k\n"},
                         {"missing.txt", "g\n"},
                         {"repodeleted.txt", "rd\n"},
                         {"repomodified.txt", "rm\n"}});
        // This second working copy commits to the same repository and wc() is not updated
        // afterwards. That gap is what makes the three "repo" files out of date.
        testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
        other.svn().Run({"rm", other.Path("repodeleted.txt").string()});
        other.Write("repomodified.txt", "rm2\n");
        other.AddFile("repoadded.txt", "ra\n");
        other.Commit("moved on");

        wc().Write("modified.txt", "m2\n");
        wc().AddFile("added.txt", "a\n");
        wc().svn().Run({"rm", wc().Path("deleted.txt").string()});
        // With --keep-local the file is scheduled for deletion but stays on disk. The pair
        // deleted.txt and kept.txt thus shows that the code is the same whether or not the file is
        // still there.
        wc().svn().Run({"rm", "--keep-local", wc().Path("kept.txt").string()});
        // Removed without telling Subversion, so the file is still versioned but missing, unlike
        // deleted.txt.
        std::filesystem::remove(wc().Path("missing.txt"));
        wc().Write("unversioned.txt", "x\n");
    }
};

TEST_F(QueryChangesTest, EveryFileStateGetsItsChangeCode) {
    MakeEveryState();
    OpenProject();
    struct Row {
        const char* file;
        DWORD code;
    } rows[] = {
        {"unchanged.txt", SCC_CHANGE_UNKNOWN},
        // A change made here alone is no change against the repository's latest.
        {"modified.txt", SCC_CHANGE_UNKNOWN},
        {"added.txt", SCC_CHANGE_LOCAL_ADDED},
        {"unversioned.txt", SCC_CHANGE_LOCAL_ADDED},
        {"deleted.txt", SCC_CHANGE_LOCAL_DELETED},
        {"kept.txt", SCC_CHANGE_LOCAL_DELETED},
        {"missing.txt", SCC_CHANGE_LOCAL_DELETED},
        {"repodeleted.txt", SCC_CHANGE_DATABASE_DELETED},
        {"repoadded.txt", SCC_CHANGE_DATABASE_ADDED},
        {"repomodified.txt", SCC_CHANGE_DIFFERENT},
        {"nowhere.txt", SCC_CHANGE_NONEXISTENT},
    };
    // Asked in table order, so that record i can be checked against row i.
    std::vector<std::string> files;
    for (const Row& row : rows)
        files.push_back(wc().Path(row.file).string());
    ASSERT_EQ(env().QueryChanges(files), SCC_OK);

    std::vector<host::ChangeEntry> records = providertest::Recorded<host::ChangeEntry>(env().recorder());
    // Stops the test on a mismatch, because the loop below uses the record's index to read rows
    // and files.
    ASSERT_EQ(records.size(), std::size(rows));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        ASSERT_TRUE(records[i].hasRecord);
        EXPECT_EQ(records[i].size, sizeof(QUERYCHANGESDATA));
        // Paths go back to the environment in "/" form.
        EXPECT_EQ(records[i].file, files[i]);
        EXPECT_EQ(records[i].changeType, rows[i].code);
        EXPECT_FALSE(records[i].hasLatestName);
    }
    // Asking is read-only: nothing was restored, added or updated.
    EXPECT_FALSE(std::filesystem::exists(wc().Path("missing.txt")));
    // The file exists in the repository alone, so an update made while answering would have
    // created it here.
    EXPECT_FALSE(std::filesystem::exists(wc().Path("repoadded.txt")));
    EXPECT_TRUE(std::filesystem::exists(wc().Path("repodeleted.txt")));
}

TEST_F(QueryChangesTest, FilesOutsideAnyWorkingCopy) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    // Three cases: a file that exists, a missing file in an existing folder, and a missing file in
    // a missing folder.
    std::filesystem::create_directories(Path("plain"));
    testsupport::WriteFile(Path("plain/p.txt"), "p\n");
    OpenProject();
    ASSERT_EQ(env().QueryChanges({Path("plain/p.txt").string(), Path("plain/none.txt").string(),
                                  Path("nofolder/none.txt").string()}),
              SCC_OK);
    std::vector<DWORD> codes;
    for (const host::ChangeEntry& entry : providertest::Recorded<host::ChangeEntry>(env().recorder()))
        codes.push_back(entry.changeType);
    // Existence decides here: p.txt is on disk but has no status to report, so it is unknown,
    // while both absent files are nonexistent.
    EXPECT_EQ(codes,
              (std::vector<DWORD>{SCC_CHANGE_UNKNOWN, SCC_CHANGE_NONEXISTENT, SCC_CHANGE_NONEXISTENT}));
    EXPECT_FALSE(std::filesystem::exists(Path("nofolder")));
}

TEST_F(QueryChangesTest, EnumChangedFilesMarksTheFilesTheRepositoryChanged) {
    MakeEveryState();
    OpenProject();
    SetOption("/SVN/FAKESTATUS", "0");
    const char* files[] = {"unchanged.txt",   "modified.txt",  "repomodified.txt",
                           "repodeleted.txt", "repoadded.txt", "added.txt"};
    std::vector<std::string> paths;
    for (const char* file : files)
        paths.push_back(wc().Path(file).string());
    host::ValuesResult result = env().EnumChangedFiles(paths);
    ASSERT_EQ(result.result, SCC_OK);
    // The three ones are repomodified.txt, repodeleted.txt and repoadded.txt. The changes in
    // modified.txt and added.txt are local, so they leave the mark at 0.
    EXPECT_EQ(result.values, (std::vector<LONG>{0, 0, 1, 1, 1, 0}));
}

} // namespace
