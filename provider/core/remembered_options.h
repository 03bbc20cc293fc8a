// The question whether remembered open options (the connect dialog's advanced choices) are still
// to be used, and the session's revision that the gets take from them.
#pragma once

#include "platform/win/types.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/ikwscc.h"

// True when the caller is to use the remembered record now in out. Takes over one reference on
// session and releases it. With a null owner, or in test mode, expired options are refused without
// asking.
bool RememberedOptionsQuestion(HWND owner, IKwScc* session, CAdvancedGetOptions& out);
