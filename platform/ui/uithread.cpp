/*
 * Runs message loops for thread objects and for the application object. A new thread enters at
 * ThreadMain and the program's own thread at AfxWinMain; both record the object in CurrentThread,
 * call InitInstance, then Run or ExitInstance, and drop the thread's temporary window wrappers at
 * the end. CurrentThread is what lets NoteWindowDestroyed find the loop to stop when a main window
 * goes away.
 */
#include "platform/ui/uithread.h"

#include "platform/ui/dialogcore.h"
#include "platform/ui/msgbox.h"

#include <atomic>

namespace {

thread_local CWinThread* CurrentThread = nullptr;
std::atomic<CWinApp*> Application{nullptr};

} // namespace

IMPLEMENT_DYNAMIC(CWinThread, CObject)

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
    if (m_hThread != nullptr)
        win::CloseHandle(m_hThread);
    if (CurrentThread == this)
        CurrentThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize) {
    // The handle stays until the destructor closes it, so an object starts at most one thread.
    if (m_hThread != nullptr)
        return FALSE;
    m_hThread = win::CreateThread(nullptr, stackSize, &CWinThread::ThreadMain, this, flags, &m_nThreadID);
    return m_hThread != nullptr;
}

DWORD CWinThread::ResumeThread() {
    return win::ResumeThread(m_hThread);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return win::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

DWORD CWinThread::ThreadMain(LPVOID self) {
    auto* thread = static_cast<CWinThread*>(self);
    CurrentThread = thread;
    thread->m_nThreadID = win::GetCurrentThreadId();
    // The queue exists before anyone is told the thread runs, so messages posted to it are kept.
    MSG probe{};
    win::PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE);
    int code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
    // The exit code is already in a local and the wrappers go while the thread object still
    // exists, since the delete below may end its life.
    ui::PurgeTemporaryWindows(true);
    CurrentThread = nullptr;
    if (thread->m_bAutoDelete)
        delete thread;
    return static_cast<DWORD>(code);
}

BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::Run() {
    for (;;) {
        LONG idle = 0;
        MSG peek{};
        // Idle calls go on only while the queue is empty and OnIdle asks for more; then
        // GetMessageA blocks. The count restarts at 0 for each message taken.
        while (!win::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
        }
        BOOL got = win::GetMessageA(&last_, nullptr, 0, 0);
        if (got == 0)
            return ExitInstance();
        if (got == -1)
            continue;
        if (!PreTranslateMessage(&last_)) {
            win::TranslateMessage(&last_);
            win::DispatchMessageA(&last_);
        }
    }
}

// After Run, last_ holds the WM_QUIT message, so PostQuitMessage(3) gives 3. When InitInstance
// answered FALSE before any loop, last_ is still zeroed and the result is 0.
int CWinThread::ExitInstance() {
    return last_.message == WM_QUIT ? static_cast<int>(last_.wParam) : 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    return ui::PreTranslate(*msg) ? TRUE : FALSE;
}

BOOL CWinThread::OnIdle(LONG count) {
    if (count == 0)
        ui::PurgeTemporaryWindows();
    return FALSE;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT stackSize, DWORD flags) {
    if (threadClass == nullptr)
        return nullptr;
    auto* thread = dynamic_cast<CWinThread*>(threadClass->CreateObject());
    if (thread == nullptr)
        return nullptr;
    // The thread starts suspended whatever the caller asked, so m_hThread is stored before the
    // thread can run and perhaps delete the object.
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize)) {
        delete thread;
        return nullptr;
    }
    if ((flags & CREATE_SUSPENDED) == 0)
        thread->ResumeThread();
    return thread;
}

namespace ui {

void NoteWindowDestroyed(CWnd* window) {
    CWinThread* thread = CurrentThread;
    if (thread != nullptr && thread->m_pMainWnd == window) {
        thread->m_pMainWnd = nullptr;
        win::PostQuitMessage(0);
    }
}

} // namespace ui

// ---- the application ----

CWinApp::CWinApp(LPCSTR appName) {
    if (appName != nullptr) {
        m_pszAppName = appName;
        ui::SetAppName(appName);
    } else {
        m_pszAppName = ui::AppName();
    }
    Application.store(this);
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
    // Clears the global pointer only if it still names this object; a newer application stays
    // registered.
    CWinApp* self = this;
    Application.compare_exchange_strong(self, nullptr);
}

void CWinApp::SetRegistryKey(LPCSTR key) {
    m_pszRegistryKey = key != nullptr ? key : "";
}

CWinApp* AfxGetApp() {
    return Application.load();
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    CurrentThread = app;
    app->m_nThreadID = win::GetCurrentThreadId();
    int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    ui::PurgeTemporaryWindows(true);
    CurrentThread = nullptr;
    return code;
}
