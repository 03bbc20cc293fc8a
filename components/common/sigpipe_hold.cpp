#include "components/common/sigpipe_hold.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace components {
namespace {

sigset_t PipeOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

// Pending on the thread or on the process.
bool SigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// Whether SIGPIPE is pending on the calling thread itself. A write to a closed pipe or socket
// raises it on the writing thread; kill() raises it on the process, and that one is the host's.
// sigpending() cannot tell the two apart; the thread's status in /proc can. -1 when unreadable.
int SigpipePendingOnThread() {
    const int fd = ::open("/proc/thread-self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[8192];
    size_t size = 0;
    while (size < sizeof text - 1) {
        const ssize_t got = ::read(fd, text + size, sizeof text - 1 - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<size_t>(got);
    }
    ::close(fd);
    text[size] = '\0';
    const char* line = std::strstr(text, "\nSigPnd:");
    if (line == nullptr)
        return -1;
    char* end = nullptr;
    const unsigned long long mask = std::strtoull(line + 8, &end, 16);
    if (end == line + 8)
        return -1;
    return (mask >> (SIGPIPE - 1)) & 1u;
}

// Without /proc, whatever is pending counts as the thread's: a SIGPIPE of the call left pending
// would end the host once its mask is back.
bool ThreadHasSigpipe() {
    const int onThread = SigpipePendingOnThread();
    return onThread < 0 ? SigpipePending() : onThread == 1;
}

} // namespace

SigpipeHold::SigpipeHold() noexcept {
    const sigset_t pipe = PipeOnly();
    pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
    // Only while it was blocked before can one be waiting already.
    pendingBefore_ = sigismember(&previous_, SIGPIPE) == 1 && ThreadHasSigpipe();
}

SigpipeHold::~SigpipeHold() {
    // sigtimedwait takes the thread's own signal before the process's.
    if (!pendingBefore_ && ThreadHasSigpipe()) {
        const sigset_t pipe = PipeOnly();
        const timespec now{};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace components
