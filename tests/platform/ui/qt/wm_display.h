// An X server of the test's own with a window manager on it (Xvfb and openbox), for the real-window
// driver on the xcb platform, as a person's desktop has it. Both end with the test's process, never
// before it: Qt's connection to the display lives until the process ends.
#pragma once

#include "platform/ui/qt/gui_thread.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace qttest {

// A rectangle as a failure message shows it: "x,y wxh".
inline std::string Describe(const QRect& r) {
    std::ostringstream text;
    text << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

class WindowManagerDisplay {
public:
    // Whether Xvfb and openbox are installed.
    static bool Available() { return !Find("Xvfb").empty() && !Find("openbox").empty(); }

    // Starts the server on a free display of the given size and the window manager on it; the
    // display's name (":N"), or none when the server did not come up within the time.
    static std::optional<std::string> Start(int width, int height, int timeoutMs) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return std::nullopt;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // The server picks a free display itself and writes its number once it takes connections.
        const pid_t server = Spawn({Find("Xvfb"), "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                    screen, "-nolisten", "tcp"},
                                   ready[1], {});
        close(ready[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (server > 0 && number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{ready[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            ADD_FAILURE() << "Xvfb did not come up";
            return std::nullopt;
        }
        const std::string display = ":" + number.substr(0, number.find('\n'));
        if (Spawn({Find("openbox")}, -1, {"DISPLAY=" + display}) <= 0) {
            ADD_FAILURE() << "openbox did not start";
            return std::nullopt;
        }
        return display;
    }

    // With the real-window driver on the display: true once the window manager frames a window shown (one
    // mapped before the window manager came up is managed from its next map).
    static bool WaitUntilManaged(int timeoutMs) {
        using ui::qt::GuiThread;
        std::unique_ptr<QWidget> probe;
        GuiThread::Call([&] {
            probe = std::make_unique<QWidget>();
            probe->show();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool managed = false;
        while (!managed && std::chrono::steady_clock::now() < deadline) {
            GuiThread::Call([&] {
                managed = !probe->windowHandle()->frameMargins().isNull();
                if (!managed) {
                    probe->hide();
                    probe->show();
                }
            });
            if (!managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        GuiThread::Call([&] { probe.reset(); });
        return managed;
    }

private:
    static std::string Find(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size()) {
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::filesystem::path candidate =
                std::filesystem::path(folders.substr(start, end - start)) / name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            start = end + 1;
        }
        return {};
    }

    // A child that ends when this process does (its stdout and stderr go nowhere); keep, a
    // descriptor it inherits. Its pid, or -1.
    static pid_t Spawn(const std::vector<std::string>& argv, int keep,
                       const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& extra : extraEnv)
                replaced =
                    replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child != 0)
            return child;
        // The child: only what is safe between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (keep >= 0)
            fcntl(keep, F_SETFD, 0);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
};

// Starts a desktop of the size with a window manager, DISPLAY set through env, and the real-window
// driver on it in scope; the test is skipped or has failed when it cannot go on.
inline void StartDesktop(testsupport::ScopedEnv& env, int width, int height,
                         std::optional<QtDriverScope>& scope) {
    if (RunsAlone())
        return;
    if (!WindowManagerDisplay::Available())
        GTEST_SKIP() << "Xvfb and openbox are not installed";
    std::optional<std::string> display = WindowManagerDisplay::Start(width, height, kDeadlineMs);
    ASSERT_TRUE(display);
    env.Set("DISPLAY", *display);
    scope.emplace("xcb");
    ASSERT_TRUE(WindowManagerDisplay::WaitUntilManaged(kDeadlineMs)) << "openbox manages no window";
}

// The frame of the layer's window where the window system shows it; empty while it does not show.
// GUI thread only.
inline QRect ShownFrame(HWND hwnd) {
    ui::qt::DialogWindow* window = ui::qt::DialogWindow::Of(hwnd);
    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    if (handle == nullptr || !window->isVisible() || !handle->isExposed())
        return QRect();
    return handle->frameGeometry();
}

// A test whose windows show through the real-window driver on a desktop of its own with a window
// manager.
class DesktopTest : public ::testing::Test {
protected:
    void TearDown() override { scope_.reset(); }

    // Starts the desktop at the size and the driver on it; the test is skipped or has failed when
    // it cannot go on.
    void StartDesktop(int width, int height) { qttest::StartDesktop(sandbox_.Env(), width, height, scope_); }

    testsupport::Sandbox sandbox_{"qt"};
    std::optional<QtDriverScope> scope_;
};

} // namespace qttest
