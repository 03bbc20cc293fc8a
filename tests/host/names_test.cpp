// The SCC names the host prints, and the numbers and names a script may write.
#include "host/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Pins the text conversions in both directions: numbers coming back from a provider become
// readable names, and words in a script become numbers. The describing functions have a fallback
// for values without a name, so output is never lost, while the parsing functions answer nullopt
// for text they can't fully read. The tests share no state and compare whole strings, so a change
// in order, separator or digit count breaks them.
TEST(HostNames, ResultCodes) {
    EXPECT_EQ(host::DescribeResult(0), "0 SCC_OK");
    EXPECT_EQ(host::DescribeResult(-15), "-15 SCC_E_NONSPECIFICERROR");
    EXPECT_EQ(host::DescribeResult(2), "2 SCC_I_OPERATIONCANCELED");
    EXPECT_EQ(host::DescribeResult(-31), "-31 SCC_E_BACKGROUNDGETINPROGRESS");
    EXPECT_EQ(host::DescribeResult(-32), "-32");
    EXPECT_EQ(host::DescribeResult(65539), "65539");
}

// Here the fallback carries a prefix, "message type 42", where result codes and capabilities fall
// back to the bare number.
TEST(HostNames, MessageTypes) {
    EXPECT_EQ(host::MessageTypeName(SCC_MSG_INFO), "SCC_MSG_INFO");
    EXPECT_EQ(host::MessageTypeName(SCC_MSG_STOPCANCEL), "SCC_MSG_STOPCANCEL");
    EXPECT_EQ(host::MessageTypeName(SCC_MSG_BACKGROUND_ON_MESSAGE), "SCC_MSG_BACKGROUND_ON_MESSAGE");
    EXPECT_EQ(host::MessageTypeName(SCC_MSG_RTN_CANCEL), "SCC_MSG_RTN_CANCEL");
    EXPECT_EQ(host::MessageTypeName(42), "message type 42");
}

// Names follow the bits from lowest to highest: 0x1003 is 0x1, 0x2 and 0x1000. Bits without a name
// are gathered into one hex number at the end, as 0x10000 is for 0x10801. The values 0 and -1 are
// matched whole; taken bit by bit, -1 would list every flag.
TEST(HostNames, FlagsAreDecodedBitByBit) {
    struct Case {
        LONG value;
        std::string status;
    };
    const Case cases[] = {
        {0, "0x00000000 SCC_STATUS_NOTCONTROLLED"},
        {-1, "0xFFFFFFFF SCC_STATUS_INVALID"},
        {0x1003, "0x00001003 SCC_STATUS_CONTROLLED|SCC_STATUS_CHECKEDOUT|SCC_STATUS_OUTBYUSER"},
        {0x10801, "0x00010801 SCC_STATUS_CONTROLLED|SCC_STATUS_MODIFIED|0x00010000"},
        {static_cast<LONG>(0xC0000000u), "0xC0000000 0xC0000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::StatusText(c.value), c.status);
    EXPECT_EQ(host::DirStatusText(3), "0x00000003 SCC_DIRSTATUS_CONTROLLED|SCC_DIRSTATUS_EMPTYPROJ");
    EXPECT_EQ(host::DirStatusText(0), "0x00000000 SCC_DIRSTATUS_NOTCONTROLLED");
    EXPECT_EQ(host::DirStatusText(-1), "0xFFFFFFFF SCC_DIRSTATUS_INVALID");
    // Bit 31 is a capability like the others, though it makes the LONG negative.
    EXPECT_EQ(host::CapabilitiesText(static_cast<LONG>(SCC_CAP_SCCFILE | SCC_CAP_TEXTOUT | SCC_CAP_REMOVE)),
              "0x80008001 SCC_CAP_REMOVE|SCC_CAP_TEXTOUT|SCC_CAP_SCCFILE");
}

// Change types are unsigned, so 0xFFFFFFFF falls back to 4294967295 rather than -1.
TEST(HostNames, NumberedNames) {
    EXPECT_EQ(host::ExtendedCapabilityName(5), "SCC_EXCAP_QUERYCHANGES");
    EXPECT_EQ(host::ExtendedCapabilityName(12), "12");
    EXPECT_EQ(host::ChangeTypeName(SCC_CHANGE_RENAMED_FROM), "SCC_CHANGE_RENAMED_FROM");
    EXPECT_EQ(host::ChangeTypeName(0xFFFFFFFFu), "4294967295");
}

TEST(HostNames, ScriptValues) {
    struct Case {
        const char* text;
        std::optional<LONG> value;
    };
    // Decimals must fit a signed 32-bit LONG, but hex is read as a bit pattern, so 0xFFFFFFFF
    // gives -1 while 2147483648 fails. A sign before hex is refused. Parts joined by | are
    // combined, 1 and 0x10 giving 0x11, and an empty part rejects the whole text.
    const Case cases[] = {
        {"0", 0},
        {"-15", -15},
        {"+7", 7},
        {"0x1000", 0x1000},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"0x80000000", static_cast<LONG>(0x80000000u)},
        {"2147483647", 2147483647},
        {"-2147483648", static_cast<LONG>(-2147483647 - 1)},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"-0x1", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"SCC_KEEP_CHECKEDOUT", SCC_KEEP_CHECKEDOUT},
        {"SCC_GET_ALL|SCC_GET_RECURSIVE", 3},
        {"SCC_GET_ALL|0x10", 0x11},
        {"SCC_E_NONSPECIFICERROR", -15},
        {"SCC_OPT_HASCANCELMODE", 3},
        {"SCC_EXCAP_REMOVE_DIR", 9},
        {"SCC_COMMAND_HISTORY", 7},
        {"SCC_GET_ALL|", std::nullopt},
        {"|1", std::nullopt},
        {"scc_get_all", std::nullopt},
        {"SCC_NO_SUCH_NAME", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::ParseValue(c.text), c.value) << c.text;
}

// A command can be a lower-case short word, the full constant name or a plain number; matching is
// case-sensitive, so "Get" fails.
TEST(HostNames, Commands) {
    EXPECT_EQ(host::ParseCommand("get"), SCC_COMMAND_GET);
    EXPECT_EQ(host::ParseCommand("SCC_COMMAND_UNCHECKOUT"), SCC_COMMAND_UNCHECKOUT);
    EXPECT_EQ(host::ParseCommand("options"), SCC_COMMAND_OPTIONS);
    EXPECT_EQ(host::ParseCommand("12"), 12);
    EXPECT_EQ(host::ParseCommand("Get"), std::nullopt);
}

// Control characters are escaped, but a backslash is left single to keep Windows paths readable,
// so the result can't be reliably turned back. Bytes of UTF-8 letters pass unchanged.
TEST(HostNames, PrintableKeepsALineOnOneLine) {
    EXPECT_EQ(host::Printable("a\nb\r\tc\x01"), "a\\nb\\r\\tc\\x01");
    EXPECT_EQ(host::Printable("C:\\w\\a.c"), "C:\\w\\a.c");
    EXPECT_EQ(host::Printable("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F");
}

} // namespace
