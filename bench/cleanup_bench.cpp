// Brask's clean-up walk over a generated working copy (10,000 files in 200 folders) holding 1,000
// unversioned files (500 loose in versioned folders, 50 unversioned folders of 10), against
// `svn status --no-ignore` of the same working copy with the same unversioned files. The
// unversioned files are made again before each walk, outside the timing. The ratio is printed
// at the end.
#include "cleanup/cleanup_run.h"
#include "platform/com/com.h"
#include "platform/win/process.h"

#include "bench/bench_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::TimeLoop;

// The counts multiply out to the sizes the report prints: 200 * 50 = 10,000 versioned files, and
// 500 + 50 * 10 = 1,000 unversioned ones.
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;
constexpr int kLooseUnversioned = 500;
constexpr int kUnversionedFolders = 50;
constexpr int kFilesPerUnversionedFolder = 10;

using bench::Run;

// Pads to three digits, so 7 gives "f007". The import, the checkout and MakeUnversioned must agree
// on this name, or the stray files would land in folders Subversion does not know.
std::string FolderName(int f) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", f);
    return name;
}

// Built once and shared by both benchmarks, which leave their mean seconds here for main to
// compare; 0 means that benchmark has not run.
struct World {
    fs::path root;
    fs::path wc;
    std::string config;
    double walkSeconds = 0;
    double statusSeconds = 0;

    World() {
        // Comes first because the programs started below inherit the environment it sets.
        root = bench::MakeSandbox("cleanup-bench");

        const fs::path tree = root / "tree";
        for (int f = 0; f < kFolders; ++f) {
            fs::create_directories(tree / FolderName(f));
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(tree / FolderName(f) / ("file" + std::to_string(i) + ".txt"))
                    << f << "/" << i << "\n";
        }
        config = "--config-dir=" + (root / "svn-config").string();
        const std::string url = "file://" + (root / "repo").string();
        Run({"svnadmin", "create", (root / "repo").string()});
        Run({"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(),
             url + "/project"});
        wc = root / "wc";
        Run({"svn", "checkout", "-q", "--non-interactive", config, url + "/project", wc.string()});
        // Must succeed before RunCleanup is called. Only negative results are failures, so a COM
        // library already initialised on this thread passes.
        if (com::CoInitialize(nullptr) < 0)
            throw std::runtime_error("no COM");
    }

    ~World() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Can run over its own leftovers: streams truncate files that exist, and create_directories
    // accepts folders that do.
    void MakeUnversioned() const {
        // The remainder deals the files round the folders: 500 over 200 gives f000 to f099 three
        // each and the others two.
        for (int i = 0; i < kLooseUnversioned; ++i)
            std::ofstream(wc / FolderName(i % kFolders) / ("stray" + std::to_string(i) + ".tmp"))
                << i << "\n";
        for (int u = 0; u < kUnversionedFolders; ++u) {
            const fs::path folder = wc / FolderName(u % kFolders) / ("junk" + std::to_string(u));
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerUnversionedFolder; ++i)
                std::ofstream(folder / ("out" + std::to_string(i) + ".o")) << i << "\n";
        }
    }

    // The lines of `svn status --no-ignore`.
    size_t StatusLines() const {
        // Subversion's default ignore patterns include *.o, hence --no-ignore. An unversioned
        // folder is one line whatever it holds, so a full set gives 500 + 50 = 550 lines, not
        // 1,000.
        std::string out = Run({"svn", "status", "--no-ignore", "--non-interactive", config, wc.string()});
        size_t lines = 0;
        // Empty output counts as 0 lines, which BM_CleanupWalk takes as proof that nothing is
        // left.
        for (char c : out)
            lines += c == '\n' ? 1 : 0;
        return lines;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_SvnStatusNoIgnore(benchmark::State& state) {
    World& world = TheWorld();
    // Once is enough here, since status removes nothing between iterations.
    world.MakeUnversioned();
    size_t lines = 0;
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the mean, so the last one stands.
    world.statusSeconds = TimeLoop(
        state, [] {}, [&] { lines = world.StatusLines(); });
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_CleanupWalk(benchmark::State& state) {
    World& world = TheWorld();
    bool correct = true;
    world.walkSeconds = TimeLoop(
        state, [&] { world.MakeUnversioned(); },
        [&] {
            // The call stands left of && so that the walk runs even after an earlier failure,
            // while one failure still keeps the flag false.
            correct = brask::RunCleanup(world.wc.string()).outcome == brask::CleanupRun::Done && correct;
        });
    // Status is asked after the loop, outside the timing, so it checks what the last walk left. A
    // failed walk already decides the result and skips the question.
    if (!correct || world.StatusLines() != 0)
        state.SkipWithError("the walk failed or left unversioned files");
}

} // namespace

// TimeLoop reports each iteration's time itself; without UseManualTime the figures would include
// making the unversioned files.
BENCHMARK(BM_SvnStatusNoIgnore)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CleanupWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (!bench::RunBenchmarks(argc, argv))
        return 1;
    World& world = TheWorld();
    // A command line filter may pick only one benchmark, leaving the other's time at 0; the ratio
    // is printed only when both ran.
    if (world.statusSeconds > 0 && world.walkSeconds > 0) {
        std::printf("files: %d versioned in %d folders, %d unversioned (%d loose, %d in %d folders)\n",
                    kFolders * kFilesPerFolder, kFolders,
                    kLooseUnversioned + kUnversionedFolders * kFilesPerUnversionedFolder, kLooseUnversioned,
                    kUnversionedFolders * kFilesPerUnversionedFolder, kUnversionedFolders);
        std::printf("svn status --no-ignore: %.1f ms\n", world.statusSeconds * 1000);
        std::printf("cleanup walk: %.1f ms, ratio to svn status %.2fx\n", world.walkSeconds * 1000,
                    world.walkSeconds / world.statusSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
