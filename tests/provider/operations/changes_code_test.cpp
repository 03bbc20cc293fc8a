// The change code of a file from its 9-column status text, for texts a working copy can and
// cannot produce: the first matching rule wins.
#include "provider/operations/changes.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

namespace {

// Columns 0 (item state), 7 (out of date) and 8 (repository change) of a 9-column text.
CStr Text(char state, char outOfDate, char remote) {
    CStr text(std::string(9, ' '));
    text[0] = state;
    text[7] = outOfDate;
    text[8] = remote;
    return text;
}

TEST(ChangeCode, TheFirstMatchingRuleWins) {
    struct Case {
        char state, outOfDate, remote;
        bool onDisk;
        DWORD code;
    } cases[] = {
        // On disk: local additions and deletions win over anything the server says.
        {'?', ' ', ' ', true, SCC_CHANGE_LOCAL_ADDED},
        {'A', '*', 'D', true, SCC_CHANGE_LOCAL_ADDED},
        {'D', ' ', ' ', true, SCC_CHANGE_LOCAL_DELETED},
        {'D', '*', 'M', true, SCC_CHANGE_LOCAL_DELETED},
        {'M', '*', 'D', true, SCC_CHANGE_DATABASE_DELETED},
        {' ', '*', 'A', true, SCC_CHANGE_DATABASE_ADDED},
        {' ', '*', 'M', true, SCC_CHANGE_DIFFERENT},
        {'C', '*', 'R', true, SCC_CHANGE_DIFFERENT},
        // Unchanged or changed only here: unknown, never "unchanged".
        {' ', ' ', ' ', true, SCC_CHANGE_UNKNOWN},
        {'M', ' ', ' ', true, SCC_CHANGE_UNKNOWN},
        {' ', ' ', 'M', true, SCC_CHANGE_UNKNOWN},
        {' ', '*', ' ', true, SCC_CHANGE_UNKNOWN},
        // Not on disk: what the server changed comes first, then the local loss.
        {' ', '*', 'D', false, SCC_CHANGE_DATABASE_DELETED},
        {'?', '*', 'D', false, SCC_CHANGE_DATABASE_DELETED},
        {' ', '*', 'A', false, SCC_CHANGE_DATABASE_ADDED},
        {'!', '*', 'M', false, SCC_CHANGE_DATABASE_ADDED},
        {' ', '*', 'R', false, SCC_CHANGE_DATABASE_ADDED},
        {'!', ' ', ' ', false, SCC_CHANGE_LOCAL_DELETED},
        {'D', ' ', ' ', false, SCC_CHANGE_LOCAL_DELETED},
        {' ', ' ', 'M', false, SCC_CHANGE_LOCAL_DELETED},
        {'?', ' ', ' ', false, SCC_CHANGE_UNKNOWN},
        {' ', '*', ' ', false, SCC_CHANGE_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.state + c.outOfDate + c.remote + "'" +
                     (c.onDisk ? " on disk" : " gone"));
        EXPECT_EQ(ChangeCodeOfStatusText(Text(c.state, c.outOfDate, c.remote), c.onDisk), c.code);
    }
}

TEST(ChangeCode, AShortTextCountsAsBlankColumns) {
    EXPECT_EQ(ChangeCodeOfStatusText(CStr("A"), true), static_cast<DWORD>(SCC_CHANGE_LOCAL_ADDED));
    EXPECT_EQ(ChangeCodeOfStatusText(CStr(""), true), static_cast<DWORD>(SCC_CHANGE_UNKNOWN));
    EXPECT_EQ(ChangeCodeOfStatusText(CStr(""), false), static_cast<DWORD>(SCC_CHANGE_LOCAL_DELETED));
}

} // namespace
