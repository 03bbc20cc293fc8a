// The turns of working copies (see provider/core/wc_turn_seam.h): one recursive mutex per working
// copy root in use, so that an operation's nested steps on the same thread never wait for
// themselves. A call that changes files of several working copies (a checkout or an external inside
// the project) takes each one's turn, in the order of their roots, so two such calls never wait for
// each other crosswise.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ordering.h"
#include "provider/core/wc_turn_seam.h"

#include <memory>
#include <set>

class FolderListings;

// Waits for the turn of the working copy whose root is `root` (any path names its own turn; paths
// equal but for letter case and "/" form name the same one).
std::unique_ptr<WorkingCopyTurn> TakeTurnOf(const CStr& root);

// The roots (normal forms) of the working copies that hold paths; the root of session's project
// folder too when a path is in none, or when there are no paths.
std::set<CStr, PathLess> WorkingCopyRootsOf(IKwScc& session, const CStrList& paths);
// The same, with what was read of folders on disk to find them kept in `listings`.
std::set<CStr, PathLess> WorkingCopyRootsOf(IKwScc& session, const CStrList& paths, FolderListings& listings);

// The hook the session part installs: the turns of the working copies that hold paths, or of the
// root of session's project folder.
std::unique_ptr<WorkingCopyTurn> TakeTurnsOfPaths(IKwScc& session, const CStrList& paths);
