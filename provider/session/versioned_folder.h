// Whether a folder is a versioned folder of a working copy, as libsvn (through the client) says:
// today's working copies keep one administrative folder at their root, so the check asks the
// working copy itself instead of looking for an "entries" file in each folder. A symbolic link that
// no working copy holds counts as the versioned folder it leads to, as libsvn takes it.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"

// client may be null: a client of its own is made for the question.
bool IsVersionedFolder(IVexorClient* client, const CStr& folder);
