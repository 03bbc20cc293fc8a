// SccRunScc's launcher: the configured GUI program started from an argument vector.
#pragma once

#include "provider/core/cstr.h"

#include <string>
#include <vector>

// The program's arguments: the command line split first, then "%Path" and "%URL" filled in per
// argument, so a path with blanks, quotes or ";" stays one argument and never becomes a command.
std::vector<std::string> LaunchArguments(const CStr& commandLine, const CStr& projectPath, const CStr& url);

// Starts the program with the provider's standard streams and does not wait; false when it cannot.
bool LaunchProgram(const std::vector<std::string>& arguments);
