/*
 * Lets one process hold a lock in a per-user folder and take one-word requests from later starts
 * over a Unix socket. Acquire takes the lock and then sets up the socket; Serve, which does
 * nothing without that socket, starts a thread that answers peers one after another; StopServing
 * wakes the thread and joins it. SendRequest is the other side: it keeps trying to connect for as
 * long as the lock is held, within a time limit. Both sides check that the other runs as the same
 * user.
 */
#include "monitor/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tillet {

namespace {

constexpr const char* kLockName = "/tillet.lock";
constexpr const char* kSocketName = "/tillet.sock";
// A second start waits this long for the instance that holds the lock to listen and answer.
constexpr auto kConnectDeadline = std::chrono::seconds(20);
// Longer than the limit on the serving side, because the reply comes only after the handler has
// finished.
constexpr int kReplySeconds = 60;

// Resetting the descriptor to -1 lets this be called twice, as happens when StopServing runs again
// in the destructor.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The socket's address. A folder path too long for an address is reached through a descriptor of
// the folder, held open while the address is in use.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& folder) {
        std::string path = folder + kSocketName;
        // A path that just fills sun_path is too long as well, since the ending null needs a byte.
        if (path.size() >= sizeof address_.sun_path) {
            folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folderFd_ < 0)
                return;
            // With descriptor 7 the path becomes /proc/self/fd/7/tillet.sock, which is short
            // however deep the folder lies.
            path = "/proc/self/fd/" + std::to_string(folderFd_) + kSocketName;
        }
        address_.sun_family = AF_UNIX;
        std::memcpy(address_.sun_path, path.c_str(), path.size());
        valid_ = true;
    }
    // A copy would close the same folder descriptor a second time.
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;
    ~SocketAddress() { CloseFd(folderFd_); }

    bool Valid() const { return valid_; }
    const char* Path() const { return address_.sun_path; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    int folderFd_ = -1;
    bool valid_ = false;
};

int OpenLockFile(const std::string& folder) {
    return ::open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void SetReceiveTimeout(int fd, int seconds) {
    timeval limit{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    // Reading byte by byte takes nothing past the line end, and 64 characters bound a peer that
    // never sends one. A timeout or a closed connection ends the line early, with what has arrived
    // so far.
    while (line.size() < 64) {
        ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        line += c;
    }
    return line;
}

void WriteText(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        // MSG_NOSIGNAL turns a peer that has gone away into an error here; the default SIGPIPE
        // would end the process.
        ssize_t put = ::send(fd, text, length, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        text += put;
        length -= static_cast<size_t>(put);
    }
}

} // namespace

std::optional<std::string> RuntimeFolder() {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        folder = std::string(runtime) + "/zarnik-tillet";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/zarnik-tillet-" +
                 std::to_string(::geteuid());
    }
    // An existing name is accepted for now. It may have been made by someone else, above all in a
    // shared /tmp, so the checks below require a real folder, not a link, owned by this user.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    // A folder open to the group or others is narrowed to its owner, and is not used when that
    // fails.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return std::nullopt;
    return folder;
}

bool PeerIsUser(int socket, uid_t uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, so they do not rest on anything the peer sends.
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == uid;
}

InstanceLock::~InstanceLock() {
    // The thread uses the listening socket, so it ends first. The lock goes last, so no other
    // instance can take over while this one still listens.
    StopServing();
    CloseFd(listenFd_);
    CloseFd(lockFd_);
}

bool InstanceLock::Acquire(const std::string& folder) {
    int fd = OpenLockFile(folder);
    if (fd < 0)
        return false;
    // The kernel drops the lock when its holder ends, however that happens, so a lock file left
    // behind does not block a new start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    // Holding the lock, any socket left there is a dead instance's.
    SocketAddress address(folder);
    // The lock alone decides the result: without a usable address this is still the one instance,
    // but it cannot be reached by requests.
    if (!address.Valid())
        return true;
    ::unlink(address.Path());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ >= 0 &&
        (::bind(listenFd_, address.Get(), address.Size()) != 0 || ::listen(listenFd_, 16) != 0))
        CloseFd(listenFd_);
    return true;
}

void InstanceLock::Serve(std::function<void(Request)> handle) {
    // The pipe comes last in the test, so it is created only when a thread will really be started.
    if (listenFd_ < 0 || server_.joinable() || ::pipe2(wakeFds_, O_CLOEXEC) != 0)
        return;
    // Set before the thread starts, because the thread reads it without a lock.
    handle_ = std::move(handle);
    server_ = std::thread([this] { ServeLoop(); });
}

void InstanceLock::StopServing() {
    if (server_.joinable()) {
        char wake = 'x';
        while (::write(wakeFds_[1], &wake, 1) < 0 && errno == EINTR) {
        }
        // The pipe is closed only after the join, since the loop polls its reading end until then.
        server_.join();
    }
    CloseFd(wakeFds_[0]);
    CloseFd(wakeFds_[1]);
}

void InstanceLock::ServeLoop() {
    for (;;) {
        pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the socket, so that a stop goes ahead of peers still waiting.
        if (waits[1].revents != 0)
            return;
        int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        // One thread serves all peers, so a silent one would otherwise hold up the others and the
        // join in StopServing.
        SetReceiveTimeout(peer, 5);
        if (!PeerIsUser(peer, ::geteuid())) {
            std::fprintf(stderr, "tillet: refused a request from another user\n");
            WriteText(peer, "refused\n");
            ::close(peer);
            continue;
        }
        std::string line = ReadLine(peer);
        if (line == "stop" || line == "show") {
            // The handler runs on the server thread, and "done" is sent only once it has returned.
            // Any other line gets no reply.
            handle_(line == "stop" ? Request::Stop : Request::Show);
            WriteText(peer, "done\n");
        }
        ::close(peer);
    }
}

bool InstanceRunning(const std::string& folder) {
    int fd = OpenLockFile(folder);
    if (fd < 0)
        return false;
    // Taking the lock is the test itself; if it succeeds, the close gives it back at once.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

SendResult SendRequest(const std::string& folder, Request request) {
    SocketAddress address(folder);
    if (!address.Valid())
        return SendResult::NoInstance;
    auto deadline = std::chrono::steady_clock::now() + kConnectDeadline;
    // Asked again before each try, so an instance that ends in the meantime gives NoInstance
    // without waiting for the deadline.
    while (InstanceRunning(folder)) {
        // Each try gets a new socket, because the state of one whose connect failed is not
        // specified.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return SendResult::NoInstance;
        if (::connect(fd, address.Get(), address.Size()) == 0) {
            if (!PeerIsUser(fd, ::geteuid())) {
                ::close(fd);
                return SendResult::Refused;
            }
            SetReceiveTimeout(fd, kReplySeconds);
            WriteText(fd, request == Request::Stop ? "stop\n" : "show\n");
            std::string reply = ReadLine(fd);
            ::close(fd);
            // Anything but "refused" counts as done, also an empty reply after a timeout or when
            // the instance closed the connection.
            return reply == "refused" ? SendResult::Refused : SendResult::Done;
        }
        ::close(fd);
        // The instance holds the lock but does not listen yet (it is starting) or any more (it is
        // ending): look again shortly, within the bound.
        if (std::chrono::steady_clock::now() > deadline)
            return SendResult::Done;
        ::usleep(20 * 1000);
    }
    return SendResult::NoInstance;
}

} // namespace tillet
