// Module file names: the executable and the shared objects loaded into it.
//
// An HMODULE here is the load address of a shared object (or of the
// executable), as dladdr reports it; NULL means the executable.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace win {

// The module that holds `address`, NULL when no loaded object does.
HMODULE ModuleOfAddress(const void* address);

// The full path of the module (the executable for NULL). Returns the length
// copied without the terminating zero; when the buffer is too small the name
// is cut to size - 1 characters, the result is `size` and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for an unknown module.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// The same as a string; empty for an unknown module.
std::string ModuleFileName(HMODULE module);

// The folder of the module, without a trailing "/"; empty when unknown.
std::string ModuleFolder(HMODULE module);

// The module and the folder of the code that calls these (a library finds
// the files installed beside it this way).
__attribute__((noinline)) HMODULE CallerModule();
__attribute__((noinline)) std::string CallerModuleFolder();

} // namespace win
