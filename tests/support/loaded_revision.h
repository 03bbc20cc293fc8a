// Revisions written straight into a repository through `svnadmin load`: thousands of files in a few
// seconds, where a working copy's import or commit of each takes far longer on a loaded machine.
#pragma once

#include "tests/support/files.h"
#include "tests/support/svn.h"

#include <string>

namespace testsupport {

enum class LoadAs {
    Added,   // new files, with the folders that hold them (none of them in the repository yet)
    Changed, // new content of files the repository has
};

// Commits the files (paths relative to the repository's root) as one revision with the log
// message; the revision's number.
long LoadRevision(const Repository& repo, const Tree& files, LoadAs as, const std::string& message);

} // namespace testsupport
