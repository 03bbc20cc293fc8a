#include "tests/support/throttled_relay.h"
#include "tests/support/loopback.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace testsupport {

namespace {

int NewSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    return fd;
}

// Repeats send until everything is out, since one call may take only part of the data.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE that would kill the
// test.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

// A rate of 0 is raised to 1 because Pump divides by it.
ThrottledRelay::ThrottledRelay(int serverPort, size_t bytesPerSecond)
    : serverPort_(serverPort), bytesPerSecond_(std::max<size_t>(bytesPerSecond, 1)) {
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    listener_ = NewSocket();
    sockaddr_in addr = Loopback(0);
    socklen_t length = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        // Saved first, because the close calls below may overwrite errno.
        const int error = errno;
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
        throw std::system_error(error, std::generic_category(), "relay listen");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, when the listener, the pipe and port_ that the thread and its callers use are
    // all ready.
    threads_.emplace_back([this] { Accept(); });
}

ThrottledRelay::~ThrottledRelay() {
    std::vector<std::thread> threads;
    {
        // Accept tests stopping_ under the same lock before adding threads, so none can be added
        // after this swap. The joins happen outside the lock, which the threads need in order to
        // finish.
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        threads.swap(threads_);
    }
    stopped_.notify_all();
    // Never read: every poll sees it from now on.
    (void)!::write(wake_[1], "x", 1);
    for (std::thread& thread : threads)
        thread.join();
    // Closed only after every thread has ended, so no Pump can touch a descriptor number that has
    // been given to something else.
    for (int fd : sockets_)
        ::close(fd);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string ThrottledRelay::Url(std::string_view rel) const {
    return "svn://127.0.0.1:" + std::to_string(port_) + "/" + std::string(rel);
}

void ThrottledRelay::Accept() {
    for (;;) {
        pollfd wait[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) < 0 && errno != EINTR)
            return;
        if (wait[1].revents != 0)
            return;
        // Also reached after an interrupted poll, which leaves revents at 0.
        if (wait[0].revents == 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = NewSocket();
        sockaddr_in addr = Loopback(serverPort_);
        const bool connected = ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded even when the connection failed, so that the destructor closes both.
        sockets_.push_back(client);
        sockets_.push_back(server);
        if (!connected || stopping_) {
            ::shutdown(client, SHUT_RDWR);
            continue;
        }
        threads_.emplace_back([this, client, server] { Pump(client, server, false); });
        threads_.emplace_back([this, client, server] { Pump(server, client, true); });
    }
}

void ThrottledRelay::Pump(int from, int to, bool throttled) {
    using Clock = std::chrono::steady_clock;
    // Pieces of a twentieth of a second's worth, each sent when its time has come.
    const size_t piece = throttled ? std::max<size_t>(bytesPerSecond_ / 20, 1) : 65536;
    std::vector<char> buffer(piece);
    std::string tail;
    // When the line is free again: a pause of the server's is no credit for later.
    Clock::time_point free = Clock::now();
    for (;;) {
        pollfd wait[2] = {{from, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) < 0 && errno != EINTR)
            break;
        if (wait[1].revents != 0)
            break;
        if (wait[0].revents == 0)
            continue;
        const ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size_t size = static_cast<size_t>(got);
        // Equal to size when nothing is to be held; a smaller value is the number of bytes that
        // may still go out.
        const size_t before = BeforeHold(throttled, tail, buffer.data(), size);
        if (before < size) {
            if (!WriteAll(to, buffer.data(), before))
                break;
            std::unique_lock<std::mutex> hold(lock_);
            stopped_.wait(hold, [this] { return stopping_ || !holding_; });
            if (stopping_)
                break;
            // Moves the held rest to the front, so that it goes through the throttling and sending
            // below like any other piece.
            std::copy(buffer.begin() + static_cast<ptrdiff_t>(before),
                      buffer.begin() + static_cast<ptrdiff_t>(size), buffer.begin());
            size -= before;
        }
        if (throttled) {
            // At 1000 bytes per second a piece is 50 bytes, and 50 * 1000000 / 1000 gives a wait
            // of 50 ms.
            free = std::max(free, Clock::now()) + std::chrono::microseconds(size * 1000000 / bytesPerSecond_);
            std::unique_lock<std::mutex> hold(lock_);
            // True only when stopping; a wake-up from LetGo leaves the predicate false and the
            // wait goes on.
            if (stopped_.wait_until(hold, free, [this] { return stopping_; }))
                break;
        }
        if (!WriteAll(to, buffer.data(), size))
            break;
    }
    // The other side sees the end, as after a closed connection.
    ::shutdown(to, SHUT_WR);
    ::shutdown(from, SHUT_RD);
}

// Arms one hold: the answer stops before the given occurrence of pattern, counted only once
// request has passed towards the server. Both texts must be non-empty, otherwise nothing is armed.
// An occurrence below 1 counts as 1.
void ThrottledRelay::HoldAnswer(std::string request, std::string pattern, int occurrence) {
    std::lock_guard<std::mutex> hold(lock_);
    request_ = std::move(request);
    pattern_ = std::move(pattern);
    left_ = std::max(occurrence, 1);
    requested_ = false;
    armed_ = !request_.empty() && !pattern_.empty();
}

bool ThrottledRelay::Holding() {
    std::lock_guard<std::mutex> hold(lock_);
    return holding_;
}

void ThrottledRelay::LetGo() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Disarming as well cancels a hold that has not been reached yet.
        armed_ = false;
        holding_ = false;
    }
    stopped_.notify_all();
}

// Watches one direction: the client's bytes for the request, the server's for the pattern. The
// flags belong to the relay, not to a connection, so a request seen on one connection also counts
// for answers on another.
size_t ThrottledRelay::BeforeHold(bool answer, std::string& tail, const char* data, size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!armed_)
        return size;
    const std::string& sought = answer ? pattern_ : request_;
    if (answer && !requested_)
        return size;
    const std::string seen = tail + std::string(data, size);
    size_t before = size;
    // Searching on from at + 1 counts overlapping matches too: "aa" occurs twice in "aaa".
    for (size_t at = seen.find(sought); at != std::string::npos; at = seen.find(sought, at + 1)) {
        if (!answer) {
            requested_ = true;
            break;
        }
        if (--left_ == 0) {
            armed_ = false;
            holding_ = true;
            // Positions in seen include the tail: with a tail of 3 and a match at 10, 7 new bytes
            // may pass. A match that began in the tail gives 0, as its first bytes have already
            // gone out.
            before = at > tail.size() ? at - tail.size() : 0;
            break;
        }
    }
    // Keeps one byte less than the sought text, enough to find a match split between two reads but
    // too short to count a whole one twice.
    tail = seen.substr(seen.size() - std::min(seen.size(), sought.size() - 1));
    return answer ? before : size;
}

} // namespace testsupport
