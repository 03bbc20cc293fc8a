// What SccInitialize learns from the environment's name.
#pragma once

#include "platform/win/types.h"

// Clears the flags that each SccInitialize clears and sets those the name calls for (letter case
// ignored). CallerIsSlickEditOrLabView and CallerIsVssProvider are only ever set.
void SetCallerFlags(const char* callerName);

// The SCC_CAP_* bits announced to the caller; the Visual C++ environments get a smaller set (their
// names compared exactly).
LONG CapabilitiesForCaller(const char* callerName);
