// KnownModuleCache: per repository folder URL, the names of the entries listed under it, as the
// module check last found them on the server. Compared without regard to letter case; read and
// written under ProviderLock only.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ordering.h"

#include <map>
#include <set>

using ModuleNameSet = std::set<CStr, PathLess>;

extern std::map<CStr, ModuleNameSet, UrlLess> KnownModuleCache;

// Empties the cache (a shared-table reset).
void ClearKnownModules();
