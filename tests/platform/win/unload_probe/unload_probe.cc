// A library that stops a thread of its own while it is unloaded, as a library whose threads are
// stopped at unload does: the program loader holds its lock meanwhile. The thread never handles a
// message. What came of the wait goes to the int the test handed over.
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"

namespace {

int* Result = nullptr;

struct StopAtUnload {
    ~StopAtUnload() {
        if (Result == nullptr)
            return;
        HANDLE thread = win::StartThread([] { return DWORD{0}; }, 0, nullptr);
        // Bounded: a thread that cannot end would keep the unload waiting for ever.
        *Result = thread != nullptr && win::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0 ? 1 : 0;
        win::CloseHandle(thread);
    }
} TheStopAtUnload;

} // namespace

extern "C" __attribute__((visibility("default"))) void zarnik_unload_probe_report(int* result) {
    Result = result;
}
