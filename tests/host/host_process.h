// The built scc-host running a script in the background with the real provider: its transcript goes
// to a file that the test reads as it grows, so that the test can act (delete or rename a file) once
// the script has reached a statement, and then wait for the run to end.
#pragma once

#include "tests/host/host_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest {

class BackgroundHost {
public:
    // Runs scc-host on script with liborbel.so; the transcript goes to `transcript`, errors beside it.
    BackgroundHost(const std::filesystem::path& script, const std::filesystem::path& transcript,
                   std::vector<std::pair<std::string, std::optional<std::string>>> env = {})
        : transcript_(transcript), errors_(transcript.string() + ".err") {
        int out = ::open(transcript_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || err < 0)
            throw std::runtime_error("cannot write the transcript " + transcript_.string());
        testsupport::SpawnRequest request;
        request.argv = {SccHostProgram().string(), "--provider",
                        testsupport::BuildArtifact("liborbel.so").string(), script.string()};
        request.env = std::move(env);
        request.stdoutFd = out;
        request.stderrFd = err;
        pid_ = testsupport::Spawn(request);
        ::close(out);
        ::close(err);
    }
    BackgroundHost(const BackgroundHost&) = delete;
    BackgroundHost& operator=(const BackgroundHost&) = delete;
    ~BackgroundHost() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string Transcript() const { return Read(transcript_); }
    std::string Errors() const { return Read(errors_); }

    // Waits until the transcript holds the text; false after the bound or when the run ended without it.
    bool WaitForTranscript(const std::string& text, std::chrono::seconds bound = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (Transcript().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !Running())
                return Transcript().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The exit status once the run ended within the bound; -1 when it still runs (it is then killed).
    int WaitForExit(std::chrono::seconds bound = std::chrono::seconds(180)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    static std::string Read(const std::filesystem::path& path) {
        return std::filesystem::exists(path) ? testsupport::ReadFile(path) : std::string();
    }
    bool Running() const {
        siginfo_t info{};
        return pid_ > 0 &&
               ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

    std::filesystem::path transcript_;
    std::filesystem::path errors_;
    pid_t pid_ = -1;
};

// The lines printed for the script line `statement` (up to the next statement).
inline std::vector<std::string> BlockOf(const std::string& out, const std::string& statement) {
    std::vector<std::string> lines;
    size_t start = out.find("> " + statement + "\n");
    if (start == std::string::npos)
        return {"(no statement " + statement + ")"};
    start = out.find('\n', start) + 1;
    while (start < out.size() && out.compare(start, 2, "> ") != 0) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace hosttest
