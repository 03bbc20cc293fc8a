// A folder as a session sees it: a folder on disk, or a symbolic link, held by no working copy,
// through which libsvn reaches a folder of one (~/proj leading to the checkout ~/data/proj), so
// that an environment may open its project there. A link inside a working copy stays an item of
// its own, as libsvn keeps it.
#pragma once

#include "provider/core/filepath.h"
#include "provider/core/ikwscc.h"

// False for a path that is not there.
bool IsFolderOrLinkIntoWorkingCopy(IKwScc& session, const CFilePath& path);
