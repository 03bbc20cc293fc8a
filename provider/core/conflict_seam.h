// How switch and merge offer the conflicts they left to the conflict editor. The work belongs to
// the compare part, which installs the hook; until it does, there is nothing to resolve.
#pragma once

#include "provider/core/cstr.h"

class COrbelCvs;

// The conflicts of folder (of its tree when recursive) offered to the user; false when the user
// cancelled or the scan failed, with LastErrorText set.
using UpdateConflictResolver = bool (*)(COrbelCvs& session, const CStr& folder, bool recursive);

void SetUpdateConflictResolver(UpdateConflictResolver hook);
// True at once while no hook is installed.
bool ResolveConflictsAfterUpdate(COrbelCvs& session, const CStr& folder, bool recursive);
