// One running program per user, and the way a second start talks to it. A lock file decides which
// start is the running instance; that instance listens on a Unix socket beside the lock, in a
// folder only the user can enter ($XDG_RUNTIME_DIR/zarnik-tillet, else
// $TMPDIR/zarnik-tillet-<uid>, mode 0700), and answers only peers of its own user.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tillet {

// The runtime folder, made 0700 when missing; nothing when it cannot be made or is not a folder
// of this user that only this user may enter.
std::optional<std::string> RuntimeFolder();

// True when the socket's peer runs as `uid`.
bool PeerIsUser(int socket, uid_t uid);

enum class Request { Show, Stop };

// The instance's side: holds the lock for its whole life and listens for requests.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Takes the lock of the folder and starts listening; false when another instance holds it (or
    // the folder cannot be used).
    bool Acquire(const std::string& folder);
    // Answers the queued and later requests on a thread of its own: `handle` runs there for each
    // request of this user; a request of another user is refused.
    void Serve(std::function<void(Request)> handle);
    // Stops answering (a request being handled is finished first).
    void StopServing();

private:
    void ServeLoop();

    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::function<void(Request)> handle_;
    std::thread server_;
};

enum class SendResult { Done, Refused, NoInstance };

// A second start's side: when no instance holds the lock of the folder, NoInstance; else sends
// the request and waits for the instance to handle it (bounded).
SendResult SendRequest(const std::string& folder, Request request);

// True when an instance holds the lock of the folder.
bool InstanceRunning(const std::string& folder);

} // namespace tillet
