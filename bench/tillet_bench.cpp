// The read-only flag monitor on a generated working copy (10,000 files in 200 folders): its first
// scan against one recursive status walk of the same working copy through libsvn, and the time
// from a commit made from outside (the svn program) to the committed file's write bits being
// cleared by a running watcher. The figures are printed at the end.
#include "components/common/svn_runtime.h"
#include "components/components.h"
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
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    benchmark::Shutdown();
    return 0;
}
