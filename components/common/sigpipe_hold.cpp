#include "components/common/sigpipe_hold.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace components {
namespace {

sigset_t PipeOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool SigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

SigpipeHold::SigpipeHold() noexcept {
    const sigset_t pipe = PipeOnly();
    pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
    // Only while it was blocked before can one be waiting already.
    pendingBefore_ = sigismember(&previous_, SIGPIPE) == 1 && SigpipePending();
}

SigpipeHold::~SigpipeHold() {
    if (!pendingBefore_ && SigpipePending()) {
        const sigset_t pipe = PipeOnly();
        const timespec now{};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace components
