// The session's connection to the client component, from its making to its release.
#pragma once

class COrbelCvs;

// Connects a new session to the client component and counts it among the live sessions (the
// first starts the background on-line check). False, with LastErrorText, when the client cannot
// be made or its events cannot be subscribed; the session is usable all the same.
bool ConnectClient(COrbelCvs& session);

// The session's side of its destruction: its folder watcher, the client and sink, its output
// object, and, for the last live session, the background check and the shared tables. Called by
// COrbelCvs::~COrbelCvs.
void ReleaseConnection(COrbelCvs& session);
