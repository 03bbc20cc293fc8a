// Process-wide state the exports share among themselves.
#pragma once

#include "scc/scc.h"

#include <atomic>

// Set by every SccEnumChangedFiles, never cleared; SccGetCommandOptions reads it.
extern std::atomic<bool> ChangedFilesEnumerated;

// Whether Ctrl is held down now, as the dialog driver reports it (headless: only when a test
// holds it).
bool IsControlKeyDown();

// Whether an environment's command number is one of the published commands.
inline bool IsKnownCommand(LONG command) {
    return command >= SCC_COMMAND_GET && command <= SCC_COMMAND_OPTIONS;
}
