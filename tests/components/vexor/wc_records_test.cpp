// IVexorWcRecords: the compact records of a working copy agree with the full status results item
// for item, whatever state the items are in; folders carry their committed property only.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>
#include <map>
#include <tuple>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

// kind, revision of the last committed change, scheduled for addition
using Facts = std::tuple<LONG, LONG, bool>;

// Compares two readings of one working copy: Read walks the compact record list into facts and
// values, and FromStatus builds the same kind of map from the full status entries. The first test
// puts items into several states at once, among them edited, missing, deleted, copied and added,
// and requires the two maps to be equal. The second covers an empty property name and a path
// outside a working copy. Read adds to the fixture's maps without clearing them, so a second Read
// of the same root within one test would report its paths as duplicates.
class WcRecordsTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        records = client;
        ASSERT_TRUE(records);
    }

    // Path to facts, and folder path to property value, as the compact walk gives them.
    void Read(const std::string& root, const std::string& property) {
        IVexorWcRecordListPtr list;
        VEXOR_OK(records->WcRecords(B(root), B(property), &list));
        LONG count = 0;
        VEXOR_OK(list->Count(&count));
        // The list counts from 1, so the last item is at count itself and an empty list skips the
        // loop.
        for (LONG i = 1; i <= count; ++i) {
            com::_bstr_t path, value;
            LONG kind = 0, revision = 0;
            VARIANT_BOOL added = F;
            VEXOR_OK(list->Item(i, path.GetAddress(), &kind, &revision, &added, value.GetAddress()));
            // Checked before the assignment below, which would otherwise overwrite the first
            // record of a repeated path and hide the duplicate.
            EXPECT_EQ(facts.count(path.str()), 0u) << path.str() << " is given twice";
            facts[path.str()] = {kind, revision, added != F};
            // Only non-empty values are kept, so a folder without the property has no key in
            // values, and an exact comparison of that map also proves absence.
            if (value.length() != 0)
                values[path.str()] = value.str();
        }
    }

    // The same facts from the full status results of every versioned item.
    std::map<std::string, Facts> FromStatus(const std::string& root) {
        std::map<std::string, Facts> out;
        IVexorStatusPtr status;
        IVexorStringListPtr paths;
        IVexorStatusEntryMapPtr entries;
        EXPECT_TRUE(Succeeded(Call(client->Status(B(root), T, B(""), T, F, F, T, &status))));
        com::check(status->Paths(&paths));
        com::check(status->Entries(&entries));
        for (const std::string& path : Items(paths)) {
            IVexorStatusEntryPtr entry;
            IVexorWcEntryPtr wc;
            com::check(entries->Item(B(path), &entry));
            com::check(entry->WcEntry(&wc));
            // Entries without a working copy record are left out, because the comparison is about
            // versioned items only.
            if (!wc)
                continue;
            LONG kind = 0, revision = 0, node = 0;
            wc->Kind(&kind);
            wc->Revision2(&revision);
            entry->NodeStatus(&node);
            out[path] = {kind, revision, node == 4};
        }
        return out;
    }

    IVexorWcRecordsPtr records;
    std::map<std::string, Facts> facts;
    std::map<std::string, std::string> values;
};

TEST_F(WcRecordsTest, EveryVersionedItemHasTheFactsOfItsFullStatusAndOnlyCommittedFolderPropertiesCount) {
    auto repo = MakeRepo("repo", false);
    repo.Import({{"a.txt", "a\n"},
                 {"b.txt", "b\n"},
                 {"gone.txt", "g\n"},
                 {"del.txt", "d\n"},
                 {"src.txt", "s\n"},
                 {"ruled/c.txt", "c\n"},
                 {"local/e.txt", "e\n"}});
    auto wc = repo.Checkout(Path("wc"));
    wc.PropSet("zarnik:tillet", "check-tree", "ruled");
    wc.Commit("rule", "ruled");
    // b.txt moves ahead of its folder: mixed revisions. Then an update of the whole working copy
    // that brings a.txt nothing moves its base revision but not its last change.
    auto other = wc.CheckoutAnother(Path("other"));
    other.Write("b.txt", "newer\n");
    other.Commit("newer");
    wc.Update("b.txt");
    other.Write("src.txt", "newer\n");
    other.Commit("newer source");
    wc.Update();

    wc.Write("a.txt", "edited\n");
    // Deleted from disk only, so Subversion still has it as a versioned item; del.txt below is
    // instead scheduled for deletion.
    fs::remove(wc.Path("gone.txt"));
    wc.svn().Run({"rm", "-q", "--", wc.Path("del.txt").string()});
    wc.svn().Run({"cp", "-q", "--", wc.Path("src.txt").string(), wc.Path("copy.txt").string()});
    wc.AddFile("new.txt", "n\n");
    fs::create_directories(wc.Path("newdir"));
    testsupport::WriteFile(wc.Path("newdir/f.txt"), "f\n");
    wc.svn().Run({"add", "-q", "--", wc.Path("newdir").string()});
    // Set but not committed: local must stay out of values, which is what tells the committed
    // property from the edited one.
    wc.PropSet("zarnik:tillet", "skip-tree", "local");
    testsupport::WriteFile(wc.Path("unversioned.txt"), "u\n");

    const std::string root = wc.Root().string();
    Read(root, "zarnik:tillet");
    EXPECT_EQ(facts, FromStatus(root));
    EXPECT_EQ(facts.count(wc.Path("unversioned.txt").string()), 0u);
    // Both maps come from the tested component, so the svn client's own answer serves as the
    // independent check on the revision.
    for (const char* name : {"a.txt", "b.txt", "src.txt"})
        EXPECT_EQ(std::get<1>(facts[wc.Path(name).string()]),
                  std::stol(wc.InfoItem("last-changed-revision", name)))
            << name;
    // The later commits left a.txt alone, so the full update raised its base revision past its
    // last change; a walk that gave the base revision would fail here.
    EXPECT_LT(std::get<1>(facts[wc.Path("a.txt").string()]), std::stol(wc.InfoItem("revision", "a.txt")));
    EXPECT_TRUE(std::get<2>(facts[wc.Path("new.txt").string()]));
    EXPECT_TRUE(std::get<2>(facts[wc.Path("newdir/f.txt").string()]));
    EXPECT_EQ(std::get<0>(facts[wc.Path("newdir").string()]), 2);
    EXPECT_EQ(values, (std::map<std::string, std::string>{{wc.Path("ruled").string(), "check-tree"}}));
}

TEST_F(WcRecordsTest, WithNoPropertyAskedFoldersCarryNoValueAndAPathOutsideAWorkingCopyFails) {
    auto repo = MakeRepo("repo", false);
    repo.Import({{"ruled/c.txt", "c\n"}});
    auto wc = repo.Checkout(Path("wc"));
    wc.PropSet("zarnik:tillet", "check-tree", "ruled");
    wc.Commit("rule");
    Read(wc.Root().string(), "");
    // Three records: the root, ruled and ruled/c.txt. The property is committed, so the empty
    // values follow from the empty name alone.
    EXPECT_EQ(facts.size(), 3u);
    EXPECT_TRUE(values.empty());

    IVexorWcRecordListPtr list;
    Outcome outside = Call(records->WcRecords(B(Path("nowhere").string()), B(""), &list));
    EXPECT_FALSE(outside.ok());
    EXPECT_FALSE(outside.text.empty());
    EXPECT_FALSE(list);
}

} // namespace
} // namespace vexortest
