// Reading a status result by path: the text and the entry of one path in either order and from
// path to path, the spellings a caller may use, and the working-copy facts every entry carries
// alike (repository root and UUID) next to the ones of its own (path, URL).
#include "tests/components/vexor/vexor_fixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vexortest {
namespace {

std::string PathOf(IVexorStatusEntry* entry) {
    com::_bstr_t path;
    EXPECT_EQ(entry->Path(path.GetAddress()), S_OK);
    return path.str();
}

std::string TextOf(IVexorStatusTextMap* texts, const std::string& path) {
    com::_bstr_t text;
    EXPECT_EQ(texts->Item(B(path), text.GetAddress()), S_OK) << path;
    return text.str();
}

TEST_F(VexorTest, StatusLookupsFindEachPathWhateverTheOrderOfAsking) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"c.txt", "c\n"}}, "trunk");
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    const std::string root = wc.Root().string();
    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), F, B(""), T, F, F, F, &status));
    IVexorStatusTextMapPtr texts;
    IVexorStatusEntryMapPtr entries;
    com::check(status->Texts(&texts));
    com::check(status->Entries(&entries));

    const std::vector<std::string> names = {"c.txt", "a.txt", "a.txt", "b.txt", "c.txt", "b.txt"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string path = root + "/" + names[i];
        SCOPED_TRACE(path);
        // Text first on even turns, entry first on odd ones.
        if (i % 2 == 0) {
            EXPECT_EQ(TextOf(texts, path).substr(0, 8), "        ");
        }
        IVexorStatusEntryPtr entry;
        VEXOR_OK(entries->Item(B(path), &entry));
        EXPECT_EQ(PathOf(entry), path);
        if (i % 2 == 1) {
            EXPECT_EQ(TextOf(texts, path).substr(0, 8), "        ");
        }
    }

    // Another spelling of a reported path finds that path's entry, right after a lookup of
    // another one as well.
    std::string upper = root + "/B.TXT";
    const std::vector<std::string> spellings = {root + "\\b.txt", root + "/b.txt/", upper};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        IVexorStatusEntryPtr other;
        VEXOR_OK(entries->Item(B(root + "/a.txt"), &other));
        IVexorStatusEntryPtr entry;
        VEXOR_OK(entries->Item(B(spelling), &entry));
        EXPECT_EQ(PathOf(entry), root + "/b.txt");
    }
    IVexorStatusEntryPtr none;
    Outcome missing = Call(entries->Item(B(root + "/a.tx"), &none));
    EXPECT_EQ(missing.hr, E_INVALIDARG);
}

TEST_F(VexorTest, StatusWorkingCopyEntriesShareTheRepositoryButKeepTheirOwnPaths) {
    testsupport::Repository repo = MakeRepo();
    repo.Import({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}}, "trunk");
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "trunk");
    const std::string root = wc.Root().string();
    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(root), T, B(""), T, F, F, F, &status));
    IVexorStatusEntryMapPtr entries;
    com::check(status->Entries(&entries));

    std::string firstUuid;
    for (const std::string rel : {"", "/a.txt", "/sub", "/sub/b.txt"}) {
        const std::string path = root + rel;
        SCOPED_TRACE(path);
        IVexorStatusEntryPtr entry;
        VEXOR_OK(entries->Item(B(path), &entry));
        IVexorWcEntryPtr wcEntry;
        VEXOR_OK(entry->WcEntry(&wcEntry));
        ASSERT_TRUE(wcEntry);
        com::_bstr_t text;
        VEXOR_OK(wcEntry->Path(text.GetAddress()));
        EXPECT_EQ(text.str(), path);
        VEXOR_OK(wcEntry->Url(text.GetAddress()));
        EXPECT_EQ(text.str(), repo.Url("trunk" + rel));
        VEXOR_OK(wcEntry->RepositoryRoot(text.GetAddress()));
        EXPECT_EQ(text.str(), repo.Url());
        VEXOR_OK(wcEntry->RepositoryUuid(text.GetAddress()));
        EXPECT_EQ(text.str().size(), 36u);
        if (firstUuid.empty())
            firstUuid = text.str();
        EXPECT_EQ(text.str(), firstUuid);
        VEXOR_OK(wcEntry->CommittedDate(text.GetAddress()));
        EXPECT_FALSE(text.str().empty());
    }
}

} // namespace
} // namespace vexortest
