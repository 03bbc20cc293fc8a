// A library whose user-interface thread is stopped while the library is unloaded, as the progress
// window's is: the program loader holds its lock meanwhile. The thread is asked to end before its
// loop ever idled, so nothing of the window layer's per-thread state was made on it. What came of
// the wait goes to the int the test handed over.
#include "platform/ui/uithread.h"
#include "platform/win/message.h"
#include "platform/win/sync.h"
#include "platform/win/unique_handle.h"

#include <memory>

namespace {

int* Result = nullptr;

// Holds in InitInstance until the quit is already queued, so its loop takes the quit first.
class HeldThread : public CWinThread {
public:
    win::UniqueHandle Ready{win::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    win::UniqueHandle Go{win::CreateEventA(nullptr, TRUE, FALSE, nullptr)};

    BOOL InitInstance() override {
        win::SetEvent(Ready.Get());
        win::WaitForSingleObject(Go.Get(), INFINITE);
        return TRUE;
    }
};

std::unique_ptr<HeldThread> Thread;

struct StopAtUnload {
    ~StopAtUnload() {
        if (Result == nullptr || !Thread)
            return;
        Thread->PostThreadMessage(WM_QUIT, 0, 0);
        win::SetEvent(Thread->Go.Get());
        // Bounded: a thread that cannot end would keep the unload waiting for ever.
        bool ended = win::WaitForSingleObject(Thread->m_hThread, 10000) == WAIT_OBJECT_0;
        *Result = ended ? 1 : 0;
        if (ended)
            Thread.reset();
        else
            (void)Thread.release(); // still running: its object must stay
    }
} TheStopAtUnload;

} // namespace

// Starts the thread and waits until it runs; the unload stops it.
extern "C" __attribute__((visibility("default"))) void zarnik_ui_unload_probe_report(int* result) {
    Result = result;
    Thread = std::make_unique<HeldThread>();
    Thread->m_bAutoDelete = FALSE;
    if (!Thread->CreateThread() || win::WaitForSingleObject(Thread->Ready.Get(), 10000) != WAIT_OBJECT_0)
        Thread.reset();
}
