// Moves a file or a folder tree back to where it was, with the folder watcher told to pass over
// both names. Nothing is ever replaced: an item whose place is taken stays where it is. Links are
// moved as links, never followed.
#pragma once

#include "provider/core/cstr.h"

void MoveTree(const CStr& from, const CStr& to);
