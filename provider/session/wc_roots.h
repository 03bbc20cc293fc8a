// The working-copy walk: which folder a path shares with the project folder, and renaming local
// folders to the spelling of an svn:externals definition.
#pragma once

#include "provider/core/cstr.h"

// The folder that target and the project folder share, compared segment by segment without regard
// to letter case (so "/w/app" is no ancestor of "/w/application"), in target's letter case; empty
// when they share no segment. extraSegments receives how many segments of the project folder
// follow the shared folder.
CStr CommonFolder(const CStr& target, const CStr& projectFolder, int& extraSegments);

// Renames, from path up to (not including) stop, each folder whose name differs byte for byte
// from the same level of spelled. A rename never replaces anything; a failed one is passed over.
void MatchPathCase(const CStr& path, const CStr& spelled, const CStr& stop);
