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

// The full path of the module (the executable for NULL); empty for an unknown module.
std::string ModuleFileName(HMODULE module);

// The folder of the module, without a trailing "/"; empty when unknown.
std::string ModuleFolder(HMODULE module);

} // namespace win
