// SccQueryInfo over every file of a generated working copy (10,000 files in 200 folders), against
// one recursive status walk of the same working copy through libsvn directly. Cold: the first call
// of a burst, with an empty session cache; warm: a call within the session time. The ratios to the
// walk are printed at the end.
#include "bench/bench_world.h"
#include "bench/status_walk.h"
#include "host/environment.h"
#include "host/provider.h"

#include <benchmark/benchmark.h>

#include <apr_general.h>
#include <svn_client.h>
#include <svn_path.h>
#include <svn_pools.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::TimeLoop;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;

using bench::Run;
using bench::WriteSetting;

void SetSessionTime(const std::string& milliseconds) {
    WriteSetting("Software\\Zarnik Software\\Halvyn64\\SVN", "PLUGINSESSION_TIME", milliseconds);
}

// Everything the benchmarks share, made once: a sandbox with its own home and registry, the
// repository, the working copy, and the provider with the project open.
struct World {
    fs::path root;
    fs::path wc;
    std::vector<std::string> files;
    std::unique_ptr<host::Provider> provider;
    std::unique_ptr<host::Environment> env;
    double walkSeconds = 0;
    double coldSeconds = 0;
    double warmSeconds = 0;

    World() {
        root = bench::MakeSandbox("queryinfo-bench");

        const fs::path tree = root / "tree";
        for (int f = 0; f < kFolders; ++f) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "f%03d", f);
            fs::create_directories(tree / folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                char name[24];
                std::snprintf(name, sizeof name, "file%02d.txt", i);
                std::ofstream(tree / folder / name) << folder << "/" << name << "\n";
            }
        }
        const std::string config = "--config-dir=" + (root / "svn-config").string();
        const std::string url = "file://" + (root / "repo").string();
        Run({"svnadmin", "create", (root / "repo").string()});
        Run({"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(),
             url + "/project"});
        wc = root / "wc";
        Run({"svn", "checkout", "-q", "--non-interactive", config, url + "/project", wc.string()});
        for (int f = 0; f < kFolders; ++f) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "f%03d", f);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                char name[24];
                std::snprintf(name, sizeof name, "file%02d.txt", i);
                files.push_back((wc / folder / name).string());
            }
        }

        const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
        provider = std::make_unique<host::Provider>(library);
        env = std::make_unique<host::Environment>(*provider);
        if (env->Initialize("Zarnik Bench Host").result != SCC_OK)
            throw std::runtime_error("SccInitialize failed");
        if (env->OpenProject({"bench", "project", wc.string(), url + "/project"}, host::Comment::None(), 0)
                .result != SCC_OK)
            throw std::runtime_error("SccOpenProject failed");
    }

    ~World() {
        env.reset();
        provider.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

World& TheWorld() {
    static World world;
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

} // namespace

BENCHMARK(BM_StatusWalkTimed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryInfoCold)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryInfoWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    apr_initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    World& world = TheWorld();
    if (world.walkSeconds > 0) {
        std::printf("files: %zu in %d folders\n", world.files.size(), kFolders);
        std::printf("one status walk: %.1f ms\n", world.walkSeconds * 1000);
        std::printf("SccQueryInfo cold: %.1f ms, ratio to the walk %.2fx\n", world.coldSeconds * 1000,
                    world.coldSeconds / world.walkSeconds);
        std::printf("SccQueryInfo warm: %.1f ms, ratio to the walk %.3fx\n", world.warmSeconds * 1000,
                    world.warmSeconds / world.walkSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
