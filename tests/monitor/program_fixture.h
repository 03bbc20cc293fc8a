// Runs the built `tillet` as a real process in the test's sandbox: instances that keep running
// (their error output in a file the test reads), and short runs whose exit code it checks.
#pragma once

#include "tests/support/testsupport.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class TilletProcess {
public:
    // `program`: the built `tillet`, or `driven_tillet`, which reads what to click from its input.
    TilletProcess(const std::filesystem::path& log, const std::vector<std::string>& args,
                  const char* program = TILLET_PROGRAM)
        : log_(log) {
        // Input for a program that ended fails instead of ending the test.
        ::signal(SIGPIPE, SIG_IGN);
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int input[2] = {-1, -1};
        if (::pipe2(input, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for the program's input");
        testsupport::SpawnRequest request;
        request.argv = {program};
        request.argv.insert(request.argv.end(), args.begin(), args.end());
        request.stderrFd = fd;
        request.stdinFd = input[0];
        pid_ = testsupport::Spawn(request);
        ::close(fd);
        ::close(input[0]);
        input_ = input[1];
    }
    TilletProcess(const TilletProcess&) = delete;
    TilletProcess& operator=(const TilletProcess&) = delete;
    ~TilletProcess() {
        if (input_ >= 0)
            ::close(input_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits until the log holds the text; false after the bound.
    bool WaitForLog(const std::string& text, std::chrono::seconds bound = std::chrono::seconds(60)) const {
        auto end = std::chrono::steady_clock::now() + bound;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The exit status once the process ended within the bound; -1 when it still runs.
    int WaitForExit(std::chrono::seconds bound = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + bound;
        for (;;) {
            int status = 0;
            pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Writes a line to the program's input; false when the program no longer reads it.
    bool Input(const std::string& line) {
        std::string text = line + "\n";
        return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    bool Running() const {
        siginfo_t info{};
        return pid_ > 0 &&
               ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int input_ = -1;
};

// A short run of the program with one command line; its exit code.
inline int RunTillet(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TILLET_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv).exitCode;
}
