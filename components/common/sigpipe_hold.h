// Keeps SIGPIPE away from the calling thread for a scope. Client calls write to sockets and to
// pipes of tunnel programs; a peer that dies while they write raises SIGPIPE, whose default action
// ends the host's whole process. A library may neither die of it nor change the host's
// disposition, so the signal is blocked on the thread for the call, and one that the call's
// writes raised on the thread is taken away before the thread's mask is put back: the write
// itself fails with EPIPE, which the call reports as its error. A SIGPIPE sent to the process
// meanwhile (kill) is the host's and stays pending.
#pragma once

#include <signal.h>

namespace components {

class SigpipeHold {
public:
    SigpipeHold() noexcept;
    ~SigpipeHold();
    SigpipeHold(const SigpipeHold&) = delete;
    SigpipeHold& operator=(const SigpipeHold&) = delete;

private:
    sigset_t previous_;
    // A SIGPIPE that was pending on the thread before the scope is the host's, and stays pending.
    bool pendingBefore_ = false;
};

} // namespace components
