// Where a session finds the named values of its project's session cache. The project records and
// their caches belong to the session part, which installs the lookup from InstallSessionPart;
// until it does, no project has a cache, so session values are never kept.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/session_value.h"

// The named values of the record of projectUrl when it has a session cache and at least one open
// call, else null. Called with ProviderLock held.
using SessionValuesLookup = SessionValueMap* (*)(const CStr& projectUrl);

void SetSessionValuesLookup(SessionValuesLookup lookup);
// The caller holds ProviderLock.
SessionValueMap* FindOpenCallSessionValues(const CStr& projectUrl);
