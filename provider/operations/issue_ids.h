// Issue-tracker ids in a commit message: the scan that the commit message logic, the commit
// message dialog (to underline ids as the user types) and the history dialog share.
#pragma once

#include "provider/core/cstr.h"

#include <vector>

// The characters of one id in the message: [Start, End), byte offsets.
struct IssueIdRange {
    int Start = 0;
    int End = 0;
    bool operator==(const IssueIdRange&) const = default;
};

// The ids of message, in the order found. With logRegex1 (and logRegex2 for the two-step form)
// the expressions find them; without, the issue line made from messageTemplate ("%BUGID%"
// standing for the ids) is looked for in the message's last line, then its first. Expressions come
// from repository properties: one that does not compile finds nothing, and a search that runs
// into the engine's limits ends the scan with what was found until then.
std::vector<IssueIdRange> FindIssueIds(const CStr& message, const CStr& logRegex1, const CStr& logRegex2,
                                       const CStr& messageTemplate);
