// The remembered lists of roots and modules on the file-backed registry and in test mode, the
// split of a URL at a known root, and the module cache's additions.
#include "tests/provider/operations/urls_fixture.h"

#include "platform/win/registry.h"

#include <vector>

namespace urlstest {
namespace {

// Runs the option lists through real sessions and looks at what they left behind, reading the
// registry directly through StoredValues rather than trusting the session's own reader. A list has
// two storage forms, numbered registry values normally and one text under test mode, and the tests
// pin how each treats empty items and a list that already holds something. SplitKnownRoot then
// works on the stored roots in their order, while AddKnownModule works on a cache in memory that
// is shared under ProviderLock.
const std::string kRootsKey = std::string(LegacySettingsRoot) + "\\SVN\\KNOWNROOTS";

// Every value of a key as name, type and text, in enumeration order; nullopt when the key is missing.
struct StoredValue {
    std::string name;
    DWORD type;
    // Filled for REG_SZ only; for other types it stays empty, so a comparison sees just their name
    // and type.
    std::string text;
    bool operator==(const StoredValue&) const = default;
};

// Keeps a missing key (nullopt) apart from a key without values (an empty vector), a difference
// the tests below rely on.
std::optional<std::vector<StoredValue>> StoredValues(const std::string& key) {
    HKEY handle = nullptr;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<StoredValue> values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // RegEnumValueA overwrites both lengths with the sizes it found, so they must start again
        // at the full buffer size for each value.
        DWORD nameLength = sizeof name;
        BYTE data[1024];
        DWORD dataLength = sizeof data;
        DWORD type = 0;
        // Any failure ends the loop, not just running out of values, so a value must fit these
        // buffers to be seen.
        if (win::RegEnumValueA(handle, index, name, &nameLength, nullptr, &type, data, &dataLength) !=
            ERROR_SUCCESS)
            break;
        // The length counts the terminator if the writer stored one; a single trailing null is
        // dropped below, so "z" stored as two bytes compares equal to "z".
        std::string text(reinterpret_cast<const char*>(data), dataLength);
        if (type == REG_SZ && !text.empty() && text.back() == '\0')
            text.pop_back();
        values.push_back({std::string(name, nameLength), type, type == REG_SZ ? text : std::string()});
    }
    win::RegCloseKey(handle);
    return values;
}

using KnownLists = UrlSessionTest;

TEST_F(KnownLists, WrittenItemsAreNumberedValuesWithoutTheEmptyOnes) {
    COrbelCvs& session = NewSession();
    // The empty item uses up no number: the third item becomes value "1", not "2".
    EXPECT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {"svn://h/r", "", "file:///srv/a b"}));
    EXPECT_EQ(StoredValues(kRootsKey),
              (std::vector<StoredValue>{{"0", REG_SZ, "svn://h/r"}, {"1", REG_SZ, "file:///srv/a b"}}));
    // Nothing lands under the ordinary settings root.
    EXPECT_FALSE(StoredValues(std::string(SettingsRoot) + "\\SVN\\KNOWNROOTS"));

    // Another session (of the same user) reads them back, after what its list held already.
    COrbelCvs& other = NewSession();
    // The held item shows that reading from the registry appends instead of replacing.
    CStrList roots = {"held"};
    EXPECT_TRUE(other.GetOptionList("/SVN/KNOWNROOTS", roots));
    EXPECT_EQ(roots, (CStrList{"held", "svn://h/r", "file:///srv/a b"}));
}

TEST_F(KnownLists, AMissingListIsNoListAndReadingItCreatesNothing) {
    COrbelCvs& session = NewSession();
    CStrList modules = {"held"};
    EXPECT_FALSE(session.GetOptionList("/SVN/KNOWNMODULES", modules));
    EXPECT_EQ(modules, CStrList{"held"});
    EXPECT_FALSE(StoredValues(std::string(LegacySettingsRoot) + "\\SVN\\KNOWNMODULES"));
}

TEST_F(KnownLists, AWriteReplacesEveryValueAndAnEmptyListKeepsTheKey) {
    COrbelCvs& session = NewSession();
    ASSERT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {"a", "b", "c"}));
    // Values a user or an older version left: another name, another type.
    const DWORD number = 7;
    HKEY key = nullptr;
    ASSERT_EQ(win::RegOpenKeyExA(HKEY_CURRENT_USER, kRootsKey.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(win::RegSetValueExA(key, "count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                  sizeof number),
              ERROR_SUCCESS);
    // Two bytes: the letter and its terminator.
    ASSERT_EQ(win::RegSetValueExA(key, "extra", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_SUCCESS);
    win::RegCloseKey(key);

    // Only texts are items.
    CStrList read;
    EXPECT_TRUE(session.GetOptionList("/SVN/KNOWNROOTS", read));
    EXPECT_EQ(read, (CStrList{"a", "b", "c", "x"}));

    ASSERT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {"z"}));
    // Values "1" and "2", "count" and "extra" must all be gone, not just "0" overwritten.
    EXPECT_EQ(StoredValues(kRootsKey), (std::vector<StoredValue>{{"0", REG_SZ, "z"}}));
    ASSERT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {}));
    EXPECT_EQ(StoredValues(kRootsKey), std::vector<StoredValue>{});
    read = {"held"};
    // True because the key still exists, though it adds no items; a missing key gives false.
    EXPECT_TRUE(session.GetOptionList("/SVN/KNOWNROOTS", read));
    EXPECT_EQ(read, CStrList{"held"});
}

TEST_F(KnownLists, TestModeKeepsEveryItemInOneTextAndReplacesOnReading) {
    COrbelCvs& session = NewSession();
    TestMode = 1;
    EXPECT_TRUE(session.SetOptionList("/SVN/KNOWNMODULES", {"a", "", "b"}));
    CStr text;
    ASSERT_TRUE(FindTestSetting("/SVN/KNOWNMODULES", text));
    // Each item is followed by its own ";", which is how the empty one in the middle survives.
    EXPECT_EQ(text, "a;;b;");
    CStrList modules = {"held"};
    EXPECT_TRUE(session.GetOptionList("/SVN/KNOWNMODULES", modules));
    EXPECT_EQ(modules, (CStrList{"a", "", "b"}));
    // Nothing reaches the registry in test mode.
    EXPECT_FALSE(StoredValues(std::string(LegacySettingsRoot) + "\\SVN\\KNOWNMODULES"));

    struct Row {
        const char* stored;
        CStrList items;
    } rows[] = {
        {"a;b", {"a"}}, // text after the last ";" is no item
        {";", {""}},
        {"", {}},
        {";;x;", {"", "", "x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // Puts the raw text in place without SetOptionList, which ends each item with ";" and so
        // would not produce a text like "a;b".
        ASSERT_TRUE(ApplyTestSetting(0, "/SVN/KNOWNMODULES", row.stored));
        CStrList items = {"held"};
        EXPECT_TRUE(session.GetOptionList("/SVN/KNOWNMODULES", items));
        EXPECT_EQ(items, row.items);
    }
    CStrList untouched = {"held"};
    // This list was never stored in test mode, so the read fails and leaves the caller's items
    // alone.
    EXPECT_FALSE(session.GetOptionList("/SVN/KNOWNROOTS", untouched));
    EXPECT_EQ(untouched, CStrList{"held"});
}

TEST_F(KnownLists, SplitKnownRootTakesTheFirstRootThatOccurs) {
    COrbelCvs& session = NewSession();
    ASSERT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {"svn://h/r", "svn://h/r/sub", "file:///srv/repo"}));
    struct Row {
        const char* url;
        bool found;
        const char* urlAfter;
        const char* module;
    } rows[] = {
        {"svn://h/r/sub/m", true, "svn://h/r", "sub/m"}, // not the longest root: the first
        {"svn://h/r/m", true, "svn://h/r", "m"},
        {"svn://h/r", true, "svn://h/r", ""},
        {"file:///srv/repo/a/b/c", true, "file:///srv/repo", "a/b/c"},
        {"svn://h/rx/m", false, "svn://h/rx/m/", "kept"},
        {"SVN://H/R/m", false, "SVN://H/R/m/", "kept"},
        {"svn://other/m", false, "svn://other/m/", "kept"},
        {"", false, "/", "kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        CStr url = row.url;
        CStr module = "kept";
        EXPECT_EQ(session.SplitKnownRoot(url, module), row.found);
        EXPECT_EQ(url, row.urlAfter);
        EXPECT_EQ(module, row.module);
    }
}

TEST_F(KnownLists, SplitKnownRootWithoutRootsOrWithAnEmptyOneFirst) {
    COrbelCvs& session = NewSession();
    CStr url = "svn://h/r/m";
    CStr module = "kept";
    EXPECT_FALSE(session.SplitKnownRoot(url, module));
    EXPECT_EQ(url, "svn://h/r/m/");
    EXPECT_EQ(module, "kept");

    // Only test mode keeps an empty item; it occurs in every URL and ends the search.
    TestMode = 1;
    ASSERT_TRUE(session.SetOptionList("/SVN/KNOWNROOTS", {"", "svn://h/r"}));
    // Set afresh, since the first call left a slash at the end.
    url = "svn://h/r/m";
    EXPECT_FALSE(session.SplitKnownRoot(url, module));
    EXPECT_EQ(url, "svn://h/r/m/");
    EXPECT_EQ(module, "kept");
}

TEST_F(KnownLists, AddKnownModuleExtendsOnlyARootThatIsListedAlready) {
    COrbelCvs& session = NewSession();
    session.AddKnownModule("svn://h/r/mod");
    {
        // The lock is held just for this block and is released before AddKnownModule is called
        // again.
        CLockHolder hold(ProviderLock);
        EXPECT_TRUE(KnownModuleCache.empty());
        KnownModuleCache["SVN://H/r"] = {"old"};
    }
    // Scheme and host ignore letter case; the repository's folders do not.
    session.AddKnownModule("svn://h/r/mod");
    // Module names are told apart by letter case, so this joins "old" instead of counting as a
    // duplicate.
    session.AddKnownModule("svn://h/r/OLD");
    session.AddKnownModule("no slash at all");
    session.AddKnownModule("svn://h/other/x");
    // Not added: the folder "R" is not the listed "r".
    session.AddKnownModule("svn://h/R/x");
    CLockHolder hold(ProviderLock);
    ASSERT_EQ(KnownModuleCache.size(), 1u);
    EXPECT_EQ(KnownModuleCache.begin()->first, "SVN://H/r");
    EXPECT_EQ(KnownModuleCache.begin()->second, (ModuleNameSet{"OLD", "mod", "old"}));
}

} // namespace
} // namespace urlstest
