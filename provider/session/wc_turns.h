// The turns of working copies (see provider/core/wc_turn_seam.h): one recursive mutex per working
// copy root in use, so that an operation's nested steps on the same thread never wait for
// themselves.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/wc_turn_seam.h"

// Waits for the turn of the working copy whose root is `root` (any path names its own turn; paths
// equal but for letter case and "/" form name the same one).
std::unique_ptr<WorkingCopyTurn> TakeTurnOf(const CStr& root);

// The hook the session part installs: the turn of the root of session's project folder.
std::unique_ptr<WorkingCopyTurn> TakeProjectTurn(IKwScc& session);
