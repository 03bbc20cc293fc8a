// The provider's text type, CStr, is the system's own (platform/win/cstr.h).
#pragma once

#include "platform/win/cstr.h"
