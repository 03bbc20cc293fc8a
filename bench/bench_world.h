// What the benchmarks share: a sandbox of their own (home, registry, temporary folder, Subversion's
// configuration), programs run from an argument vector, and provider settings.
#pragma once

#include "platform/win/process.h"
#include "platform/win/registry.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

// Runs a program from its argument vector and gives what it wrote; throws when it fails.
inline std::string Run(const std::vector<std::string>& argv) {
    win::CapturedRun run;
    if (!win::RunAndCapture(argv, run) || run.exitCode != 0)
        throw std::runtime_error("failed: " + argv[0] + " " + (argv.size() > 1 ? argv[1] : "") + ": " +
                                 run.error);
    return run.output;
}

// A program's run as the benchmarks weigh it: what it wrote, its wall time from start to end, and
// its peak resident memory.
struct MeasuredRun {
    std::string output;
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the program
    long peakKb = 0;
    std::chrono::steady_clock::time_point ended;
};

// How RunMeasured reads the program: its errors with its output, and a look at what it wrote so far
// each time more arrives.
struct MeasuredRunOptions {
    bool withErrors = false;
    std::function<void(const std::string&)> onOutput;
};

// Runs a program from its argument vector, its output read through a pipe; throws when it fails.
inline MeasuredRun RunMeasured(const std::vector<std::string>& argv, const MeasuredRunOptions& options = {}) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    if (options.withErrors)
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addclose(&actions, pipe[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    MeasuredRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    char buffer[65536];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            run.output.append(buffer, static_cast<size_t>(got));
            if (options.onOutput)
                options.onOutput(run.output);
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.ended = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double>(run.ended - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + argv[0] + ": " + run.output.substr(0, 2000));
    return run;
}

inline void WriteSetting(const char* key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    if (win::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                             nullptr) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("cannot write setting ") + name);
    win::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    win::RegCloseKey(handle);
}

// A fresh folder under /tmp whose home, registry, configuration, cache and temporary folder the process
// uses from now on.
inline std::filesystem::path MakeSandbox(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        throw std::runtime_error("no temporary folder");
    std::filesystem::path root = made;
    for (const char* sub : {"home", "registry", "config", "cache", "tmp"})
        std::filesystem::create_directories(root / sub);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("ZARNIK_REGISTRY_DIR", (root / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    return root;
}

// Runs the benchmarks the command line picks; false when it holds an argument no benchmark takes.
inline bool RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    return true;
}

// The mean seconds per iteration of a manual-time loop; `before` runs outside the timing.
template <typename Before, typename Body> double TimeLoop(benchmark::State& state, Before before, Body body) {
    double total = 0;
    long count = 0;
    for (auto _ : state) {
        before();
        const auto start = std::chrono::steady_clock::now();
        body();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++count;
    }
    return count > 0 ? total / static_cast<double>(count) : 0;
}

template <typename Body> double TimeLoop(benchmark::State& state, Body body) {
    return TimeLoop(
        state, [] {}, body);
}

} // namespace bench
