// An X server of the test's own (Xvfb, no window manager) that the test ends as a log-out does, for
// programs that show real windows on it.
#pragma once

#include "tests/support/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace testsupport {

class XServer {
public:
    // A server on a free display; none when Xvfb is not installed or did not come up in time.
    static std::optional<XServer> Start(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return std::nullopt;
        SpawnRequest request;
        // The server picks a free display itself and writes its number once it takes connections.
        request.argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"};
        request.stdoutFd = ready[1];
        pid_t pid = -1;
        try {
            pid = Spawn(request);
        } catch (...) {
        }
        ::close(ready[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (pid > 0 && number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{ready[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[16];
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        ::close(ready[0]);
        XServer server(pid);
        if (number.find('\n') == std::string::npos)
            return std::nullopt;
        server.display_ = ":" + number.substr(0, number.find('\n'));
        return server;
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
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testsupport
