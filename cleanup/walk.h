// The cleanup walk: depth first through a working copy, deleting what Subversion reports as
// unversioned. Each working copy (the one walked, an external, one checked out inside another)
// is asked of Vexor once for its whole tree, as `svn status --no-ignore` asks; a file reported "?"
// is deleted, and an unversioned folder is deleted as a whole once a file is met in it (one
// holding only folders stays, its sub-folders walked). Ignored items are kept and not entered;
// what the status does not name (unchanged, or made after it) is kept.
//
// The walk works on open folder handles and never follows a symbolic link: a link is an entry
// like a file (deleted itself when unversioned, never its target). The administrative folders
// ".svn" and "_svn" are never entered nor deleted, and a tree holding one is never deleted: an
// unversioned folder holding one is asked of Vexor, and walked as a working copy of its own when
// it is one. A path longer than the system allows is refused, never cut short. Nor does the walk
// cross onto another file system: a folder mounted below the root (a bind mount too) is neither
// entered nor deleted, and its mount point stays.
//
// An unversioned folder that cannot be deleted whole (a file that will not go, a working copy or
// a mount point inside) loses everything else and stays; the walk goes on, and what stayed is
// listed. So does an unversioned folder that cannot be opened, wherever the listing meets it.
#pragma once

#include "components/vexor/vexor.h"

#include <string>
#include <string_view>
#include <vector>

namespace brask {

bool IsDotEntry(std::string_view name);
// ".", "..", ".svn" and "_svn".
bool IsSkippedEntry(std::string_view name);

struct WalkResult {
    bool ok = true;
    // What failed, for people: the path and the reason.
    std::string failure;
    // The failure was Vexor's: the status of a path could not be read.
    bool statusFailed = false;
    // What the walk left where it went on, for people: one line each, the path and the reason.
    std::vector<std::string> notDeleted;
};

// Walks the versioned folder, spelled as Vexor spells it. The first failure ends the walk: a file of a
// versioned folder that could not be deleted, a folder that could not be listed, a status call that failed
// (with Vexor's description). What was deleted before stays deleted.
WalkResult CleanWorkingFolder(const std::string& folder, IVexorClient* client);

} // namespace brask
