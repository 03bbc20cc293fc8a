// Bringing folders from the repository to the local disk: the folder update and the preparation of
// a local folder as a working copy, which never copies, plants or deletes an administrative folder.
#pragma once

#include "provider/core/cstr.h"

// Whether two repository URLs name the same location (escapes decoded, trailing "/" ignored).
bool SameUrl(const CStr& first, const CStr& second);
