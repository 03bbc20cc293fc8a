// CWinThread: a thread with its own message loop (InitInstance, Run, ExitInstance), made by its
// run-time class; CWinApp, the application object of a program.
//
// Run takes messages until WM_QUIT, offering each to PreTranslateMessage (which walks the
// target window and its ancestors, so a modeless dialog gets its keyboard) before dispatching
// it, and idles when the queue is empty. When the thread's main window is destroyed the loop
// ends, as in MFC. With m_bAutoDelete (the default) the object deletes itself when the thread
// ends; clear it, for example in a suspended thread before resuming, to keep the object.
#pragma once

#include "platform/ui/wnd.h"
#include "platform/win/handle.h"
#include "platform/win/thread.h"

#define THREAD_PRIORITY_NORMAL 0

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    // Starts the thread (CREATE_SUSPENDED: it waits for ResumeThread).
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // A user-interface thread answers TRUE after making its windows; FALSE ends the thread.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called while the queue is empty; TRUE asks for more idle calls.
    virtual BOOL OnIdle(LONG count);

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;

    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;

private:
    static DWORD ThreadMain(LPVOID self);
    MSG last_{};
};

// A user-interface thread of the class (made by its run-time class); null when it cannot be started.
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0);

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    void SetRegistryKey(LPCSTR key);

    std::string m_pszAppName;
    std::string m_pszRegistryKey;
};

// The application object (the last CWinApp made), or null.
CWinApp* AfxGetApp();
// A program's entry: the application's InitInstance on the calling thread, then its Run, or
// ExitInstance when InitInstance answered FALSE; the exit code.
int AfxWinMain();

namespace ui {
// For the window layer: a window object was destroyed; when it was its thread's main window,
// the thread's loop is asked to end.
void NoteWindowDestroyed(CWnd* window);
} // namespace ui
