// Path canonicalization: the letter case Subversion knows for a file, and the rename that gives a
// file on disk that letter case.
#pragma once

#include "provider/core/cstr.h"

// The suffix of a file set aside for a moment; the folder watcher passes over such names.
inline constexpr const char* kTempRemovedSuffix = "_temp_removed_by_svn";

enum class LetterCaseRename {
    Renamed,   // the file is now named `to`
    Unchanged, // nothing was moved: the file is still named `from`
    LeftAside, // the file could be neither renamed nor put back: it is named `from` + the suffix
};

// Renames the file `from` to `to`, two names of one folder that differ in letter case, by way of
// `from` + kTempRemovedSuffix. Neither step ever replaces an existing item; when the second step
// fails the file is put back under `from`.
LetterCaseRename RenameToLetterCase(const CStr& from, const CStr& to);
