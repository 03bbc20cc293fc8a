// SccQueryInfo over every file of a generated working copy (10,000 files in 200 folders), against
// one recursive status walk of the same working copy through libsvn directly. Cold: the first call
// of a burst, with an empty session cache; warm: a call within the session time. The ratios to the
// walk are printed at the end.
//
// Then, as an environment meets it: a fresh process opens the project and asks SccQueryInfo of every
// file once, against one `svn status` of the same working copy, at 10,000 and 50,000 files, five
// runs each (--first-call-sizes=N,... chooses the sizes, 0 none). Each run gives both wall times,
// both CPU times, both peak memories and the heap the provider keeps per file after the call; the
// machine's load average is printed with them, as a shared machine moves the wall times a lot.
#include "bench/bench_world.h"
#include "bench/status_walk.h"
#include "host/environment.h"
#include "host/provider.h"

#include <benchmark/benchmark.h>

#include <apr_general.h>
#include <svn_client.h>
#include <svn_path.h>
#include <svn_pools.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::TimeLoop;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;
constexpr int kFirstCallRuns = 5;

using bench::Run;
using bench::WriteSetting;

void SetSessionTime(const std::string& milliseconds) {
    WriteSetting("Software\\Zarnik Software\\Halvyn64\\SVN", "PLUGINSESSION_TIME", milliseconds);
}

std::string FolderName(int folder) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", folder);
    return name;
}

std::string FileName(int file) {
    char name[24];
    std::snprintf(name, sizeof name, "file%02d.txt", file);
    return name;
}

// The files of a generated working copy, folder by folder, as an environment lists them.
std::vector<std::string> FilesOf(const fs::path& wc, int folders) {
    std::vector<std::string> files;
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < kFilesPerFolder; ++i)
            files.push_back((wc / FolderName(f) / FileName(i)).string());
    return files;
}

// A repository (at repo) with `folders` folders of kFilesPerFolder files, and its working copy at
// root/wc; gives the project's URL.
std::string MakeWorkingCopy(const fs::path& root, const fs::path& repo, int folders, fs::path& wc,
                            std::vector<std::string>& files) {
    const fs::path tree = root / "tree";
    for (int f = 0; f < folders; ++f) {
        fs::create_directories(tree / FolderName(f));
        for (int i = 0; i < kFilesPerFolder; ++i)
            std::ofstream(tree / FolderName(f) / FileName(i)) << FolderName(f) << "/" << FileName(i) << "\n";
    }
    const std::string config = "--config-dir=" + (root / "svn-config").string();
    const std::string url = "file://" + repo.string();
    Run({"svnadmin", "create", repo.string()});
    Run({"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(),
         url + "/project"});
    fs::remove_all(tree);
    wc = root / "wc";
    Run({"svn", "checkout", "-q", "--non-interactive", config, url + "/project", wc.string()});
    files = FilesOf(wc, folders);
    return url + "/project";
}

// Everything the benchmarks share, made once: a sandbox with its own home and registry, the
// repository, the working copy, and the provider with the project open.
struct World {
    fs::path root;
    fs::path wc;
    std::string url;
    std::vector<std::string> files;
    std::unique_ptr<host::Provider> provider;
    std::unique_ptr<host::Environment> env;
    double walkSeconds = 0;
    double coldSeconds = 0;
    double warmSeconds = 0;

    World() {
        root = bench::MakeSandbox("queryinfo-bench");
        url = MakeWorkingCopy(root, root / "repo", kFolders, wc, files);

        const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
        provider = std::make_unique<host::Provider>(library);
        env = std::make_unique<host::Environment>(*provider);
        if (env->Initialize("Zarnik Bench Host").result != SCC_OK)
            throw std::runtime_error("SccInitialize failed");
        if (env->OpenProject({"bench", "project", wc.string(), url}, host::Comment::None(), 0).result !=
            SCC_OK)
            throw std::runtime_error("SccOpenProject failed");
    }

    ~World() {
        env.reset();
        provider.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

World* MadeWorld = nullptr;

World& TheWorld() {
    static World world;
    MadeWorld = &world;
    return world;
}

void BM_StatusWalkTimed(benchmark::State& state) {
    World& world = TheWorld();
    long entries = 0;
    world.walkSeconds = bench::TimeStatusWalk(state, world.wc, entries);
    state.counters["entries"] = static_cast<double>(entries);
}

bool AllControlled(const host::StatusResult& result) {
    if (result.result != SCC_OK)
        return false;
    for (LONG flags : result.status)
        if (flags != SCC_STATUS_CONTROLLED)
            return false;
    return true;
}

void BM_QueryInfoCold(benchmark::State& state) {
    World& world = TheWorld();
    // Every call starts a burst of its own: the session cache is renewed at its start.
    SetSessionTime("0");
    bool correct = true;
    // The clock moves past the previous call's end, so each call finds its cache out of date.
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    world.coldSeconds = TimeLoop(
        state, pause, [&] { correct = AllControlled(world.env->QueryInfo(world.files)) && correct; });
    if (!correct)
        state.SkipWithError("SccQueryInfo gave other flags than CONTROLLED");
}

void BM_QueryInfoWarm(benchmark::State& state) {
    World& world = TheWorld();
    SetSessionTime("600000");
    world.env->QueryInfo(world.files);
    bool correct = true;
    world.warmSeconds = TimeLoop(
        state, [] {}, [&] { correct = AllControlled(world.env->QueryInfo(world.files)) && correct; });
    if (!correct)
        state.SkipWithError("SccQueryInfo gave other flags than CONTROLLED");
}

// ---- The first call after opening, in a process of its own ----

// Heap bytes in use: what the allocator has handed out and not had back.
long HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// User and system time of the whole process so far, every thread included.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The machine's load average over the last minute.
double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The child: opens the project, asks about every file once and once more, and prints its figures
// on one line.
int FirstCallChild(const fs::path& wc, const std::string& url, int folders) {
    const std::vector<std::string> files = FilesOf(wc, folders);
    const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
    auto seconds = [](auto start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    host::Provider provider(library);
    host::Environment env(provider);
    if (env.Initialize("Zarnik Bench Host").result != SCC_OK)
        return 2;
    auto start = std::chrono::steady_clock::now();
    if (env.OpenProject({"bench", "project", wc.string(), url}, host::Comment::None(), 0).result != SCC_OK)
        return 3;
    const double open = seconds(start);
    const long heapBefore = HeapInUse();
    const double cpuBefore = CpuSeconds();
    start = std::chrono::steady_clock::now();
    const bool correct = AllControlled(env.QueryInfo(files));
    const double first = seconds(start);
    const double firstCpu = CpuSeconds() - cpuBefore;
    const long heapAfter = HeapInUse();
    const long peak = PeakResidentKb();
    start = std::chrono::steady_clock::now();
    const bool again = AllControlled(env.QueryInfo(files));
    const double repeat = seconds(start);
    std::printf("%.6f %.6f %.6f %ld %ld %d %.6f\n", open, first, repeat, heapAfter - heapBefore, peak,
                correct && again ? 1 : 0, firstCpu);
    std::fflush(stdout);
    // The figures are out: the process ends without closing the project.
    std::_Exit(0);
}

struct FirstCallRun {
    double svnSeconds = 0;
    double svnCpuSeconds = 0;
    double firstCpuSeconds = 0;
    long svnPeakKb = 0;
    double openSeconds = 0;
    double firstSeconds = 0;
    double repeatSeconds = 0;
    long heapKept = 0;
    long peakKb = 0;
};

double Spread(const std::vector<FirstCallRun>& runs, double FirstCallRun::*field) {
    double low = runs.front().*field;
    double high = low;
    for (const FirstCallRun& run : runs) {
        low = std::min(low, run.*field);
        high = std::max(high, run.*field);
    }
    return low > 0 ? high / low : 0;
}

void FirstCallSeries(const fs::path& self, const fs::path& sandbox, int files) {
    const int folders = files / kFilesPerFolder;
    const fs::path root = sandbox / std::to_string(files);
    fs::create_directories(root);
    fs::path wc;
    std::vector<std::string> names;
    // A repository in memory where there is room for one: importing tens of thousands of files to
    // a loaded disk takes minutes. The working copy stays on disk.
    fs::path repo = root / "repo";
    std::string shm = "/dev/shm/queryinfo-repo-XXXXXX";
    if (fs::is_directory("/dev/shm") && mkdtemp(shm.data()) != nullptr)
        repo = fs::path(shm) / "repo";
    const std::string url = MakeWorkingCopy(root, repo, folders, wc, names);
    const std::string config = "--config-dir=" + (root / "svn-config").string();
    const std::vector<std::string> svnStatus = {"svn", "status", "--non-interactive", config, wc.string()};
    const std::vector<std::string> child = {self.string(), "--first-call-child", wc.string(), url,
                                            std::to_string(folders)};
    auto provider = [&](FirstCallRun& run) {
        const bench::MeasuredRun measured = bench::RunMeasured(child);
        int correct = 0;
        std::istringstream line(measured.output);
        line >> run.openSeconds >> run.firstSeconds >> run.repeatSeconds >> run.heapKept >> run.peakKb >>
            correct >> run.firstCpuSeconds;
        if (!line || correct != 1)
            throw std::runtime_error("SccQueryInfo gave other flags than CONTROLLED: " + measured.output);
    };
    auto svn = [&](FirstCallRun& run) {
        const bench::MeasuredRun measured = bench::RunMeasured(svnStatus);
        if (!measured.output.empty())
            throw std::runtime_error("svn status found changes: " + measured.output);
        run.svnSeconds = measured.seconds;
        run.svnCpuSeconds = measured.cpuSeconds;
        run.svnPeakKb = measured.peakKb;
    };
    // Once each unweighed, so that both meet the working copy in the file system's cache.
    FirstCallRun unweighed;
    svn(unweighed);
    provider(unweighed);
    std::vector<FirstCallRun> runs(kFirstCallRuns);
    const double loadBefore = LoadAverage();
    for (int r = 0; r < kFirstCallRuns; ++r) {
        // Which goes first alternates, so that neither always meets the other's after-effects.
        if (r % 2 == 0) {
            svn(runs[r]);
            provider(runs[r]);
        } else {
            provider(runs[r]);
            svn(runs[r]);
        }
    }
    const double loadAfter = LoadAverage();
    std::printf("\n%d files in %d folders: first SccQueryInfo after SccOpenProject against one `svn status`"
                " (load average %.1f, then %.1f)\n",
                files, folders, loadBefore, loadAfter);
    std::printf("run  svn status  open      first call  ratio  repeat    heap kept/file  peak host / svn"
                "   CPU svn / first call\n");
    for (int r = 0; r < kFirstCallRuns; ++r) {
        const FirstCallRun& run = runs[r];
        std::printf("%-4d %7.1f ms  %7.1f ms %7.1f ms  %5.2fx %7.2f ms %8.0f B      %6.1f / %5.1f MB"
                    "  %6.1f / %6.1f ms\n",
                    r + 1, run.svnSeconds * 1000, run.openSeconds * 1000, run.firstSeconds * 1000,
                    run.firstSeconds / run.svnSeconds, run.repeatSeconds * 1000,
                    static_cast<double>(run.heapKept) / files, run.peakKb / 1024.0, run.svnPeakKb / 1024.0,
                    run.svnCpuSeconds * 1000, run.firstCpuSeconds * 1000);
    }
    const auto median = [&](auto ratioOf) {
        std::vector<double> ratios;
        for (const FirstCallRun& run : runs)
            ratios.push_back(ratioOf(run));
        std::sort(ratios.begin(), ratios.end());
        return std::array<double, 3>{ratios[ratios.size() / 2], ratios.front(), ratios.back()};
    };
    const auto wall = median([](const FirstCallRun& run) { return run.firstSeconds / run.svnSeconds; });
    const auto cpu = median([](const FirstCallRun& run) { return run.firstCpuSeconds / run.svnCpuSeconds; });
    std::printf("ratio median %.2fx (%.2f-%.2fx); slowest/fastest first call %.2fx, svn status %.2fx\n",
                wall[0], wall[1], wall[2], Spread(runs, &FirstCallRun::firstSeconds),
                Spread(runs, &FirstCallRun::svnSeconds));
    std::printf(
        "CPU time: ratio median %.2fx (%.2f-%.2fx); slowest/fastest first call %.2fx, svn status %.2fx\n",
        cpu[0], cpu[1], cpu[2], Spread(runs, &FirstCallRun::firstCpuSeconds),
        Spread(runs, &FirstCallRun::svnCpuSeconds));
    std::fflush(stdout);
    std::error_code failed;
    if (repo.parent_path() != root)
        fs::remove_all(repo.parent_path(), failed);
}

} // namespace

BENCHMARK(BM_StatusWalkTimed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryInfoCold)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryInfoWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--first-call-child")
        return FirstCallChild(argv[2], argv[3], std::atoi(argv[4]));
    std::vector<int> sizes = {10000, 50000};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--first-call-sizes=", 0) != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        sizes.clear();
        std::istringstream list(arg.substr(19));
        for (std::string item; std::getline(list, item, ',');)
            if (std::atoi(item.c_str()) > 0)
                sizes.push_back(std::atoi(item.c_str()));
    }
    argc = static_cast<int>(rest.size());
    argv = rest.data();
    apr_initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Before anything of the provider is loaded here: a child's peak memory as the system reports
    // it is at least what this process held when the child was started.
    if (!sizes.empty()) {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        const fs::path sandbox = bench::MakeSandbox("queryinfo-first-call");
        for (int files : sizes)
            FirstCallSeries(self, sandbox, files);
        std::error_code ignored;
        fs::remove_all(sandbox, ignored);
    }
    benchmark::RunSpecifiedBenchmarks();
    if (World* world = MadeWorld; world != nullptr && world->walkSeconds > 0) {
        std::printf("files: %zu in %d folders\n", world->files.size(), kFolders);
        std::printf("one status walk: %.1f ms\n", world->walkSeconds * 1000);
        std::printf("SccQueryInfo cold: %.1f ms, ratio to the walk %.2fx\n", world->coldSeconds * 1000,
                    world->coldSeconds / world->walkSeconds);
        std::printf("SccQueryInfo warm: %.1f ms, ratio to the walk %.3fx\n", world->warmSeconds * 1000,
                    world->warmSeconds / world->walkSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
