// The first status query after a project opens reads the working copy in one walk: every folder it
// fills holds exactly what that folder's own fetch stores, and whatever the walk cannot stand for
// is left to the folder's own fetch.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/project_status_walk.h"

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using sessiontest::ProjectTest;

class ProjectStatusWalk : public ProjectTest {
protected:
    // A working copy with a folder of every kind the walk meets: plain and deep folders, a
    // switched one, an added and a deleted one, a missing one, a sparse one, an external, a file
    // external, a nested working copy, unversioned and ignored items, and two names that differ in
    // letter case only.
    void MakeEveryKindOfFolder() {
        repo().Import({{"deep/x/y.txt", "y\n"},
                       {"deep/x/z.txt", "z\n"},
                       {"swi/s.txt", "s\n"},
                       {"gone/g.txt", "g\n"},
                       {"del/d.txt", "d\n"},
                       {"sparse/e.txt", "e\n"},
                       {"sparse/inner/f.txt", "f\n"}},
                      "", "more");
        repo().Import({{"swi/s.txt", "s2\n"}, {"swi/t.txt", "t\n"}}, "alt", "alternative");
        repo().Import({{"l.txt", "l\n"}, {"in/m.txt", "m\n"}}, "lib", "library");
        wc().Update();
        wc().PropSet("svn:externals", "^/lib ext\n^/lib/l.txt fext.txt\n");
        wc().PropSet("svn:ignore", "*.ign\n", "sub");
        wc().Commit("externals and ignores");
        wc().Update();
        Svn({"switch", "--ignore-ancestry", repo().Url("alt/swi"), wc().Path("swi").string()});
        Svn({"update", "--set-depth", "empty", wc().Path("sparse/inner").string()});
        wc().Write("sparse/inner/loose.txt", "u\n");
        repo().Checkout(wc().Path("nested"), "lib");
        fs::remove_all(wc().Path("gone"));
        Svn({"rm", wc().Path("del").string()});
        wc().Write("added/n.txt", "n\n");
        wc().Write("added/deeper/o.txt", "o\n");
        Svn({"add", wc().Path("added").string()});
        wc().Write("deep/x/y.txt", "changed\n");
        wc().Write("loose/u.txt", "u\n");
        wc().Write("sub/skip.ign", "i\n");
        wc().Write("sub/C.txt", "other case\n");
        wc().AddFile("sub/new.txt", "n\n");
    }

    void Svn(const std::vector<std::string>& args) { wc().svn().Run(args); }

    std::string Folder(const std::string& rel) {
        return rel.empty() ? wc().Root().string() : (wc().Root() / rel).string();
    }

    // A copy of what the open call's cache holds for the folder; none when it holds nothing.
    std::optional<CSessionCache::StatusMap> Cached(const std::string& folder) {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(repo().Url());
        if (cache == nullptr)
            return std::nullopt;
        auto found = cache->StatusTexts.find(NormalPath(folder));
        if (found == cache->StatusTexts.end())
            return std::nullopt;
        return found->second;
    }

    // What the folder's own fetch stores, with everything cached of it forgotten first.
    CSessionCache::StatusMap FetchedAlone(COrbelCvs& session, const std::string& folder) {
        {
            CLockHolder hold(ProviderLock);
            FindOpenCallCache(repo().Url())->ForgetPath(folder);
        }
        EXPECT_TRUE(session.FetchStatus(folder.c_str(), false, false));
        return Cached(folder).value_or(CSessionCache::StatusMap());
    }

    LONG Query(COrbelCvs& session, const std::string& path) {
        LONG flags = -1;
        EXPECT_TRUE(session.QueryInfo(path.c_str(), &flags, false));
        return flags;
    }
};

// Each file's record, its name spelt as stored included.
void ExpectSame(const CSessionCache::StatusMap& walked, const CSessionCache::StatusMap& alone) {
    ASSERT_EQ(walked.size(), alone.size());
    for (auto w = walked.begin(), a = alone.begin(); w != walked.end(); ++w, ++a) {
        SCOPED_TRACE(std::string(a->first));
        EXPECT_EQ(w->first, a->first);
        EXPECT_EQ(w->second.Text, a->second.Text);
        EXPECT_EQ(w->second.Extended, a->second.Extended);
        EXPECT_EQ(w->second.Revision, a->second.Revision);
    }
}

TEST_F(ProjectStatusWalk, EveryFolderTheFirstQueryFillsHoldsWhatItsOwnFetchStores) {
    MakeEveryKindOfFolder();
    COrbelCvs& session = OpenProject(repo().Url());
    session.BeginCall();
    EXPECT_EQ(Query(session, Folder("a.txt")), SCC_STATUS_CONTROLLED);

    struct Row {
        const char* folder;
        bool walked; // filled by the first query's walk
    } rows[] = {
        {"", true},       {"sub", true},     {"deep", true},          {"deep/x", true},
        {"swi", true},    {"added", true},   {"added/deeper", true},  {"sparse", true},
        {"ext", false},   {"ext/in", false}, {"nested", false},       {"nested/in", false},
        {"loose", false}, {"gone", false},   {"sparse/inner", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::optional<CSessionCache::StatusMap> walked = Cached(Folder(row.folder));
        EXPECT_EQ(walked.has_value(), row.walked);
        if (walked)
            ExpectSame(*walked, FetchedAlone(session, Folder(row.folder)));
    }
    // Whatever the walk made of the deleted folder, it is what the folder's own fetch makes.
    if (const auto walked = Cached(Folder("del")))
        ExpectSame(*walked, FetchedAlone(session, Folder("del")));
    session.EndCall();
}

TEST_F(ProjectStatusWalk, FilesOfFoldersTheWalkLeavesOutAreStillAnswered) {
    MakeEveryKindOfFolder();
    COrbelCvs& session = OpenProject(repo().Url());
    session.BeginCall();
    EXPECT_EQ(Query(session, Folder("a.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("ext/l.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("ext/in/m.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("nested/l.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("fext.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("swi/t.txt")), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(Query(session, Folder("loose/u.txt")), 0);
    EXPECT_EQ(Query(session, Folder("sub/skip.ign")), 0);
    EXPECT_EQ(Query(session, Folder("sparse/inner/loose.txt")), 0);
    EXPECT_NE(Query(session, Folder("deep/x/y.txt")) & SCC_STATUS_MODIFIED, 0);
    EXPECT_NE(Query(session, Folder("sub/new.txt")) & SCC_STATUS_MODIFIED, 0);
    session.EndCall();
}

TEST_F(ProjectStatusWalk, OnlyTheFirstQueryAfterOpeningReadsTheWholeWorkingCopy) {
    SetSessionTime("0");
    COrbelCvs& session = OpenProject(repo().Url());
    session.BeginCall();
    Query(session, Folder("a.txt"));
    EXPECT_TRUE(Cached(Folder("sub")).has_value());
    session.EndCall();

    // A renewed cache is filled folder by folder again.
    LetTimePass(win::timeGetTime());
    session.BeginCall();
    Query(session, Folder("a.txt"));
    EXPECT_TRUE(Cached(Folder("")).has_value());
    EXPECT_FALSE(Cached(Folder("sub")).has_value());
    session.EndCall();

    // Opening the project again reads it whole at the next query.
    ASSERT_TRUE(session.SetProject(wc().Root().c_str(), repo().Url().c_str()));
    LetTimePass(win::timeGetTime());
    session.BeginCall();
    Query(session, Folder("a.txt"));
    EXPECT_TRUE(Cached(Folder("sub")).has_value());
    session.EndCall();
}

TEST_F(ProjectStatusWalk, NothingIsFilledOffLineOrWhenAFolderWasForgottenMeanwhile) {
    COrbelCvs& session = OpenProject(repo().Url());
    session.BeginCall();
    const CStr url = repo().Url();
    // Off line: the mark is taken and nothing is read.
    WalkProjectStatusOnce(session.Client, url, Folder(""), [] { return false; });
    EXPECT_FALSE(Cached(Folder("")).has_value());
    {
        CLockHolder hold(ProviderLock);
        ExpectProjectStatusWalk(url, Folder(""));
    }
    // A folder forgotten while the walk reads: what it read may be older than the change.
    WalkProjectStatusOnce(session.Client, url, Folder(""), [&] {
        CLockHolder hold(ProviderLock);
        FindOpenCallCache(url)->ForgetPath(Folder("sub"));
        return true;
    });
    EXPECT_FALSE(Cached(Folder("")).has_value());
    EXPECT_FALSE(Cached(Folder("sub")).has_value());
    // The mark is gone: the next query fetches its own folder alone.
    WalkProjectStatusOnce(session.Client, url, Folder(""), [] { return true; });
    EXPECT_FALSE(Cached(Folder("")).has_value());
    {
        CLockHolder hold(ProviderLock);
        ExpectProjectStatusWalk(url, Folder(""));
    }
    // A folder outside the working copy leaves the mark in place.
    WalkProjectStatusOnce(session.Client, url, fs::path(Folder("")).parent_path().string(),
                          [] { return true; });
    EXPECT_FALSE(Cached(Folder("")).has_value());
    WalkProjectStatusOnce(session.Client, url, Folder("sub"), [] { return true; });
    EXPECT_TRUE(Cached(Folder("")).has_value());
    EXPECT_TRUE(Cached(Folder("sub")).has_value());
    session.EndCall();
}

} // namespace
