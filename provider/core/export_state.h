// Process-wide state the exports share among themselves.
#pragma once

#include <atomic>

// Set by every SccEnumChangedFiles, never cleared; SccGetCommandOptions reads it.
extern std::atomic<bool> ChangedFilesEnumerated;

// Whether Ctrl is held down now, as the dialog driver reports it (headless: only when a test
// holds it).
bool IsControlKeyDown();
