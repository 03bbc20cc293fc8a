/*
 * Translates between the numbers of the SCC interface and text, in both directions. For output, a
 * number is either looked up whole in a table or split into named bits, and a number without a
 * name still appears as digits in the descriptive texts. For input, a script's text is read as a
 * number, a name or a combination joined with bars, and text that does not parse gives an empty
 * optional. Both directions draw on the same constant tables, which are built on first use and
 * never change afterwards, so the functions can be called in any order.
 */
#include "host/names.h"

#include "platform/win/hex.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace host {
namespace {

// One row of a lookup table. The name points at a string literal, so it stays valid for the whole
// run and Find can hand it out without copying.
struct Named {
    const char* name;
    LONG value;
};

// The # operator takes the constant's spelling before any macro expansion, so name and value come
// from one token and cannot drift apart. Calling this through another macro could expand the
// constant first and record its number as the name. The cast lets constants of other integer or
// enum types into the braces without a narrowing error.
#define HOST_NAMED(x)                                                                                        \
    { #x, static_cast < LONG>(x) }

// Result codes, matched as whole numbers. As in the other table functions, the local static is
// built by the first call, so its use does not depend on the initialisation order between source
// files, and the returned reference stays good afterwards.
const std::vector<Named>& Results() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_OK),
        HOST_NAMED(SCC_I_SHARESUBPROJOK),
        HOST_NAMED(SCC_I_FILEDIFFERS),
        HOST_NAMED(SCC_I_RELOADFILE),
        HOST_NAMED(SCC_I_FILENOTAFFECTED),
        HOST_NAMED(SCC_I_PROJECTCREATED),
        HOST_NAMED(SCC_I_OPERATIONCANCELED),
        HOST_NAMED(SCC_I_ADV_SUPPORT),
        HOST_NAMED(SCC_E_INITIALIZEFAILED),
        HOST_NAMED(SCC_E_UNKNOWNPROJECT),
        HOST_NAMED(SCC_E_COULDNOTCREATEPROJECT),
        HOST_NAMED(SCC_E_NOTCHECKEDOUT),
        HOST_NAMED(SCC_E_ALREADYCHECKEDOUT),
        HOST_NAMED(SCC_E_FILEISLOCKED),
        HOST_NAMED(SCC_E_FILEOUTEXCLUSIVE),
        HOST_NAMED(SCC_E_ACCESSFAILURE),
        HOST_NAMED(SCC_E_CHECKINCONFLICT),
        HOST_NAMED(SCC_E_FILEALREADYEXISTS),
        HOST_NAMED(SCC_E_FILENOTCONTROLLED),
        HOST_NAMED(SCC_E_FILEISCHECKEDOUT),
        HOST_NAMED(SCC_E_NOSPECIFIEDVERSION),
        HOST_NAMED(SCC_E_OPNOTSUPPORTED),
        HOST_NAMED(SCC_E_NONSPECIFICERROR),
        HOST_NAMED(SCC_E_OPNOTPERFORMED),
        HOST_NAMED(SCC_E_TYPENOTSUPPORTED),
        HOST_NAMED(SCC_E_VERIFYMERGE),
        HOST_NAMED(SCC_E_FIXMERGE),
        HOST_NAMED(SCC_E_SHELLFAILURE),
        HOST_NAMED(SCC_E_INVALIDUSER),
        HOST_NAMED(SCC_E_PROJECTALREADYOPEN),
        HOST_NAMED(SCC_E_PROJSYNTAXERR),
        HOST_NAMED(SCC_E_INVALIDFILEPATH),
        HOST_NAMED(SCC_E_PROJNOTOPEN),
        HOST_NAMED(SCC_E_NOTAUTHORIZED),
        HOST_NAMED(SCC_E_FILESYNTAXERR),
        HOST_NAMED(SCC_E_FILENOTEXIST),
        HOST_NAMED(SCC_E_CONNECTIONFAILURE),
        HOST_NAMED(SCC_E_UNKNOWNERROR),
        HOST_NAMED(SCC_E_BACKGROUNDGETINPROGRESS),
    };
    return table;
}

// Kinds of message, matched whole by MessageTypeName. ArgumentNames does not take this table in,
// so scripts cannot use these names as values.
const std::vector<Named>& MessageTypes() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_MSG_RTN_CANCEL),
        HOST_NAMED(SCC_MSG_RTN_OK),
        HOST_NAMED(SCC_MSG_INFO),
        HOST_NAMED(SCC_MSG_WARNING),
        HOST_NAMED(SCC_MSG_ERROR),
        HOST_NAMED(SCC_MSG_STATUS),
        HOST_NAMED(SCC_MSG_DOCANCEL),
        HOST_NAMED(SCC_MSG_STARTCANCEL),
        HOST_NAMED(SCC_MSG_STOPCANCEL),
        HOST_NAMED(SCC_MSG_BACKGROUND_IS_CANCELLED),
        HOST_NAMED(SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE),
        HOST_NAMED(SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE),
        HOST_NAMED(SCC_MSG_BACKGROUND_ON_MESSAGE),
    };
    return table;
}

// Flags of a file status, for BitsText. The order here is the order in which the names are
// printed. Whole-value codes such as SCC_STATUS_INVALID are kept out and handled by StatusText.
const std::vector<Named>& StatusBits() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_STATUS_CONTROLLED),  HOST_NAMED(SCC_STATUS_CHECKEDOUT),
        HOST_NAMED(SCC_STATUS_OUTOTHER),    HOST_NAMED(SCC_STATUS_OUTEXCLUSIVE),
        HOST_NAMED(SCC_STATUS_OUTMULTIPLE), HOST_NAMED(SCC_STATUS_OUTOFDATE),
        HOST_NAMED(SCC_STATUS_DELETED),     HOST_NAMED(SCC_STATUS_LOCKED),
        HOST_NAMED(SCC_STATUS_MERGED),      HOST_NAMED(SCC_STATUS_SHARED),
        HOST_NAMED(SCC_STATUS_PINNED),      HOST_NAMED(SCC_STATUS_MODIFIED),
        HOST_NAMED(SCC_STATUS_OUTBYUSER),   HOST_NAMED(SCC_STATUS_NOMERGE),
        HOST_NAMED(SCC_STATUS_RESERVED_1),  HOST_NAMED(SCC_STATUS_RESERVED_2),
    };
    return table;
}

// Flags of a folder status. They have a table of their own because a folder's bits must be named
// from this set and not from the file flags.
const std::vector<Named>& DirStatusBits() {
    static const std::vector<Named> table = {HOST_NAMED(SCC_DIRSTATUS_CONTROLLED),
                                             HOST_NAMED(SCC_DIRSTATUS_EMPTYPROJ)};
    return table;
}

// Flags of the capability mask, each tested against the mask by BitsText, in contrast to the
// extended capabilities, which are looked up one number at a time.
const std::vector<Named>& CapabilityBits() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_CAP_REMOVE),
        HOST_NAMED(SCC_CAP_RENAME),
        HOST_NAMED(SCC_CAP_DIFF),
        HOST_NAMED(SCC_CAP_HISTORY),
        HOST_NAMED(SCC_CAP_PROPERTIES),
        HOST_NAMED(SCC_CAP_RUNSCC),
        HOST_NAMED(SCC_CAP_GETCOMMANDOPTIONS),
        HOST_NAMED(SCC_CAP_QUERYINFO),
        HOST_NAMED(SCC_CAP_GETEVENTS),
        HOST_NAMED(SCC_CAP_GETPROJPATH),
        HOST_NAMED(SCC_CAP_ADDFROMSCC),
        HOST_NAMED(SCC_CAP_COMMENTCHECKOUT),
        HOST_NAMED(SCC_CAP_COMMENTCHECKIN),
        HOST_NAMED(SCC_CAP_COMMENTADD),
        HOST_NAMED(SCC_CAP_COMMENTREMOVE),
        HOST_NAMED(SCC_CAP_TEXTOUT),
        HOST_NAMED(SCC_CAP_CREATESUBPROJECT),
        HOST_NAMED(SCC_CAP_GETPARENTPROJECT),
        HOST_NAMED(SCC_CAP_BATCH),
        HOST_NAMED(SCC_CAP_DIRECTORYSTATUS),
        HOST_NAMED(SCC_CAP_DIRECTORYDIFF),
        HOST_NAMED(SCC_CAP_ADD_STORELATEST),
        HOST_NAMED(SCC_CAP_HISTORY_MULTFILE),
        HOST_NAMED(SCC_CAP_IGNORECASE),
        HOST_NAMED(SCC_CAP_IGNORESPACE),
        HOST_NAMED(SCC_CAP_POPULATELIST),
        HOST_NAMED(SCC_CAP_COMMENTPROJECT),
        HOST_NAMED(SCC_CAP_MULTICHECKOUT),
        HOST_NAMED(SCC_CAP_DIFFALWAYS),
        HOST_NAMED(SCC_CAP_GET_NOUI),
        HOST_NAMED(SCC_CAP_REENTRANT),
        HOST_NAMED(SCC_CAP_SCCFILE),
    };
    return table;
}

// These are numbers that each ask about one capability, not bits to be combined, so they are
// matched whole and must not be passed to BitsText.
const std::vector<Named>& ExtendedCapabilities() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_EXCAP_CHECKOUT_LOCALVER),  HOST_NAMED(SCC_EXCAP_BACKGROUND_GET),
        HOST_NAMED(SCC_EXCAP_ENUM_CHANGED_FILES), HOST_NAMED(SCC_EXCAP_POPULATELIST_DIR),
        HOST_NAMED(SCC_EXCAP_QUERYCHANGES),       HOST_NAMED(SCC_EXCAP_ADD_FILES_FROM_SCC),
        HOST_NAMED(SCC_EXCAP_GET_USER_OPTIONS),   HOST_NAMED(SCC_EXCAP_THREADSAFE_QUERY_INFO),
        HOST_NAMED(SCC_EXCAP_REMOVE_DIR),         HOST_NAMED(SCC_EXCAP_DELETE_CHECKEDOUT),
        HOST_NAMED(SCC_EXCAP_RENAME_CHECKEDOUT),
    };
    return table;
}

// Kinds of change, one per file and matched whole. ChangeTypeName guards the lookup because its
// input is unsigned while the table holds LONG.
const std::vector<Named>& ChangeTypes() {
    static const std::vector<Named> table = {
        HOST_NAMED(SCC_CHANGE_UNKNOWN),          HOST_NAMED(SCC_CHANGE_UNCHANGED),
        HOST_NAMED(SCC_CHANGE_DIFFERENT),        HOST_NAMED(SCC_CHANGE_NONEXISTENT),
        HOST_NAMED(SCC_CHANGE_DATABASE_DELETED), HOST_NAMED(SCC_CHANGE_LOCAL_DELETED),
        HOST_NAMED(SCC_CHANGE_DATABASE_ADDED),   HOST_NAMED(SCC_CHANGE_LOCAL_ADDED),
        HOST_NAMED(SCC_CHANGE_RENAMED_TO),       HOST_NAMED(SCC_CHANGE_RENAMED_FROM),
    };
    return table;
}

// A command has two spellings, so it does not fit Named. ParseCommand accepts both; ParseValue
// knows only the long one.
struct Command {
    const char* name;
    const char* shortName;
    LONG value;
};

// The short names are matched exactly, in lower case. A command added here becomes known to
// ParseCommand and, by its long name, to ParseValue.
const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {
        {"SCC_COMMAND_GET", "get", SCC_COMMAND_GET},
        {"SCC_COMMAND_CHECKOUT", "checkout", SCC_COMMAND_CHECKOUT},
        {"SCC_COMMAND_CHECKIN", "checkin", SCC_COMMAND_CHECKIN},
        {"SCC_COMMAND_UNCHECKOUT", "uncheckout", SCC_COMMAND_UNCHECKOUT},
        {"SCC_COMMAND_ADD", "add", SCC_COMMAND_ADD},
        {"SCC_COMMAND_REMOVE", "remove", SCC_COMMAND_REMOVE},
        {"SCC_COMMAND_DIFF", "diff", SCC_COMMAND_DIFF},
        {"SCC_COMMAND_HISTORY", "history", SCC_COMMAND_HISTORY},
        {"SCC_COMMAND_RENAME", "rename", SCC_COMMAND_RENAME},
        {"SCC_COMMAND_PROPERTIES", "properties", SCC_COMMAND_PROPERTIES},
        {"SCC_COMMAND_OPTIONS", "options", SCC_COMMAND_OPTIONS},
    };
    return table;
}

// Names a script may use as values: every flag, option, capability number, command and result code.
const std::vector<Named>& ArgumentNames() {
    // The lambda lets the table be put together in several steps and still be a constant that is
    // built once.
    static const std::vector<Named> table = [] {
        // Only names found in no other table are written out here. The INVALID and NOTCONTROLLED
        // statuses are among them because they stand for a whole status and so are absent from the
        // bit tables.
        std::vector<Named> all = {
            HOST_NAMED(SCC_KEEP_CHECKEDOUT),   HOST_NAMED(SCC_FILETYPE_AUTO),
            HOST_NAMED(SCC_FILETYPE_TEXT),     HOST_NAMED(SCC_ADD_STORELATEST),
            HOST_NAMED(SCC_FILETYPE_BINARY),   HOST_NAMED(SCC_FILETYPE_TEXT_ANSI),
            HOST_NAMED(SCC_FILETYPE_UTF8),     HOST_NAMED(SCC_FILETYPE_UTF16LE),
            HOST_NAMED(SCC_FILETYPE_UTF16BE),  HOST_NAMED(SCC_DIFF_IGNORECASE),
            HOST_NAMED(SCC_DIFF_IGNORESPACE),  HOST_NAMED(SCC_DIFF_QD_CONTENTS),
            HOST_NAMED(SCC_DIFF_QD_CHECKSUM),  HOST_NAMED(SCC_DIFF_QD_TIME),
            HOST_NAMED(SCC_DIFF_QUICK_DIFF),   HOST_NAMED(SCC_PL_DIR),
            HOST_NAMED(SCC_PDL_ONELEVEL),      HOST_NAMED(SCC_PDL_RECURSIVE),
            HOST_NAMED(SCC_PDL_INCLUDEFILES),  HOST_NAMED(SCC_OP_CREATEIFNEW),
            HOST_NAMED(SCC_OP_SILENTOPEN),     HOST_NAMED(SCC_GET_ALL),
            HOST_NAMED(SCC_GET_RECURSIVE),     HOST_NAMED(SCC_OPT_EVENTQUEUE),
            HOST_NAMED(SCC_OPT_USERDATA),      HOST_NAMED(SCC_OPT_HASCANCELMODE),
            HOST_NAMED(SCC_OPT_NAMECHANGEPFN), HOST_NAMED(SCC_OPT_SCCCHECKOUTONLY),
            HOST_NAMED(SCC_OPT_SHARESUBPROJ),  HOST_NAMED(SCC_OPT_EQ_DISABLE),
            HOST_NAMED(SCC_OPT_EQ_ENABLE),     HOST_NAMED(SCC_OPT_HCM_NO),
            HOST_NAMED(SCC_OPT_HCM_YES),       HOST_NAMED(SCC_OPT_SCO_NO),
            HOST_NAMED(SCC_OPT_SCO_YES),       HOST_NAMED(SCC_USEROPT_CHECKOUT_LOCALVER),
            HOST_NAMED(SCC_USEROPT_COLV_NO),   HOST_NAMED(SCC_USEROPT_COLV_YES),
            HOST_NAMED(SCC_STATUS_INVALID),    HOST_NAMED(SCC_STATUS_NOTCONTROLLED),
            HOST_NAMED(SCC_DIRSTATUS_INVALID), HOST_NAMED(SCC_DIRSTATUS_NOTCONTROLLED),
        };
        // The loop goes over pointers to the static tables, which avoids copying whole vectors
        // into the initialiser list. A new table has to be added here before scripts can use its
        // names.
        for (const auto* part : {&Results(), &ExtendedCapabilities(), &StatusBits(), &DirStatusBits(),
                                 &CapabilityBits(), &ChangeTypes()})
            all.insert(all.end(), part->begin(), part->end());
        // Commands have another row type, so they are converted one by one, and the short name is
        // dropped.
        for (const Command& command : Commands())
            all.push_back({command.name, command.value});
        return all;
    }();
    return table;
}

#undef HOST_NAMED

// Returns the first row with this value, so if two names share a number the earlier one is
// reported. Null means no match, and callers must test for it before making a std::string.
const char* Find(const std::vector<Named>& table, LONG value) {
    for (const Named& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

// Going through uint32_t prints the bit pattern instead of a sign: -1 gives 0xFFFFFFFF. The text
// is ten characters and a terminator, which fits the buffer.
std::string Hex(LONG value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<uint32_t>(value));
    return text;
}

// The value in hexadecimal, then its bits by name; bits without a name are gathered into one rest.
std::string BitsText(LONG value, const std::vector<Named>& bits, const char* zeroName) {
    std::string text = Hex(value);
    // Zero has no bits to list, so it returns early, with the caller's name for it if there is
    // one. A null zeroName leaves just 0x00000000.
    if (value == 0)
        return zeroName != nullptr ? text + " " + zeroName : text;
    // Holds the bits not yet named. It is unsigned so that the top bit is handled like the others.
    // With names A for 1 and B for 2, the value 0x13 gives "0x00000013 A|B|0x00000010".
    uint32_t rest = static_cast<uint32_t>(value);
    std::string names;
    for (const Named& bit : bits) {
        uint32_t mask = static_cast<uint32_t>(bit.value);
        // The whole mask must still be present, so an entry of several bits would have to stand
        // before entries for its parts, which would otherwise take its bits first. A zero mask is
        // excluded because it would match every value.
        if ((rest & mask) == mask && mask != 0) {
            names += (names.empty() ? "" : "|") + std::string(bit.name);
            rest &= ~mask;
        }
    }
    if (rest != 0)
        names += (names.empty() ? "" : "|") + Hex(static_cast<LONG>(rest));
    return text + " " + names;
}

} // namespace

// Gives an empty string for an unknown code, which DescribeResult uses to tell whether there is a
// name to append.
std::string ResultName(LONG result) {
    const char* name = Find(Results(), result);
    return name != nullptr ? name : "";
}

// The decimal number always comes first, followed by a space and the name when the code is known.
// An unknown code gives the number alone, without a trailing space.
std::string DescribeResult(LONG result) {
    std::string name = ResultName(result);
    return std::to_string(result) + (name.empty() ? "" : " " + name);
}

// An unlisted type keeps its number in the text, so it can still be identified.
std::string MessageTypeName(LONG type) {
    // RTN_CANCEL and RTN_OK are answers, never kinds of line, but share numbers with nothing else.
    const char* name = Find(MessageTypes(), type);
    return name != nullptr ? name : "message type " + std::to_string(type);
}

std::string StatusText(LONG status) {
    // This is a code for the whole status, so it is compared before BitsText could take it apart
    // into flags.
    if (status == SCC_STATUS_INVALID)
        return Hex(status) + " SCC_STATUS_INVALID";
    return BitsText(status, StatusBits(), "SCC_STATUS_NOTCONTROLLED");
}

std::string DirStatusText(LONG status) {
    // The same order as in StatusText: the whole-value code first, then the bits.
    if (status == SCC_DIRSTATUS_INVALID)
        return Hex(status) + " SCC_DIRSTATUS_INVALID";
    return BitsText(status, DirStatusBits(), "SCC_DIRSTATUS_NOTCONTROLLED");
}

// No name is passed for zero, so a provider without capabilities shows as the bare hexadecimal
// number.
std::string CapabilitiesText(LONG caps) {
    return BitsText(caps, CapabilityBits(), nullptr);
}

// Falls back to the decimal number, without a prefix, when the capability is not listed.
std::string ExtendedCapabilityName(LONG cap) {
    const char* name = Find(ExtendedCapabilities(), cap);
    return name != nullptr ? name : std::to_string(cap);
}

std::string ChangeTypeName(DWORD change) {
    // A value above 0x7FFFFFFF would turn negative as a LONG and could match a row it does not
    // equal, so it skips the lookup and is printed unsigned: 0xFFFFFFFF gives 4294967295.
    const char* name = change <= 0x7FFFFFFFu ? Find(ChangeTypes(), static_cast<LONG>(change)) : nullptr;
    return name != nullptr ? name : std::to_string(change);
}

// Reads a decimal or 0x number that must fill the whole text: spaces, stray characters and values
// outside 32 bits give an empty optional.
std::optional<LONG> ParseNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    std::string_view digits = text;
    if (digits.front() == '-' || digits.front() == '+') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" is not taken as a prefix and fails
    // later on the x. A leading zero alone does not change the base: "010" is ten.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Empty at this point means a lone sign. The limit of ten digits keeps the sum far inside 64
    // bits, so the loop needs no overflow check; it also turns down longer runs of leading zeros.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = win::HexDigitValue(c);
        // The digit helper serves both bases, so the comparison with base is what keeps the
        // letters a to f out of decimal numbers.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
    }
    // Thus 0xFFFFFFFF gives -1, while 0x100000000 is refused. A minus sign is refused with
    // hexadecimal, but a plus sign is allowed.
    if (base == 16) {
        // Hexadecimal is a bit pattern: the 32 bits as the LONG they make.
        if (negative || value > 0xFFFFFFFFu)
            return std::nullopt;
        return static_cast<LONG>(static_cast<uint32_t>(value));
    }
    // The negative range reaches one further than the positive: -2147483648 is accepted,
    // 2147483648 is not.
    if (negative ? value > 0x80000000u : value > 0x7FFFFFFFu)
        return std::nullopt;
    // The negation is done in 64 bits because the magnitude 2147483648 does not fit a 32-bit
    // signed number.
    return static_cast<LONG>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

// Splits the text at bars and combines the parts with a bitwise OR, so "1|0x10" gives 17. One bad
// part fails the whole text, and so does an empty one, as in "1|", "1||2" or an empty string.
// Spaces around a bar are not skipped.
std::optional<LONG> ParseValue(std::string_view text) {
    uint32_t result = 0;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        std::string_view part =
            text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        // Names are searched only when the part is not a number. They must match exactly,
        // including case.
        std::optional<LONG> value = ParseNumber(part);
        if (!value) {
            for (const Named& entry : ArgumentNames())
                if (part == entry.name) {
                    value = entry.value;
                    break;
                }
        }
        if (!value)
            return std::nullopt;
        // Combined as unsigned bits, so a part with the top bit set, such as 0x80000000, joins
        // like the others and becomes the sign only in the final cast.
        result |= static_cast<uint32_t>(*value);
        if (bar == std::string_view::npos)
            break;
        // After a trailing bar this equals the text's length, which substr still accepts; the next
        // round then sees an empty part and fails.
        start = bar + 1;
    }
    return static_cast<LONG>(result);
}

// Takes the long name, the short name or a number, so "get" and "SCC_COMMAND_GET" give the same
// value. Numbers are not checked against the table, which lets a script pass a command that has no
// name here. Bars are not split, as a command is a single value.
std::optional<LONG> ParseCommand(std::string_view text) {
    for (const Command& entry : Commands())
        if (text == entry.name || text == entry.shortName)
            return entry.value;
    return ParseNumber(text);
}

// Makes control characters visible, so that text with line breaks stays on one output line. A
// backslash is copied unchanged, so the result is meant for reading and not for turning back into
// the original bytes.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would count as control characters. With it they pass through, so UTF-8 text stays
            // intact, while the escape byte 0x1B becomes \x1B.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace host
