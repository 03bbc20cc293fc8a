/*
 * Defines the shared module name cache and empties it under ProviderLock.
 */
#include "provider/session/known_modules.h"

#include "provider/core/process_state.h"

std::map<CStr, ModuleNameSet, UrlLess> KnownModuleCache;

void ClearKnownModules() {
    CLockHolder hold(ProviderLock);
    KnownModuleCache.clear();
}
