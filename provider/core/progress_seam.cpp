/*
 * Passes progress calls on to the installed sink, found through one atomic pointer; with none
 * installed, attach and detach answer 0 and the others do nothing.
 */
#include "provider/core/progress_seam.h"

#include <atomic>

namespace {

std::atomic<IProgressSink*> InstalledSink{nullptr};

} // namespace

void SetProgressSink(IProgressSink* sink) {
    InstalledSink.store(sink);
}

LRESULT ProgressDlgAttach(IKwScc* session, HWND owner) {
    // The pointer is loaded once into a local, so it cannot become null between the test and the
    // call.
    if (IProgressSink* sink = InstalledSink.load())
        return sink->Attach(session, owner);
    return 0;
}

LRESULT ProgressDlgDetach(IKwScc* session) {
    if (IProgressSink* sink = InstalledSink.load())
        return sink->Detach(session);
    return 0;
}

void ProgressDlgSetProgress(int percent, const CStr& text) {
    if (IProgressSink* sink = InstalledSink.load())
        sink->SetProgress(percent, text.c_str());
}

void ProgressDlgAddLog(const CStr& text) {
    if (IProgressSink* sink = InstalledSink.load())
        sink->AddLog(text.c_str());
}
