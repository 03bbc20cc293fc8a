// The frame around the SCC exports' work: COM for the call, the context check, the parent window
// and progress mode, the call bracket, the translation of faults, and the handlers that turn every
// failure into SCC_E_NONSPECIFICERROR with a box that says what happened.
//
// Work fails by throwing FrameFailure after putting its reason into LastErrorText (CheckOperation
// throws it for a false answer).
#pragma once

#include "platform/win/types.h"
#include "provider/core/ikwscc.h"

#include "scc/scc.h"

#include <functional>

// What the handlers need to know about an export.
struct ExportFrameInfo {
    const char* Name;
    // Shown with an unexpected failure, so that a report names the place.
    int Line;
    // Whether a failed operation shows LastErrorText in an "SVN error" box.
    bool ErrorBox;
    // Whether the work may change the working copy: it then waits for the working copy's turn.
    bool ChangesWorkingCopy = false;
};

using ExportWork = std::function<SCCRTN(IKwScc& session)>;

// The paths an export's work changes, read from the environment's arguments: the working copies
// that hold them are the ones whose turns the frame takes. Runs translated, before the work; when
// it fails the frame takes the turn of the project's working copy and the work meets the failure.
using ChangedPaths = std::function<CStrList()>;

// What an export's work throws to end the frame early. Its reason is in LastErrorText, put there
// before the throw; the handlers show it in an "SVN error" box where the export has one. It is no
// std::exception, so that no handler for unexpected errors takes it.
struct FrameFailure {
    enum class Kind {
        Failed,
        // The user cancelled the connect dialog while a project was opened: nothing is shown.
        Cancelled,
    };
    Kind kind = Kind::Failed;
};

// Throws FrameFailure when an operation answered false.
inline void CheckOperation(bool answer) {
    if (!answer)
        throw FrameFailure{};
}

// Exports with a user interface: window is the environment's window.
SCCRTN RunFullFrame(const ExportFrameInfo& info, LPVOID context, HWND window, const ExportWork& work);
// The same for an export that changes the working copies of the paths `changes` gives.
SCCRTN RunFullFrame(const ExportFrameInfo& info, LPVOID context, HWND window, const ChangedPaths& changes,
                    const ExportWork& work);
// As RunFullFrame, but the translator is installed only after prologue (which runs inside the
// handlers, untranslated).
SCCRTN RunFullFrameLateTranslator(const ExportFrameInfo& info, LPVOID context, HWND window,
                                  const ExportWork& prologue, const ExportWork& work);
// Exports without a user interface.
SCCRTN RunPlainFrame(const ExportFrameInfo& info, LPVOID context, const ExportWork& work);
SCCRTN RunPlainFrame(const ExportFrameInfo& info, LPVOID context, const ChangedPaths& changes,
                     const ExportWork& work);
// COM, the context check and the call bracket only: no translator, no handlers.
SCCRTN RunShortFrame(LPVOID context, const ExportWork& work);

// The handlers of the full and the plain frame around work: installs the translator, runs work in a
// translated region and turns each failure into -15 with its box (never in test mode).
SCCRTN RunHandled(const ExportFrameInfo& info, IKwScc& session, const ExportWork& work);

// The texts the handlers show.
CStr UnexpectedExceptionText(const char* name, const char* module, ULONG_PTR offset, int line);
CStr UnexpectedErrorText(const char* reason, int line);

// Initialises COM on the calling thread for a scope, and undoes exactly what it did.
class ComForCall {
public:
    ComForCall();
    ~ComForCall();
    ComForCall(const ComForCall&) = delete;
    ComForCall& operator=(const ComForCall&) = delete;

private:
    bool initialised_;
};
