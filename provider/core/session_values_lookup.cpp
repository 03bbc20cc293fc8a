/*
 * Holds one process-wide function pointer, stored and loaded atomically, and forwards lookups to
 * it; with none installed the answer is null.
 */
#include "provider/core/session_values_lookup.h"

#include "provider/core/process_state.h"

#include <atomic>
#include <cassert>

namespace {
std::atomic<SessionValuesLookup> InstalledLookup{nullptr};
}

void SetSessionValuesLookup(SessionValuesLookup lookup) {
    InstalledLookup.store(lookup);
}

SessionValueMap* FindOpenCallSessionValues(const CStr& projectUrl) {
    assert(ProviderLock.HeldByThisThread());
    SessionValuesLookup lookup = InstalledLookup.load();
    return lookup != nullptr ? lookup(projectUrl) : nullptr;
}
