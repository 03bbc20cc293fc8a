// The environment's arrays of names as the exports hand them on. An operation failure here throws
// FrameFailure (scc_frame.h) with its reason in LastErrorText.
#pragma once

#include "platform/win/types.h"
#include "provider/core/ikwscc.h"

#include <memory>

// The names in the environment's order; a null array with a positive count (or a null element) is
// an operation failure with its reason in LastErrorText.
CStrList NamesFromEnvironment(LONG count, const LPCSTR* names);

// The same, each rewritten with its stored letter case (listAlways: fetch the folder's listing
// even when the file exists on disk). forGet: the names are those of a get, which asks the
// repository for their status next.
CStrList CanonicalNames(IKwScc& session, LONG count, const LPCSTR* names, bool listAlways,
                        bool forGet = false);

// Before many names are made canonical, the session part may load what it needs of their folders at
// once; it installs the hook from InstallSessionPart. Until it does, each folder is read when the
// first of its names is made canonical. What the hook read of the disk stays current for the names'
// spelling while the scope it gives lives, that is, while these names are made canonical. For a get,
// the hook may fetch the names' status from the repository as well, for the get to take.
struct FolderCachesScope {
    virtual ~FolderCachesScope() = default;
};
using FolderCachesHook = std::unique_ptr<FolderCachesScope> (*)(IKwScc& session, const CStrList& paths,
                                                                bool forGet);
void SetFolderCachesHook(FolderCachesHook hook);

// An array the export writes one element per name into; a null one with a positive count is an
// operation failure.
void RequireResultArray(const void* array, LONG count);

// The environment's name at index, read where it is (nothing is copied first, so that a fault on
// the environment's memory leaves nothing of ours half made); a null array or element is an
// operation failure.
LPCSTR EnvironmentName(const LPCSTR* names, LONG index);
