// Change and status queries of single files, read from the status texts of the project's session
// cache.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// The SCC change code of a file from its 9-column status text (item state in column 0, the
// out-of-date mark in column 7, the repository's change in column 8) and whether it is on disk:
// 0 when no rule fits. "Unchanged" (1) is never given.
DWORD ChangeCodeOfStatusText(const CStr& statusText, bool onDisk);
