/*
 * Carries bytes between clients and one server port with an acceptor thread and one further thread
 * for each connection. Accept pairs a new client with its own connection to the server and hands
 * both sockets to Relay, which owns and closes them. The threads share the flag cut_, which lets a
 * single connection win the cut, and the event descriptor wakeFd_, which ends their waits at
 * destruction.
 */
#include "tests/support/cutting_relay.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace testsupport {
namespace {

// Sends all of data; false when the peer is gone. MSG_NOSIGNAL: a dead peer never raises SIGPIPE
// in the test process.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Ends the connection as a killed process's socket ends for a peer that goes on sending: an
// orderly end first, then a reset. The reset reaching a socket whose peer has ended makes the
// client's next write fail with EPIPE, the error that raises SIGPIPE.
void Reset(int fd) {
    ::shutdown(fd, SHUT_WR);
    // Lingering for zero seconds makes close() drop unsent data and send a reset.
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

} // namespace

CuttingRelay::CuttingRelay(int targetPort, size_t cutAfterClientBytes, std::function<void()> onCut)
    : targetPort_(targetPort), cutAfter_(cutAfterClientBytes), onCut_(std::move(onCut)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (listenFd_ < 0 || wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "relay socket");
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::system_error(errno, std::generic_category(), "relay listen");
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the descriptors opened above.
    acceptor_ = std::thread([this] { Accept(); });
}

// The event is written once and never read, so wakeFd_ stays readable and wakes the acceptor and
// every relay thread from poll. The acceptor is joined first: after that nothing adds to relays_,
// and the swapped list is complete. The descriptors close last, when no thread polls them.
CuttingRelay::~CuttingRelay() {
    stopping_.store(true);
    uint64_t one = 1;
    ssize_t rc = ::write(wakeFd_, &one, sizeof one);
    (void)rc;
    acceptor_.join();
    std::vector<std::thread> relays;
    {
        std::lock_guard hold(lock_);
        relays.swap(relays_);
    }
    for (std::thread& relay : relays)
        relay.join();
    ::close(listenFd_);
    ::close(wakeFd_);
}

void CuttingRelay::Accept() {
    while (!stopping_.load()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0)
            return;
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in target = Loopback(targetPort_);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            // No server: the client sees the refusal as a reset.
            if (server >= 0)
                ::close(server);
            Reset(client);
            continue;
        }
        std::lock_guard hold(lock_);
        relays_.emplace_back([this, client, server] { Relay(client, server); });
    }
}

// Runs until either side ends, a send fails, the destructor wakes it or the cut falls here. An end
// from one side closes both sockets; a half-close is not carried over.
void CuttingRelay::Relay(int client, int server) {
    size_t fromClient = 0;
    char buffer[64 * 1024];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((fds[2].revents & POLLIN) != 0)
            break;
        bool open = true;
        for (int side = 0; side < 2 && open; ++side) {
            // Any event counts, not just POLLIN, so that recv also meets a hang-up or an error and
            // ends the loop.
            if (fds[side].revents == 0)
                continue;
            int from = side == 0 ? client : server;
            int to = side == 0 ? server : client;
            ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                open = false;
                break;
            }
            if (side == 0) {
                fromClient += static_cast<size_t>(n);
                // The size test comes first, so a small connection never uses up the cut. With a
                // limit of 100, reads of 60 and 40 bytes pass; the next read triggers it and is
                // not forwarded. cut_ is already true while onCut_ runs, on this thread.
                if (fromClient > cutAfter_ && !cut_.exchange(true)) {
                    if (onCut_)
                        onCut_();
                    Reset(server);
                    Reset(client);
                    return;
                }
            }
            open = SendAll(to, buffer, static_cast<size_t>(n));
        }
        if (!open)
            break;
    }
    ::close(server);
    ::close(client);
}

} // namespace testsupport
