// A folder the person renamed on disk. A working copy keeps its administrative data at its root, so
// the renamed folder is an unversioned folder beside the missing one; it is known by holding every
// name that the missing folder holds under version control.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"

// The first folder of parent, in the order the file system lists them (links never followed),
// whose name differs from removed's when letter case is ignored, that is neither under version
// control nor ignored, and that holds every versioned name directly inside removed (letter case
// ignored). Looked for only when removed is versioned, missing on disk and holds a versioned name;
// empty otherwise. A failing client call is thrown as its COM error.
CStr FindFolderRenamedOnDisk(IVexorClient* client, const CStr& parent, const CStr& removed);

// Whether found, a folder directly inside parent that is under version control, is a working copy
// of its own (a separate check-out): the parent's working copy holds it as an unversioned folder.
// Such a folder can neither join the parent's working copy nor leave version control without its
// administrative folder being deleted. A failing client call is thrown as its COM error.
bool IsSeparateCheckout(IVexorClient* client, const CStr& parent, const CStr& found);

// Whether the working copy holds path, an item directly inside a versioned folder, under version
// control while it is missing on disk. A failing client call is thrown as its COM error.
bool IsVersionedAndMissing(IVexorClient* client, const CStr& path);

// Whether path, an item directly inside a versioned folder, is on disk while the working copy holds
// nothing there: outside version control (and not ignored), or under a name the working copy has
// scheduled for deletion (a move away from it). A failing client call is thrown as its COM error.
bool IsOnDiskWhereTheWorkingCopyHoldsNothing(IVexorClient* client, const CStr& path);

// Whether path, an item directly inside a versioned folder, is neither on disk nor held by the
// working copy in any state: the name an item moved here was moved on or back from. A failing
// client call is thrown as its COM error.
bool IsLeftNowhere(IVexorClient* client, const CStr& path);

// Whether path is scheduled for addition without history: new to the repository, not the
// destination of a move or copy. A failing client call is thrown as its COM error.
bool IsAddedWithoutHistory(IVexorClient* client, const CStr& path);
