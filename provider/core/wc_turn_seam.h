// Operations that change a working copy take turns per working copy within the process: libsvn
// refuses a second writer of a working copy while the first holds its lock, and a check-in's
// status, update, commit and follow-up must not interleave with another's. The frame takes the
// turns of the working copies that hold the files an export changes around its work (before the
// call bracket, so a caller waiting for its turn is no active call), and the questions about files
// renamed or removed outside the environment take them around theirs; status reads take none. The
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

// Waits for the turns of the working copies that hold `paths` (files or folders, there or not) and
// gives them; with no paths, the turn of the working copy of session's project. Never fails: a path
// in no working copy yet takes the turn of the project's. The thread may hold turns already: those
// it holds it takes again without waiting. It must not hold ProviderLock.
using WorkingCopyTurnHook = std::unique_ptr<WorkingCopyTurn> (*)(IKwScc& session, const CStrList& paths);

void SetWorkingCopyTurnHook(WorkingCopyTurnHook hook);
// Null when no hook is installed.
std::unique_ptr<WorkingCopyTurn> TakeWorkingCopyTurn(IKwScc& session, const CStrList& paths);
