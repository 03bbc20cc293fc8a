// The first status query after a project opens reads the status of the whole working copy in one
// walk and fills the session cache folder by folder from it, instead of one client call per
// folder; later fetches go folder by folder as before.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"

#include <functional>

// Marks the project of url, whose working copy is at root, to be read whole at its next local
// status fetch. The caller holds ProviderLock.
void ExpectProjectStatusWalk(const CStr& url, const CStr& root);

// When url's project is marked and folder lies in its working copy: takes the mark and, when
// online() says the project is on line (a fetch off line says so folder by folder), walks the
// working copy and fills the open call's session cache with the status of every folder the walk
// reported whole and the cache does not hold yet. Anything the walk cannot stand for (a folder
// outside it, a nested or external working copy, a failed walk) is left for the folder's own fetch.
void WalkProjectStatusOnce(IVexorClient* client, const CStr& url, const CStr& folder,
                           const std::function<bool()>& online);
