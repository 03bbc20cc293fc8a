#include "provider/core/session_values_lookup.h"

#include <atomic>

namespace {
std::atomic<SessionValuesLookup> InstalledLookup{nullptr};
}

void SetSessionValuesLookup(SessionValuesLookup lookup) {
    InstalledLookup.store(lookup);
}

SessionValueMap* FindOpenCallSessionValues(const CStr& projectUrl) {
    SessionValuesLookup lookup = InstalledLookup.load();
    return lookup != nullptr ? lookup(projectUrl) : nullptr;
}
