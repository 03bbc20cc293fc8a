// SccCheckin of 1,000 modified files in one call against one `svn commit` of the same change, and
// SccGet of 1,000 files changed in the repository against one `svn update` of the working copy and
// one `svn update` of the same files named one by one (what the environment asks for), in one run. Two
// working copies of one project stand side by side: each round changes the same files in both (or commits a
// colleague's change that both lack), then `svn` works on one and the provider on the other. After the
// benchmarks, five rounds time `svn` and the provider on the same change in turn, alternating which goes
// first, and print the medians with the machine's load average.
// BM_LargeProjectGets: a project of 20,000 files in 500 folders, over file:// and svn://, SccGet of the
// root folder (recursive) and of every file named, with nothing new in the repository and with 1,000
// files changed spread over the folders, each against `svn update` of the same working copy in
// alternating rounds; and a get of one file with nothing new. Run it alone with
// --benchmark_filter=LargeProject.
#include "bench/bench_world.h"
#include "bench/svn_server.h"
#include "host/environment.h"
#include "host/provider.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Server;
using bench::TimeLoop;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 50;

struct World {
    fs::path root;
    std::string url;
    std::string config;
    fs::path svnWc;      // worked on by the svn client
    fs::path providerWc; // worked on by the provider
    fs::path colleague;
    std::vector<std::string> rels;
    std::unique_ptr<host::Provider> provider;
    std::unique_ptr<host::Environment> env;
    int round = 0;
    double svnCommit = 0, providerCheckin = 0, svnUpdate = 0, svnUpdateFiles = 0, providerGet = 0;

    World() {
        root = bench::MakeSandbox("fileops-bench");
        const fs::path tree = root / "tree";
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string rel = "f" + std::to_string(f) + "/file" + std::to_string(i) + ".txt";
                fs::create_directories((tree / rel).parent_path());
                std::ofstream(tree / rel) << rel << "\n";
                rels.push_back(rel);
            }
        config = "--config-dir=" + (root / "svn-config").string();
        url = "file://" + (root / "repo").string() + "/project";
        bench::Run({"svnadmin", "create", (root / "repo").string()});
        bench::Run(
            {"svn", "import", "-q", "--non-interactive", config, "-m", "generated", tree.string(), url});
        svnWc = root / "svn-wc";
        providerWc = root / "provider-wc";
        colleague = root / "colleague";
        for (const fs::path& wc : {svnWc, providerWc, colleague})
            bench::Run({"svn", "checkout", "-q", "--non-interactive", config, url, wc.string()});

        const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
        provider = std::make_unique<host::Provider>(library);
        env = std::make_unique<host::Environment>(*provider);
        if (env->Initialize("Zarnik Bench Host").result != SCC_OK)
            throw std::runtime_error("SccInitialize failed");
        if (env->OpenProject({"bench", "project", providerWc.string(), url}, host::Comment::None(), 0)
                .result != SCC_OK)
            throw std::runtime_error("SccOpenProject failed");
    }
    ~World() {
        env.reset();
        provider.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void ChangeEveryFile(const fs::path& wc) {
        ++round;
        for (const std::string& rel : rels)
            std::ofstream(wc / rel, std::ios::app) << "round " << round << "\n";
    }
    std::vector<std::string> Files(const fs::path& wc) const {
        std::vector<std::string> files;
        for (const std::string& rel : rels)
            files.push_back((wc / rel).string());
        return files;
    }
    void Update(const fs::path& wc) const {
        bench::Run({"svn", "update", "-q", "--non-interactive", config, wc.string()});
    }
};

bool& SmallWorldMadeFlag() {
    static bool made = false;
    return made;
}

bool SmallWorldMade() {
    return SmallWorldMadeFlag();
}

World& TheWorld() {
    SmallWorldMadeFlag() = true;
    static World world;
    return world;
}

void BM_SvnCommit(benchmark::State& state) {
    World& w = TheWorld();
    w.svnCommit = TimeLoop(
        state,
        [&] {
            w.Update(w.svnWc);
            w.ChangeEveryFile(w.svnWc);
        },
        [&] {
            bench::Run(
                {"svn", "commit", "-q", "--non-interactive", w.config, "-m", "change", w.svnWc.string()});
        });
}

void BM_SccCheckin(benchmark::State& state) {
    World& w = TheWorld();
    const std::vector<std::string> files = w.Files(w.providerWc);
    bool ok = true;
    w.providerCheckin = TimeLoop(
        state,
        [&] {
            w.Update(w.providerWc);
            w.ChangeEveryFile(w.providerWc);
        },
        [&] { ok = w.env->Checkin(files, host::Comment::Of("change"), 0) == SCC_OK && ok; });
    if (!ok)
        state.SkipWithError("SccCheckin failed");
}

// A colleague's change to every file, which both working copies then lack.
void ColleagueRound(World& w) {
    w.Update(w.colleague);
    w.ChangeEveryFile(w.colleague);
    bench::Run(
        {"svn", "commit", "-q", "--non-interactive", w.config, "-m", "colleague", w.colleague.string()});
}

void BM_SvnUpdate(benchmark::State& state) {
    World& w = TheWorld();
    w.svnUpdate = TimeLoop(
        state, [&] { ColleagueRound(w); }, [&] { w.Update(w.svnWc); });
}

// The same work the environment asks of the provider: the 1,000 files named one by one.
void BM_SvnUpdateFiles(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<std::string> argv{"svn", "update", "-q", "--non-interactive", w.config};
    for (const std::string& file : w.Files(w.svnWc))
        argv.push_back(file);
    w.svnUpdateFiles = TimeLoop(
        state, [&] { ColleagueRound(w); }, [&] { bench::Run(argv); });
}

void BM_SccGet(benchmark::State& state) {
    World& w = TheWorld();
    const std::vector<std::string> files = w.Files(w.providerWc);
    bool ok = true;
    w.providerGet = TimeLoop(
        state, [&] { ColleagueRound(w); }, [&] { ok = w.env->Get(files, 0) == SCC_OK && ok; });
    if (!ok)
        state.SkipWithError("SccGet failed");
}

double Seconds(const auto& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

struct Pair {
    double svn = 0;
    double provider = 0;
};

// Each round prepares the same change for both working copies, then times `svn` and the provider on
// it, alternating which goes first so that neither always meets the other's after-effects.
template <typename Prepare, typename Svn, typename Provider>
void AlternatingSeries(const char* title, int rounds, Prepare prepare, Svn svn, Provider provider) {
    std::vector<Pair> runs(rounds);
    const double loadBefore = LoadAverage();
    for (int r = 0; r < rounds; ++r) {
        prepare();
        if (r % 2 == 0) {
            runs[r].svn = Seconds(svn);
            runs[r].provider = Seconds(provider);
        } else {
            runs[r].provider = Seconds(provider);
            runs[r].svn = Seconds(svn);
        }
    }
    const double loadAfter = LoadAverage();
    std::printf("\n%s (load average %.1f, then %.1f)\nrun  svn        provider   ratio\n", title, loadBefore,
                loadAfter);
    std::vector<double> svnTimes, providerTimes, ratios;
    for (int r = 0; r < rounds; ++r) {
        std::printf("%-4d %7.0f ms %7.0f ms %5.2fx\n", r + 1, runs[r].svn * 1000, runs[r].provider * 1000,
                    runs[r].provider / runs[r].svn);
        svnTimes.push_back(runs[r].svn);
        providerTimes.push_back(runs[r].provider);
        ratios.push_back(runs[r].provider / runs[r].svn);
    }
    std::printf("median %5.0f ms %7.0f ms %5.2fx\n", Median(svnTimes) * 1000, Median(providerTimes) * 1000,
                Median(ratios));
}

void AlternatingRuns(World& w) {
    constexpr int kRounds = 5;
    const std::vector<std::string> files = w.Files(w.providerWc);
    bool ok = true;
    // Commits of the same files in both working copies would collide: `svn` commits to a copy of the
    // project, made once.
    const fs::path copyWc = w.root / "svn-copy-wc";
    if (!fs::exists(copyWc)) {
        bench::Run(
            {"svn", "copy", "-q", "--non-interactive", w.config, "-m", "copy", w.url, w.url + "-copy"});
        bench::Run(
            {"svn", "checkout", "-q", "--non-interactive", w.config, w.url + "-copy", copyWc.string()});
    }
    AlternatingSeries(
        "svn commit / SccCheckin of 1,000 modified files", kRounds,
        [&] {
            w.Update(copyWc);
            w.Update(w.providerWc);
            w.ChangeEveryFile(copyWc);
            --w.round;
            w.ChangeEveryFile(w.providerWc);
        },
        [&] {
            bench::Run(
                {"svn", "commit", "-q", "--non-interactive", w.config, "-m", "change", copyWc.string()});
        },
        [&] { ok = w.env->Checkin(files, host::Comment::Of("change"), 0) == SCC_OK && ok; });
    AlternatingSeries(
        "svn update / SccGet of 1,000 files changed in the repository", kRounds,
        [&] {
            w.Update(w.svnWc);
            ok = w.env->Get(files, 0) == SCC_OK && ok;
            ColleagueRound(w);
        },
        [&] { w.Update(w.svnWc); }, [&] { ok = w.env->Get(files, 0) == SCC_OK && ok; });
    if (!ok)
        std::printf("a provider call failed: the figures above do not count\n");
}

// --- a large project: 20,000 files in 500 folders

constexpr int kGroups = 25;
constexpr int kFoldersPerGroup = 20;
constexpr int kLargeFilesPerFolder = 40;
constexpr int kChangedPerFolder = 2;

std::string Rel(int group, int folder, int file) {
    return "g" + std::to_string(group) + "/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
}

// A revision adding the project with every file, written as a dump: much faster to load than an import.
void WriteDump(const fs::path& dump) {
    std::ofstream out(dump, std::ios::binary);
    out << "SVN-fs-dump-format-version: 2\n\nRevision-number: 1\nProp-content-length: 10\nContent-length: "
           "10\n\n"
           "PROPS-END\n\n";
    auto dir = [&](const std::string& path) {
        out << "Node-path: " << path << "\nNode-kind: dir\nNode-action: add\nProp-content-length: 10\n"
            << "Content-length: 10\n\nPROPS-END\n\n";
    };
    dir("project");
    for (int g = 0; g < kGroups; ++g) {
        dir("project/g" + std::to_string(g));
        for (int d = 0; d < kFoldersPerGroup; ++d) {
            dir("project/g" + std::to_string(g) + "/d" + std::to_string(d));
            for (int f = 0; f < kLargeFilesPerFolder; ++f) {
                const std::string text = Rel(g, d, f) + "\n";
                out << "Node-path: project/" << Rel(g, d, f) << "\nNode-kind: file\nNode-action: add\n"
                    << "Prop-content-length: 10\nText-content-length: " << text.size()
                    << "\nContent-length: " << 10 + text.size() << "\n\nPROPS-END\n"
                    << text << "\n";
            }
        }
    }
}

// One working copy the svn client updates and one the provider gets into, both of the same URL.
struct LargePair {
    fs::path svnWc;
    fs::path providerWc;
    std::unique_ptr<host::Environment> env;
};

struct LargeWorld {
    fs::path root;
    std::string fileUrl;
    std::string config;
    std::unique_ptr<Server> server;
    std::unique_ptr<host::Provider> provider;
    LargePair overFile, overSvn;
    int round = 0;

    LargeWorld() {
        root = bench::MakeSandbox("fileops-large");
        config = "--config-dir=" + (root / "svn-config").string();
        const fs::path repositories = root / "repos";
        fs::create_directories(repositories);
        bench::Run({"svnadmin", "create", (repositories / "repo").string()});
        WriteDump(root / "project.dump");
        bench::Run({"sh", "-c", "exec svnadmin load -q \"$0\" < \"$1\"", (repositories / "repo").string(),
                    (root / "project.dump").string()});
        fileUrl = "file://" + (repositories / "repo").string() + "/project";
        server = std::make_unique<Server>(repositories);
        // Every get starts a burst of its own, as a get after a while does: nothing of the one
        // before is taken from the session cache.
        bench::WriteSetting("Software\\Zarnik Software\\Halvyn64\\SVN", "PLUGINSESSION_TIME", "0");
        const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
        provider = std::make_unique<host::Provider>(library);
        Prepare(overFile, "file", fileUrl);
        Prepare(overSvn, "svn", server->Url("/repo/project"));
    }
    ~LargeWorld() {
        overFile.env.reset();
        overSvn.env.reset();
        provider.reset();
        server.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Prepare(LargePair& pair, const std::string& name, const std::string& url) {
        pair.svnWc = root / (name + "-svn-wc");
        pair.providerWc = root / (name + "-provider-wc");
        for (const fs::path& wc : {pair.svnWc, pair.providerWc})
            bench::Run({"svn", "checkout", "-q", "--non-interactive", config, url, wc.string()});
        pair.env = std::make_unique<host::Environment>(*provider);
        if (pair.env->Initialize("Zarnik Bench Host").result != SCC_OK)
            throw std::runtime_error("SccInitialize failed");
        if (pair.env
                ->OpenProject({"bench", "large-" + name, pair.providerWc.string(), url},
                              host::Comment::None(), 0)
                .result != SCC_OK)
            throw std::runtime_error("SccOpenProject failed");
    }
    // A colleague's change to two files of every folder, committed in one revision.
    void ColleagueRound() {
        ++round;
        const fs::path texts = root / "texts";
        fs::create_directories(texts);
        std::vector<std::string> argv{"svnmucc", "--non-interactive", config, "-m", "colleague"};
        for (int g = 0; g < kGroups; ++g)
            for (int d = 0; d < kFoldersPerGroup; ++d)
                for (int f = 0; f < kChangedPerFolder; ++f) {
                    const int file = (round + f * 17) % kLargeFilesPerFolder;
                    const fs::path text =
                        texts / ("t" + std::to_string(g) + "-" + std::to_string(d) + "-" + std::to_string(f));
                    std::ofstream(text) << Rel(g, d, file) << "\nround " << round << "\n";
                    argv.insert(argv.end(), {"put", text.string(), fileUrl + "/" + Rel(g, d, file)});
                }
        bench::Run(argv);
    }
    std::vector<std::string> Files(const fs::path& wc) const {
        std::vector<std::string> files;
        for (int g = 0; g < kGroups; ++g)
            for (int d = 0; d < kFoldersPerGroup; ++d)
                for (int f = 0; f < kLargeFilesPerFolder; ++f)
                    files.push_back((wc / Rel(g, d, f)).string());
        return files;
    }
    void Update(const fs::path& wc) const {
        bench::Run({"svn", "update", "-q", "--non-interactive", config, wc.string()});
    }
};

void BM_LargeProjectGets(benchmark::State& state) {
    constexpr int kRounds = 5;
    LargeWorld w;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto [pair, name] : {std::pair{&w.overFile, "file://"}, std::pair{&w.overSvn, "svn://"}}) {
            LargePair& p = *pair;
            const std::vector<std::string> files = w.Files(p.providerWc);
            const std::vector<std::string> one{(p.providerWc / "g1/d1/f1.txt").string()};
            auto getRoot = [&] {
                ok = p.env->Get({p.providerWc.string()}, SCC_GET_ALL | SCC_GET_RECURSIVE) == SCC_OK && ok;
            };
            auto getFiles = [&] { ok = p.env->Get(files, 0) == SCC_OK && ok; };
            auto getOne = [&] { ok = p.env->Get(one, 0) == SCC_OK && ok; };
            auto svnUpdate = [&] { w.Update(p.svnWc); };
            auto bothCurrent = [&] {
                w.Update(p.svnWc);
                w.Update(p.providerWc);
            };
            auto changed = [&] {
                bothCurrent();
                w.ColleagueRound();
            };
            const std::string where = std::string(" of 20,000 files in 500 folders over ") + name;
            AlternatingSeries(("svn update / SccGet of the root folder, nothing new" + where).c_str(),
                              kRounds, bothCurrent, svnUpdate, getRoot);
            AlternatingSeries(("svn update / SccGet naming every file, nothing new" + where).c_str(), kRounds,
                              bothCurrent, svnUpdate, getFiles);
            AlternatingSeries(("svn update / SccGet of the root folder, 1,000 files changed" + where).c_str(),
                              kRounds, changed, svnUpdate, getRoot);
            AlternatingSeries(("svn update / SccGet naming every file, 1,000 files changed" + where).c_str(),
                              kRounds, changed, svnUpdate, getFiles);
            auto svnUpdateOne = [&] {
                bench::Run({"svn", "update", "-q", "--non-interactive", w.config,
                            (p.svnWc / "g1/d1/f1.txt").string()});
            };
            AlternatingSeries(("svn update / SccGet of g1/d1/f1.txt alone, nothing new" + where).c_str(),
                              kRounds, bothCurrent, svnUpdateOne, getOne);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ok) {
        std::printf("a provider call failed: the figures above do not count\n");
        state.SkipWithError("SccGet failed");
    }
}

} // namespace

BENCHMARK(BM_SvnCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SccCheckin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SvnUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SvnUpdateFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SccGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LargeProjectGets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (!bench::RunBenchmarks(argc, argv))
        return 1;
    if (!SmallWorldMade())
        return 0;
    World& w = TheWorld();
    if (w.svnCommit > 0 && w.svnUpdate > 0) {
        std::printf("files: %zu in %d folders\n", w.rels.size(), kFolders);
        std::printf("svn commit: %.0f ms; SccCheckin: %.0f ms, ratio %.2fx\n", w.svnCommit * 1000,
                    w.providerCheckin * 1000, w.providerCheckin / w.svnCommit);
        std::printf("svn update: %.0f ms; SccGet: %.0f ms, ratio %.2fx\n", w.svnUpdate * 1000,
                    w.providerGet * 1000, w.providerGet / w.svnUpdate);
    }
    AlternatingRuns(w);
    benchmark::Shutdown();
    return 0;
}
