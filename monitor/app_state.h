// What the program keeps for the whole process: its own path, the module with the main thread's
// message loop, and the two windows.
#pragma once

#include "platform/ui/wtl/window.h"

#include <string>
#include <vector>

namespace tillet {

// Full path of the program file, and its folder ending in "/".
std::string& ExePath();
std::string& ExeFolder();
// Sets both from the running program.
void SetExePathFromProcess();

// The locations offered like drives: the user's home folder, a fixed one (checked by default,
// never deleted). Each ends in "/".
std::vector<std::string> LogicalDriveRoots();

} // namespace tillet

extern CAppModule _Module;
