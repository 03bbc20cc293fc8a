// A folder that its own status reports as versioned, or that the walk loading a call's folders loads,
// is always a controlled folder: the status fetch and the names' spelling take that answer instead of
// asking the client again, so the two must never disagree.
#include "provider/session/multi_entity.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"
#include "tests/support/provider/session_fixture.h"

#include <filesystem>
#include <optional>
#include <set>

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

struct Case {
    const char* rel;
    bool versioned;
};
const Case kCases[] = {{"", true},        {"plain", true},       {"added", true},    {"kept", true},
                       {"swapped", true}, {"copied", true},      {"switched", true}, {"loose", false},
                       {"later", false},  {"loose/nested", true}};

// A working copy with a folder in each state of the cases, "gone" deleted from disk besides.
class ControlledAnswerTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"plain/p.c", "p"},
                       {"kept/k.c", "k"},
                       {"gone/g.c", "g"},
                       {"swapped/s.c", "s"},
                       {"source/x.c", "x"},
                       {"branch/b.c", "b"},
                       {"switched/w.c", "w"},
                       {"later/l.c", "l"}});
        wc_.emplace(repo_->Checkout(Path("wc")));
        const Svn& svn = *svn_;
        const Repository& repo = *repo_;
        WorkingCopy& wc = *wc_;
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
        repo.Checkout(wc.Path("loose/nested"), "plain");
    }
    std::string Folder(const Case& c) const {
        return c.rel[0] == '\0' ? Slash(wc_->Root()) : Slash(wc_->Path(c.rel));
    }
    static std::string Slash(const std::filesystem::path& path) { return path.generic_string(); }
    std::optional<Svn> svn_;
    std::optional<Repository> repo_;
    std::optional<WorkingCopy> wc_;
};

TEST_F(ControlledAnswerTest, AVersionedOwnStatusMeansControlledInEveryState) {
    for (const Case& c : kCases) {
        const std::string folder = Folder(c);
        SCOPED_TRACE(folder);
        EXPECT_EQ(OwnStatusVersioned(folder), c.versioned);
        if (OwnStatusVersioned(folder)) {
            EXPECT_TRUE(IsVersionedFolder(nullptr, folder));
        }
    }
    // Not on disk: never asked of the status (the folder must exist first).
    EXPECT_FALSE(IsVersionedFolder(nullptr, Slash(wc_->Path("gone"))));
}

// The names of a call in many folders load them from one walk of their common folder, whose finds
// then answer that each is controlled: a folder it loads is one that is, and the others are left
// to their own question.
TEST_F(ControlledAnswerTest, AFolderTheTreeWalkLoadsIsControlledInEveryState) {
    std::set<CStr, PathLess> folders{NormalPath(wc_->Path("gone").string())};
    for (const Case& c : kCases)
        folders.insert(NormalPath(Folder(c)));
    CRoot<CCVSMultiEntity> tree;
    tree.LoadFolders(NormalPath(wc_->Root().string()), folders);
    for (const Case& c : kCases) {
        const CStr folder = NormalPath(Folder(c));
        SCOPED_TRACE(folder);
        // A working copy of its own inside is left to its own load.
        const bool loaded = c.versioned && std::string(c.rel) != "loose/nested";
        EXPECT_EQ(tree.Folders.count(folder), loaded ? 1u : 0u);
        if (loaded) {
            EXPECT_TRUE(IsVersionedFolder(nullptr, folder));
        }
    }
    EXPECT_EQ(tree.Folders.count(NormalPath(wc_->Path("gone").string())), 0u);

    // The same walk in a call naming a file of each folder: the session's answers stay those of
    // each folder's own question.
    COrbelCvs& session = NewSession();
    ASSERT_TRUE(session.SetUserName("tester"));
    ASSERT_TRUE(session.SetProject(wc_->Root().c_str(), repo_->Url().c_str()));
    session.BeginCall();
    CStrList names;
    for (const CStr& folder : folders)
        names.push_back(folder + "/named.c");
    session.LoadFolderCaches(names);
    for (const CStr& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(session.IsControlled(folder.c_str()), IsVersionedFolder(nullptr, folder));
    }
    session.EndCall();
}

} // namespace
