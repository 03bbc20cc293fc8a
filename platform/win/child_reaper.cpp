#include "platform/win/child_reaper.h"

#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win {

// ---- ProcessObject ----

ProcessObject::ProcessObject(pid_t pid, int pidfd) : Waitable(true, false), pid_(pid), pidfd_(pidfd) {}

ProcessObject::~ProcessObject() {
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

DWORD ProcessObject::ExitCode() {
    std::lock_guard<std::mutex> guard(lock_);
    return exitCode_;
}

bool ProcessObject::TryReap() {
    std::lock_guard<std::mutex> guard(lock_);
    if (reaped_)
        return true;
    int status = 0;
    pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == 0 || (rc < 0 && errno == EINTR))
        return false;
    reaped_ = true;
    if (rc < 0) {
        // Someone else (a host's own SIGCHLD handler) reaped it: the status is lost.
        exitCode_ = 0xFFFFFFFFu;
    } else if (WIFEXITED(status)) {
        exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        exitCode_ = static_cast<DWORD>(128 + WTERMSIG(status));
    } else {
        exitCode_ = 0xFFFFFFFFu;
    }
    return true;
}

void ProcessObject::Finish(std::string output, std::string error) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        output_ = std::move(output);
        error_ = std::move(error);
    }
    Signal();
}

void ProcessObject::Output(std::string* output, std::string* error) {
    std::lock_guard<std::mutex> guard(lock_);
    if (output)
        *output = output_;
    if (error)
        *error = error_;
}

// ---- the reaper thread ----

namespace {

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads whatever is available; closes the descriptor at end of data or on an error.
void ReadAvailable(int& fd, std::string& into) {
    char buffer[65536];
    while (fd >= 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            CloseFd(fd);
        }
    }
}

struct Child {
    WatchedChild watched;
    size_t written = 0;
    std::string output;
    std::string error;
};

void WriteInput(Child& child) {
    int& fd = child.watched.inputFd;
    const std::string& input = child.watched.input;
    while (fd >= 0 && child.written < input.size()) {
        ssize_t n = ::write(fd, input.data() + child.written, input.size() - child.written);
        if (n > 0) {
            child.written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            if (errno == EPIPE) {
                // The child stopped reading. The signal is blocked on this thread: take it
                // back so it never reaches the process.
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                timespec zero{};
                ::sigtimedwait(&pipe, nullptr, &zero);
            }
            CloseFd(fd);
            return;
        }
    }
    if (child.written >= input.size())
        CloseFd(fd);
}

class Reaper;
Reaper& TheReaper();

class Reaper {
public:
    Reaper() {
        pthread_atfork([] { TheReaper().lock_.lock(); }, [] { TheReaper().lock_.unlock(); },
                       [] { TheReaper().AfterForkInChild(); });
    }

    bool Ready() {
        std::lock_guard<std::mutex> guard(lock_);
        return !stopped_ && (thread_ || Start());
    }

    void Watch(WatchedChild child) {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopped_ || !thread_) {
            // Only after unload began (or without Ready): the child is left to itself.
            Child dropped{std::move(child)};
            Close(dropped);
            return;
        }
        incoming_.push_back(Child{std::move(child)});
        Wake();
    }

    // At unload: the thread must end before the library's code goes away. Children still
    // running are left to themselves.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopped_ = true;
            if (!thread_)
                return;
            Wake();
        }
        thread_->join();
        CloseFd(wakeFd_);
    }

private:
    // A forked copy of the process has no reaper thread, and the children it knows are its
    // parent's, which it cannot reap: it starts afresh with its first child. The thread object
    // is let go without a join (there is nothing to join). Runs with lock_ held since the fork.
    void AfterForkInChild() {
        (void)thread_.release();
        CloseFd(wakeFd_);
        for (auto& child : incoming_)
            Close(child);
        incoming_.clear();
        lock_.unlock();
    }

    bool Start() {
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            return false;
        // The thread takes no signals: a host's handlers never run on it, and SIGPIPE from a
        // child that closed its input stays with it (see WriteInput).
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        try {
            thread_ = std::make_unique<std::thread>([this] { Run(); });
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            CloseFd(wakeFd_);
            return false;
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return true;
    }

    void Wake() {
        uint64_t one = 1;
        ssize_t rc = ::write(wakeFd_, &one, sizeof one);
        (void)rc;
    }

    static void Close(Child& child) {
        CloseFd(child.watched.inputFd);
        CloseFd(child.watched.outputFd);
        CloseFd(child.watched.errorFd);
    }

    void Run() {
        std::vector<Child> children;
        std::vector<pollfd> fds;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (stopped_)
                    break;
                for (auto& child : incoming_) {
                    if (child.watched.input.empty())
                        CloseFd(child.watched.inputFd);
                    children.push_back(std::move(child));
                }
                incoming_.clear();
            }

            fds.clear();
            fds.push_back(pollfd{wakeFd_, POLLIN, 0});
            bool tick = false;
            for (const auto& child : children) {
                const WatchedChild& w = child.watched;
                int pidfd = w.process->PidFd();
                if (pidfd < 0)
                    tick = true; // no pidfd from this kernel: look every few milliseconds
                fds.push_back(pollfd{pidfd, POLLIN, 0});
                fds.push_back(pollfd{w.outputFd, POLLIN, 0});
                fds.push_back(pollfd{w.errorFd, POLLIN, 0});
                fds.push_back(pollfd{w.inputFd, POLLOUT, 0});
            }
            int rc = ::poll(fds.data(), fds.size(), tick ? 20 : -1);
            if (rc < 0 && errno != EINTR) {
                std::fprintf(stderr, "zarnik_platform: child reaper poll failed (%d)\n", errno);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (fds[0].revents) {
                uint64_t count;
                ssize_t n = ::read(wakeFd_, &count, sizeof count);
                (void)n;
            }

            std::vector<Child> running;
            for (size_t i = 0; i < children.size(); ++i) {
                Child& child = children[i];
                WatchedChild& w = child.watched;
                const pollfd* mine = &fds[1 + 4 * i];
                if (mine[1].revents)
                    ReadAvailable(w.outputFd, child.output);
                if (mine[2].revents)
                    ReadAvailable(w.errorFd, child.error);
                if (mine[3].revents)
                    WriteInput(child);
                bool maybeEnded = w.process->PidFd() < 0 || mine[0].revents != 0;
                if (maybeEnded && w.process->TryReap()) {
                    // What the child wrote before it ended is in the pipes now; whatever a
                    // grandchild still holding them writes later is not waited for.
                    ReadAvailable(w.outputFd, child.output);
                    ReadAvailable(w.errorFd, child.error);
                    Close(child);
                    w.process->Finish(std::move(child.output), std::move(child.error));
                    continue;
                }
                running.push_back(std::move(child));
            }
            children.swap(running);
        }
        for (auto& child : children)
            Close(child);
    }

    std::mutex lock_;
    std::vector<Child> incoming_;
    std::unique_ptr<std::thread> thread_;
    int wakeFd_ = -1;
    bool stopped_ = false;
};

Reaper& TheReaper() {
    static Reaper* reaper = new Reaper;
    return *reaper;
}

struct StopAtUnload {
    ~StopAtUnload() { TheReaper().Stop(); }
} g_stopAtUnload;

} // namespace

bool ReaperReady() {
    return TheReaper().Ready();
}

void WatchChild(WatchedChild child) {
    TheReaper().Watch(std::move(child));
}

} // namespace win
