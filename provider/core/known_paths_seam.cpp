/*
 * Forwards path renames to one replaceable hook, held in an atomic pointer.
 */
#include "provider/core/known_paths_seam.h"

#include "provider/core/process_state.h"

#include <atomic>
#include <cassert>

namespace {
std::atomic<KnownPathRename> InstalledHook{nullptr};
}

void SetKnownPathRename(KnownPathRename hook) {
    InstalledHook.store(hook);
}

void RenameKnownPath(const CStr& oldPath, const CStr& newPath) {
    assert(ProviderLock.HeldByThisThread());
    // Loaded once, so the pointer tested is the one called.
    if (KnownPathRename hook = InstalledHook.load())
        hook(oldPath, newPath);
}
