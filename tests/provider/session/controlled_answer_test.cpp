// A folder that its own status reports as versioned is always a controlled folder: the status fetch
// takes that answer instead of asking the client again, so the two must never disagree.
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"
#include "provider/session/versioned_folder.h"
#include "tests/provider/session/watch_fixture.h"

#include <filesystem>

using namespace testsupport;

namespace {

// Whether the folder's local status reports the folder itself as versioned.
bool OwnStatusVersioned(const std::string& folder) {
    IVexorClientPtr client = CreateVexorClient();
    if (!client)
        return false;
    IVexorStatus* raw = nullptr;
    if (FAILED(client->Status(ToBstr(folder.c_str()), VARIANT_FALSE, ToBstr(""), VARIANT_TRUE, VARIANT_FALSE,
                              VARIANT_FALSE, VARIANT_FALSE, &raw)) ||
        raw == nullptr)
        return false;
    IVexorStatusPtr status(raw, false);
    IVexorStatusEntryMap* rawEntries = nullptr;
    if (FAILED(status->Entries(&rawEntries)) || rawEntries == nullptr)
        return false;
    IVexorStatusEntryMapPtr entries(rawEntries, false);
    IVexorStatusEntry* rawEntry = nullptr;
    if (FAILED(entries->Item(ToBstr(folder.c_str()), &rawEntry)) || rawEntry == nullptr)
        return false;
    IVexorStatusEntryPtr entry(rawEntry, false);
    VARIANT_BOOL versioned = VARIANT_FALSE;
    return SUCCEEDED(entry->Versioned(&versioned)) && versioned != VARIANT_FALSE;
}

class ControlledAnswerTest : public WatchTest {};

TEST_F(ControlledAnswerTest, AVersionedOwnStatusMeansControlledInEveryState) {
    Svn svn(sandbox());
    Repository repo = Repository::Create(svn, Path("repo"));
    repo.Import({{"plain/p.c", "p"},
                 {"kept/k.c", "k"},
                 {"gone/g.c", "g"},
                 {"swapped/s.c", "s"},
                 {"source/x.c", "x"},
                 {"branch/b.c", "b"},
                 {"switched/w.c", "w"},
                 {"later/l.c", "l"}});
    WorkingCopy wc = repo.Checkout(Path("wc"));
    const auto at = [&](const char* rel) { return wc.Path(rel).string(); };

    std::filesystem::create_directories(wc.Path("added"));
    svn.Add(at("added"));
    svn.Run({"rm", "--keep-local", at("kept")});
    svn.Run({"rm", at("gone")});
    svn.Run({"rm", "--keep-local", at("swapped")});
    svn.Add(at("swapped"));
    svn.Run({"copy", at("source"), at("copied")});
    svn.Run({"switch", "--ignore-ancestry", repo.Url("branch"), at("switched")});
    std::filesystem::create_directories(wc.Path("loose"));
    // Committed away, then made again on disk as a plain folder.
    svn.Run({"rm", at("later")});
    wc.Commit("later goes", "later");
    std::filesystem::create_directories(wc.Path("later"));
    WorkingCopy nested = repo.Checkout(wc.Path("loose/nested"), "plain");

    struct Case {
        const char* rel;
        bool versioned;
    };
    const Case cases[] = {{"", true},        {"plain", true},       {"added", true},    {"kept", true},
                          {"swapped", true}, {"copied", true},      {"switched", true}, {"loose", false},
                          {"later", false},  {"loose/nested", true}};
    for (const Case& c : cases) {
        const std::string folder = c.rel[0] == '\0' ? Slash(wc.Root()) : Slash(wc.Path(c.rel));
        SCOPED_TRACE(folder);
        EXPECT_EQ(OwnStatusVersioned(folder), c.versioned);
        if (OwnStatusVersioned(folder)) {
            EXPECT_TRUE(IsVersionedFolder(nullptr, folder));
        }
    }
    // Not on disk: never asked of the status (the folder must exist first).
    EXPECT_FALSE(IsVersionedFolder(nullptr, Slash(wc.Path("gone"))));
}

} // namespace
