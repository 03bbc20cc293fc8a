// One clean-up run of the wizard's Next, without the window: the client made for the run, the
// folder checked to be a versioned folder of a working copy, the walk, and the log of the paths
// the folder's status listed before the walk.
#pragma once

#include <string>
#include <vector>

namespace brask {

struct CleanupRun {
    enum Outcome {
        Done,
        // The client component could not be made.
        NoClient,
        // Vexor refused the folder, or it is not a versioned folder: nothing was deleted. Or Vexor
        // refused a status inside the walk: `failure` says which; what was deleted stays deleted.
        NotWorkingCopy,
        // The walk failed: `failure` says what failed. What was deleted stays deleted.
        Failed,
    };
    Outcome outcome = Done;
    std::string failure;
    // What the walk left where it went on (a tree it could not delete whole, a mount point), one
    // line each: the path and why. Also at the end of the log.
    std::vector<std::string> notDeleted;
    std::string log;
};

// The folder as typed: "\" taken as "/", trailing separators dropped.
std::string FolderFromText(const std::string& text);

// The administrative folder name of the working copy holding the folder: that of the nearest of
// the folder and its parents holding ".svn" or "_svn" (".svn" first); ".svn" when none does.
std::string AdminNameFor(const std::string& folder);

CleanupRun RunCleanup(const std::string& folder);

} // namespace brask
