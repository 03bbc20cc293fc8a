// The 9-column status text the provider keeps per file, made from the client's status text.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/session/session_cache.h"

#include <cstdint>
#include <string_view>

// Columns 0-7: the client's first eight characters (a shorter text filled with zero bytes);
// column 8: the remote change from the status kind (4 "A", 6 "D", 7 "R", 8 "M", else " ").
// extended becomes what follows the eighth character.
CStr MakeStatusText(std::string_view clientText, LONG kind, CStr& extended);

// What the session cache keeps of a file the client reported with clientText and kind; revision
// is FileStatus::kNoRevision when the client knew none.
FileStatus MakeFileStatus(std::string_view clientText, LONG kind, int64_t revision);
// Column 8 alone: the remote change of a status kind.
char RemoteChangeColumn(LONG kind);
// The item of a folder the repository holds no more, as a status rooted at that folder shows it:
// newer in the repository, and deleted there.
void MarkGoneFromRepository(FileStatus& status);
