// Orbel, the provider, put together. Its parts (core, session, operations, compare) each use only
// the parts below them; this top is the one place that knows them all. It makes the session object
// (its class spans every part, so its construction and its table of virtual functions live here)
// and installs every part's hooks in the core.
//
// May use: platform components provider/core provider/session provider/operations provider/compare provider/dialogs
#pragma once

class IKwScc;
class IKwSccOut;

// Installs every part's hooks and the context makers. Idempotent; the load hook calls it before
// the library's start-up, and a program that links the provider's code calls it before its first
// session.
void AssembleOrbel();

// A new session with a given output object (a reference is added) and no parent window, connected
// to the client component, with one reference for the caller. False only when out is null or the
// session cannot be made.
bool CreateProviderContextWithOutput(IKwSccOut* output, IKwScc** out);
