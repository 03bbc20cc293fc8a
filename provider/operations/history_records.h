// The records the history operations fill and the history and difference dialogs read: one
// revision of a file's log with its changed paths, and one row of a project's history.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>
#include <vector>

struct CChangedPath {
    // From the repository root, such as "/trunk/src/a.cpp".
    CStr Path;
    // The client's action: "A", "D", "M" or "R".
    CStr Action;
    // Empty, and 0, when the path was not copied.
    CStr CopyFromPath;
    int32_t CopyFromRevision = 0;
};

struct CHistoryEntry {
    // Where the file was known in this revision: a URL asked for is followed back through the
    // copies and renames of newer revisions (the copying revision itself still knows the new
    // name); a local path stays as it was given, since the client traces a working file's own
    // history.
    CStr Path;
    CStr Revision;
    // Without the day and date in brackets that follow the time.
    CStr Date;
    CStr Author;
    CStr Message;
    // The client's last changed path first.
    std::vector<CChangedPath> ChangedPaths;
};

struct CProjectHistoryRow {
    // Empty, as are Path and Text, in the row of a revision without changed paths.
    CStr Action;
    CStr Revision;
    CStr Date;
    CStr Author;
    CStr Path;
    // The log message followed directly by the changed path's copy source.
    CStr Text;
};
