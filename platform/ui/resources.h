// Icons, cursors and animation clips by resource id, and the cursor of each thread.
//
// Nothing is drawn, so a resource is only its id: loading one gives a handle that names it, and
// drivers and snapshots read the id back. Handles are interned: loading the same id twice gives
// the same handle, which never needs freeing.
#pragma once

#include "platform/ui/defs.h"

namespace ui {

// An icon resource (LoadIcon of the module's resources).
HICON LoadIconResource(int id);
// A standard cursor (IDC_WAIT, IDC_ARROW, ...); null for an id that is none of them.
HCURSOR LoadStandardCursor(LPCSTR id);
// The resource id behind a handle this layer made; -1 for anything else (null included).
int ResourceIdOf(HICON handle);
// The cursor id, such as 32514 for IDC_WAIT, or -1.
inline int CursorIdOf(HCURSOR cursor) {
    return ResourceIdOf(cursor);
}

// Sets the calling thread's cursor, gives the previous one and reports the change to the current
// driver, which records it (the busy-cursor hook).
HCURSOR SetCursor(HCURSOR cursor);

} // namespace ui
