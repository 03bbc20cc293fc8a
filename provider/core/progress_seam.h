// The progress dialog as the rest of the provider reaches it: four calls that the dialog answers on
// its own thread (attach a session, detach it, show progress text and percentage, append a log
// line). The dialog installs itself as the sink when it is built into the library; until then the
// calls do nothing.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

class IKwScc;

// What the progress dialog does with the four calls. Every call returns only when the dialog has
// taken it, or, for a log line, queued it before anything that follows; texts are the caller's and
// must be copied by the sink when kept.
class IProgressSink {
public:
    virtual LRESULT Attach(IKwScc* session, HWND owner) = 0;
    virtual LRESULT Detach(IKwScc* session) = 0;
    virtual void SetProgress(int percent, const char* text) = 0;
    virtual void AddLog(const char* text) = 0;

protected:
    ~IProgressSink() = default;
};

// Installs the sink (null puts back the one that does nothing). The sink must outlive every call
// that may reach it: install it before any session exists and leave it until the library goes.
void SetProgressSink(IProgressSink* sink);

// owner: the environment's window, null when there is none.
LRESULT ProgressDlgAttach(IKwScc* session, HWND owner);
LRESULT ProgressDlgDetach(IKwScc* session);
void ProgressDlgSetProgress(int percent, const CStr& text);
void ProgressDlgAddLog(const CStr& text);
