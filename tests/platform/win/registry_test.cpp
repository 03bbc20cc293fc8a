// The Win32-shaped registry calls against real hive files.
#include "tests/platform/win/registry_fixture.h"

#include <cstring>

using namespace regtest;
namespace fs = std::filesystem;

namespace {

// Four keys deep, so creating it in an empty hive also has to make Software, Zarnik Software and
// Halvyn64 on the way.
const char* const kSvnKey = "Software\\Zarnik Software\\Halvyn64\\SVN";

} // namespace

// A failed open must leave no trace. The first half runs with no registry folder at all, the
// second with a hive that holds just the key Software.
TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatesNothing) {
    // The folder is named here but not made, so finding it afterwards would mean that the open had
    // created it.
    const fs::path folder = Path("no-registry-yet");
    sandbox().Env().Set("ZARNIK_REGISTRY_DIR", folder.string());

    // A non-null start value gives the null check below its meaning: a failed open has to clear
    // the handle, not merely leave it as it was.
    HKEY h = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x10));
    EXPECT_EQ(win::RegOpenKeyExA(HKEY_CURRENT_USER, kSvnKey, 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(fs::exists(folder));

    Key software;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software", software), ERROR_SUCCESS);
    // The full text of the file is kept, so that a change of even one byte by a failed open shows
    // in the comparison below.
    const std::string before = testsupport::ReadFile(HiveFile());
    Key svn;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, kSvnKey, svn), ERROR_FILE_NOT_FOUND);
    // The same miss once more, this time relative to an open handle instead of a root.
    EXPECT_EQ(Open(software, "Zarnik Software", svn), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(testsupport::ReadFile(HiveFile()), before);
}

TEST_F(RegistryTest, CreateTellsANewKeyFromAnExistingOneAndMakesTheKeysAbove) {
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kSvnKey, key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kSvnKey, key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    Key parent;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zarnik Software", parent, KEY_ALL_ACCESS), ERROR_SUCCESS);
    // Zarnik Software was made on the way to SVN, not by a call of its own. A single child in the
    // list shows that the second create added no duplicate.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "Software\\Zarnik Software"),
              std::vector<std::string>{"Halvyn64"});

    // Relative to an open key, and an empty sub-key opens the key itself.
    Key sub;
    ASSERT_EQ(Create(parent, "Halvyn64\\DIFF", sub, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    Key same;
    ASSERT_EQ(Create(sub, "", same, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetString(same, "DIFFEXE", "diff"), ERROR_SUCCESS);
    // Reading by the full path from the root proves that the chain of handles, from parent to sub
    // to same, led to the one key in the tree.
    EXPECT_EQ(
        win::RegistryReadString(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn64\\DIFF", "DIFFEXE"),
        "diff");
}

TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheCaseTheyWereMadeWith) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Ärger", key), ERROR_SUCCESS);
    Key other;
    // The first letter differs in case too, so a comparison that folds ASCII letters alone would
    // miss this key.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\zarnik SOFTWARE\\äRGER", other), ERROR_SUCCESS);
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "software\\ZARNIK SOFTWARE\\ärger", other, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    Key software;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "software", software), ERROR_SUCCESS);
    // Opening and creating under other spellings has neither added a second key nor renamed the
    // first.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "software"), std::vector<std::string>{"Zarnik Software"});

    ASSERT_EQ(SetString(key, "InversLogic", "0"), ERROR_SUCCESS);
    // This write comes through another handle and another spelling, yet must land on the same
    // value: the data becomes 1 while the name stays InversLogic.
    ASSERT_EQ(SetString(other, "INVERSLOGIC", "1"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"InversLogic"});
    // Stored text includes its closing zero, so the one character is compared as two bytes.
    EXPECT_EQ(Query(key, "inverslogic").bytes, std::string("1", 2));
}

TEST_F(RegistryTest, MissingKeyMissingValueAndEmptyValueDiffer) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kSvnKey, key), ERROR_SUCCESS);
    // Neither number can be the right answer for the empty string below, so REG_SZ and 1 must have
    // been written by the call.
    DWORD type = 99, size = 77;
    EXPECT_EQ(win::RegQueryValueExA(key, "PLUGINSESSION_TIME", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(SetString(key, "Empty", ""), ERROR_SUCCESS);
    ASSERT_EQ(win::RegQueryValueExA(key, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // No characters plus the closing zero: an empty text takes one byte, not none.
    EXPECT_EQ(size, 1u);
    // Filled with letters first, so a zero in buf[0] can come from nowhere but the query.
    char buf[4] = "xyz";
    size = sizeof buf;
    ASSERT_EQ(win::RegQueryValueExA(key, "Empty", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(buf[0], '\0');
    // A value that is there but empty gives an empty string. A missing value and a missing key
    // both give nullopt, so this function does not tell those two apart.
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, kSvnKey, "Empty"), "");
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, kSvnKey, "Absent"), std::nullopt);
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "Software\\Absent", "Empty"), std::nullopt);

    // The key's default value exists only once it is set.
    EXPECT_EQ(Query(key, nullptr).rc, ERROR_FILE_NOT_FOUND);
    // An empty name when writing and a null name when querying mean the same default value. Its
    // eight bytes are seven letters and the closing zero.
    ASSERT_EQ(SetString(key, "", "default"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr).bytes, std::string("default", 8));
}

// The size argument works both ways: it carries the buffer's capacity in and the number of bytes
// needed out, whether or not the data fitted.
TEST_F(RegistryTest, QueryGivesTheSizeFirstAndRefusesABufferTooSmall) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kSvnKey, key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "DIFFEXE", "/usr/bin/diff"), ERROR_SUCCESS); // 13 characters
    ASSERT_EQ(SetDword(key, "Count", 10), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    ASSERT_EQ(win::RegQueryValueExA(key, "DIFFEXE", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The 13 characters and the closing zero.
    EXPECT_EQ(size, 14u);
    // With all the out pointers null, the call just answers whether the value is there.
    EXPECT_EQ(win::RegQueryValueExA(key, "DIFFEXE", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    struct Case {
        DWORD bufferSize;
        LONG rc;
    };
    // 13 bytes would hold the text but not its zero, so that buffer must be refused. 14 is the
    // exact fit, and 100 shows that size comes back as the bytes used instead of staying at the
    // capacity.
    for (const Case& c : {Case{0, ERROR_MORE_DATA}, Case{13, ERROR_MORE_DATA}, Case{14, ERROR_SUCCESS},
                          Case{100, ERROR_SUCCESS}}) {
        SCOPED_TRACE(c.bufferSize);
        // An empty vector may hand out a null pointer, and a null buffer is a plain question for
        // the size, which succeeds. One byte of storage keeps the case of size 0 a real buffer
        // that is too small.
        std::vector<char> buf(std::max<DWORD>(c.bufferSize, 1), '#');
        size = c.bufferSize;
        EXPECT_EQ(win::RegQueryValueExA(key, "DIFFEXE", nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()),
                                        &size),
                  c.rc);
        EXPECT_EQ(size, 14u);
        if (c.rc == ERROR_SUCCESS) {
            EXPECT_STREQ(buf.data(), "/usr/bin/diff");
        }
    }

    DWORD n = 0;
    // A number has no closing zero: four bytes are enough, and read straight into a DWORD they
    // give 10.
    size = sizeof n;
    ASSERT_EQ(win::RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<LPBYTE>(&n), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(n, 10u);
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrderAndSubKeysAreKeptByName) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn\\SVN\\KNOWNROOTS", key),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "0", "file:///srv/a"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "1", "file:///srv/b"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "2", "c"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, "10", 7), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "1", "svn://host/b"), ERROR_SUCCESS); // keeps its place
    // The value 10 was added last and stays last. Sorting by text would have put it between 1 and
    // 2.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"0", "1", "2", "10"}));

    char name[8];
    DWORD nameLen = sizeof name, type = 0, size = 0;
    // The name length goes in as the capacity, with room for the zero, and comes out without it: 8
    // becomes 1. The data size does count the zero.
    ASSERT_EQ(win::RegEnumValueA(key, 1, name, &nameLen, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "1");
    EXPECT_EQ(nameLen, 1u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof "svn://host/b");
    char data[4];
    size = sizeof data;
    // The call before left 1 in nameLen, too little for even this name with its zero, so the
    // capacity has to be set again. The data buffer of 4 bytes is then the sole reason for the
    // refusal, and size still reports the 13 that are needed.
    nameLen = sizeof name;
    EXPECT_EQ(
        win::RegEnumValueA(key, 1, name, &nameLen, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof "svn://host/b");
    nameLen = 2; // "10" needs three characters with its zero
    EXPECT_EQ(win::RegEnumValueA(key, 3, name, &nameLen, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    nameLen = sizeof name;
    // Four values have the indices 0 to 3, so 4 is the first one past the end, which is how a
    // caller's loop learns to stop.
    EXPECT_EQ(win::RegEnumValueA(key, 4, name, &nameLen, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    Key parent;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn\\SVN", parent, KEY_ALL_ACCESS),
              ERROR_SUCCESS);
    // Made out of order and in mixed case. The list is sorted without regard to case: Alpha
    // precedes ALPHA2 because it is its beginning, and KNOWNROOTS, made before the others, comes
    // last. A plain byte order would put ALPHA2 first.
    for (const char* sub : {"beta", "ALPHA2", "Alpha", "gamma"}) {
        Key k;
        ASSERT_EQ(Create(parent, sub, k), ERROR_SUCCESS);
    }
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn\\SVN"),
              (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma", "KNOWNROOTS"}));

    // A null pointer marks an answer that is not wanted.
    DWORD subkeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(win::RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values,
                                    nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 5u);
    // KNOWNROOTS is the longest name, with ten characters; the closing zero is not counted.
    EXPECT_EQ(maxSub, 10u);
    // The four values belong to KNOWNROOTS, and a key does not count the values of its sub-keys.
    EXPECT_EQ(values, 0u);
    ASSERT_EQ(win::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                    &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 4u);
    EXPECT_EQ(maxName, 2u);
    EXPECT_EQ(maxData, sizeof "file:///srv/a");
}

TEST_F(RegistryTest, DeletesValues) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "A\\B", key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "v", "x"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "w", "y"), ERROR_SUCCESS);
    // V and v are one name for deleting as well. Deleting it again has to report that nothing was
    // there, and w must survive both calls.
    EXPECT_EQ(win::RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "v").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"w"});
}

// The handles stay open while other processes alter the hive, so the results show whether a handle
// answers from the file as it is now or from what it saw earlier.
TEST_F(RegistryTest, AHandleSeesWhatAnotherProcessChanges) {
    Key key, sub;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Shared\\Key", key), ERROR_SUCCESS);
    ASSERT_EQ(Create(key, "Sub", sub), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "v", "mine"), ERROR_SUCCESS);

    // The child reports through its exit code, because a failed expectation inside another process
    // would not count in this one.
    const pid_t writer = StartChild([] {
        return win::RegistryWriteString(HKEY_CURRENT_USER, "shared\\key", "v", "theirs") == ERROR_SUCCESS ? 0
                                                                                                          : 1;
    });
    ASSERT_EQ(WaitChild(writer), 0);
    EXPECT_EQ(Query(key, "v").bytes, std::string("theirs", 7));

    // Another program takes the keys out of the file: handles on them find them gone.
    const pid_t remover =
        StartChild([] { return RemoveFromHive(HKEY_CURRENT_USER, "shared") == ERROR_SUCCESS ? 0 : 1; });
    ASSERT_EQ(WaitChild(remover), 0);
    // Through an old handle the loss reads as ERROR_KEY_DELETED, whereas opening by path below
    // gives a plain ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Query(key, "v").rc, ERROR_KEY_DELETED);
    EXPECT_EQ(SetString(key, "v", "x"), ERROR_KEY_DELETED);
    char name[16];
    DWORD len = sizeof name;
    // The key behind sub went away together with the key above it, so the deeper handle has to
    // fail too.
    EXPECT_EQ(win::RegEnumValueA(sub, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    Key k;
    // Create normally makes the keys above as well. Here that would bring the removed path back to
    // life, so it must refuse.
    EXPECT_EQ(Create(sub, "D", k), ERROR_KEY_DELETED);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Shared", k), ERROR_FILE_NOT_FOUND); // nothing came back
    // A handle has to be given back even when its key is gone, so closing it still succeeds.
    EXPECT_EQ(win::RegCloseKey(key.release()), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AHandleMayDoOnlyWhatItWasOpenedFor) {
    Key full;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "K", full), ERROR_SUCCESS);
    ASSERT_EQ(SetString(full, "v", "1"), ERROR_SUCCESS);
    Key existing;
    ASSERT_EQ(Create(full, "Existing", existing), ERROR_SUCCESS);

    Key reader;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "K", reader, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(SetString(reader, "v", "2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(win::RegDeleteValueA(reader, "v"), ERROR_ACCESS_DENIED);
    // Neither of the two refused calls may have touched the value.
    EXPECT_EQ(Query(reader, "v").bytes, std::string("1", 2));
    Key sub;
    DWORD disposition = 0;
    EXPECT_EQ(Create(reader, "New", sub), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "K\\New", sub), ERROR_FILE_NOT_FOUND);
    // The right to make sub-keys matters when there is something to make. This key exists, under
    // another spelling, so a reader may get it through create as well.
    EXPECT_EQ(Create(reader, "existing", sub, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    Key writer;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "K", writer, KEY_SET_VALUE), ERROR_SUCCESS);
    // The right to set values does not bring the right to read them.
    EXPECT_EQ(Query(writer, "v").rc, ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetString(writer, "v", "3"), ERROR_SUCCESS);

    Key generic;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "K", generic, 0x80000000u /* GENERIC_READ */), ERROR_SUCCESS);
    // The 3 was stored through the write-only handle, so this also confirms that its write took
    // effect.
    EXPECT_EQ(Query(generic, "v").bytes, std::string("3", 2));
}

TEST_F(RegistryTest, UnknownAndClosedHandlesAreRefused) {
    HKEY h = nullptr;
    ASSERT_EQ(
        win::RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(win::RegCloseKey(h), ERROR_SUCCESS);
    // h keeps its old number after the close, so this call and the two after it present a stale
    // handle.
    EXPECT_EQ(win::RegCloseKey(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Query(h, "v").rc, ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(h, "v", "x"), ERROR_INVALID_HANDLE);

    // A predefined root on Windows, but refused here just like null and a made-up number.
    const HKEY classesRoot = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
    for (HKEY bad :
         {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)), classesRoot}) {
        Key k;
        EXPECT_EQ(Open(bad, "K", k), ERROR_INVALID_HANDLE);
        EXPECT_EQ(Create(bad, "K", k), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetString(bad, "v", "x"), ERROR_INVALID_HANDLE);
    }
    // A predefined root is not something a caller opened, yet closing it counts as success.
    EXPECT_EQ(win::RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AKeyOwnerClosesItsKeyWhenItGoesOrIsClosed) {
    HKEY seen = nullptr;
    {
        win::UniqueKey key;
        ASSERT_EQ(win::RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       key.Out(), nullptr),
                  ERROR_SUCCESS);
        // The raw handle is copied out so that it can be tried once the owner is gone. If closing
        // it is then refused, the owner has already done so.
        seen = key.Get();
        EXPECT_EQ(SetString(seen, "v", "x"), ERROR_SUCCESS);
    }
    EXPECT_EQ(win::RegCloseKey(seen), ERROR_INVALID_HANDLE);

    win::UniqueKey key;
    ASSERT_EQ(win::RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    seen = key.Get();
    key.Close();
    // Close also empties the owner, so Get cannot hand out the dead handle.
    EXPECT_EQ(key.Get(), nullptr);
    EXPECT_EQ(win::RegCloseKey(seen), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SubKeyPathsMustNameEveryKey) {
    struct Case {
        const char* path;
        LONG rc;
    };
    // A separator with no name before it makes the path bad, whether it leads, is doubled or
    // stands alone. A line break inside a name is a different error, and one separator at the very
    // end is accepted.
    for (const Case& c : {Case{"\\Software", ERROR_BAD_PATHNAME},
                          Case{"Software\\\\Zarnik", ERROR_BAD_PATHNAME}, Case{"\\", ERROR_BAD_PATHNAME},
                          Case{"Two\nLines", ERROR_INVALID_PARAMETER}, Case{"Software\\", ERROR_SUCCESS}}) {
        SCOPED_TRACE(c.path);
        Key k;
        // Create comes first so that the good path has a key to open. For a bad path, open must
        // give the same error as create and not claim that the key was merely not found.
        EXPECT_EQ(Create(HKEY_CURRENT_USER, c.path, k), c.rc);
        EXPECT_EQ(Open(HKEY_CURRENT_USER, c.path, k), c.rc);
    }
    // Software comes from the last case. Nothing else may be listed, such as a key without a name
    // or one called Two.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
}

TEST_F(RegistryTest, EachHiveIsItsOwnFile) {
    const char* run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_EQ(win::RegistryWriteString(HKEY_LOCAL_MACHINE, run, "ZarnikTillet", "/opt/zarnik/tillet"),
              ERROR_SUCCESS);
    EXPECT_EQ(win::RegistryReadString(HKEY_LOCAL_MACHINE, run, "ZarnikTillet"), "/opt/zarnik/tillet");
    // The same path under the other root finds nothing, and the check further down shows that
    // looking did not create that root's file.
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, run, "ZarnikTillet"), std::nullopt);
    EXPECT_EQ(HiveFile(HKEY_LOCAL_MACHINE), Path("registry/HKEY_LOCAL_MACHINE.reg"));
    EXPECT_TRUE(fs::exists(HiveFile(HKEY_LOCAL_MACHINE)));
    EXPECT_FALSE(fs::exists(HiveFile(HKEY_CURRENT_USER)));

    // An empty value is not a missing one.
    ASSERT_EQ(win::RegistryWriteString(HKEY_LOCAL_MACHINE, run, "ZarnikTillet", ""), ERROR_SUCCESS);
    EXPECT_EQ(win::RegistryReadString(HKEY_LOCAL_MACHINE, run, "ZarnikTillet"), "");
}

TEST_F(RegistryTest, TheFolderComesFromTheEnvironmentOfEachCall) {
    struct Case {
        std::optional<std::string> registryDir, xdg, home;
        std::string expected;
    };
    const std::string root = sandbox().Root().string();
    // ZARNIK_REGISTRY_DIR wins and is taken as it stands. Next comes XDG_CONFIG_HOME with
    // zarnik-registry below it, then HOME with .config/zarnik-registry. An empty first setting
    // counts as missing, and a relative XDG_CONFIG_HOME is passed over.
    const std::vector<Case> cases = {
        {root + "/chosen", root + "/xdg", root + "/home", root + "/chosen"},
        {std::nullopt, root + "/xdg", root + "/home", root + "/xdg/zarnik-registry"},
        {"", root + "/xdg", root + "/home", root + "/xdg/zarnik-registry"},
        {std::nullopt, std::nullopt, root + "/home", root + "/home/.config/zarnik-registry"},
        {std::nullopt, "relative/xdg", root + "/home", root + "/home/.config/zarnik-registry"},
    };
    // The cases run in one process, so a folder worked out once and then remembered would send the
    // later ones to the wrong place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        sandbox().Env().Set("ZARNIK_REGISTRY_DIR", c.registryDir);
        sandbox().Env().Set("XDG_CONFIG_HOME", c.xdg);
        sandbox().Env().Set("HOME", c.home);
        // The text stored is the expected folder itself, so an answer from a different folder's
        // hive would not match.
        ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, "K", "where", c.expected), ERROR_SUCCESS);
        EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "K", "where"), c.expected);
        EXPECT_TRUE(fs::exists(c.expected + "/HKEY_CURRENT_USER.reg"));
    }
}

TEST_F(RegistryTest, ReadStringTakesOnlyTextValues) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "K", key), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, "n", 1), ERROR_SUCCESS);
    // Six bytes: ab, a zero, cd, a zero. Reading stops at the first zero, so cd is dropped.
    ASSERT_EQ(SetBytes(key, "cut", REG_SZ, std::string("ab\0cd\0", 6)), ERROR_SUCCESS);
    // Stored with no closing zero at all, so the reader has to go by the stored size to find the
    // end.
    ASSERT_EQ(SetBytes(key, "bare", REG_SZ, "no zero"), ERROR_SUCCESS);
    // Eight characters and a zero. The text comes back with %HOME% still in it, so expanding it is
    // left to the caller.
    ASSERT_EQ(SetBytes(key, "expand", REG_EXPAND_SZ, std::string("%HOME%/x\0", 9)), ERROR_SUCCESS);
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "K", "n"), std::nullopt);
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "K", "cut"), "ab");
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "K", "bare"), "no zero");
    EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "K", "expand"), "%HOME%/x");
}
