// Which folders a recursive update of a working-copy folder brings up to date by itself, so that a
// folder update need not name them as targets of their own.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"

#include <future>
#include <set>

// The folders below root (paths relative to it, "/" separators) that a recursive update of root
// updates whole: versioned folders of root's working copy, on disk, at full depth, neither switched,
// excluded, in conflict nor external, whose folders up to root are all such too (root itself
// included). Empty when root is not such a folder or the local walk fails.
std::set<CStr> FoldersUpdatedWithRoot(IVexorClient* client, const CStr& root);

// FoldersUpdatedWithRoot on a client and a thread of its own, begun at once, so that the local walk
// runs while the caller waits on the repository. The answer is empty when the walk cannot be made.
std::future<std::set<CStr>> FoldersUpdatedWithRootBeside(const CStr& root);

// Whether root's working copy holds, at root and below it, every item the repository holds there
// that it could: nothing excluded, and root and every folder below it kept at full depth. A recursive
// update of root then brings whatever folder the repository holds below it. Read on a client and a
// thread of its own, begun at once; false when it cannot be read.
std::future<bool> NothingLeftOutBeside(const CStr& root);
