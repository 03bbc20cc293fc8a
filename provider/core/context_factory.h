// The context factory: makes the session objects that SccInitialize, PSccProperties and the chooser
// dialogs hand out, and connects them to the Subversion client component.
#pragma once

#include "platform/win/types.h"

class COrbelCvs;
class IKwScc;
class IKwSccOut;

// A new session with one reference for the caller, its parent window set (window may be null).
// False only when out is null or the session cannot be made.
bool CreateProviderContext(IKwScc** out, HWND window);

// The same with a given output object (a reference is added) and no parent window.
bool CreateProviderContextWithOutput(IKwSccOut* output, IKwScc** out);

// Connects a new session to the client component and counts it among the live sessions (the
// first starts the background on-line check). False, with LastErrorText, when the client cannot
// be made or its events cannot be subscribed; the session is usable all the same.
bool ConnectClient(COrbelCvs& session);

// The session's side of its destruction: its folder watcher, the client and sink, its output
// object, and, for the last live session, the background check and the shared tables. Called by
// COrbelCvs::~COrbelCvs.
void ReleaseConnection(COrbelCvs& session);
