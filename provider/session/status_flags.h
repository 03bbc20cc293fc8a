// From the 9-column status text of a file to the SCC status flags the environment reads.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// The /CONSIDER/* switches: what counts as "checked out by the user".
struct ConsiderSwitches {
    bool Modified = true; // /CONSIDER/MOD: modified, added or deleted
    bool Listed = true;   // /CONSIDER/IDE: named in the folder's check-out list
    bool Locked = true;   // /CONSIDER/LOCK: locked in this working copy
};

// The flags of one status text. listed: the file is named in its folder's check-out list; only
// looked at when switches.Listed is on.
LONG SccFlagsOfStatusText(const CStr& text, const ConsiderSwitches& switches, bool listed);

// Whether the folder's status is fetched with the server asked: the /SVN/SERVERSTATUS text, turned
// the other way while the Ctrl key is held, and always when the caller forces it.
bool ServerStatusWanted(const CStr& setting, bool controlDown, bool force);

// A queried path taken apart as CFilePath takes it: `normal` its GetPath, `folder` NormalPath of its
// GetFolder (the key of the folder's entries in the session cache), `name` its GetName.
void SplitQueriedPath(const char* path, CStr& normal, CStr& folder, CStr& name);
