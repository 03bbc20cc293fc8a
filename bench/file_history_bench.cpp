// GetFileHistory of a file with many revisions (a rename half-way, so the copy is followed),
// against one `svn log -v` of the same URL. The repository is loaded from a generated dump, so
// thousands of revisions take seconds to make. The ratio is printed at the end.
#include "platform/win/process.h"
#include "provider/core/ikwscc.h"
#include "provider/operations/history_records.h"

#include "bench/bench_world.h"
#include "bench/history_dump.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Date;
using bench::Props;
using bench::Revisions;
using bench::TimeLoop;

using bench::Run;

// A revision record carries properties and no text, so both lengths are the size of the property
// block. The loader reads by these byte counts, so they must match exactly; the newline after the
// block is not counted.
std::string RevisionHeader(int revision, const std::string& message) {
    const std::string props =
        Props({{"svn:author", "bench"}, {"svn:date", Date(revision)}, {"svn:log", message}});
    return "Revision-number: " + std::to_string(revision) +
           "\nProp-content-length: " + std::to_string(props.size()) +
           "\nContent-length: " + std::to_string(props.size()) + "\n\n" + props + "\n";
}

// The node has no property block, so the content length equals the text length: "line of revision
// 7" with its newline gives 19 for both. The newlines after the text are separators outside the
// count.
std::string FileNode(const std::string& path, const std::string& action, const std::string& text) {
    return "Node-path: " + path + "\nNode-kind: file\nNode-action: " + action +
           "\nText-content-length: " + std::to_string(text.size()) +
           "\nContent-length: " + std::to_string(text.size()) + "\n\n" + text + "\n\n";
}

// r1 adds trunk/old.txt; it changes in every revision; half-way it is renamed to trunk/file.txt.
std::string MakeDump(int revisions) {
    // Needs at least 4 revisions: with 2 or 3 the half-way revision is 1, which the first branch
    // takes for the add, and no rename would be written.
    std::ostringstream dump;
    dump << "SVN-fs-dump-format-version: 2\n\n";
    // Revision 0 has a date but no author or message, so it is written here and not by
    // RevisionHeader.
    const std::string props0 = Props({{"svn:date", Date(0)}});
    dump << "Revision-number: 0\nProp-content-length: " << props0.size()
         << "\nContent-length: " << props0.size() << "\n\n"
         << props0 << "\n";
    const int rename = revisions / 2;
    for (int r = 1; r <= revisions; ++r) {
        const std::string text = "line of revision " + std::to_string(r) + "\n";
        dump << RevisionHeader(r, "change " + std::to_string(r));
        if (r == 1) {
            dump << "Node-path: trunk\nNode-kind: dir\nNode-action: add\n\n\n";
            dump << FileNode("trunk/old.txt", "add", text);
        } else if (r == rename) {
            // The copy takes its source from the revision before, where old.txt still exists, and
            // carries no text of its own. With 1,000 revisions, r500 copies r499 and keeps that
            // text.
            dump << "Node-path: trunk/file.txt\nNode-kind: file\nNode-action: add\nNode-copyfrom-rev: "
                 << r - 1 << "\nNode-copyfrom-path: trunk/old.txt\n\n\n";
            // Deleting the source in the same revision as the copy is how Subversion records a
            // rename.
            dump << "Node-path: trunk/old.txt\nNode-action: delete\n\n\n";
        } else {
            // Each change holds the whole new text, under the name the file has in that revision.
            dump << FileNode(r < rename ? "trunk/old.txt" : "trunk/file.txt", "change", text);
        }
    }
    return dump.str();
}

// Member order matters: the sandbox is constructed before the session and destroyed after it.
struct World {
    bench::Sandbox sandbox{"zarnik-history-bench"};
    std::string url;
    std::string configDir;
    bench::SilentSession session;
    double oursSeconds = 0;
    double svnSeconds = 0;
    size_t entries = 0;

    World() {
        const fs::path root = sandbox.path;
        configDir = "--config-dir=" + (root / "svn-config").string();
        const fs::path repo = root / "repo";
        bench::LoadDump(repo, MakeDump(Revisions()));
        // Names the file as it is called after the rename, so the first half of its history is
        // reached only by following the copy.
        url = "file://" + (repo / "trunk/file.txt").string();
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_SvnLogVerbose(benchmark::State& state) {
    World& world = TheWorld();
    // Nothing is prepared between iterations, since reading a log leaves the repository as it was.
    world.svnSeconds = TimeLoop(state, [&] {
        win::CapturedRun run;
        // Calls RunAndCapture directly, as bench::Run would throw on failure where this marks the
        // benchmark as failed.
        if (!win::RunAndCapture({"svn", "log", "-v", "--non-interactive", world.configDir, world.url}, run) ||
            run.exitCode != 0)
            state.SkipWithError("svn log failed");
    });
}

void BM_GetFileHistory(benchmark::State& state) {
    World& world = TheWorld();
    bool followed = true;
    world.oursSeconds = TimeLoop(state, [&] {
        // A fresh map for each iteration, so entries counts one call's revisions; filling and
        // freeing it are both inside the timing.
        HistoryMap history;
        if (!world.session->GetFileHistory(world.url.c_str(), history, false, true, 0, "HEAD"))
            state.SkipWithError("GetFileHistory failed");
        world.entries = history.size();
        // Assigned anew each time, so the last iteration decides. An empty history counts as not
        // followed, and the emptiness test must come first because begin() of an empty map cannot
        // be read.
        followed =
            !history.empty() && history.begin()->second.Path.find("/trunk/old.txt") != std::string::npos;
    });
    if (!followed)
        state.SkipWithError("the rename was not followed");
}

} // namespace

BENCHMARK(BM_SvnLogVerbose)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetFileHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (!bench::RunBenchmarks(argc, argv))
        return 1;
    World& world = TheWorld();
    // Both times are above 0 only when both benchmarks ran, which also keeps the division below
    // from having a zero divisor.
    if (world.svnSeconds > 0 && world.oursSeconds > 0) {
        std::printf("revisions of the file: %zu\n", world.entries);
        std::printf("svn log -v: %.1f ms\n", world.svnSeconds * 1000);
        std::printf("GetFileHistory: %.1f ms, ratio to svn log -v %.2fx\n", world.oursSeconds * 1000,
                    world.oursSeconds / world.svnSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
