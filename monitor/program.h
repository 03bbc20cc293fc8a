// The program: start, the single-instance rule with the words "first" and "stop", the message loop
// and the exit sequence. Exit codes: 0 when another instance took the request (or "stop" found
// none); else the code the settings window ended the loop with (1005 "Stop and Exit", 666 the stop
// request, 2 or 3 closing the window while no watcher runs). A parent sees the code as the system
// keeps it, modulo 256: 666 as 154, 1005 as 237.
#pragma once

#include <string>

namespace tillet {

// The entry: the command line without the program's name.
int TilletMain(const std::string& commandLine);

// The command line without the program's name, its words joined by blanks as the system gave it.
std::string CommandLineOf(int argc, char** argv);

// The single-instance decision and, for the first instance, the program's whole run.
int RunInstance(const std::string& commandLine);

// The working-copy folder name chosen by the provider's setting ("_svn" when NET_NET is "1").
void ChooseAdminFolderName();

} // namespace tillet
