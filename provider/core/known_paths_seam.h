// How SccRename moves a path in the folder watcher's KnownPaths. The table belongs to the session
// part, which installs the hook from InstallSessionPart; until it does, nothing is known.
#pragma once

#include "provider/core/cstr.h"

// Called with ProviderLock held; paths in "/" form.
using KnownPathRename = void (*)(const CStr& oldPath, const CStr& newPath);

void SetKnownPathRename(KnownPathRename hook);
// The caller holds ProviderLock.
void RenameKnownPath(const CStr& oldPath, const CStr& newPath);
