// From the 9-column status text of a file to the SCC status flags the environment reads.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

#include <map>

// The /CONSIDER/* switches: what counts as "checked out by the user".
struct ConsiderSwitches {
    bool Modified = true; // /CONSIDER/MOD: modified, added or deleted
    bool Listed = true;   // /CONSIDER/IDE: named in the folder's check-out list
    bool Locked = true;   // /CONSIDER/LOCK: locked in this working copy
};

// While one lives on its thread, status queries read each /CONSIDER switch once: for work that asks
// about the files of many folders in one call, where each folder's first file read them again.
// Those of calls nested on one thread end in the reverse order of their start.
class ConsiderSwitchReads {
public:
    ConsiderSwitchReads();
    ~ConsiderSwitchReads();
    ConsiderSwitchReads(const ConsiderSwitchReads&) = delete;
    ConsiderSwitchReads& operator=(const ConsiderSwitchReads&) = delete;
    // Whether the setting at path is "1" (fallback, one per switch, when it is not stored), read the
    // first time asked.
    bool IsOne(const char* path, const char* fallback);

private:
    std::map<CStr, bool> read_;
    ConsiderSwitchReads* before_;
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
