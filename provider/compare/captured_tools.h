// The jobs conflict resolution does without a window: diff and diff3 run with their output
// captured, and the conflict-marker files rewritten.
#pragma once

#include "provider/core/cstr.h"

#include <string>
#include <vector>

// Runs a program with its output and error captured; false when it cannot be started.
struct CapturedResult {
    unsigned long ExitCode = 0;
    std::string Output;
    std::string Error;
};
bool RunCapturedTool(const std::vector<std::string>& argv, CapturedResult& result);

// Rewrites working with two-sided conflict markers made by diff3 from the three versions. False,
// with the file untouched, when diff3 cannot be run, finds a file it cannot read, or the file
// cannot be written.
bool RebuildConflictMarkers(const char* base, const char* working, const char* repository);

// When file holds conflict markers: the first side of every conflict stays in file and the second
// goes to secondFile (when given; nothing is written for null). True when the file holds no
// conflict or every file was written; false when it cannot be read or one cannot be written (a
// failed first file leaves secondFile untouched).
bool SplitConflictFile(const char* file, const char* secondFile);
