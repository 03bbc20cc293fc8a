// The contexts SccInitialize handed out and SccUninitialize has not taken back. An environment may
// pass any pointer as a context; only these reach a session, and a call holds a reference on its
// session for as long as it runs, so an SccUninitialize meanwhile destroys it only after the call.
#pragma once

#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

// A session SccInitialize hands out as a context.
void AddLiveContext(IKwScc* session);

// Takes context back: false when it is not a live context (never handed out, or taken back already).
// The environment's reference is then the caller's to release.
bool RemoveLiveContext(void* context);

// The session behind a live context, held for one call; empty for any other pointer.
RootPtr<IKwScc> HoldLiveContext(void* context);
