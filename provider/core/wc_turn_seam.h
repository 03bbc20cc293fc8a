// Operations that change a working copy take turns per working copy within the process: libsvn
// refuses a second writer of a working copy while the first holds its lock, and a check-in's
// status, update, commit and follow-up must not interleave with another's. The frame takes the
// turn of the session's working copy around the work of the exports that change one (before the
// call bracket, so a caller waiting for its turn is no active call); status reads take none. The
// session part, which knows working copies, installs the hook from InstallSessionPart; until it
// does, nobody waits.
#pragma once

#include "provider/core/ikwscc.h"

#include <memory>

// Holds a working copy's turn until it is destroyed.
class WorkingCopyTurn {
public:
    virtual ~WorkingCopyTurn() = default;
};

// Waits for the turn of the working copy of session's project and gives it; never fails (a
// project that is not yet a working copy takes the turn of its folder).
using WorkingCopyTurnHook = std::unique_ptr<WorkingCopyTurn> (*)(IKwScc& session);

void SetWorkingCopyTurnHook(WorkingCopyTurnHook hook);
// Null when no hook is installed.
std::unique_ptr<WorkingCopyTurn> TakeWorkingCopyTurn(IKwScc& session);
