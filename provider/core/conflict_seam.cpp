#include "provider/core/conflict_seam.h"

#include <atomic>

namespace {
std::atomic<UpdateConflictResolver> InstalledResolver{nullptr};
}

void SetUpdateConflictResolver(UpdateConflictResolver hook) {
    InstalledResolver.store(hook);
}

bool ResolveConflictsAfterUpdate(COrbelCvs& session, const CStr& folder, bool recursive) {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the hook between them.
    UpdateConflictResolver hook = InstalledResolver.load();
    return hook == nullptr || hook(session, folder, recursive);
}
