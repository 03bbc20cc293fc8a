// The argument vectors of the compare, view and conflict tools a person configured. A stored
// template is split into arguments first and each placeholder is then filled inside its argument,
// so whatever a path holds (blanks, quotes, ";") it stays one argument, and a value put in is never
// searched for placeholders again.
#pragma once

#include "provider/core/cstr.h"

#include <string>
#include <vector>

// The name "%file_name" stands for: the first file's name after its last "/", without the
// revision-and-underscore prefix of a temporary copy when firstRevision names a repository version
// (is neither empty nor "LOCAL").
CStr CompareFileName(const CStr& first, const CStr& firstRevision);

struct CompareRequest {
    CStr First;
    CStr Second;
    CStr Ancestor; // "/" for a comparison of two files
    CStr FirstRevision;
    CStr SecondRevision;
    CStr AncestorRevision;
};

// The configured compare program with its template filled.
std::vector<std::string> CompareToolArguments(const CStr& program, const CStr& parameters,
                                              const CompareRequest& request);

// The files of a conflict, as the conflict tool is given them.
struct ConflictRequest {
    CStr Merged;     // the conflicted working file
    CStr Base;       // the common ancestor
    CStr Repository; // the repository version (theirs)
    CStr Working;    // the working version before the update (mine)
    CStr BaseRevision;
    CStr RepositoryRevision;
};

// The configured conflict program: "/DIFF/CONFEXE" is the whole template when it holds "%";
// otherwise it is the program (quoted, with arguments of its own, or a bare path that may hold
// blanks) followed by the template "/DIFF/CONFPARAM". When neither holds "%", the conflicted file
// and the repository version are passed.
std::vector<std::string> ConflictToolArguments(const CStr& program, const CStr& parameters,
                                               const ConflictRequest& request);

// The revision in the name of a conflict file ("a.txt.r12" gives "12"): what follows its last "."
// and one more character; a name without "." gives its text from the second character on.
CStr ConflictFileRevision(const CStr& path);
