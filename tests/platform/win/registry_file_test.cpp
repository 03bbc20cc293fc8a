// The hive files themselves: their text, what survives a round trip through
// them, hand-written files, and damaged ones.
#include "tests/platform/win/registry_fixture.h"
#include "tests/support/frozen_folder.h"
#include "tests/support/stderr_capture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace regtest;
using testsupport::FrozenFolder;
using testsupport::StderrCapture;
namespace fs = std::filesystem;

namespace {

// Checks the bytes of the hive file against what the registry calls store and return, in both
// directions. Some tests write through the calls, use Touch to force a fresh parse, and query
// again. Others put text straight into the file and look at the return codes, the message on
// stderr and the files set aside. kHeader serves both sides: it is expected at the front of a
// written hive and put in front of damaged ones so that parsing gets past it. CorruptCopies finds
// the files set aside, and the tests on readable hives expect it to find none.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

std::vector<fs::path> CorruptCopies(const fs::path& hive) {
    // Looks in the hive's own folder for names that start with the hive's file name and
    // ".corrupt-"; rfind with position 0 can match only at the start. The folder has to exist, as
    // this form of directory_iterator throws otherwise.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(hive.parent_path()))
        if (e.path().filename().string().rfind(hive.filename().string() + ".corrupt-", 0) == 0)
            found.push_back(e.path());
    // Directory order is unspecified, so sorting gives callers a stable list.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Pins the exact text of a written hive. Each missing parent in the created path gets a section of
// its own, and values stay in the order they were set. Empty is created last but expected before
// Software, so sub-keys do not follow creation order.
TEST_F(RegistryTest, TheHiveReadsLikeARegExport) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn64\\SVN", key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "CHECKOUTREADONLY", "0"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "", "the default"), ERROR_SUCCESS);
    // Holds the three characters that need escaping: the quote and the backslash each gain a
    // backslash, and the newline becomes a backslash and an n, which keeps the value on one line.
    ASSERT_EQ(SetString(key, "Quote", "say \"hi\"\\\n"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, "Count", 10), ERROR_SUCCESS);
    // The explicit length keeps the zero byte, where a plain literal would end. The same goes for
    // the list below, whose 5 bytes come out as 61,00,62,00,00.
    ASSERT_EQ(SetBytes(key, "Blob", REG_BINARY, std::string("\x01\x00\xff", 3)), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "List", REG_MULTI_SZ, std::string("a\0b\0\0", 5)), ERROR_SUCCESS);
    Key empty;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Empty", empty), ERROR_SUCCESS);

    EXPECT_EQ(testsupport::ReadFile(HiveFile()),
              kHeader + "[HKEY_CURRENT_USER]\n\n"
                        "[HKEY_CURRENT_USER\\Empty]\n\n"
                        "[HKEY_CURRENT_USER\\Software]\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Zarnik Software]\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Zarnik Software\\Halvyn64]\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Zarnik Software\\Halvyn64\\SVN]\n"
                        "\"CHECKOUTREADONLY\"=\"0\"\n"
                        "@=\"the default\"\n"
                        "\"Quote\"=\"say \\\"hi\\\"\\\\\\n\"\n"
                        "\"Count\"=dword:0000000a\n"
                        "\"Blob\"=hex:01,00,ff\n"
                        "\"List\"=hex(7):61,00,62,00,00\n"
                        "\n");
    // Only the owner reads a user's settings; a hive keeps the mode it was given.
    struct stat st {};
    ASSERT_EQ(::stat(HiveFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Gives the file a mode other than the 0600 it was created with, so the write that follows
    // would show a reset to the default.
    ASSERT_EQ(::chmod(HiveFile().c_str(), 0640), 0);
    ASSERT_EQ(SetString(key, "CHECKOUTREADONLY", "1"), ERROR_SUCCESS);
    ASSERT_EQ(::stat(HiveFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(RegistryTest, AwkwardTextsSurviveTheFile) {
    // Most of these look like the file's own syntax: section heads, comments, the @ of the default
    // value, typed data, or the quotes and backslashes that delimit and escape. Others test line
    // ends, outer spaces and bytes that are not valid UTF-8. Each has to come back byte for byte.
    const std::vector<std::string> texts = {
        "plain",
        "with \"quotes\" inside",
        "C:\\Program Files\\Zarnik\\",
        "\\",
        "\"",
        "two\nlines",
        "crlf\r\nline ends\r\n",
        "\n",
        "\ttab and trailing space ",
        " ",
        "",
        "Zürich – 日本語 😀",
        "[HKEY_CURRENT_USER\\Not\\A\\Section]",
        "\"=\"",
        "; not a comment",
        "@",
        "hex:01,02",
        "dword:00000001",
        "\x01\x7f control bytes",
        "\xff\xfe not UTF-8",
    };
    // Starts before the first registry call, so a complaint about the hive at any point in the
    // test is caught.
    StderrCapture capture(Path("stderr.txt"));
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Texts", key), ERROR_SUCCESS);
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(SetString(key, ("data" + std::to_string(i)).c_str(), texts[i]), ERROR_SUCCESS);
        // Each text also serves as a value name, with its index as data. The empty one is left out
        // because an empty name means the key's default value.
        if (!texts[i].empty()) {
            ASSERT_EQ(SetString(key, texts[i].c_str(), std::to_string(i)), ERROR_SUCCESS);
        }
    }
    const std::vector<std::string> keyNames = {"Key with ] and [", "\"quoted\"", " spaced ", "Ünïcødé ключ",
                                               "=;@"};
    for (const std::string& name : keyNames) {
        Key sub;
        ASSERT_EQ(Create(key, name.c_str(), sub), ERROR_SUCCESS);
        ASSERT_EQ(SetString(sub, "name", name), ERROR_SUCCESS);
    }

    // Without this the queries could be answered from what was parsed earlier, and the escaping in
    // the file would go untested.
    Touch();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const Data d = Query(key, ("data" + std::to_string(i)).c_str());
        ASSERT_EQ(d.rc, ERROR_SUCCESS);
        EXPECT_EQ(d.type, REG_SZ);
        EXPECT_EQ(d.bytes, texts[i] + '\0');
        if (!texts[i].empty()) {
            EXPECT_EQ(Query(key, texts[i].c_str()).bytes, std::to_string(i) + '\0');
        }
    }
    // All 20 texts are stored as data and 19 of them as names too, so 2 * 20 - 1 = 39 values. A
    // name misread as another would lower the count.
    EXPECT_EQ(ValueNames(key).size(), 2 * texts.size() - 1);
    std::vector<std::string> sorted = SubkeyNames(HKEY_CURRENT_USER, "Texts");
    // Both lists are sorted because this test is about the spelling of the names, not their order
    // in the file.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = keyNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (const std::string& name : keyNames)
        EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "Texts\\" + name, "name"), name);
    EXPECT_EQ(capture.Finish().find(HiveFile().string()), std::string::npos); // nothing reported
    EXPECT_TRUE(CorruptCopies(HiveFile()).empty());
}

TEST_F(RegistryTest, EveryTypeKeepsItsExactBytes) {
    struct Case {
        DWORD type;
        std::string bytes;
    };
    // Pairs types with data that does not fit their usual form: strings with no final zero or with
    // one inside, a REG_DWORD of 2 bytes, empty data and a type number without a name. The type
    // and length must return unchanged, with no zero added or cut. Lengths are given wherever the
    // bytes contain a zero.
    const std::vector<Case> cases = {
        {REG_SZ, std::string("abc\0", 4)},
        {REG_SZ, "stored without its zero"},
        {REG_SZ, std::string("zero\0inside\0", 12)},
        {REG_SZ, ""},
        {REG_BINARY, std::string("\0\x01\xff", 3)},
        {REG_BINARY, ""},
        {REG_DWORD, std::string("\x0a\0\0\x80", 4)},
        {REG_DWORD, std::string("\x01\x02", 2)},
        {REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {REG_EXPAND_SZ, std::string("%HOME%\0", 7)},
        {REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {REG_NONE, "none"},
        {0x12345678u, "odd type"},
    };
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Types", key), ERROR_SUCCESS);
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(SetBytes(key, std::to_string(i).c_str(), cases[i].type, cases[i].bytes), ERROR_SUCCESS);
    Touch();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Data d = Query(key, std::to_string(i).c_str());
        ASSERT_EQ(d.rc, ERROR_SUCCESS);
        EXPECT_EQ(d.type, cases[i].type);
        EXPECT_EQ(d.bytes, cases[i].bytes);
    }
}

TEST_F(RegistryTest, ReadsAHandWrittenHive) {
    fs::create_directories(HiveFile().parent_path());
    // Packs the liberties of a hand-edited file into one text: a byte order mark, CRLF line ends,
    // a comment, a short dword, hex data continued over two lines, stray spaces, and a section
    // repeated in another letter case.
    testsupport::WriteFile(HiveFile(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                       "\r\n"
                                       "; written by hand\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                                       "\"Name\"=\"value\"\r\n"
                                       "\"Num\"=dword:FFFF\r\n"
                                       "\"Long\"=hex:01,02,\\\r\n"
                                       "  03,04\r\n"
                                       "@=\"def\"\r\n"
                                       "\r\n"
                                       "[hkey_current_user\\software\\HAND]   \r\n"
                                       "\"Name\"=\"second wins\"\r\n"
                                       "  \"Indented\" = \"ok\"\r\n"
                                       "\"Expand\"=hex(2):25,00\r\n");
    // Kept as a lambda because it runs twice: on the text as written by hand, then on the file as
    // the registry has rewritten it.
    auto check = [] {
        Key key;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Hand", key), ERROR_SUCCESS);
        // The repeated section adds to the first one. Name keeps its first place although its data
        // is replaced, and the empty name is the @ line.
        EXPECT_EQ(ValueNames(key),
                  (std::vector<std::string>{"Name", "Num", "Long", "", "Indented", "Expand"}));
        EXPECT_EQ(Query(key, "Name").bytes, std::string("second wins", 12));
        const Data num = Query(key, "Num");
        EXPECT_EQ(num.type, REG_DWORD);
        // FFFF is padded to 0000ffff and stored low byte first, giving ff ff 00 00.
        EXPECT_EQ(num.bytes, std::string("\xff\xff\0\0", 4));
        const Data bin = Query(key, "Long");
        EXPECT_EQ(bin.type, REG_BINARY);
        EXPECT_EQ(bin.bytes, std::string("\x01\x02\x03\x04", 4));
        EXPECT_EQ(Query(key, "").bytes, std::string("def", 4));
        EXPECT_EQ(Query(key, "Indented").bytes, std::string("ok", 3));
        const Data expand = Query(key, "Expand");
        EXPECT_EQ(expand.type, REG_EXPAND_SZ);
        EXPECT_EQ(expand.bytes, std::string("%\0", 2));
        // One entry shows that Hand and HAND are the same key, under the spelling met first.
        EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{"Hand"});
    };
    check();
    // A change rewrites the file in its own form and keeps everything.
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, "Other", "v", "1"), ERROR_SUCCESS);
    // The hand-written file began with a byte order mark, so finding the header at the very start
    // proves that it was rewritten.
    EXPECT_EQ(testsupport::ReadFile(HiveFile()).substr(0, kHeader.size()), kHeader);
    Touch();
    check();
    EXPECT_TRUE(CorruptCopies(HiveFile()).empty());
}

TEST_F(RegistryTest, AnEmptyFileIsAnEmptyHive) {
    for (const char* text :
         {"", "\n\n", "Windows Registry Editor Version 5.00\n", "REGEDIT4\n\n; nothing\n"}) {
        SCOPED_TRACE(text);
        testsupport::WriteFile(HiveFile(), text);
        Key key;
        // An answer of not found, rather than corrupt, shows that the text was accepted as a hive
        // with no keys. The texts range from no header at all to the older REGEDIT4 one.
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "K", key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
        EXPECT_TRUE(CorruptCopies(HiveFile()).empty());
    }
}

TEST_F(RegistryTest, ADamagedHiveIsReportedAndKeptAside) {
    const std::string section = kHeader + "[HKEY_CURRENT_USER\\A]\n";
    struct Case {
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"[HKEY_CURRENT_USER]\n", 1},
        {section + "this is not a value\n", 4},
        {section + "\"name\"=\"no closing quote\n", 4},
        {section + "\"name\"=\"bad \\q escape\"\n", 4},
        {section + "\"name\"=\"v\" trailing\n", 4},
        {section + "\"name\"\n", 4},
        {section + "\"name\"=dword:123456789\n", 4},
        {section + "\"name\"=hex:01,zz\n", 4},
        {section + "\"name\"=hex(x):01\n", 4},
        {section + "\"name\"=hex:01,\\\n", 4},
        {section + "\"name\"=unknown:1\n", 4},
        {kHeader + "\"name\"=\"before any section\"\n", 3},
        {kHeader + "[HKEY_LOCAL_MACHINE\\A]\n", 3},
        {kHeader + "[HKEY_CURRENT_USER\\A\n", 3},
        {kHeader + "[HKEY_CURRENT_USER\\\\A]\n", 3},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0 binary",
                     17),
         1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const fs::path folder = Path("damaged-" + std::to_string(i));
        // Moves the registry to a new folder for each case, and HiveFile follows because it asks
        // for the path on every call. Exactly one damaged copy can therefore be expected each
        // time.
        sandbox().Env().Set("ZARNIK_REGISTRY_DIR", folder.string());
        testsupport::WriteFile(HiveFile(), cases[i].text);

        Key key;
        StderrCapture capture(Path("stderr-" + std::to_string(i) + ".txt"));
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "A", key), ERROR_REGISTRY_CORRUPT);
        const std::string problem = capture.Finish();
        EXPECT_NE(problem.find(HiveFile().string()), std::string::npos) << problem;
        EXPECT_NE(problem.find("line " + std::to_string(cases[i].line) + ":"), std::string::npos) << problem;
        const std::vector<fs::path> copies = CorruptCopies(HiveFile());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(problem.find(copies[0].string()), std::string::npos) << problem;
        EXPECT_EQ(testsupport::ReadFile(copies[0]), cases[i].text);
        // The damaged file was moved, not copied, which is why the next Open finds no key instead
        // of failing again.
        EXPECT_FALSE(fs::exists(HiveFile()));

        // The registry goes on empty, and the damaged copy stays as it was.
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "A", key), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, "A", "v", "new"), ERROR_SUCCESS);
        EXPECT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, "A", "v"), "new");
        EXPECT_EQ(testsupport::ReadFile(copies[0]), cases[i].text);
    }
}

TEST_F(RegistryTest, AWriteToADamagedHiveFailsAndEveryDamagedCopyIsKept) {
    const std::string first = kHeader + "[HKEY_CURRENT_USER\\A]\ngarbage one\n";
    const std::string second = kHeader + "[HKEY_CURRENT_USER\\A]\ngarbage two\n";
    testsupport::WriteFile(HiveFile(), first);
    EXPECT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, "A", "v", "x"), ERROR_REGISTRY_CORRUPT);
    EXPECT_FALSE(fs::exists(HiveFile())); // the refused write made no new hive

    // Damages the hive a second time, now met by a create instead of a write. The second copy
    // needs a name of its own, or it would replace the first.
    testsupport::WriteFile(HiveFile(), second);
    Key key;
    EXPECT_EQ(Create(HKEY_CURRENT_USER, "A\\B", key), ERROR_REGISTRY_CORRUPT);
    const std::vector<fs::path> copies = CorruptCopies(HiveFile());
    ASSERT_EQ(copies.size(), 2u);
    // Compares contents as a set, so the test does not depend on which copy sorts first.
    std::set<std::string> contents;
    for (const fs::path& p : copies)
        contents.insert(testsupport::ReadFile(p));
    EXPECT_EQ(contents, (std::set<std::string>{first, second}));
}

TEST_F(RegistryTest, ADamagedHiveThatCannotBeMovedIsLeftAlone) {
    const std::string text = kHeader + "garbage\n";
    testsupport::WriteFile(HiveFile(), text);
    {
        // A folder that cannot change keeps the hive from being renamed. The enclosing block ends
        // this object's life before the final checks.
        const FrozenFolder frozen(HiveFile().parent_path());
        if (!frozen.ok())
            GTEST_SKIP() << "this file system cannot make a folder unchangeable";
        Key key;
        StderrCapture capture(Path("stderr.txt"));
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "A", key), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, "A", "v", "x"), ERROR_REGISTRY_CORRUPT);
        // Asks a third time because the damaged file is still in place: each call has to refuse
        // again, and none may carry on with an empty registry as happens after a successful move.
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "A", key), ERROR_REGISTRY_CORRUPT);
        const std::string problem = capture.Finish();
        EXPECT_NE(problem.find("left as it is"), std::string::npos) << problem;
    }
    // The refused write must not have touched the file either, so its text is still the damaged
    // original.
    EXPECT_EQ(testsupport::ReadFile(HiveFile()), text);
    EXPECT_TRUE(CorruptCopies(HiveFile()).empty());
}
