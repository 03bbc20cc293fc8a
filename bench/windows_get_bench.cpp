// The same get of thousands of files a colleague changed (20 folders, over file://), run by scc-host
// with real windows (on an X server with a window manager of the benchmark's own) and headless, each
// run held to one processor as on a busy machine: the host's processor time, its wall time, and the
// time from the call's answer to the program's end. The progress window shows from the call's start.
//
//   bench_windows_get_bench [--files=5000,20000] [--host=PATH]... [--cpu=N] [--rounds=N]
//
// --host names an scc-host to weigh (default: the one beside this program); several weigh builds
// against each other in one run. Needs Xvfb, openbox, taskset and the svn tools.
#include "bench/bench_world.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 20;
constexpr const char* kAnswered = "==answered==";

std::string Numbered(int folder, int i) {
    const std::string number = std::to_string(i);
    return "d" + std::to_string(folder) + "/f" + std::string(5 - std::min<size_t>(5, number.size()), '0') +
           number + ".txt";
}

// A child that ends with this process, its output gone.
pid_t Spawn(const std::vector<std::string>& argv, int keep) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (keep >= 0)
        fcntl(keep, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// An X server and openbox on it; the display's name.
std::string StartDesktop() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    Spawn(
        {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        ready[1]);
    close(ready[1]);
    std::string number;
    while (number.find('\n') == std::string::npos) {
        pollfd wait{ready[0], POLLIN, 0};
        char buffer[16];
        if (poll(&wait, 1, 30000) <= 0)
            throw std::runtime_error("Xvfb did not come up");
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            throw std::runtime_error("Xvfb did not come up");
        number.append(buffer, static_cast<size_t>(got));
    }
    close(ready[0]);
    const std::string display = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display.c_str(), 1);
    Spawn({"openbox"}, -1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return display;
}

struct HostRun {
    double cpu = 0, wall = 0, answerToEnd = -1;
};

// Runs the host on one processor; throws when it fails or the call did not answer.
HostRun RunHost(const std::vector<std::string>& argv) {
    std::optional<Clock::time_point> answered;
    bench::MeasuredRunOptions options;
    options.withErrors = true;
    options.onOutput = [&answered](const std::string& output) {
        if (!answered && output.find(kAnswered) != std::string::npos)
            answered = Clock::now();
    };
    const bench::MeasuredRun measured = bench::RunMeasured(argv, options);
    if (!answered || measured.output.find("SCC_OK") == std::string::npos)
        throw std::runtime_error("the host failed: " + measured.output.substr(0, 2000));
    HostRun run;
    run.wall = measured.seconds;
    run.cpu = measured.cpuSeconds;
    run.answerToEnd = std::chrono::duration<double>(measured.ended - *answered).count();
    return run;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

std::vector<int> Sizes(const std::string& list) {
    std::vector<int> sizes;
    std::istringstream in(list);
    for (std::string size; std::getline(in, size, ',');)
        sizes.push_back(std::stoi(size));
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{5000, 20000};
    std::vector<std::string> hosts;
    std::string cpu = "1";
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--files=", 0) == 0)
            sizes = Sizes(arg.substr(8));
        else if (arg.rfind("--host=", 0) == 0)
            hosts.push_back(std::filesystem::absolute(arg.substr(7)).string());
        else if (arg.rfind("--cpu=", 0) == 0)
            cpu = arg.substr(6);
        else if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::stoi(arg.substr(9));
        else {
            std::fprintf(stderr, "usage: %s [--files=5000,20000] [--host=PATH]... [--cpu=N] [--rounds=N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (hosts.empty())
        hosts.push_back((std::filesystem::canonical("/proc/self/exe").parent_path() / "scc-host").string());

    const std::filesystem::path root = bench::MakeSandbox("zarnik-windows-get-bench");
    unsetenv("ZARNIK_WINDOWS");
    bench::WriteSetting("Software\\Zarnik Software\\Halvyn64\\PROGRESS", "SHOWDELAY", "0");
    const std::string display = StartDesktop();
    std::printf("display %s, each host on processor %s\n", display.c_str(), cpu.c_str());

    for (int files : sizes) {
        // The repository at r1, the project's working copy at r1, and r2 a colleague's change to every file.
        const std::filesystem::path dir = root / ("g" + std::to_string(files));
        const std::filesystem::path repo = dir / "repo", wc = dir / "wc", other = dir / "other",
                                    tree = dir / "tree";
        const std::string url = "file://" + repo.string();
        std::filesystem::create_directories(dir);
        bench::Run({"svnadmin", "create", repo.string()});
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i) {
            const std::string name = Numbered(i % kFolders, i);
            std::filesystem::create_directories((tree / name).parent_path());
            std::ofstream(tree / name) << "line one of " << name << "\n";
            names.push_back(name);
        }
        bench::Run({"svn", "import", "-q", "-m", "the project", tree.string(), url});
        bench::Run({"svn", "checkout", "-q", url, wc.string()});
        bench::Run({"svn", "checkout", "-q", url, other.string()});
        for (const std::string& name : names)
            std::ofstream(other / name, std::ios::app) << "a colleague's line\n";
        bench::Run({"svn", "commit", "-q", "-m", "the colleague's change", other.string()});

        const std::filesystem::path script = dir / "get.scc";
        {
            std::ofstream out(script);
            out << "initialize \"Bench\"\nexpect SCC_OK\nopen-project bench \"" << url << "\" \""
                << wc.string() << "\" \"\"\nexpect SCC_OK\nget";
            for (const std::string& name : names)
                out << " \"" << (wc / name).string() << "\"";
            out << "\nexpect SCC_OK\necho " << kAnswered << "\nclose-project\nuninitialize\n";
        }
        for (const std::string& host : hosts) {
            for (int round = 0; round < rounds; ++round) {
                HostRun headless, windows;
                for (bool real : {false, true}) {
                    bench::Run({"svn", "update", "-q", "-r", "1", wc.string()});
                    std::vector<std::string> args{"taskset", "-c", cpu, host};
                    if (real)
                        args.push_back("--windows");
                    args.push_back(script.string());
                    const double load = LoadAverage();
                    (real ? windows : headless) = RunHost(args);
                    const HostRun& r = real ? windows : headless;
                    std::printf("%s %6d files %-8s: processor %7.1f s, wall %7.1f s, answer to end %5.2f s "
                                "(load %.1f)\n",
                                host.c_str(), files, real ? "windows" : "headless", r.cpu, r.wall,
                                r.answerToEnd, load);
                    std::fflush(stdout);
                }
                std::printf("%s %6d files: windows / headless processor %.2fx, wall %.2fx\n", host.c_str(),
                            files, windows.cpu / headless.cpu, windows.wall / headless.wall);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
