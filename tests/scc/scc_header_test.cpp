// The SCC API header: widths and record layouts that the C ABI fixes, C and C++ agreeing, and the
// published values where a slip would go unnoticed until an environment misreads a flag.
#include "scc/scc.h"
#include "platform/win/types.h" // after scc.h: the repeated typedefs must be identical
#include "tests/scc/scc_layout.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Pins the header's basic types at compile time, then checks record layouts, flag bits, error
// codes and single constants at run time. The comparison of the two languages runs one list,
// SCC_LAYOUT_ITEMS, through a collecting macro here and through SccLayoutSeenByC on the C side,
// and matches the results by position. The tests share no state, so they can run in any order. On
// 64-bit Linux a plain long has 8 bytes, which is why LONG has to be a fixed 32-bit type.
static_assert(std::is_same_v<LONG, std::int32_t> && std::is_same_v<BOOL, std::int32_t>);
// SCCRTN has to be signed because error codes are negative, while DWORD is the unsigned type of
// the same width.
static_assert(std::is_same_v<SCCRTN, LONG> && std::is_same_v<DWORD, std::uint32_t>);
// The 8-byte handle ties this test to 64-bit targets; the record offsets below count on 8-byte
// pointers too.
static_assert(std::is_same_v<HWND, HWND__*> && sizeof(HWND) == 8);
static_assert(std::is_same_v<LPCMDOPTS, void*>);

// The offsets leave no gap: four steps of 4 bytes reach 16, two pointers reach 32, and the 32
// reserved bytes end the record at 64. A field that is inserted or widened moves at least one of
// these numbers.
TEST(SccHeader, QueryInfoExRecordHasTheFixedLayout) {
    EXPECT_EQ(sizeof(QueryInfoExRecord), 64u);
    EXPECT_EQ(QUERYINFOEX_RECORD_SIZE, 64);
    EXPECT_EQ(offsetof(QueryInfoExRecord, dwSize), 0u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, dwReserved1), 4u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, dwKind), 8u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, dwReserved2), 12u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, lpFileName), 16u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, lpExtendedStatus), 24u);
    EXPECT_EQ(offsetof(QueryInfoExRecord, dwReserved3), 32u);
    EXPECT_EQ(sizeof(QueryInfoExRecord::dwReserved3), 32u);
    EXPECT_EQ(QUERYINFOEX_KIND_STATUSTEXT, 1);
}

// Pointers start on 8-byte boundaries, so after the 4-byte dwChangeType at 16 come 4 bytes of
// padding, and lpLatestName starts at 24 and ends the record at 32. With packing to 4 bytes it
// would start at 20.
TEST(SccHeader, QueryChangesRecordHasNaturalAlignment) {
    EXPECT_EQ(sizeof(QUERYCHANGESDATA), 32u);
    EXPECT_EQ(offsetof(QUERYCHANGESDATA, lpFileName), 8u);
    EXPECT_EQ(offsetof(QUERYCHANGESDATA, dwChangeType), 16u);
    EXPECT_EQ(offsetof(QUERYCHANGESDATA, lpLatestName), 24u);
}

TEST(SccHeader, CAndCppSeeTheSameLayoutAndValues) {
    struct Item {
        // Points at the string literal made by the macro below, which lives as long as the
        // program.
        const char* expr;
        long long value;
    };
    std::vector<Item> cpp;
// #expr keeps the entry as it is spelled in the list, so a failure names the constant and not its
// number. The cast is needed because entries have different types, and a size_t would be a
// narrowing error inside the braces.
#define SCC_LAYOUT_COLLECT(expr) cpp.push_back({#expr, static_cast<long long>(expr)});
    SCC_LAYOUT_ITEMS(SCC_LAYOUT_COLLECT)
#undef SCC_LAYOUT_COLLECT

    std::vector<long long> c(cpp.size() + 8);
    // The C side counts entries even when they no longer fit, so a longer list there shows up as a
    // different count and not as a write past the buffer. ASSERT stops the test before the loop
    // would pair up entries of unequal lists.
    ASSERT_EQ(SccLayoutSeenByC(c.data(), c.size()), cpp.size());
    for (size_t i = 0; i < cpp.size(); ++i)
        EXPECT_EQ(c[i], cpp[i].value) << cpp[i].expr;
}

TEST(SccHeader, CapabilityBitsAreThe32DistinctBits) {
    const LONG caps[] = {
        SCC_CAP_REMOVE,
        SCC_CAP_RENAME,
        SCC_CAP_DIFF,
        SCC_CAP_HISTORY,
        SCC_CAP_PROPERTIES,
        SCC_CAP_RUNSCC,
        SCC_CAP_GETCOMMANDOPTIONS,
        SCC_CAP_QUERYINFO,
        SCC_CAP_GETEVENTS,
        SCC_CAP_GETPROJPATH,
        SCC_CAP_ADDFROMSCC,
        SCC_CAP_COMMENTCHECKOUT,
        SCC_CAP_COMMENTCHECKIN,
        SCC_CAP_COMMENTADD,
        SCC_CAP_COMMENTREMOVE,
        SCC_CAP_TEXTOUT,
        SCC_CAP_CREATESUBPROJECT,
        SCC_CAP_GETPARENTPROJECT,
        SCC_CAP_BATCH,
        SCC_CAP_DIRECTORYSTATUS,
        SCC_CAP_DIRECTORYDIFF,
        SCC_CAP_ADD_STORELATEST,
        SCC_CAP_HISTORY_MULTFILE,
        SCC_CAP_IGNORECASE,
        SCC_CAP_IGNORESPACE,
        SCC_CAP_POPULATELIST,
        SCC_CAP_COMMENTPROJECT,
        SCC_CAP_MULTICHECKOUT,
        SCC_CAP_DIFFALWAYS,
        SCC_CAP_GET_NOUI,
        SCC_CAP_REENTRANT,
        SCC_CAP_SCCFILE,
    };
    std::uint32_t all = 0;
    for (LONG cap : caps) {
        // std::popcount takes only unsigned types, and the capability in bit 31 is negative as a
        // LONG.
        auto bits = static_cast<std::uint32_t>(cap);
        EXPECT_EQ(std::popcount(bits), 1) << std::hex << bits;
        // Has to come before the bit is added to all. A capability that reuses an earlier bit
        // fails here, with the bit printed in hex.
        EXPECT_EQ(all & bits, 0u) << std::hex << bits;
        all |= bits;
    }
    // With 32 entries of one bit each, the full mask is reached only when no bit is used twice.
    EXPECT_EQ(all, 0xFFFFFFFFu);
    // Bit 31 stays bit 31 when it travels in a LONG and is tested back.
    LONG reported = SCC_CAP_SCCFILE | SCC_CAP_REMOVE;
    // With bit 31 set, reported is negative. Code that tests this flag must compare with 0 for
    // inequality; a test for greater than 0 would miss it in a signed result.
    EXPECT_NE(reported & SCC_CAP_SCCFILE, 0);
}

TEST(SccHeader, StatusFlagsAreDistinctBits) {
    const int flags[] = {
        SCC_STATUS_CONTROLLED,  SCC_STATUS_CHECKEDOUT, SCC_STATUS_OUTOTHER,   SCC_STATUS_OUTEXCLUSIVE,
        SCC_STATUS_OUTMULTIPLE, SCC_STATUS_OUTOFDATE,  SCC_STATUS_DELETED,    SCC_STATUS_LOCKED,
        SCC_STATUS_MERGED,      SCC_STATUS_SHARED,     SCC_STATUS_PINNED,     SCC_STATUS_MODIFIED,
        SCC_STATUS_OUTBYUSER,   SCC_STATUS_NOMERGE,    SCC_STATUS_RESERVED_1, SCC_STATUS_RESERVED_2};
    unsigned all = 0;
    for (int flag : flags) {
        EXPECT_EQ(std::popcount(static_cast<unsigned>(flag)), 1) << flag;
        all |= static_cast<unsigned>(flag);
    }
    // This also proves the flags distinct: 16 single bits fill 0xFFFF only when none repeats,
    // since a repeated one would leave another bit clear.
    EXPECT_EQ(all, 0xFFFFu);
    EXPECT_EQ(SCC_STATUS_MODIFIED | SCC_STATUS_OUTOFDATE, 0x820); // the quick-diff test of SccDiff
}

TEST(SccHeader, ErrorCodesRunFromMinus1ToMinus31) {
    // The order is part of the test: the entry at index i must be -(i + 1), so
    // SCC_E_NOTCHECKEDOUT, the fourth, must be -4. An entry out of place fails for itself and for
    // those it shifts.
    const int errors[] = {
        SCC_E_INITIALIZEFAILED,
        SCC_E_UNKNOWNPROJECT,
        SCC_E_COULDNOTCREATEPROJECT,
        SCC_E_NOTCHECKEDOUT,
        SCC_E_ALREADYCHECKEDOUT,
        SCC_E_FILEISLOCKED,
        SCC_E_FILEOUTEXCLUSIVE,
        SCC_E_ACCESSFAILURE,
        SCC_E_CHECKINCONFLICT,
        SCC_E_FILEALREADYEXISTS,
        SCC_E_FILENOTCONTROLLED,
        SCC_E_FILEISCHECKEDOUT,
        SCC_E_NOSPECIFIEDVERSION,
        SCC_E_OPNOTSUPPORTED,
        SCC_E_NONSPECIFICERROR,
        SCC_E_OPNOTPERFORMED,
        SCC_E_TYPENOTSUPPORTED,
        SCC_E_VERIFYMERGE,
        SCC_E_FIXMERGE,
        SCC_E_SHELLFAILURE,
        SCC_E_INVALIDUSER,
        SCC_E_PROJECTALREADYOPEN,
        SCC_E_PROJSYNTAXERR,
        SCC_E_INVALIDFILEPATH,
        SCC_E_PROJNOTOPEN,
        SCC_E_NOTAUTHORIZED,
        SCC_E_FILESYNTAXERR,
        SCC_E_FILENOTEXIST,
        SCC_E_CONNECTIONFAILURE,
        SCC_E_UNKNOWNERROR,
        SCC_E_BACKGROUNDGETINPROGRESS,
    };
    int expected = -1;
    for (int code : errors) {
        EXPECT_EQ(code, expected);
        EXPECT_TRUE(IS_SCC_ERROR(code));
        --expected;
    }
    EXPECT_TRUE(IS_SCC_SUCCESS(SCC_OK));
    // Zero is success and not an error. A positive code such as SCC_I_FILEDIFFERS, 6, is not
    // success either, so "not an error" and "success" are different questions for a caller.
    EXPECT_FALSE(IS_SCC_ERROR(SCC_OK));
    EXPECT_TRUE(IS_SCC_WARNING(SCC_I_OPERATIONCANCELED));
    EXPECT_FALSE(IS_SCC_SUCCESS(SCC_I_FILEDIFFERS));
}

TEST(SccHeader, PublishedValues) {
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    // The version packs two numbers: 0x00010003 has 1 in its high half and 3 in its low half,
    // which the next two rows take apart. SCC_DIFF_QUICK_DIFF is compared with the union of its
    // three parts, not with a literal.
    const Case cases[] = {
        {"SCC_VER_NUM", SCC_VER_NUM, 0x00010003},
        {"SCC_GET_MAJOR_VER", SCC_GET_MAJOR_VER(SCC_VER_NUM), 1},
        {"SCC_GET_MINOR_VER", SCC_GET_MINOR_VER(SCC_VER_NUM), 3},
        {"SCC_I_ADV_SUPPORT", SCC_I_ADV_SUPPORT, 1},
        {"SCC_I_FILEDIFFERS", SCC_I_FILEDIFFERS, 6},
        {"SCC_NAME_SIZE", SCC_NAME_SIZE, 32},
        {"SCC_USER_SIZE", SCC_USER_SIZE, 32},
        {"SCC_AUXLABEL_SIZE", SCC_AUXLABEL_SIZE, 32},
        {"SCC_PRJPATH_SIZE", SCC_PRJPATH_SIZE, 301},
        {"SCC_KEEP_CHECKEDOUT", SCC_KEEP_CHECKEDOUT, 0x1000},
        {"SCC_FILETYPE_BINARY", SCC_FILETYPE_BINARY, 0x02},
        {"SCC_ADD_STORELATEST", SCC_ADD_STORELATEST, 0x04},
        {"SCC_DIFF_QUICK_DIFF", SCC_DIFF_QUICK_DIFF,
         SCC_DIFF_QD_CONTENTS | SCC_DIFF_QD_CHECKSUM | SCC_DIFF_QD_TIME},
        {"SCC_PDL_INCLUDEFILES", SCC_PDL_INCLUDEFILES, 2},
        {"SCC_OP_SILENTOPEN", SCC_OP_SILENTOPEN, 2},
        {"SCC_GET_RECURSIVE", SCC_GET_RECURSIVE, 2},
        {"SCC_OPT_HASCANCELMODE", SCC_OPT_HASCANCELMODE, 3},
        {"SCC_OPT_SHARESUBPROJ", SCC_OPT_SHARESUBPROJ, 6},
        {"SCC_EXCAP_REMOVE_DIR", SCC_EXCAP_REMOVE_DIR, 9},
        {"SCC_EXCAP_RENAME_CHECKEDOUT", SCC_EXCAP_RENAME_CHECKEDOUT, 11},
        {"SCC_COMMAND_HISTORY", SCC_COMMAND_HISTORY, 7},
        {"SCC_COMMAND_OPTIONS", SCC_COMMAND_OPTIONS, 10},
        {"SCC_MSG_STATUS", SCC_MSG_STATUS, 4},
        {"SCC_MSG_STOPCANCEL", SCC_MSG_STOPCANCEL, 7},
        {"SCC_CHANGE_LOCAL_ADDED", SCC_CHANGE_LOCAL_ADDED, 7},
        {"SCC_CHANGE_RENAMED_FROM", SCC_CHANGE_RENAMED_FROM, 9},
    };
    // EXPECT lets the loop go on, so one run lists every constant that differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

} // namespace
