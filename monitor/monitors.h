// The running watchers, one per monitored root, started and stopped by the program's main thread
// only (no locks: a watcher reads neither map).
#pragma once

#include "platform/win/types.h"

#include <map>
#include <string>

namespace tillet {

// Root (ending in "/") to its watcher thread, and to its stop event.
std::map<std::string, HANDLE>& RunningMonitors();
std::map<std::string, HANDLE>& StopEvents();

// Starts the watcher of a root unless one runs already; a root without a final "/" gets one.
void StartMonitor(const std::string& root);

// Stops the watcher of a root, or with "ALL" every watcher, waiting for each to end (it saves its
// cache on the way out). A root that has no watcher is passed over.
void StopMonitor(const std::string& rootOrAll);

} // namespace tillet
