// Work on thousands of files run by scc-host with real windows (on an X server with a window manager of
// the benchmark's own) and headless, each run held to one processor as on a busy machine: the host's
// processor time, its wall time, and the time from the call's answer to the program's end. The
// progress window shows from the call's start.
// - a get of the files a colleague changed (20 folders), over file:// and over svn:// (svnserve on
//   127.0.0.1);
// - an add of a tree of new files in 20 folders (the add checks them in);
// - a Cancel clicked in the progress window (xdotool, as a person does) half-way through such a get,
//   half-way being half the headless get's time: the time from the click to its box, from the box's
//   answer to the call's answer, and how many files the get updated after the click.
//
//   bench_windows_get_bench [--files=5000,20000] [--svn-files=5000,10000] [--add-files=5000]
//                           [--cancel-files=5000,10000] [--host=PATH]... [--cpu=N] [--rounds=N]
//
// An empty list (--svn-files=) leaves that work out. --host names an scc-host to weigh (default: the one
// beside this program); several weigh builds against each other in one run. Needs Xvfb, openbox,
// xdotool, taskset, svnserve and the svn tools.
#include "bench/bench_world.h"
#include "bench/svn_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 20;
constexpr const char* kStarted = "==started==";
constexpr const char* kAnswered = "==answered==";

// The progress window's size and its Cancel's centre in dialog units (its template).
constexpr double kProgressCx = 298, kProgressCy = 84, kCancelX = 270, kCancelY = 56;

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
    double work = 0; // from the call's start to its answer
};

// What the host wrote so far, looked at from another thread.
struct Marks {
    std::mutex lock;
    std::optional<Clock::time_point> started, answered;
};

// Runs the host on one processor; throws when it fails or the call did not answer.
HostRun RunHost(const std::vector<std::string>& argv, Marks& marks) {
    bench::MeasuredRunOptions options;
    options.withErrors = true;
    options.onOutput = [&marks](const std::string& output) {
        std::lock_guard hold(marks.lock);
        if (!marks.started && output.find(kStarted) != std::string::npos)
            marks.started = Clock::now();
        if (!marks.answered && output.find(kAnswered) != std::string::npos)
            marks.answered = Clock::now();
    };
    const bench::MeasuredRun measured = bench::RunMeasured(argv, options);
    std::lock_guard hold(marks.lock);
    if (!marks.answered || measured.output.find("SCC_OK") == std::string::npos)
        throw std::runtime_error("the host failed: " + measured.output.substr(0, 2000));
    HostRun run;
    run.wall = measured.seconds;
    run.cpu = measured.cpuSeconds;
    run.answerToEnd = std::chrono::duration<double>(measured.ended - *marks.answered).count();
    if (marks.started)
        run.work = std::chrono::duration<double>(*marks.answered - *marks.started).count();
    return run;
}

HostRun RunHost(const std::vector<std::string>& argv) {
    Marks marks;
    return RunHost(argv, marks);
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
        if (!size.empty())
            sizes.push_back(std::stoi(size));
    return sizes;
}

std::vector<std::string> HostArgs(const std::string& cpu, const std::string& host, bool windows,
                                  const fs::path& script) {
    std::vector<std::string> args{"taskset", "-c", cpu, host};
    if (windows)
        args.push_back("--windows");
    args.push_back(script.string());
    return args;
}

void Print(const std::string& host, const std::string& work, bool windows, const HostRun& r, double load) {
    std::printf("%s %-24s %-8s: processor %7.1f s, wall %7.1f s, answer to end %5.2f s (load %.1f)\n",
                host.c_str(), work.c_str(), windows ? "windows" : "headless", r.cpu, r.wall, r.answerToEnd,
                load);
    std::fflush(stdout);
}

void PrintRatio(const std::string& host, const std::string& work, const HostRun& headless,
                const HostRun& windows) {
    std::printf("%s %-24s: windows / headless processor %.2fx, wall %.2fx\n", host.c_str(), work.c_str(),
                windows.cpu / headless.cpu, windows.wall / headless.wall);
    std::fflush(stdout);
}

// The repository at r1 with the project's files, r2 a colleague's change to every file, and the
// project's working copy at r1.
struct ChangedProject {
    fs::path dir, repo, wc;
    std::vector<std::string> names;
};

ChangedProject MakeChangedProject(const fs::path& dir, int files) {
    ChangedProject p{dir, dir / "repo", dir / "wc", {}};
    const fs::path other = dir / "other", tree = dir / "tree";
    const std::string url = "file://" + p.repo.string();
    fs::create_directories(dir);
    bench::Run({"svnadmin", "create", p.repo.string()});
    for (int i = 0; i < files; ++i) {
        const std::string name = Numbered(i % kFolders, i);
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name) << "line one of " << name << "\n";
        p.names.push_back(name);
    }
    bench::Run({"svn", "import", "-q", "-m", "the project", tree.string(), url});
    bench::Run({"svn", "checkout", "-q", url, p.wc.string()});
    bench::Run({"svn", "checkout", "-q", url, other.string()});
    for (const std::string& name : p.names)
        std::ofstream(other / name, std::ios::app) << "a colleague's line\n";
    bench::Run({"svn", "commit", "-q", "-m", "the colleague's change", other.string()});
    return p;
}

// A script that opens the project and calls `statement` on every file of `wc`; `expectOk` checks its
// result (a cancelled call answers otherwise).
void WriteScript(const fs::path& script, const std::string& url, const fs::path& wc,
                 const std::vector<std::string>& names, const std::string& statement, bool expectOk) {
    std::ofstream out(script);
    out << "initialize \"Bench\"\nexpect SCC_OK\nopen-project bench \"" << url << "\" \"" << wc.string()
        << "\" \"\"\nexpect SCC_OK\necho " << kStarted << "\n"
        << statement;
    for (const std::string& name : names)
        out << " \"" << (wc / name).string() << "\"";
    out << "\n"
        << (expectOk ? "expect SCC_OK\n" : "") << "echo " << kAnswered << "\nclose-project\nuninitialize\n";
}

// Each host's get of the project, headless then with windows, the working copy back at r1 before each.
void WeighGet(const std::vector<std::string>& hosts, const std::string& cpu, int rounds,
              const std::string& work, const fs::path& script, const fs::path& wc) {
    for (const std::string& host : hosts) {
        for (int round = 0; round < rounds; ++round) {
            HostRun runs[2];
            for (bool windows : {false, true}) {
                bench::Run({"svn", "update", "-q", "-r", "1", wc.string()});
                const double load = LoadAverage();
                runs[windows] = RunHost(HostArgs(cpu, host, windows, script));
                Print(host, work, windows, runs[windows], load);
            }
            PrintRatio(host, work, runs[0], runs[1]);
        }
    }
}

// Each host's add of a tree of new files in 20 versioned folders, headless then with windows, each on
// a repository and working copy of its own.
void WeighAdd(const std::vector<std::string>& hosts, const std::string& cpu, int rounds, const fs::path& root,
              int files) {
    const std::string work = "add " + std::to_string(files) + " file://";
    int made = 0;
    for (const std::string& host : hosts) {
        for (int round = 0; round < rounds; ++round) {
            HostRun runs[2];
            for (bool windows : {false, true}) {
                const fs::path dir = root / ("a" + std::to_string(files) + "-" + std::to_string(made++));
                const fs::path repo = dir / "repo", wc = dir / "wc";
                const std::string url = "file://" + repo.string();
                fs::create_directories(dir);
                bench::Run({"svnadmin", "create", repo.string()});
                std::vector<std::string> mkdir{"svn", "mkdir", "-q", "-m", "the folders"};
                for (int f = 0; f < kFolders; ++f)
                    mkdir.push_back(url + "/d" + std::to_string(f));
                bench::Run(mkdir);
                bench::Run({"svn", "checkout", "-q", url, wc.string()});
                std::vector<std::string> names;
                for (int i = 0; i < files; ++i) {
                    names.push_back(Numbered(i % kFolders, i));
                    std::ofstream(wc / names.back()) << "line one of " << names.back() << "\n";
                }
                const fs::path script = dir / "add.scc";
                WriteScript(script, url, wc, names, "add --comment \"the new files\"", true);
                const double load = LoadAverage();
                runs[windows] = RunHost(HostArgs(cpu, host, windows, script));
                Print(host, work, windows, runs[windows], load);
                const std::string log = bench::Run({"svn", "log", "-q", "-v", "-r", "2", url});
                if (static_cast<int>(std::count(log.begin(), log.end(), '\n')) < files)
                    throw std::runtime_error("the add did not check in every file");
                fs::remove_all(dir);
            }
            PrintRatio(host, work, runs[0], runs[1]);
        }
    }
}

// The first line of what a program wrote, or empty when it failed.
std::string FirstLine(const std::vector<std::string>& argv) {
    win::CapturedRun run;
    if (!win::RunAndCapture(argv, run) || run.exitCode != 0)
        return {};
    return run.output.substr(0, run.output.find('\n'));
}

// A visible window other than `except`, or empty.
std::string OtherWindow(const std::string& except) {
    win::CapturedRun run;
    if (!win::RunAndCapture({"xdotool", "search", "--onlyvisible", "--name", "."}, run))
        return {};
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != except)
            return line;
    return {};
}

// A value of `xdotool getwindowgeometry --shell`.
int GeometryValue(const std::string& shell, const std::string& name) {
    const size_t at = shell.find(name + "=");
    return at == std::string::npos ? 0 : std::stoi(shell.substr(at + name.size() + 1));
}

size_t FilesWrittenSince(const fs::path& wc, const std::vector<std::string>& names,
                         fs::file_time_type since) {
    return static_cast<size_t>(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return fs::last_write_time(wc / name) > since;
    }));
}

template <typename Condition> bool WaitFor(Condition condition, std::chrono::seconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Each host's get of the project with windows, its Cancel clicked half-way through the headless get's
// time, and the box that says so answered with Return.
void WeighCancel(const std::vector<std::string>& hosts, const std::string& cpu, int rounds,
                 const ChangedProject& p) {
    const std::string url = "file://" + p.repo.string();
    const std::string work = "get " + std::to_string(p.names.size()) + " cancelled";
    const fs::path script = p.dir / "cancelled.scc";
    WriteScript(script, url, p.wc, p.names, "get", false);
    for (const std::string& host : hosts) {
        for (int round = 0; round < rounds; ++round) {
            bench::Run({"svn", "update", "-q", "-r", "1", p.wc.string()});
            const HostRun headless = RunHost(HostArgs(cpu, host, false, script));
            bench::Run({"svn", "cleanup", p.wc.string()});
            bench::Run({"svn", "update", "-q", "-r", "1", p.wc.string()});
            const double load = LoadAverage();
            Marks marks;
            std::optional<HostRun> windows;
            std::string failure;
            const fs::file_time_type start = fs::file_time_type::clock::now();
            std::thread run([&] {
                try {
                    windows = RunHost(HostArgs(cpu, host, true, script), marks);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            });
            auto started = [&marks] {
                std::lock_guard hold(marks.lock);
                return marks.started;
            };
            std::string progress, shell;
            std::optional<Clock::time_point> clicked, boxShown, boxAnswered;
            fs::file_time_type clickedFile{};
            if (WaitFor([&] { return started().has_value(); }, std::chrono::seconds(120))) {
                std::this_thread::sleep_until(*started() +
                                              std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(headless.work / 2)));
                WaitFor(
                    [&] {
                        progress = FirstLine({"xdotool", "search", "--onlyvisible", "--name", "^Progress"});
                        return !progress.empty();
                    },
                    std::chrono::seconds(60));
                if (!progress.empty())
                    shell = bench::Run({"xdotool", "getwindowgeometry", "--shell", progress});
                const int width = GeometryValue(shell, "WIDTH"), height = GeometryValue(shell, "HEIGHT");
                if (width > 0 && height > 0) {
                    const int x = static_cast<int>(width * kCancelX / kProgressCx),
                              y = static_cast<int>(height * kCancelY / kProgressCy);
                    clickedFile = fs::file_time_type::clock::now();
                    clicked = Clock::now();
                    bench::Run({"xdotool", "mousemove", "--window", progress, std::to_string(x),
                                std::to_string(y), "click", "1"});
                    std::string box;
                    auto answered = [&marks] {
                        std::lock_guard hold(marks.lock);
                        return marks.answered.has_value();
                    };
                    if (WaitFor(
                            [&] {
                                box = OtherWindow(progress);
                                return !box.empty() || answered();
                            },
                            std::chrono::seconds(600)) &&
                        !box.empty()) {
                        boxShown = Clock::now();
                        bench::Run({"xdotool", "windowactivate", "--sync", box, "key", "Return"});
                        boxAnswered = Clock::now();
                    }
                }
            }
            run.join();
            if (!windows || !clicked)
                throw std::runtime_error("the cancelled get failed: " + failure);
            if (!boxShown) {
                std::printf("%s %-24s windows : the call had ended before its Cancel was clicked\n",
                            host.c_str(), work.c_str());
                continue;
            }
            auto since = [&clicked](Clock::time_point t) {
                return std::chrono::duration<double>(t - *clicked).count();
            };
            std::lock_guard hold(marks.lock);
            std::printf("%s %-24s windows : clicked %.1f s into the call (headless get %.1f s); box %.2f s "
                        "after the click; the call answered %.2f s after the box's answer; the program "
                        "ended %.2f s after the answer; files updated %zu before the click, %zu after "
                        "(load %.1f)\n",
                        host.c_str(), work.c_str(),
                        std::chrono::duration<double>(*clicked - *marks.started).count(), headless.work,
                        since(*boxShown), since(*marks.answered) - since(*boxAnswered), windows->answerToEnd,
                        FilesWrittenSince(p.wc, p.names, start) -
                            FilesWrittenSince(p.wc, p.names, clickedFile),
                        FilesWrittenSince(p.wc, p.names, clickedFile), load);
            std::fflush(stdout);
            bench::Run({"svn", "cleanup", p.wc.string()});
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{5000, 20000}, svnSizes{5000, 10000}, addSizes{5000}, cancelSizes{5000, 10000};
    std::vector<std::string> hosts;
    std::string cpu = "1";
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--files=", 0) == 0)
            sizes = Sizes(arg.substr(8));
        else if (arg.rfind("--svn-files=", 0) == 0)
            svnSizes = Sizes(arg.substr(12));
        else if (arg.rfind("--add-files=", 0) == 0)
            addSizes = Sizes(arg.substr(12));
        else if (arg.rfind("--cancel-files=", 0) == 0)
            cancelSizes = Sizes(arg.substr(15));
        else if (arg.rfind("--host=", 0) == 0)
            hosts.push_back(fs::absolute(arg.substr(7)).string());
        else if (arg.rfind("--cpu=", 0) == 0)
            cpu = arg.substr(6);
        else if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::stoi(arg.substr(9));
        else {
            std::fprintf(stderr,
                         "usage: %s [--files=5000,20000] [--svn-files=5000,10000] [--add-files=5000] "
                         "[--cancel-files=5000,10000] [--host=PATH]... [--cpu=N] [--rounds=N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (hosts.empty())
        hosts.push_back((fs::canonical("/proc/self/exe").parent_path() / "scc-host").string());

    const fs::path root = bench::MakeSandbox("zarnik-windows-get-bench");
    unsetenv("ZARNIK_WINDOWS");
    bench::WriteSetting("Software\\Zarnik Software\\Halvyn64\\PROGRESS", "SHOWDELAY", "0");
    const std::string display = StartDesktop();
    std::printf("display %s, each host on processor %s\n", display.c_str(), cpu.c_str());

    // Each size's project once, for every work on it.
    std::vector<int> all = sizes;
    all.insert(all.end(), svnSizes.begin(), svnSizes.end());
    all.insert(all.end(), cancelSizes.begin(), cancelSizes.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::optional<bench::Server> server;
    if (!svnSizes.empty())
        server.emplace(root);
    for (int files : all) {
        const ChangedProject p = MakeChangedProject(root / ("g" + std::to_string(files)), files);
        const auto has = [](const std::vector<int>& list, int n) {
            return std::find(list.begin(), list.end(), n) != list.end();
        };
        if (has(sizes, files)) {
            const fs::path script = p.dir / "get.scc";
            WriteScript(script, "file://" + p.repo.string(), p.wc, p.names, "get", true);
            WeighGet(hosts, cpu, rounds, "get " + std::to_string(files) + " file://", script, p.wc);
        }
        if (has(svnSizes, files)) {
            const std::string url = server->Url("/" + fs::relative(p.repo, root).string());
            const fs::path wc = p.dir / "wc-svn", script = p.dir / "get-svn.scc";
            bench::Run({"svn", "checkout", "-q", "-r", "1", url, wc.string()});
            WriteScript(script, url, wc, p.names, "get", true);
            WeighGet(hosts, cpu, rounds, "get " + std::to_string(files) + " svn://", script, wc);
        }
        if (has(cancelSizes, files))
            WeighCancel(hosts, cpu, rounds, p);
        fs::remove_all(p.dir);
    }
    for (int files : addSizes)
        WeighAdd(hosts, cpu, rounds, root, files);
    return 0;
}
