// The 9-column status text the provider keeps per file, made from the client's status text.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

// Columns 0-7: the client's first eight characters (a shorter text filled with zero bytes);
// column 8: the remote change from the status kind (4 "A", 6 "D", 7 "R", 8 "M", else " ").
// extended becomes what follows the eighth character.
CStr MakeStatusText(const CStr& clientText, LONG kind, CStr& extended);
// Column 8 alone: the remote change of a status kind.
char RemoteChangeColumn(LONG kind);
