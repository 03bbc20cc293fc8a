/*
 * Keeps one process-wide hook and passes requests for a working copy's turn to it.
 */
#include "provider/core/wc_turn_seam.h"

#include <atomic>

namespace {
std::atomic<WorkingCopyTurnHook> InstalledHook{nullptr};
}

void SetWorkingCopyTurnHook(WorkingCopyTurnHook hook) {
    InstalledHook.store(hook);
}

std::unique_ptr<WorkingCopyTurn> TakeWorkingCopyTurn(IKwScc& session, const CStrList& paths) {
    // Loaded once, so the pointer tested is the one called.
    if (WorkingCopyTurnHook hook = InstalledHook.load())
        return hook(session, paths);
    return nullptr;
}
