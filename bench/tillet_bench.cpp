// The read-only flag monitor on a generated working copy (10,000 files in 200 folders): its first
// scan against one recursive status walk of the same working copy through libsvn, and the time
// from a commit made from outside (the svn program) to the committed file's write bits being
// cleared by a running watcher. Then an update from outside that changes 8,000 files of another
// working copy, a few of them checked out: the watcher's processor time until it has acted on the
// update against one status walk of that working copy, the time until then from the update's end,
// and how long a stop request waits when it comes as the watcher acts. The figures are printed at
// the end.
#include "components/common/svn_runtime.h"
#include "components/components.h"
#include "monitor/checkout_list.h"
#include "monitor/folder_scan.h"
#include "monitor/monitors.h"
#include "monitor/root_cache.h"
#include "monitor/wc_records.h"
#include "platform/com/runtime.h"
#include "platform/win/process.h"

#include "bench/bench_world.h"
#include "bench/status_walk.h"

#include <benchmark/benchmark.h>

#include <svn_client.h>
#include <svn_pools.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::TimeLoop;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;
constexpr int kCommits = 10;

using bench::Run;

bool Writable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
}

struct World {
    fs::path root;
    fs::path wc;
    std::string config;
    size_t files = 0;
    double walkSeconds = 0;
    double scanSeconds = 0;
    size_t scannedStates = 0;
    std::vector<double> fromStart;
    std::vector<double> fromEnd;

    World() {
        root = bench::MakeSandbox("tillet-bench");

        const fs::path tree = root / "tree";
        for (int f = 0; f < kFolders; ++f) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "f%03d", f);
            fs::create_directories(tree / folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                char name[24];
                std::snprintf(name, sizeof name, "file%02d.txt", i);
                std::ofstream(tree / folder / name) << folder << "/" << name << "\n";
                ++files;
            }
        }
        config = "--config-dir=" + (root / "svn-config").string();
        const std::string url = "file://" + (root / "repo").string();
        Run({"svnadmin", "create", (root / "repo").string()});
        Run({"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(),
             url + "/project"});
        wc = root / "wc";
        Run({"svn", "checkout", "-q", "--non-interactive", config, url + "/project", wc.string()});
    }

    std::string Folder() const { return wc.string() + "/"; }
    std::string CommitFile(int i) const {
        return (wc / "f000" / ("file" + std::to_string(10 + i) + ".txt")).string();
    }

    ~World() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_StatusWalk(benchmark::State& state) {
    World& world = TheWorld();
    long entries = 0;
    world.walkSeconds = bench::TimeStatusWalk(state, world.wc, entries);
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_FirstScan(benchmark::State& state) {
    World& world = TheWorld();
    com::CoInitialize(nullptr);
    {
        tillet::WcReader reader;
        world.scanSeconds = TimeLoop(state, [&] {
            tillet::WcRecordsCache records(reader);
            tillet::ScanContext context(nullptr, records);
            tillet::FileStates states;
            tillet::FolderModes modes;
            tillet::ScanFolder(context, world.Folder(), states, modes, false);
            world.scannedStates = states.size();
        });
    }
    state.counters["states"] = static_cast<double>(world.scannedStates);
    com::CoUninitialize();
}

// The part of the scan that reads the working copy's records through the client component.
void BM_RecordsRead(benchmark::State& state) {
    World& world = TheWorld();
    com::CoInitialize(nullptr);
    {
        tillet::WcReader reader;
        TimeLoop(state, [&] { benchmark::DoNotOptimize(reader.Load(world.Folder(), ".svn")); });
    }
    com::CoUninitialize();
}

// One commit per iteration, of a file changed before the watcher started (a file written in the
// last five seconds keeps its attribute).
void BM_CommitToReadOnly(benchmark::State& state) {
    World& world = TheWorld();
    for (int i = 0; i < kCommits; ++i)
        std::ofstream(world.CommitFile(i), std::ios::app) << "changed\n";
    const std::string cache = tillet::CacheFolder() + tillet::EscapeRootName(world.Folder()) + ".txt";
    tillet::StartMonitor(world.Folder());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(cache) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int next = 0;
    for (auto _ : state) {
        if (next >= kCommits) {
            state.SkipWithError("out of prepared files");
            break;
        }
        std::string file = world.CommitFile(next++);
        auto start = std::chrono::steady_clock::now();
        Run({"svn", "commit", "-q", "--non-interactive", world.config, "-m", "outside", file});
        auto committed = std::chrono::steady_clock::now();
        auto limit = committed + std::chrono::seconds(30);
        while (Writable(file) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto cleared = std::chrono::steady_clock::now();
        if (Writable(file)) {
            state.SkipWithError("the committed file stayed writable");
            break;
        }
        double total = std::chrono::duration<double>(cleared - start).count();
        state.SetIterationTime(total);
        world.fromStart.push_back(total);
        world.fromEnd.push_back(std::chrono::duration<double>(cleared - committed).count());
    }
    tillet::StopMonitor("ALL");
}

constexpr int kUpdateFolders = 160;
constexpr int kUpdateFilesPerFolder = 50;
constexpr int kUpdateRounds = 3;

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Processor time (user and system) of the threads of the process that are alive, but the calling
// one: the watcher's, as the benchmark's own thread only waits meanwhile (the threads that run a
// program for it have ended by the time this is asked again, so their time is not counted).
double OtherThreadsCpu() {
    const std::string self = std::to_string(static_cast<long>(::gettid()));
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream in(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After the command's name in parentheses: the state is field 3, user and system time 14 and 15.
        size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                user = std::stod(field);
            if (i == 15)
                system = std::stod(field);
        }
        total += (user + system) / tick;
    }
    return total;
}

double ThreadCpu() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A working copy of 8,000 files in 160 folders at revision 1, and revision 2 that changes every
// file's last line: updates between the two change all 8,000. Files checked out through the
// environment: a few edited on their first line (each update merges into them and they stay
// checked out) and the last file of the last folder, unedited (each update ends its check-out; as
// the watcher handles files in order, it is the last one the watcher acts on).
struct UpdateWorld {
    fs::path wc;
    std::string config;
    std::vector<std::string> edited;
    std::string last;
    int revision = 1;
    double walkCpu = 0;
    std::vector<double> cpu, cpuAfterUpdate, quiet, stopWaits;

    UpdateWorld() = default;
    explicit UpdateWorld(const fs::path& root) {
        const fs::path tree = root / "update-tree";
        for (int f = 0; f < kUpdateFolders; ++f)
            for (int i = 0; i < kUpdateFilesPerFolder; ++i) {
                fs::create_directories(tree / Folder(f));
                std::ofstream(tree / Folder(f) / Name(i)) << "first\nmiddle\nlast\n";
            }
        config = "--config-dir=" + (root / "svn-config").string();
        const std::string url = "file://" + (root / "update-repo").string();
        Run({"svnadmin", "create", (root / "update-repo").string()});
        Run({"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(), url});
        wc = root / "update-wc";
        Run({"svn", "checkout", "-q", "--non-interactive", config, url, wc.string()});
        const fs::path colleague = root / "update-colleague";
        Run({"svn", "checkout", "-q", "--non-interactive", config, url, colleague.string()});
        for (int f = 0; f < kUpdateFolders; ++f)
            for (int i = 0; i < kUpdateFilesPerFolder; ++i)
                std::ofstream(colleague / Folder(f) / Name(i)) << "first\nmiddle\nlast, changed\n";
        Run({"svn", "commit", "-q", "--non-interactive", config, "-m", "every file", colleague.string()});
        for (int f = 0; f < kUpdateFolders; f += 40) {
            edited.push_back((wc / Folder(f) / Name(0)).string());
            std::ofstream(edited.back()) << "first, edited\nmiddle\nlast\n";
        }
        last = (wc / Folder(kUpdateFolders - 1) / Name(kUpdateFilesPerFolder - 1)).string();
    }

    static std::string Folder(int f) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", f);
        return name;
    }
    static std::string Name(int i) {
        char name[24];
        std::snprintf(name, sizeof name, "file%02d.txt", i);
        return name;
    }

    std::string Root() const { return wc.string() + "/"; }

    // The files checked out through the environment: on their folders' lists, and writable.
    void CheckOut() const {
        std::vector<std::string> files = edited;
        files.push_back(last);
        for (const std::string& file : files) {
            const std::string folder = fs::path(file).parent_path().string();
            const std::string list = tillet::CheckoutListPath(wc.string(), folder, ".svn");
            fs::create_directories(fs::path(list).parent_path());
            std::ofstream(list, std::ios::binary) << fs::path(file).filename().string() << "\n\r";
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        }
    }

    // A watcher of the working copy that has learnt its states (a full scan writes the cache).
    void StartWatcher() const {
        const std::string cache = tillet::CacheFolder() + tillet::EscapeRootName(Root()) + ".txt";
        fs::remove(cache);
        tillet::StartMonitor(Root());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!fs::exists(cache) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Updates to the other revision from outside.
    void Update() {
        revision = revision == 1 ? 2 : 1;
        Run({"svn", "update", "-q", "--non-interactive", config, "-r", std::to_string(revision),
             wc.string()});
    }

    bool WaitReadOnly(const std::string& file) const {
        auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (Writable(file) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !Writable(file);
    }
};

std::unique_ptr<UpdateWorld> updateWorld; // made by the first benchmark that needs it

UpdateWorld& TheUpdateWorld() {
    if (!updateWorld)
        updateWorld = std::make_unique<UpdateWorld>(TheWorld().root);
    return *updateWorld;
}

// The processor time of one recursive status walk of libsvn (every item, no server).
double StatusWalkCpu(const fs::path& wc, long& entries) {
    const double start = ThreadCpu();
    apr_pool_t* pool = svn_pool_create(nullptr);
    svn_client_ctx_t* ctx = nullptr;
    svn_error_clear(svn_client_create_context2(&ctx, nullptr, pool));
    entries = bench::WalkStatusOnce(ctx, wc, pool);
    svn_pool_destroy(pool);
    return ThreadCpu() - start;
}

// One status walk of libsvn of the updated working copy, in processor time.
void BM_UpdateStatusWalk(benchmark::State& state) {
    UpdateWorld& world = TheUpdateWorld();
    long entries = 0;
    double cpu = 0;
    long walks = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu += StatusWalkCpu(world.wc, entries);
        ++walks;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    world.walkCpu = walks > 0 ? cpu / static_cast<double>(walks) : 0;
    state.counters["entries"] = static_cast<double>(entries);
}

// Each round: an update of 8,000 files from outside; the time is from the update's end until the
// watcher has acted on it.
void BM_LargeUpdate(benchmark::State& state) {
    UpdateWorld& world = TheUpdateWorld();
    world.StartWatcher();
    for (auto _ : state) {
        world.CheckOut();
        const double cpuBefore = OtherThreadsCpu();
        world.Update();
        const auto updated = std::chrono::steady_clock::now();
        const double cpuUpdated = OtherThreadsCpu();
        if (!world.WaitReadOnly(world.last)) {
            state.SkipWithError("the last file stayed writable");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - updated).count();
        state.SetIterationTime(seconds);
        world.quiet.push_back(seconds);
        const double cpuDone = OtherThreadsCpu();
        world.cpu.push_back(cpuDone - cpuBefore);
        world.cpuAfterUpdate.push_back(cpuDone - cpuUpdated);
        for (const std::string& file : world.edited)
            if (!Writable(file))
                state.SkipWithError("an edited file that the update merged into went read-only");
    }
    tillet::StopMonitor("ALL");
}

// Each round: an update of 8,000 files from outside, and a stop request as soon as the watcher has
// begun to act on it (the first changed file it handles is read-only); the time is the stop's.
void BM_StopDuringLargeUpdate(benchmark::State& state) {
    UpdateWorld& world = TheUpdateWorld();
    const std::string first = (world.wc / UpdateWorld::Folder(0) / UpdateWorld::Name(1)).string();
    for (auto _ : state) {
        world.CheckOut();
        world.StartWatcher();
        world.Update();
        if (!world.WaitReadOnly(first)) {
            state.SkipWithError("the first file stayed writable");
            break;
        }
        const auto asked = std::chrono::steady_clock::now();
        tillet::StopMonitor(world.Root());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        state.SetIterationTime(seconds);
        world.stopWaits.push_back(seconds);
    }
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

} // namespace

BENCHMARK(BM_StatusWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstScan)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordsRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CommitToReadOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCommits);
BENCHMARK(BM_UpdateStatusWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kUpdateRounds);
BENCHMARK(BM_StopDuringLargeUpdate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kUpdateRounds);

int main(int argc, char** argv) {
    std::string why;
    components::Registered();
    if (!components::EnsureSvnStarted(&why)) {
        std::fprintf(stderr, "libsvn: %s\n", why.c_str());
        return 1;
    }
    if (!bench::RunBenchmarks(argc, argv))
        return 1;
    World& world = TheWorld();
    std::printf("files: %zu in %d folders\n", world.files, kFolders);
    if (world.walkSeconds > 0 && world.scanSeconds > 0)
        std::printf("one status walk: %.1f ms; first scan: %.1f ms (%zu states), ratio %.2fx\n",
                    world.walkSeconds * 1000, world.scanSeconds * 1000, world.scannedStates,
                    world.scanSeconds / world.walkSeconds);
    if (!world.fromStart.empty())
        std::printf(
            "commit to read-only: %.0f ms from the commit's start, %.0f ms from its end (mean of %zu)\n",
            Mean(world.fromStart) * 1000, Mean(world.fromEnd) * 1000, world.fromStart.size());
    const UpdateWorld empty{};
    const UpdateWorld& update = updateWorld ? *updateWorld : empty;
    if (!update.cpu.empty()) {
        std::printf("update of %d files, %zu checked out: one status walk %.0f ms of processor time; the "
                    "watcher %.0f ms of processor time (%.1fx the walk), acting on it %.2f s after the "
                    "update's end (means of %zu); after the update's end %.0f ms of processor time (%.1fx "
                    "the walk)\n",
                    kUpdateFolders * kUpdateFilesPerFolder, update.edited.size() + 1, update.walkCpu * 1000,
                    Mean(update.cpu) * 1000, update.walkCpu > 0 ? Mean(update.cpu) / update.walkCpu : 0,
                    Mean(update.quiet), update.cpu.size(), Mean(update.cpuAfterUpdate) * 1000,
                    update.walkCpu > 0 ? Mean(update.cpuAfterUpdate) / update.walkCpu : 0);
        for (size_t i = 0; i < update.cpu.size(); ++i)
            std::printf("  round %zu: %.0f ms of processor time (%.0f ms after the update's end), %.2f s\n",
                        i + 1, update.cpu[i] * 1000, update.cpuAfterUpdate[i] * 1000, update.quiet[i]);
    }
    if (!update.stopWaits.empty()) {
        std::printf("a stop request as the watcher acts on that update waits %.0f ms (mean of %zu:",
                    Mean(update.stopWaits) * 1000, update.stopWaits.size());
        for (double wait : update.stopWaits)
            std::printf(" %.0f", wait * 1000);
        std::printf(" ms)\n");
    }
    benchmark::Shutdown();
    return 0;
}
