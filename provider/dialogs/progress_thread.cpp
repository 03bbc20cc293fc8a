#include "provider/dialogs/progress_thread.h"

#include "platform/win/message.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "provider/core/process_state.h"

IMPLEMENT_DYNCREATE(CProgressDlgThread, CWinThread)

CProgressDlgThread::CProgressDlgThread() : Ready(win::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CProgressDlgThread::~CProgressDlgThread() = default;

BOOL CProgressDlgThread::InitInstance() {
    Window = std::make_unique<CCSVSProgressDlg>();
    Window->Queued = LogQueue;
    if (!Window->CreateHidden())
        Window.reset();
    // Callers wait for this whether or not the window exists; without one their messages reach
    // nothing and the operations run without a progress window.
    win::SetEvent(Ready.Get());
    return TRUE;
}

int CProgressDlgThread::ExitInstance() {
    if (Window) {
        // A place the person chose is kept, also when the process ends before the window hides.
        Window->SavePlaceIfMoved();
        Window->DestroyWindow();
        Window.reset();
    }
    return CWinThread::ExitInstance();
}

HWND CProgressDlgThread::WindowHandle() const {
    return Window ? Window->m_hWnd : nullptr;
}

CProgressWindow::~CProgressWindow() {
    Stop();
}

void CProgressWindow::EnsureStarted() {
    {
        CLockHolder hold(ProgressThreadLock);
        if (Thread != nullptr)
            return;
        CWinThread* made =
            AfxBeginThread(RUNTIME_CLASS(CProgressDlgThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        auto* thread = dynamic_cast<CProgressDlgThread*>(made);
        if (thread == nullptr)
            return;
        thread->m_bAutoDelete = FALSE;
        thread->LogQueue = &Log;
        thread->ResumeThread();
        win::WaitForSingleObject(thread->ReadyEvent(), INFINITE);
        Thread = thread;
    }
    // Outside the lock, which the listener's calls take. The window read the waits when it was
    // made; one that changed since is told now.
    ui::AddModalWaitListener(this);
    ModalWaitsChanged();
}

void CProgressWindow::Stop() {
    ui::RemoveModalWaitListener(this);
    CProgressDlgThread* thread = nullptr;
    {
        CLockHolder hold(ProgressThreadLock);
        thread = std::exchange(Thread, nullptr);
    }
    if (thread == nullptr)
        return;
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    win::WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    // Nothing of the thread may outlive the library that ran it.
    win::JoinEndedThreads();
}

HWND CProgressWindow::WindowHandle() const {
    CLockHolder hold(ProgressThreadLock);
    return Thread != nullptr ? Thread->WindowHandle() : nullptr;
}

LRESULT CProgressWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    EnsureStarted();
    // Sent outside the lock: the window's thread takes none, and senders may hold their own.
    HWND window = WindowHandle();
    if (window == nullptr)
        return 0;
    return win::SendMessageA(window, message, wParam, lParam);
}

void CProgressWindow::ModalWaitsChanged() {
    // Never starts the thread: a window not made yet reads the waits when it is.
    if (HWND window = WindowHandle())
        win::SendMessageA(window, WM_PROGRESS_MODAL_WAITS, 0, 0);
}

LRESULT CProgressWindow::Attach(IKwScc* session, HWND owner) {
    return Send(WM_PROGRESS_ATTACH, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(owner));
}

LRESULT CProgressWindow::Detach(IKwScc* session) {
    return Send(WM_PROGRESS_DETACH, reinterpret_cast<WPARAM>(session), 0);
}

void CProgressWindow::SetProgress(int percent, const char* text) {
    Send(WM_PROGRESS_SET, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(percent));
}

void CProgressWindow::AddLog(const char* text) {
    Send(WM_PROGRESS_LOG, reinterpret_cast<WPARAM>(text), 0);
}

void CProgressWindow::QueueLog(const char* text) {
    EnsureStarted();
    HWND window = WindowHandle();
    if (window == nullptr)
        return;
    // A window that takes no more messages takes no more lines either.
    if (Log.Add(text) && !win::PostMessageA(window, WM_PROGRESS_LOG_QUEUED, 0, 0))
        Log.Take();
}

namespace {

// Stops the process's window when the library goes (or the process ends). Made once the window
// exists, after the window layer's own tables, so it runs before they are destroyed.
struct StopAtUnload {
    ~StopAtUnload() {
        SetProgressSink(nullptr);
        TheProgressWindow().Stop();
    }
};

// The core's calls, reaching the process's window, which starts at the first of them.
class ProcessSink : public IProgressSink {
public:
    LRESULT Attach(IKwScc* session, HWND owner) override { return Started().Attach(session, owner); }
    LRESULT Detach(IKwScc* session) override { return Started().Detach(session); }
    void SetProgress(int percent, const char* text) override { Started().SetProgress(percent, text); }
    void AddLog(const char* text) override { Started().QueueLog(text); }

private:
    static CProgressWindow& Started() {
        CProgressWindow& window = TheProgressWindow();
        window.EnsureStarted();
        static StopAtUnload stopper;
        return window;
    }
};

} // namespace

CProgressWindow& TheProgressWindow() {
    // StopAtUnload ends its thread before the window layer goes; its own end then finds it stopped.
    static CProgressWindow window;
    return window;
}

void InstallProgressWindow() {
    CCSVSProgressDlg::RegisterTemplate();
    static ProcessSink sink;
    SetProgressSink(&sink);
}
