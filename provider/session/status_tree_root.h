// Whether one status of a whole tree costs less than a status of each of its folders.
#pragma once

#include "provider/core/cstr.h"

#include <vector>

// The common folder of `folders` when one status of its whole tree costs less than a status of
// each folder: its tree holds few items beyond theirs. Empty otherwise.
CStr StatusTreeRoot(const std::vector<CStr>& folders);
