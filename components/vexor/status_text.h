// The status text of one item, built column by column as `svn status` prints them (see
// IVexorClient::Status), except that the out-of-date mark stands in column 7.
#pragma once

#include <svn_client.h>

#include <string>

namespace vexor {

struct StatusTextInput {
    const svn_client_status_t* status = nullptr;
    // Whether the item is the victim of a tree conflict (libsvn tells only "conflicted").
    bool treeConflicted = false;
    // Whether the server was asked (then the lock column tells the repository's lock apart).
    bool serverAsked = false;
};

// The lock column of an item with this working copy's lock `mine` and the repository's `theirs`
// (either may be null); the repository's counts only when the server was asked.
char LockLetter(const svn_lock_t* mine, const svn_lock_t* theirs, bool serverAsked);

// The eight columns.
std::string StatusColumns(const StatusTextInput& in);

// The eight columns and, for a versioned item, " ", the working revision and the last changed
// revision right-aligned in 8 characters each, " " and the last author.
std::string StatusText(const StatusTextInput& in);

} // namespace vexor
