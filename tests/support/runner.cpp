/*
 * Runs a child program and gathers its output on one thread. RunProgram makes the pipes, hands the
 * child's ends to Spawn, closes its own copies of them, and then loops over poll, moving bytes
 * with Drain and Feed until waitpid has reaped the child or the deadline has it killed. Record
 * turns the wait status into a RunResult, and RunProgramChecked turns any result that is not Ok
 * into a CommandFailed carrying the text from Describe. Fd owns the descriptors, so an exception
 * on the way still closes them.
 */
#include "tests/support/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>
#include <system_error>

extern char** environ;

namespace testsupport {
namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // The source is left at -1, so a descriptor has one owner and is closed once.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { Close(); }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Takes the error number as an argument because posix_spawnp returns its error instead of setting
// errno.
[[noreturn]] void ThrowErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

void MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // Close-on-exec: a child started by another thread at the same time must not inherit our ends.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ThrowErrno(errno, "pipe2");
    readEnd = Fd(fds[0]);
    writeEnd = Fd(fds[1]);
}

void SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        ThrowErrno(errno, "fcntl");
}

// Reads whatever is available; closes the descriptor at end of file.
void Drain(Fd& fd, std::string& sink) {
    char buf[65536];
    while (fd.open()) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n > 0) {
            sink.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            fd.Close();
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else {
            // Any other read error is treated like end of file; an open descriptor in that state
            // would be polled again on every round.
            fd.Close();
        }
    }
}

// Writes the next piece of the child's input. SIGPIPE is held back on this thread only, so a child
// that stops reading ends our writing instead of the test process.
void Feed(Fd& fd, const std::string& text, size_t& pos) {
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    while (fd.open() && pos < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + pos, text.size() - pos);
        if (n > 0) {
            pos += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && errno == EPIPE) {
            timespec zero{};
            // The blocked SIGPIPE is now pending and would be delivered as soon as the old mask
            // returns, so it is consumed first. The zero timeout makes the call return at once
            // when none is left.
            while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
            }
        }
        fd.Close();
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    // Closing is what gives the child end of file on its stdin. Empty text skips the loop above
    // and closes here straight away.
    if (pos >= text.size())
        fd.Close();
}

// Fills only the field that applies: a child ended by a signal keeps exitCode at -1, and one that
// exited keeps signal at 0.
void Record(int status, RunResult& result) {
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

// Keeps failure messages readable: 10000 bytes become the first 8000 followed by "[... 2000 more
// bytes]".
std::string Clip(const std::string& text) {
    constexpr size_t kLimit = 8000;
    if (text.size() <= kLimit)
        return text;
    return text.substr(0, kLimit) + "\n[... " + std::to_string(text.size() - kLimit) + " more bytes]";
}

} // namespace

std::string QuoteCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& arg : argv) {
        if (!line.empty())
            line += ' ';
        // An empty argument is not plain, so it shows up as '' instead of vanishing from the line.
        bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](unsigned char c) {
            return std::isalnum(c) || std::strchr("_./:=@%+,-", c) != nullptr;
        });
        if (plain) {
            line += arg;
            continue;
        }
        line += '\'';
        for (char c : arg) {
            // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
            // escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return line;
}

std::string RunResult::Describe() const {
    std::string text = "command: " + QuoteCommandLine(argv) + "\n";
    // Tested before the signal, because a child killed at the deadline normally has SIGKILL
    // recorded as well.
    if (timedOut)
        text += "timed out and was killed\n";
    else if (signal != 0)
        text += "killed by signal " + std::to_string(signal) + "\n";
    else
        text += "exit code: " + std::to_string(exitCode) + "\n";
    text += "stdout:\n" + Clip(out) + (out.empty() || out.back() == '\n' ? "" : "\n");
    text += "stderr:\n" + Clip(err);
    return text;
}

// The base class is initialised before result_, so Describe still reads the full result before it
// is moved away.
CommandFailed::CommandFailed(RunResult result)
    : std::runtime_error("command failed\n" + result.Describe()), result_(std::move(result)) {}

int Spawn(const SpawnRequest& request) {
    if (request.argv.empty())
        throw std::invalid_argument("Spawn: empty argument vector");

    // The pointers refer to the strings inside request, which outlive the spawn call; the list
    // must end in a null pointer.
    std::vector<char*> argv;
    for (const auto& arg : request.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    std::vector<char*> envp;
    char** childEnv = environ;
    if (!request.env.empty()) {
        // Inherited entries are copied except those the request names. A variable to be removed is
        // dropped here and, having no value, is not added again below.
        for (char** e = environ; e && *e; ++e) {
            std::string_view entry(*e);
            std::string_view name = entry.substr(0, entry.find('='));
            bool replaced = std::any_of(request.env.begin(), request.env.end(),
                                        [&](const auto& change) { return change.first == name; });
            if (!replaced)
                envStore.emplace_back(entry);
        }
        // The last change of a variable wins.
        for (auto it = request.env.begin(); it != request.env.end(); ++it) {
            // With LC_ALL=A followed by LC_ALL=B, the first finds a later change of the same name
            // and is skipped, so the child gets a single LC_ALL=B.
            bool overridden = std::any_of(std::next(it), request.env.end(),
                                          [&](const auto& later) { return later.first == it->first; });
            if (it->second && !overridden)
                envStore.push_back(it->first + "=" + *it->second);
        }
        // Pointers are taken only once envStore is complete, since growing the vector moves its
        // strings and would leave earlier pointers dangling.
        for (auto& entry : envStore)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        childEnv = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not carry close-on-exec, so the child keeps descriptors 0 to
    // 2 while the original pipe ends close when the program starts.
    auto redirect = [&](int fd, int target, int openFlags) {
        if (fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, fd, target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", openFlags, 0);
    };
    redirect(request.stdinFd, 0, O_RDONLY);
    redirect(request.stdoutFd, 1, O_WRONLY);
    redirect(request.stderrFd, 2, O_WRONLY);
    if (!request.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());

    // The child starts with no blocked signals and default handlers, whatever the test process did.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set
    // to reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.newProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means that the child's own pid becomes the group id, which is what lets
        // RunProgram signal the group as -pid.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    // The attributes set above take effect only when their flags are given here.
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), childEnv);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        ThrowErrno(rc, "cannot start " + QuoteCommandLine(request.argv));
    return pid;
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    result.argv = argv;

    Fd outRead, outWrite, errRead, errWrite, inRead, inWrite;
    MakePipe(outRead, outWrite);
    MakePipe(errRead, errWrite);
    if (options.stdinText)
        MakePipe(inRead, inWrite);

    SpawnRequest request;
    request.argv = argv;
    request.workDir = options.workDir;
    request.env = options.env;
    // Without stdinText this is -1, which Spawn turns into /dev/null.
    request.stdinFd = inRead.get();
    request.stdoutFd = outWrite.get();
    request.stderrFd = errWrite.get();
    const pid_t pid = Spawn(request);

    // While this process held a write end, reading would never reach end of file; while it held
    // inRead, writing to a child that stopped reading would not fail with EPIPE.
    outWrite.Close();
    errWrite.Close();
    inRead.Close();
    // Each end of a pipe has its own status flags, so the child's ends stay blocking as programs
    // expect.
    SetNonBlocking(outRead.get());
    SetNonBlocking(errRead.get());
    size_t fed = 0;
    if (inWrite.open()) {
        SetNonBlocking(inWrite.get());
        Feed(inWrite, *options.stdinText, fed);
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + options.timeout;
    bool reaped = false;
    int status = 0;
    while (!reaped) {
        pollfd fds[3];
        // Closed pipes are left out of fds, so an index there does not identify a pipe; owners
        // maps it back.
        Fd* owners[3];
        nfds_t count = 0;
        for (Fd* fd : {&outRead, &errRead}) {
            if (fd->open()) {
                fds[count] = {fd->get(), POLLIN, 0};
                owners[count++] = fd;
            }
        }
        if (inWrite.open()) {
            fds[count] = {inWrite.get(), POLLOUT, 0};
            owners[count++] = &inWrite;
        }

        // While the pipes are open their end of file wakes us; after that only the exit is left
        // to notice, so look for it often.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto slice = std::chrono::milliseconds(count > 0 ? 100 : 5);
        // A negative timeout would make poll wait forever, so time past the deadline counts as 0.
        // With a pipe open, 40 ms left waits 40 ms and 30 s left waits 100 ms.
        int waitMs = static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), slice).count());
        int ready = ::poll(fds, count, waitMs);
        if (ready < 0 && errno != EINTR)
            ThrowErrno(errno, "poll");
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            // Any event counts, not just the requested one: poll also reports hang-ups and errors,
            // and the read or write then finds out which it was.
            if (fds[i].revents == 0)
                continue;
            if (owners[i] == &outRead)
                Drain(outRead, result.out);
            else if (owners[i] == &errRead)
                Drain(errRead, result.err);
            else
                Feed(inWrite, *options.stdinText, fed);
        }

        // Asked before the deadline is looked at, so a child that has already ended is not
        // reported as timed out.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            reaped = true;
        } else if (Clock::now() >= deadline) {
            // Kill the whole group: a grandchild holding our pipes must not keep us waiting.
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // Waits for the killed child so that no zombie remains and status is filled in for
            // Record.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            reaped = true;
        }
    }
    // What the child wrote before it ended is in the pipes now; a grandchild that still holds them
    // is not waited for.
    Drain(outRead, result.out);
    Drain(errRead, result.err);
    Record(status, result);
    // The child may have exited by itself just before the kill, and Record would then have stored
    // its real exit code.
    if (result.timedOut)
        result.exitCode = -1;
    return result;
}

RunResult RunProgramChecked(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result = RunProgram(argv, options);
    if (!result.Ok())
        throw CommandFailed(std::move(result));
    return result;
}

} // namespace testsupport
