// Inside the process layer: the object behind a process handle, and the one library thread that
// feeds children's input, collects their output and reaps them.
#pragma once

#include "platform/win/handle.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace win {

class ProcessObject : public Waitable {
public:
    // Takes ownership of pidfd (-1 when the kernel gave none).
    ProcessObject(pid_t pid, int pidfd);
    ~ProcessObject() override;

    pid_t Pid() const { return pid_; }
    int PidFd() const { return pidfd_; }

    // STILL_ACTIVE until reaped.
    DWORD ExitCode();
    // Reaps the child when it has ended (never blocks); true once it is reaped.
    bool TryReap();
    // Stores the collected output and signals the handle.
    void Finish(std::string output, std::string error);
    void Output(std::string* output, std::string* error);

private:
    const pid_t pid_;
    const int pidfd_;
    std::mutex lock_; // held around waitpid
    bool reaped_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
    std::string output_;
    std::string error_;
};

// A child for the reaper: descriptors are the parent's ends (non-blocking), -1 when unused;
// the reaper owns and closes them.
struct WatchedChild {
    std::shared_ptr<ProcessObject> process;
    int inputFd = -1;
    int outputFd = -1;
    int errorFd = -1;
    std::string input;
};

// Starts the reaper thread when it is not running yet; false when it cannot run, in which
// case no child may be started (nobody would reap it).
bool ReaperReady();

// Hands a started child to the reaper, which signals its process object once it has ended.
void WatchChild(WatchedChild child);

} // namespace win
