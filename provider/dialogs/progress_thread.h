// The progress window's thread: a user-interface thread that makes the hidden window and runs its
// message loop, so the window keeps answering while the operation's thread is busy. The process's
// window is made at the first of the four progress calls and stays until the library goes, when
// its thread is stopped and joined.
#pragma once

#include "platform/ui/modal_wait.h"
#include "platform/ui/uithread.h"
#include "platform/win/unique_handle.h"
#include "provider/core/progress_seam.h"
#include "provider/dialogs/progress_dlg.h"

#include <memory>

class CProgressDlgThread : public CWinThread {
    DECLARE_DYNCREATE(CProgressDlgThread)

public:
    CProgressDlgThread();
    ~CProgressDlgThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Signalled once the window was made (or making it failed).
    HANDLE ReadyEvent() const { return Ready.Get(); }
    // The window, null when it could not be made.
    HWND WindowHandle() const;

    // The queue the window takes lines from; set before the thread runs.
    ProgressLogQueue* LogQueue = nullptr;

private:
    std::unique_ptr<CCSVSProgressDlg> Window;
    win::UniqueHandle Ready;
};

// One progress window on its own thread, answering the four calls by synchronous messages (the core's
// output lines go by the window's queue); it also hears when a modal dialog of the process begins or
// ends waiting for the person.
class CProgressWindow : public IProgressSink, private ui::ModalWaitListener {
public:
    CProgressWindow() = default;
    // Stops the thread when it runs.
    ~CProgressWindow();
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    // Starts the thread when it is not running and waits until its window exists.
    void EnsureStarted();
    // Ends the thread's loop and joins it; the window and its object go with it.
    void Stop();

    // The window (null before the start or when it could not be made).
    HWND WindowHandle() const;

    LRESULT Attach(IKwScc* session, HWND owner) override;
    LRESULT Detach(IKwScc* session) override;
    void SetProgress(int percent, const char* text) override;
    void AddLog(const char* text) override;
    // The line goes to the log without a wait for the window: before anything sent to the window
    // after it is handled, and before any look at the window.
    void QueueLog(const char* text);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    void ModalWaitsChanged() override;

    CProgressDlgThread* Thread = nullptr; // owned; not auto-deleted
    ProgressLogQueue Log;
};

// The process's progress window, started at its first call.
CProgressWindow& TheProgressWindow();
// Installs the process's window as the core's progress sink.
void InstallProgressWindow();
