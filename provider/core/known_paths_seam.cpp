#include "provider/core/known_paths_seam.h"

#include <atomic>

namespace {
std::atomic<KnownPathRename> InstalledHook{nullptr};
}

void SetKnownPathRename(KnownPathRename hook) {
    InstalledHook.store(hook);
}

void RenameKnownPath(const CStr& oldPath, const CStr& newPath) {
    if (KnownPathRename hook = InstalledHook.load())
        hook(oldPath, newPath);
}
