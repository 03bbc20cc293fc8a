// What a rename or removal needs around its work in the working copy: the item at one revision
// first, since the repository refuses the commit of a move or deletion of a folder that stands at
// more than one revision or is out of date (as a check-in inside it leaves it); and a rename's move
// undone in the working copy's records when its commit did not land, so the person's items stay
// where they put them.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

#include <utility>
#include <vector>

// Brings path (an item at its old name) and everything below it to the revision the
// repository answers with, when they stand at more than one revision or the repository has newer
// changes of them. Only an update that can bring no conflict runs: nothing there is in conflict,
// no item the repository changed is changed or unversioned here or holds such an item, and the
// repository deletes or replaces none of them. False, with the reason in LastErrorText, when the
// item could not be brought to one revision; the working copy is then as it was.
bool BringToOneRevision(IKwScc& session, const CStr& path);

// Of the moves (old path, new path), those still scheduled (their commit did not land) are undone
// in the working copy's records only: what is on disk stays as it is. The moves undone; false,
// with the reason in LastErrorText, when the undo failed.
bool UndoScheduledMoves(IKwScc& session, const std::vector<std::pair<CStr, CStr>>& moves,
                        std::vector<std::pair<CStr, CStr>>& undone);
