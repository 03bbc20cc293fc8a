// The SCC API's names for the numbers that cross it: result codes, message types, status flags,
// capabilities and change codes, for printing; and the reverse, commands included, for scripts.
#pragma once

#include "scc/scc.h"

#include <optional>
#include <string>
#include <string_view>

namespace host {

// "SCC_E_NONSPECIFICERROR"; empty for a number with no name.
std::string ResultName(LONG result);
// "-15 SCC_E_NONSPECIFICERROR", or just the number.
std::string DescribeResult(LONG result);

// "SCC_MSG_INFO"; "message type 42" for an unknown one.
std::string MessageTypeName(LONG type);

// "0x00001003 SCC_STATUS_CONTROLLED|SCC_STATUS_CHECKEDOUT|SCC_STATUS_OUTBYUSER": the hexadecimal value and
// every bit by name, unnamed bits as one hexadecimal rest. 0 and -1 have their own names.
std::string StatusText(LONG status);
std::string DirStatusText(LONG status);
std::string CapabilitiesText(LONG caps);

std::string ExtendedCapabilityName(LONG cap); // "SCC_EXCAP_QUERYCHANGES"; the number when unknown
std::string ChangeTypeName(DWORD change);     // "SCC_CHANGE_RENAMED_TO"; the number when unknown

// A number: decimal with an optional sign, or 0x hexadecimal up to 32 bits (0xFFFFFFFF is -1).
std::optional<LONG> ParseNumber(std::string_view text);

// Numbers or SCC constant names (SCC_KEEP_CHECKEDOUT, SCC_OPT_HASCANCELMODE, SCC_E_NONSPECIFICERROR, ...)
// joined with "|", or-ed together. nullopt for an empty part or an unknown name.
std::optional<LONG> ParseValue(std::string_view text);

// An SCC command: its SCC name, its short name ("get", "checkout", ...) or its number.
std::optional<LONG> ParseCommand(std::string_view text);

// Text with control characters written as escapes (\n, \r, \t, \xNN), so that a line
// printed stays one line.
std::string Printable(std::string_view text);

} // namespace host
