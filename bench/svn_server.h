// svnserve on 127.0.0.1 for the benchmarks that weigh work over svn://.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Runs a local svnserve for as long as a Server object lives. The constructor takes a port from
// FreePort, spawns the program on it and polls with Accepts until a connection succeeds, so Url
// can be used once construction returns. The destructor ends the process and reaps it.
extern char** environ;

namespace bench {

// A free TCP port on 127.0.0.1 at the time of asking.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port stays 0 and bind lets the kernel pick the port; getsockname
    // then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// svnserve on 127.0.0.1 serving the repositories below a folder, read-only to anyone.
class Server {
public:
    explicit Server(const std::filesystem::path& repositories) : port_(FreePort()) {
        // With --foreground the spawned process stays the server itself, so pid_ is the one to
        // signal and wait for.
        const std::vector<std::string> argv{"svnserve",
                                            "-d",
                                            "--foreground",
                                            "--listen-host",
                                            "127.0.0.1",
                                            "--listen-port",
                                            std::to_string(port_),
                                            "-r",
                                            repositories.string()};
        std::vector<char*> args;
        // The pointers refer to the strings in argv, which must stay alive and unchanged until the
        // spawn call returns.
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0)
            throw std::runtime_error("cannot start svnserve");
        // Up to 200 pauses of 50 ms, about ten seconds; the check after the loop covers the last
        // pause.
        for (int tries = 0; tries < 200 && !Accepts(port_); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Accepts(port_))
            throw std::runtime_error("svnserve does not listen");
    }
    ~Server() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would signal and wait for the same pid a second time.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    std::string Url(const std::string& path) const {
        return "svn://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int port_;
    pid_t pid_ = 0;
};

} // namespace bench
