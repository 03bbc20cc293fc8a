// An X server of the test's own (Xvfb, no window manager) that the test ends as a log-out does, for
// programs that show real windows on it.
#pragma once

#include "tests/support/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

class XServer {
public:
    // A server on a free display that a client reaches; none when Xvfb is not installed or no
    // server came up in time. A server that announced a display no client reaches is ended and
    // another started; why each failed goes to stderr.
    static std::optional<XServer> Start(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (int attempt = 0; attempt < 3 && std::chrono::steady_clock::now() < deadline; ++attempt) {
            std::string why;
            if (std::optional<XServer> server = StartOnce(deadline, why))
                return server;
            std::fprintf(stderr, "Xvfb: %s\n", why.c_str());
            if (why == "not installed")
                break;
        }
        return std::nullopt;
    }

    XServer(XServer&& other) noexcept : pid_(other.pid_), display_(std::move(other.display_)) {
        other.pid_ = -1;
    }
    XServer& operator=(XServer&&) = delete;
    ~XServer() { End(); }

    // The DISPLAY value of the server.
    const std::string& Display() const { return display_; }

    // Ends the server, as the end of a session does.
    void End() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    explicit XServer(pid_t pid) : pid_(pid) {}

    static std::optional<XServer> StartOnce(std::chrono::steady_clock::time_point deadline,
                                            std::string& why) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            why = "no pipe";
            return std::nullopt;
        }
        // What the server says goes to a file of no name, read back when it fails.
        const int said = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        SpawnRequest request;
        // The server picks a free display itself and writes its number once it takes connections.
        request.argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"};
        request.stdoutFd = ready[1];
        request.stderrFd = said;
        pid_t pid = -1;
        try {
            pid = Spawn(request);
        } catch (...) {
        }
        ::close(ready[1]);
        std::string number;
        while (pid > 0 && number.find('\n') == std::string::npos) {
            pollfd wait{ready[0], POLLIN, 0};
            if (::poll(&wait, 1, MillisecondsUntil(deadline)) <= 0)
                break;
            char buffer[16];
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        ::close(ready[0]);
        XServer server(pid);
        const std::string display = number.substr(0, number.find('\n'));
        if (pid <= 0)
            why = "not installed";
        else if (number.find('\n') == std::string::npos)
            why = "announced no display in time";
        else if (!server.Reached(display, deadline))
            why = std::string("display :").append(display).append(" announced but not reached");
        if (pid > 0 && !why.empty())
            why += Said(said);
        if (said >= 0)
            ::close(said);
        if (!why.empty())
            return std::nullopt;
        server.display_ = ":" + display;
        return server;
    }

    // Whether a client connects to the display's socket before the deadline, while the server runs.
    bool Reached(const std::string& number, std::chrono::steady_clock::time_point deadline) {
        const std::string path = "/tmp/.X11-unix/X" + number;
        for (;;) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            // The abstract name first, as the X library tries it, then the file.
            if (Connects(path, true) || Connects(path, false))
                return true;
            if (MillisecondsUntil(deadline) <= 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Whether a fresh socket connects to the name; closed again at once.
    static bool Connects(const std::string& path, bool abstract) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        ::close(fd);
        return connected;
    }

    static int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    }

    // The end of what the server wrote to the file, for the reason.
    static std::string Said(int fd) {
        if (fd < 0)
            return "";
        std::string text;
        char buffer[4096];
        ssize_t got;
        off_t at = 0;
        while ((got = ::pread(fd, buffer, sizeof buffer, at)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
            at += got;
        }
        if (text.size() > 2000)
            text.erase(0, text.size() - 2000);
        return text.empty() ? text : std::string("; it said:\n").append(text);
    }
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testsupport
