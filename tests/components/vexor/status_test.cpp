// The status texts against the real `svn status -u --verbose --no-ignore`, for a working copy
// that holds every state the provider tells apart.
#include "tests/support/components/libsvn_process.h"
#include "tests/components/vexor/vexor_fixture.h"
#include "tests/components/vexor/walked_items.h"

#include "platform/win/process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace vexortest {
namespace {

namespace fs = std::filesystem;
using testsupport::Tree;

// path -> the first line `svn status` printed for it (an external's root is printed twice).
std::map<std::string, std::string> ParseSvnStatus(const std::string& output, const std::string& root) {
    std::map<std::string, std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t at = line.find(" " + root);
        if (line.size() < 10 || at == std::string::npos || line[7] != ' ')
            continue;
        std::string path = line.substr(at + 1);
        if (path.size() > root.size() && path[root.size()] != '/')
            continue;
        lines.emplace(path, line);
    }
    return lines;
}

TEST_F(VexorTest, StatusTextsMatchSvnStatusForEveryState) {
    testsupport::Repository repo = MakeRepo("repo", false);
    Tree tree;
    for (const char* name : {"normal.txt", "modified.txt", "deleted.txt", "missing.txt", "conflicted.txt",
                             "replaced.txt", "propmod.txt", "lockedhere.txt", "lockedother.txt", "stolen.txt",
                             "broken.txt", "outofdate.txt", "switched.txt"})
        tree[std::string("trunk/") + name] = std::string(name) + "\n";
    tree["trunk/sub/inner.txt"] = "inner\n";
    tree["ext/e.txt"] = "external\n";
    tree["branches/"] = "";
    repo.Import(tree);
    svn().Run({"copy", "-m", "branch", repo.Url("trunk"), repo.Url("branches/b")});

    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    testsupport::WorkingCopy wc2 = repo.Checkout(Path("wc2"), "trunk");
    wc.PropSet("svn:ignore", "*.ign");
    wc.PropSet("svn:externals", "^/ext ext\n^/ext/e.txt fext.txt\n");
    wc.Commit("ignore and externals");
    wc.Update();

    // Changes made elsewhere: one to conflict with, one this working copy has not seen.
    wc2.Update();
    wc2.Write("conflicted.txt", "theirs\n");
    wc2.Write("outofdate.txt", "newer\n");
    wc2.Commit("elsewhere");
    // Locks: here, elsewhere, stolen from here, broken from elsewhere.
    wc.Lock("lockedhere.txt");
    wc2.Lock("lockedother.txt");
    wc.Lock("stolen.txt");
    wc2.svn().Run({"lock", "--force", "--", wc2.Path("stolen.txt").string()});
    wc.Lock("broken.txt");
    wc2.svn().Run({"unlock", "--force", "--", wc2.Path("broken.txt").string()});

    // Local changes.
    wc.Write("modified.txt", "changed\n");
    wc.svn().Run({"rm", "--", wc.Path("deleted.txt").string()});
    fs::remove(wc.Path("missing.txt"));
    wc.AddFile("added.txt", "added\n");
    wc.Write("unversioned.txt", "unversioned\n");
    wc.Write("x.ign", "ignored\n");
    wc.svn().Run({"rm", "--", wc.Path("replaced.txt").string()});
    wc.AddFile("replaced.txt", "replacement\n");
    wc.PropSet("some:prop", "value", "propmod.txt");
    wc.Write("conflicted.txt", "mine\n");
    wc.svn().Run({"update", "--accept", "postpone", "--", wc.Path("conflicted.txt").string()});
    wc.svn().Run({"switch", "--", repo.Url("branches/b/switched.txt"), wc.Path("switched.txt").string()});

    const std::string root = wc.Root().string();
    std::string oracle = wc.svn().Run({"status", "-u", "--verbose", "--no-ignore", "--", root});
    std::map<std::string, std::string> expected = ParseSvnStatus(oracle, root);

    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), T, B(""), T, T, T, F, &status));
    IVexorStringListPtr paths;
    IVexorStatusTextMapPtr texts;
    IVexorStatusEntryMapPtr entries;
    com::check(status->Paths(&paths));
    com::check(status->Texts(&texts));
    com::check(status->Entries(&entries));
    std::map<std::string, std::string> ours;
    for (const std::string& path : Items(paths)) {
        com::_bstr_t text;
        VEXOR_OK(texts->Item(B(path), text.GetAddress()));
        ours[path] = text.str();
    }

    // Every path svn reports, we report with the same columns (svn's ninth is our eighth).
    for (const auto& [path, line] : expected) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(ours.count(path)) << "missing " << path;
        const std::string& text = ours[path];
        ASSERT_GE(text.size(), 8u);
        EXPECT_EQ(text.substr(0, 7), line.substr(0, 7)) << path;
        EXPECT_EQ(text[7], line[8]) << path;
    }
    EXPECT_EQ(ours.size(), expected.size()) << oracle;

    struct Case {
        const char* path;
        std::size_t column;
        char letter;
    };
    const Case cases[] = {
        {"normal.txt", 0, ' '},
        {"modified.txt", 0, 'M'},
        {"added.txt", 0, 'A'},
        {"deleted.txt", 0, 'D'},
        {"missing.txt", 0, '!'},
        {"unversioned.txt", 0, '?'},
        {"x.ign", 0, 'I'},
        {"conflicted.txt", 0, 'C'},
        {"replaced.txt", 0, 'R'},
        {"propmod.txt", 1, 'M'},
        {"lockedhere.txt", 5, 'K'},
        {"lockedother.txt", 5, 'O'},
        {"stolen.txt", 5, 'T'},
        {"broken.txt", 5, 'B'},
        {"outofdate.txt", 7, '*'},
        {"switched.txt", 4, 'S'},
        {"ext", 0, 'X'},
        {"fext.txt", 4, 'X'},
        {"sub/inner.txt", 0, ' '},
    };
    for (const Case& c : cases) {
        std::string path = root + "/" + c.path;
        SCOPED_TRACE(path);
        ASSERT_TRUE(ours.count(path));
        EXPECT_EQ(ours[path][c.column], c.letter) << "\"" << ours[path] << "\"";
    }

    // The remote change of the out-of-date file, and no remote change on an untouched one.
    IVexorStatusEntryPtr entry;
    LONG kind = 0;
    VEXOR_OK(entries->Item(B(root + "/outofdate.txt"), &entry));
    VEXOR_OK(entry->Kind(&kind));
    EXPECT_EQ(kind, 8); // modified in the repository
    VEXOR_OK(entries->Item(B(root + "/normal.txt"), &entry));
    VEXOR_OK(entry->Kind(&kind));
    EXPECT_EQ(kind, 1);
}

TEST_F(VexorTest, StatusDepthAndTheEntriesOfVersionedAndUnversionedItems) {
    testsupport::Repository repo = MakeRepo();
    long imported = repo.Import({{"a.txt", "a\n"}, {"sub/deep/b.txt", "b\n"}}, "trunk");
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    wc.PropSet("svn:ignore", "*.ign");
    wc.Write("loose.txt", "loose\n");
    wc.Write("x.ign", "ignored\n");
    const std::string root = wc.Root().string();

    // Without recursion: the folder, its children, not the grandchildren.
    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), F, B(""), T, F, F, F, &status));
    IVexorStringListPtr paths;
    com::check(status->Paths(&paths));
    EXPECT_EQ(Items(paths),
              (std::vector<std::string>{root, root + "/a.txt", root + "/loose.txt", root + "/sub"}));

    // Only what changed, without getAll; ignored items only when asked.
    VEXOR_OK(client->Status(B(root), T, B(""), F, F, F, F, &status));
    com::check(status->Paths(&paths));
    EXPECT_EQ(Items(paths), (std::vector<std::string>{root, root + "/loose.txt"}));
    VEXOR_OK(client->Status(B(root), T, B(""), F, F, T, F, &status));
    com::check(status->Paths(&paths));
    EXPECT_EQ(Items(paths), (std::vector<std::string>{root, root + "/loose.txt", root + "/x.ign"}));

    // One file at a time, as the cleanup tool asks: an ignored file named itself is reported.
    EXPECT_EQ(StatusText(root + "/x.ign").substr(0, 1), "I");
    EXPECT_EQ(StatusText(root + "/loose.txt"), "?       ");

    // A versioned file's entries; none for an unversioned one.
    VEXOR_OK(client->Status(B(root), F, B(""), T, F, F, F, &status));
    IVexorStatusEntryMapPtr entries;
    com::check(status->Entries(&entries));
    IVexorStatusEntryPtr entry;
    VEXOR_OK(entries->Item(B(root + "/a.txt"), &entry));
    IVexorStatusEntry2Ptr entry2(entry);
    ASSERT_TRUE(entry2);
    LONG revision = 0;
    VEXOR_OK(entry2->Revision(&revision));
    EXPECT_EQ(revision, imported);
    IVexorWcEntryPtr wcEntry;
    VEXOR_OK(entry->WcEntry(&wcEntry));
    ASSERT_TRUE(wcEntry);
    VEXOR_OK(wcEntry->Revision2(&revision));
    EXPECT_EQ(revision, imported);
    com::_bstr_t url;
    VEXOR_OK(wcEntry->Url(url.GetAddress()));
    EXPECT_EQ(url.str(), repo.Url("trunk/a.txt"));
    com::_bstr_t text;
    IVexorStatusTextMapPtr texts;
    com::check(status->Texts(&texts));
    VEXOR_OK(texts->Item(B(root + "/a.txt"), text.GetAddress()));
    char expected[64];
    std::snprintf(expected, sizeof expected, "         %8ld %8ld ", imported, imported);
    EXPECT_EQ(text.str().substr(0, std::string(expected).size()), expected);

    VEXOR_OK(entries->Item(B(root + "/loose.txt"), &entry));
    VEXOR_OK(entry->WcEntry(&wcEntry));
    EXPECT_FALSE(wcEntry);
    entry2 = entry;
    VEXOR_OK(entry2->Revision(&revision));
    EXPECT_LT(revision, 0);

    // A path the call did not report is an error, not an empty text.
    Outcome missing = Call(texts->Item(B(root + "/sub/deep/b.txt"), text.GetAddress()));
    EXPECT_EQ(missing.hr, E_INVALIDARG);
    EXPECT_NE(missing.text.find("b.txt"), std::string::npos);
}

// What a walk hands over item by item, as the recursive status, local or with the server asked,
// reports it in its result objects: the same items in the same order with the same facts.
TEST_F(VexorTest, AWalkHandsOverWhatTheRecursiveStatusReports) {
    testsupport::Repository repo = MakeRepo("repo", false);
    repo.Import({{"trunk/a.txt", "a\n"},
                 {"trunk/sub/b.txt", "b\n"},
                 {"trunk/sub/deep/c.txt", "c\n"},
                 {"trunk/gone/d.txt", "d\n"},
                 {"trunk/locked.txt", "l\n"},
                 {"trunk/broken.txt", "b\n"},
                 {"branch/b.txt", "other b\n"},
                 {"lib/l.txt", "l\n"}});
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    testsupport::WorkingCopy elsewhere = repo.Checkout(Path("elsewhere"), "trunk");
    wc.PropSet("svn:ignore", "*.ign");
    wc.PropSet("svn:externals", "^/lib ext\n");
    wc.Commit("ignore and externals");
    wc.Update();
    // What only the repository knows: changes made elsewhere, a lock held there, and a lock of
    // this working copy broken there.
    elsewhere.Update();
    elsewhere.Write("a.txt", "newer\n");
    elsewhere.AddFile("sub/deep/added.txt", "added\n");
    elsewhere.PropSet("some:prop", "value", "sub");
    elsewhere.Commit("elsewhere");
    elsewhere.Lock("locked.txt");
    wc.Lock("broken.txt");
    elsewhere.svn().Run({"unlock", "--force", "--", elsewhere.Path("broken.txt").string()});
    wc.svn().Run(
        {"switch", "--ignore-ancestry", "--", repo.Url("branch/b.txt"), wc.Path("sub/b.txt").string()});
    wc.Write("sub/deep/c.txt", "changed\n");
    wc.Write("loose/u.txt", "u\n");
    wc.Write("x.ign", "ignored\n");
    wc.AddFile("sub/new.txt", "n\n");
    wc.svn().Run({"rm", "--", wc.Path("gone").string()});
    wc.svn().Run({"copy", "--", wc.Path("a.txt").string(), wc.Path("copied.txt").string()});
    wc.Write("copied.txt", "changed copy\n");
    const std::string root = wc.Root().string();

    IVexorStatusWalkPtr walk(client);
    ASSERT_TRUE(walk);
    for (const auto& [serverAsked, ignoreExternals] :
         {std::pair{false, true}, {false, false}, {true, true}, {true, false}}) {
        SCOPED_TRACE(std::string(serverAsked ? "the server asked" : "local") +
                     (ignoreExternals ? ", externals ignored" : ""));
        const VARIANT_BOOL ignore = ignoreExternals ? T : F;
        std::vector<WalkedItem> expected;
        ASSERT_NO_FATAL_FAILURE(StatusAsWalked(client, root, serverAsked, ignoreExternals, expected));
        WalkRecorder recorder;
        if (serverAsked)
            VEXOR_OK(walk->WalkServerStatus(B(root), T, F, ignore, &recorder));
        else
            VEXOR_OK(walk->WalkStatus(B(root), T, F, ignore, &recorder));
        std::vector<WalkedItem> walked = recorder.items;
        if (!ignoreExternals) {
            // The recursive status names each path once; the walk also hands over an external's
            // root as its own working copy reports it, after the folder that defines it did.
            std::vector<WalkedItem> once;
            for (WalkedItem& item : walked)
                if (std::none_of(once.begin(), once.end(),
                                 [&](const WalkedItem& o) { return o.path == item.path; }))
                    once.push_back(std::move(item));
            walked = std::move(once);
            EXPECT_TRUE(std::any_of(walked.begin(), walked.end(),
                                    [&](const WalkedItem& w) { return w.path == root + "/ext/l.txt"; }));
        }
        if (serverAsked) {
            // The repository's report comes in no set order.
            const auto byPath = [](const WalkedItem& a, const WalkedItem& b) { return a.path < b.path; };
            std::sort(walked.begin(), walked.end(), byPath);
            std::sort(expected.begin(), expected.end(), byPath);
        }
        EXPECT_EQ(walked.size(), expected.size());
        for (std::size_t i = 0; i < std::min(walked.size(), expected.size()); ++i) {
            SCOPED_TRACE(expected[i].path);
            EXPECT_EQ(walked[i], expected[i]) << walked[i].path << " \"" << walked[i].text << "\"";
        }
        // The repository's part shows only when it was asked.
        const auto textOf = [&](const std::string& name) {
            for (const WalkedItem& w : walked)
                if (w.path == root + "/" + name)
                    return w.text;
            return std::string();
        };
        const struct {
            const char* name;
            std::size_t column;
            char local, asked;
        } marks[] = {
            {"a.txt", 7, ' ', '*'},      {"sub", 7, ' ', '*'},        {"sub/deep/added.txt", 7, '\0', '*'},
            {"locked.txt", 5, ' ', 'O'}, {"broken.txt", 5, 'K', 'B'}, {"sub/deep/c.txt", 7, ' ', ' '},
        };
        for (const auto& mark : marks) {
            SCOPED_TRACE(mark.name);
            const std::string text = textOf(mark.name);
            const char expectedMark = serverAsked ? mark.asked : mark.local;
            if (expectedMark == '\0')
                EXPECT_EQ(text, "");
            else
                EXPECT_EQ(text.size() > mark.column ? text[mark.column] : '\0', expectedMark)
                    << "\"" << text << "\"";
        }
    }

    // A reader that ends the walk makes it fail; a missing reader or path is refused.
    WalkRecorder stopping;
    stopping.stopAfter = 2;
    EXPECT_TRUE(FAILED(walk->WalkStatus(B(root), T, F, T, &stopping)));
    EXPECT_EQ(stopping.items.size(), 2u);
    EXPECT_EQ(Call(walk->WalkStatus(B(root), T, F, T, nullptr)).hr, E_POINTER);
    EXPECT_EQ(Call(walk->WalkServerStatus(B(root), T, F, T, nullptr)).hr, E_POINTER);
    WalkRecorder unused;
    EXPECT_TRUE(FAILED(walk->WalkStatus(B(Path("nowhere").string()), T, F, T, &unused)));
    EXPECT_TRUE(FAILED(walk->WalkServerStatus(B(Path("nowhere").string()), T, F, T, &unused)));
    EXPECT_TRUE(unused.items.empty());
}

// A walk of versioned items hands over each as the full walk does, whatever its state, but for
// files' changes to their texts; of folders alone, each versioned folder and nothing else.
TEST_F(VexorTest, AWalkOfVersionedItemsHandsOverEachAsTheFullWalkDoesButForChangedTexts) {
    testsupport::Repository repo = MakeRepo("repo", false);
    Tree tree;
    for (const char* folder :
         {"plain", "plain/deep", "files", "files/in", "near", "near/kid", "cut", "turned", "gone", "blocked",
          "props", "clash", "removed", "struck", "edited", "branch"})
        tree[std::string("trunk/") + folder + "/f.txt"] = "f\n";
    tree["lib/l.txt"] = "l\n";
    repo.Import(tree);
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    testsupport::WorkingCopy other = repo.Checkout(Path("other"), "trunk");
    wc.PropSet("svn:externals", "^/lib ext\n");
    wc.PropSet("p", "mine", "clash");
    wc.Commit("externals");
    other.Update();
    other.PropSet("p", "theirs", "clash");
    other.Write("struck/f.txt", "theirs\n");
    other.Write("clash/f.txt", "theirs\n");
    other.Commit("theirs");
    wc.svn().Run({"rm", "--", wc.Path("struck").string()});
    wc.Write("clash/f.txt", "mine\n");
    wc.PropSet("p", "again", "clash");
    wc.Update();
    const auto at = [&wc](const char* rel) { return wc.Path(rel).string(); };
    wc.svn().Run({"update", "--set-depth", "files", at("files")});
    wc.svn().Run({"update", "--set-depth", "immediates", at("near")});
    wc.svn().Run({"update", "--set-depth", "exclude", at("cut")});
    wc.svn().Run({"switch", "--ignore-ancestry", repo.Url("trunk/plain"), at("turned")});
    fs::remove_all(wc.Path("gone"));
    fs::remove_all(wc.Path("blocked"));
    wc.Write("blocked", "a file where the folder was\n");
    wc.PropSet("q", "v", "props");
    wc.svn().Run({"rm", "--", at("removed")});
    wc.Write("edited/f.txt", "changed\n");
    wc.Write("loose/u.txt", "u\n");
    wc.svn().Run({"mkdir", "--", at("made")});
    wc.svn().Run({"copy", "--", at("plain"), at("copied")});
    const std::string root = wc.Root().string();

    IVexorStatusWalkPtr walk(client);
    ASSERT_TRUE(walk);
    WalkRecorder full;
    VEXOR_OK(walk->WalkStatus(B(root), T, F, T, &full));
    const auto byPath = [](const WalkedItem& a, const WalkedItem& b) { return a.path < b.path; };
    for (const bool foldersOnly : {true, false}) {
        SCOPED_TRACE(foldersOnly ? "folders only" : "every versioned item");
        std::vector<WalkedItem> expected;
        for (WalkedItem item : full.items) {
            if (!item.versioned || (foldersOnly && item.nodeKind != 2))
                continue;
            // No working file is looked at, so no size is known.
            item.fileSize = -1;
            // The one file whose text alone changed shows as unchanged.
            if (item.path == wc.Path("edited/f.txt").string()) {
                EXPECT_EQ(item.text[0], 'M');
                item.nodeStatus = item.textStatus = 3;
                item.text[0] = ' ';
            }
            expected.push_back(item);
        }
        WalkRecorder walked;
        VEXOR_OK(walk->WalkVersioned(B(root), foldersOnly ? T : F, &walked));
        std::sort(expected.begin(), expected.end(), byPath);
        std::sort(walked.items.begin(), walked.items.end(), byPath);
        // Every state above is among them.
        for (const char* rel : {"plain/deep", "files", "near/kid", "turned", "gone", "blocked", "props",
                                "clash", "removed", "struck", "edited", "made", "copied"})
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const WalkedItem& w) {
                return w.path == wc.Path(rel).string();
            })) << rel;
        EXPECT_EQ(walked.items.size(), expected.size());
        for (std::size_t i = 0; i < std::min(walked.items.size(), expected.size()); ++i) {
            SCOPED_TRACE(expected[i].path);
            EXPECT_EQ(walked.items[i], expected[i])
                << walked.items[i].path << " \"" << walked.items[i].text << "\"";
        }
    }
    EXPECT_EQ(Call(walk->WalkVersioned(B(root), T, nullptr)).hr, E_POINTER);
    WalkRecorder unused;
    EXPECT_TRUE(FAILED(walk->WalkVersioned(B(Path("nowhere").string()), F, &unused)));
    EXPECT_TRUE(unused.items.empty());
}

// The status of one item alone: what `svn status --depth empty` prints for it, whatever lies below it.
TEST_F(VexorTest, OwnStatusIsTheItemsOwnRowAsSvnStatusPrintsIt) {
    testsupport::Repository repo = MakeRepo("repo", false);
    repo.Import({{"trunk/a.txt", "a\n"},
                 {"trunk/same.txt", "s\n"},
                 {"trunk/busy/b.txt", "b\n"},
                 {"trunk/quiet/q.txt", "q\n"},
                 {"trunk/gone/g.txt", "g\n"}});
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    wc.Write("a.txt", "changed\n");
    wc.Write("busy/b.txt", "changed\n");
    wc.Write("busy/loose.txt", "u\n");
    wc.Write("loose.txt", "u\n");
    wc.AddFile("added.txt", "n\n");
    fs::remove_all(wc.Path("gone"));
    wc.svn().Run({"propset", "some:prop", "v", "--", wc.Path("quiet").string()});

    IVexorStatusWalkPtr walk(client);
    ASSERT_TRUE(walk);
    const struct {
        const char* rel;
        char first; // the item column `svn status` prints, 0 when it prints nothing
    } rows[] = {
        {"", 0},            // the root holds changes, but is itself unchanged
        {"busy", 0},        // so is a folder holding changed and unversioned files
        {"same.txt", 0},    // unchanged
        {"a.txt", 'M'},     // modified
        {"added.txt", 'A'}, // scheduled for addition
        {"loose.txt", '?'}, // unversioned
        {"gone", '!'},      // a folder missing on disk
        {"quiet", ' '},     // a folder with only a property changed
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rel);
        const std::string path =
            std::string(row.rel).empty() ? wc.Root().string() : wc.Path(row.rel).string();
        const std::string oracle = wc.svn().Run({"status", "--depth", "empty", "--", path});
        com::_bstr_t text;
        VEXOR_OK(walk->OwnStatus(B(path), text.GetAddress()));
        const std::string own = text.str();
        text.length() == 0 ? std::string() : std::string(static_cast<const char*>(text));
        if (row.first == 0) {
            EXPECT_EQ(own, "");
            EXPECT_EQ(oracle, "");
        } else {
            ASSERT_FALSE(own.empty());
            EXPECT_EQ(own[0], row.first);
            ASSERT_FALSE(oracle.empty());
            EXPECT_EQ(oracle[0], row.first);
            EXPECT_EQ(own.substr(0, 7), oracle.substr(0, 7)) << own << "\n" << oracle;
        }
    }
    EXPECT_EQ(Call(walk->OwnStatus(B(wc.Root().string()), nullptr)).hr, E_POINTER);
}

// Files of one folder committed at different times: each entry carries its own commit date, also
// when the dates alternate from file to file.
TEST_F(VexorTest, StatusEntriesCarryEachFilesOwnCommitDate) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}, {"c.txt", "c\n"}}, "trunk");
    const long second = repo.Import({{"b.txt", "b\n"}}, "trunk");
    const fs::path dates = Path("dates");
    fs::create_directories(dates);
    for (long revision = 1; revision <= second; ++revision) {
        const fs::path value = dates / std::to_string(revision);
        std::ofstream(value) << (revision == second ? "2002" : "2001") << "-06-15T12:00:00.000000Z";
        win::CapturedRun run;
        ASSERT_TRUE(win::RunAndCapture({"svnadmin", "setrevprop", repo.Path().string(), "-r",
                                        std::to_string(revision), "svn:date", value.string()},
                                       run));
        ASSERT_EQ(run.exitCode, 0) << run.error;
    }
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    const std::string root = wc.Root().string();

    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), F, B(""), T, F, F, F, &status));
    IVexorStatusEntryMapPtr entries;
    com::check(status->Entries(&entries));
    for (const auto& [name, year] :
         std::map<std::string, std::string>{{"a.txt", "2001"}, {"b.txt", "2002"}, {"c.txt", "2001"}}) {
        IVexorStatusEntryPtr entry;
        VEXOR_OK(entries->Item(B(root + "/" + name), &entry));
        IVexorWcEntryPtr wcEntry;
        VEXOR_OK(entry->WcEntry(&wcEntry));
        ASSERT_TRUE(wcEntry) << name;
        com::_bstr_t date;
        VEXOR_OK(wcEntry->CommittedDate(date.GetAddress()));
        EXPECT_EQ(date.str().substr(0, 4), year) << name << ": " << date.str();
    }
}

} // namespace
} // namespace vexortest
