// Texts the history operations make of the client's answers: a log date without its bracketed
// day, an annotated line, and a repository path followed back through a revision's copies.
#pragma once

#include "provider/core/cstr.h"
#include "provider/operations/history_records.h"

#include <vector>

// "2011-05-03 12:34:56 +0200 (Tue, 03 May 2011)" gives "2011-05-03 12:34:56 +0200"; a date without
// "(" stays whole, as does one with nothing before its "(".
CStr HistoryDate(const CStr& date);

// One line of an annotated text: the revision right-aligned in 7 characters and a blank, the
// author filled to 11 characters and a blank, the text and a carriage return. An unknown revision
// (negative) or author shows "-" in its column; longer values are not cut.
CStr AnnotatedLine(long revision, const CStr& author, const CStr& text);

// Follows repositoryPath (decoded, from the repository root) back through one revision's changed
// paths: the first changed path with a copy source that is repositoryPath itself or one of its
// parent folders (whole names only) gives the path its source. Changed paths are taken in the
// order given, deepest first when they come in reverse path order. True when the path changed.
bool FollowCopies(CStr& repositoryPath, const std::vector<CChangedPath>& changedPaths);
