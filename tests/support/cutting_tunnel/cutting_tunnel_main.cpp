// The tunnel program behind CuttingTunnel (cutting_tunnel.h), started by the Subversion client in
// place of ssh:  cutting-tunnel PORT LIMIT MARKER [what the client adds: host, "svnserve", "-t"]
// It carries its standard input to svnserve on 127.0.0.1:PORT and the server's answers to its
// standard output. Once more than LIMIT bytes came from the client (from the server when LIMIT is
// written "server:N") it creates MARKER; when that succeeds (only the first such tunnel does) it
// exits on the spot, before passing those bytes on.
// On exit the kernel closes descriptors in ascending order: standard input goes before standard
// output, so by the time the client can see the end of what it reads, its writes already meet a
// pipe without a reader.
#include "tests/support/loopback.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: cutting-tunnel PORT LIMIT MARKER [ignored...]\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    const int port = std::atoi(argv[1]);
    const std::string limitText = argv[2];
    const bool serverSide = limitText.rfind("server:", 0) == 0;
    const unsigned long long limit =
        std::strtoull(limitText.c_str() + (serverSide ? std::strlen("server:") : 0), nullptr, 10);
    const char* marker = argv[3];

    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = testsupport::Loopback(port);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        std::perror("cutting-tunnel: connect");
        return 1;
    }

    unsigned long long fromClient = 0;
    unsigned long long fromServer = 0;
    // Creates the marker when the limit is passed; the first tunnel to make it ends there.
    const auto cutOnce = [&](unsigned long long sent) {
        if (sent > limit) {
            const int made = ::open(marker, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (made >= 0)
                ::_exit(0);
        }
    };
    bool clientOpen = true;
    char buffer[64 * 1024];
    for (;;) {
        pollfd fds[2] = {{clientOpen ? 0 : -1, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents != 0) {
            ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                clientOpen = false;
                ::shutdown(server, SHUT_WR);
            } else {
                fromClient += static_cast<unsigned long long>(n);
                if (!serverSide)
                    cutOnce(fromClient);
                if (!WriteAll(server, buffer, static_cast<size_t>(n)))
                    return 1;
            }
        }
        if (fds[1].revents != 0) {
            ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            fromServer += static_cast<unsigned long long>(n);
            if (serverSide)
                cutOnce(fromServer);
            if (!WriteAll(1, buffer, static_cast<size_t>(n)))
                return 1;
        }
    }
}
