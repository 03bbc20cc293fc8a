// A TCP relay on 127.0.0.1 in front of a server's port that cuts one connection in the middle of
// what the client sends: the first connection that has carried more than a given number of bytes
// from its client is reset on both sides, after a callback (a test stops the server there). Every
// other connection, before and after, is relayed whole. The cut depends on bytes sent, never on
// time, so it falls inside a large upload however loaded the machine is.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class CuttingRelay {
public:
    // Relays to 127.0.0.1:targetPort from a free port of its own.
    CuttingRelay(int targetPort, size_t cutAfterClientBytes, std::function<void()> onCut = {});
    // Stops accepting, closes every connection and joins its threads.
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int Port() const { return port_; }
    // Whether the cut has happened.
    bool Cut() const { return cut_.load(); }

private:
    void Accept();
    void Relay(int client, int server);

    int targetPort_;
    size_t cutAfter_;
    std::function<void()> onCut_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    std::atomic<bool> cut_{false};
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<std::thread> relays_; // under lock_
    std::thread acceptor_;
};

} // namespace testsupport
