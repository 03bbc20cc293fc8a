// The context factory: makes the session objects that SccInitialize, PSccProperties and the chooser
// dialogs hand out. The session object's class spans every part of the provider, so only the
// library's assembly (provider/assembly.h) can make one: it installs the maker at start-up.
#pragma once

#include "platform/win/types.h"

#include <memory>

class COrbelCvs;
class IKwScc;
class IKwSccOut;

struct ContextMakers {
    // A new session with one reference for the caller, connected to the client component, its
    // parent window set (window may be null). False when the session cannot be made.
    bool (*MakeContext)(IKwScc** out, HWND window) = nullptr;
    // As MakeContext, with the given output object (a reference is added) and no parent window.
    bool (*MakeContextWithOutput)(IKwSccOut* output, IKwScc** out) = nullptr;
    // A session of the library's own for a background thread: not counted, not connected.
    std::unique_ptr<COrbelCvs> (*MakeBareSession)() = nullptr;
};

void InstallContextMakers(const ContextMakers& makers);

// False when out is null or the session cannot be made (or no maker is installed).
bool CreateProviderContext(IKwScc** out, HWND window);

// A session that writes its lines to output (the chooser dialogs' log). False when out is null or
// the session cannot be made (or no maker is installed).
bool CreateContextWithOutput(IKwSccOut* output, IKwScc** out);

// Null when no maker is installed.
std::unique_ptr<COrbelCvs> CreateBareSession();
