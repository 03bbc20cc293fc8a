// The temporary folder and temporary file names.
//
// A temporary name is folder + up to three characters of a prefix + a hex
// number + ".tmp". The file is created with O_EXCL at the moment the name is
// chosen, and a taken name makes the next number be tried, so two threads or
// processes never get the same file and no existing file is ever opened or
// truncated. Numbers are 32-bit and start at random (Windows used 16 bits
// from the clock and ran out after 65535 left-over files).
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

namespace win {

// $TMPDIR when it is an absolute path, else "/tmp", always with a trailing
// "/". Returns the length copied (without the terminating zero) or, when the
// buffer is too small, the size needed including it.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
std::string TempFolder();

// unique == 0: creates a new empty file (mode 0600) and returns the number in
// its name. unique != 0: only forms the name from the low 16 bits of unique,
// as Win32 does, and creates nothing. The result must fit MAX_PATH
// (ERROR_BUFFER_OVERFLOW). A prefix holding "/" or "\" in its first three
// characters is refused (ERROR_INVALID_PARAMETER): the name stays in the
// folder. Returns 0 on failure.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);

// The same without the length limit: creates the file, trying the numbers from
// `first` upwards (0 is skipped) until one is free; the number used, or 0
// with the last error set. `out` is the full name.
UINT CreateTempFileFrom(std::string_view folder, std::string_view prefix, UINT first, std::string& out);

} // namespace win
