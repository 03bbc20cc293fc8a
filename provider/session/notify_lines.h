// The lines that the client's notifications become, and how their paths are shortened against the
// session's notification root.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// The path to show for fullPath. When its folder exists (folderExists) and lies in root (equal, or
// root followed by "/", compared with case), the path is shown relative to root; otherwise root
// moves to the folder and the name alone is shown. A folder that is gone shows the full path and
// leaves root alone.
CStr ShortenNotifyPath(const CStr& fullPath, CStr& root, bool folderExists);

// The output line of a notification, false when the action writes none. Actions are libsvn's
// svn_wc_notify_action_t, states its svn_wc_notify_state_t, kind 2 a folder.
bool NotifyLine(LONG action, LONG kind, LONG contentState, LONG propState, const CStr& shownPath, CStr& line);
