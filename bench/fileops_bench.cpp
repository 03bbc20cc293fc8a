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
// alternating rounds; a get of one file with nothing new; and the first get naming every file in a
// process that has just opened the project, with nothing new. Run it alone with
// --benchmark_filter=LargeProject.
// BM_DeletedTreeGets: a colleague deletes a folder of 1,000 subfolders (2,000 files); SccGet naming
// every file of the project against `svn update` of the same names, over file:// and svn://. Run it
// alone with --benchmark_filter=DeletedTree.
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
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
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

// The seconds body took, or the seconds it gives when it times itself.
template <typename Body> double TimeOf(Body& body) {
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, double>)
        return body();
    else
        return Seconds(body);
}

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
            runs[r].provider = TimeOf(provider);
        } else {
            runs[r].provider = TimeOf(provider);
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

// One revision adding folders and files below project/, each file holding its path, written as a
// dump: much faster to load than an import.
class DumpWriter {
public:
    explicit DumpWriter(const fs::path& dump) : out_(dump, std::ios::binary) {
        out_ << "SVN-fs-dump-format-version: 2\n\nRevision-number: 1\nProp-content-length: "
                "10\nContent-length: "
                "10\n\n"
                "PROPS-END\n\n";
        Dir("");
    }
    void Dir(const std::string& rel) {
        out_ << "Node-path: project" << (rel.empty() ? "" : "/") << rel
             << "\nNode-kind: dir\nNode-action: add\nProp-content-length: 10\n"
             << "Content-length: 10\n\nPROPS-END\n\n";
    }
    void File(const std::string& rel) {
        const std::string text = rel + "\n";
        out_ << "Node-path: project/" << rel << "\nNode-kind: file\nNode-action: add\n"
             << "Prop-content-length: 10\nText-content-length: " << text.size()
             << "\nContent-length: " << 10 + text.size() << "\n\nPROPS-END\n"
             << text << "\n";
    }

private:
    std::ofstream out_;
};

// The large project with every file.
void WriteDump(const fs::path& dump) {
    DumpWriter out(dump);
    for (int g = 0; g < kGroups; ++g) {
        out.Dir("g" + std::to_string(g));
        for (int d = 0; d < kFoldersPerGroup; ++d) {
            out.Dir("g" + std::to_string(g) + "/d" + std::to_string(d));
            for (int f = 0; f < kLargeFilesPerFolder; ++f)
                out.File(Rel(g, d, f));
        }
    }
}

std::vector<std::string> LargeProjectFiles(const fs::path& wc) {
    std::vector<std::string> files;
    for (int g = 0; g < kGroups; ++g)
        for (int d = 0; d < kFoldersPerGroup; ++d)
            for (int f = 0; f < kLargeFilesPerFolder; ++f)
                files.push_back((wc / Rel(g, d, f)).string());
    return files;
}

// One working copy the svn client updates and one the provider gets into, both of the same URL.
struct LargePair {
    std::string project;
    std::string url;
    fs::path svnWc;
    fs::path providerWc;
    std::unique_ptr<host::Environment> env;
};

// A process of its own that opens the project and gets every file at once, as a person who opens
// the project and gets latest: prints the open's time, the get's own time and whether it succeeded.
int FirstGetChild(const fs::path& wc, const std::string& project, const std::string& url) {
    const std::vector<std::string> files = LargeProjectFiles(wc);
    host::Provider provider(fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so");
    host::Environment env(provider);
    if (env.Initialize("Zarnik Bench Host").result != SCC_OK)
        return 2;
    const double open = Seconds([&] {
        if (env.OpenProject({"bench", project, wc.string(), url}, host::Comment::None(), 0).result != SCC_OK)
            std::_Exit(3);
    });
    bool ok = false;
    const double get = Seconds([&] { ok = env.Get(files, 0) == SCC_OK; });
    std::printf("%.6f %.6f %d\n", open, get, ok ? 1 : 0);
    std::fflush(stdout);
    // The figures are out: the process ends without closing the project.
    std::_Exit(0);
}

// The first get of a child after its open, in seconds; the open's own time goes to opens.
double FirstGetAfterOpen(const LargePair& pair, std::vector<double>& opens, bool& ok) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::istringstream line(
        bench::Run({self, "--first-get-child", pair.providerWc.string(), pair.project, pair.url}));
    double open = 0, get = 0;
    int succeeded = 0;
    line >> open >> get >> succeeded;
    ok = ok && succeeded == 1;
    opens.push_back(open);
    return get;
}

// A repository loaded from a generated dump, served by svnserve as well, with a pair of working
// copies over file:// and a pair over svn://, each pair's provider copy open in an environment.
struct PairedWorld {
    fs::path root;
    std::string fileUrl;
    std::string config;
    std::unique_ptr<Server> server;
    std::unique_ptr<host::Provider> provider;
    LargePair overFile, overSvn;

    PairedWorld(const char* sandbox, const std::string& projectPrefix, void (*writeDump)(const fs::path&)) {
        root = bench::MakeSandbox(sandbox);
        config = "--config-dir=" + (root / "svn-config").string();
        const fs::path repositories = root / "repos";
        fs::create_directories(repositories);
        bench::Run({"svnadmin", "create", (repositories / "repo").string()});
        writeDump(root / "project.dump");
        bench::Run({"sh", "-c", "exec svnadmin load -q \"$0\" < \"$1\"", (repositories / "repo").string(),
                    (root / "project.dump").string()});
        fileUrl = "file://" + (repositories / "repo").string() + "/project";
        server = std::make_unique<Server>(repositories);
        // Every get starts a burst of its own, as a get after a while does: nothing of the one
        // before is taken from the session cache.
        bench::WriteSetting("Software\\Zarnik Software\\Halvyn64\\SVN", "PLUGINSESSION_TIME", "0");
        const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "liborbel.so";
        provider = std::make_unique<host::Provider>(library);
        Prepare(overFile, projectPrefix, "file", fileUrl);
        Prepare(overSvn, projectPrefix, "svn", server->Url("/repo/project"));
    }
    ~PairedWorld() {
        overFile.env.reset();
        overSvn.env.reset();
        provider.reset();
        server.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Prepare(LargePair& pair, const std::string& projectPrefix, const std::string& name,
                 const std::string& url) {
        pair.project = projectPrefix + name;
        pair.url = url;
        pair.svnWc = root / (name + "-svn-wc");
        pair.providerWc = root / (name + "-provider-wc");
        for (const fs::path& wc : {pair.svnWc, pair.providerWc})
            bench::Run({"svn", "checkout", "-q", "--non-interactive", config, url, wc.string()});
        pair.env = std::make_unique<host::Environment>(*provider);
        if (pair.env->Initialize("Zarnik Bench Host").result != SCC_OK)
            throw std::runtime_error("SccInitialize failed");
        if (pair.env
                ->OpenProject({"bench", pair.project, pair.providerWc.string(), url}, host::Comment::None(),
                              0)
                .result != SCC_OK)
            throw std::runtime_error("SccOpenProject failed");
    }
    void Update(const fs::path& wc) const {
        bench::Run({"svn", "update", "-q", "--non-interactive", config, wc.string()});
    }
};

struct LargeWorld : PairedWorld {
    int round = 0;

    LargeWorld() : PairedWorld("fileops-large", "large-", WriteDump) {}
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
    std::vector<std::string> Files(const fs::path& wc) const { return LargeProjectFiles(wc); }
};

// Each iteration runs body(pair, name) for the pair over file:// and then the one over svn://,
// the whole timed by hand; a provider call that failed (ok false then) fails the benchmark.
template <typename Body>
void EachTransport(benchmark::State& state, PairedWorld& w, const bool& ok, Body body) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto [pair, name] : {std::pair{&w.overFile, "file://"}, std::pair{&w.overSvn, "svn://"}})
            body(*pair, std::string(name));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ok) {
        std::printf("a provider call failed: the figures above do not count\n");
        state.SkipWithError("SccGet failed");
    }
}

void BM_LargeProjectGets(benchmark::State& state) {
    constexpr int kRounds = 5;
    LargeWorld w;
    bool ok = true;
    EachTransport(state, w, ok, [&](LargePair& p, const std::string& name) {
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
        AlternatingSeries(("svn update / SccGet of the root folder, nothing new" + where).c_str(), kRounds,
                          bothCurrent, svnUpdate, getRoot);
        AlternatingSeries(("svn update / SccGet naming every file, nothing new" + where).c_str(), kRounds,
                          bothCurrent, svnUpdate, getFiles);
        AlternatingSeries(("svn update / SccGet of the root folder, 1,000 files changed" + where).c_str(),
                          kRounds, changed, svnUpdate, getRoot);
        AlternatingSeries(("svn update / SccGet naming every file, 1,000 files changed" + where).c_str(),
                          kRounds, changed, svnUpdate, getFiles);
        auto svnUpdateOne = [&] {
            bench::Run(
                {"svn", "update", "-q", "--non-interactive", w.config, (p.svnWc / "g1/d1/f1.txt").string()});
        };
        AlternatingSeries(("svn update / SccGet of g1/d1/f1.txt alone, nothing new" + where).c_str(), kRounds,
                          bothCurrent, svnUpdateOne, getOne);
        // The get's own time in a process that has just opened the project: the open is not
        // counted, what it leaves running meanwhile is.
        std::vector<double> opens;
        AlternatingSeries(
            ("svn update / first SccGet naming every file after SccOpenProject, nothing new" + where).c_str(),
            kRounds, bothCurrent, svnUpdate, [&] { return FirstGetAfterOpen(p, opens, ok); });
        std::printf("SccOpenProject before it: median %.0f ms\n", Median(opens) * 1000);
    });
}

// --- a folder of 1,000 subfolders, 2,000 files, deleted by a colleague

constexpr int kGoneSubfolders = 1000;
constexpr int kGoneFilesPerSubfolder = 2;
constexpr int kKeptFiles = 20;

std::string GoneRel(int folder, int file) {
    return "tree/s" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
}

std::string KeptRel(int file) {
    return "keep/k" + std::to_string(file) + ".txt";
}

// The project with keep/ and the tree.
void WriteDeletedTreeDump(const fs::path& dump) {
    DumpWriter out(dump);
    out.Dir("keep");
    for (int f = 0; f < kKeptFiles; ++f)
        out.File(KeptRel(f));
    out.Dir("tree");
    for (int d = 0; d < kGoneSubfolders; ++d) {
        out.Dir("tree/s" + std::to_string(d));
        for (int f = 0; f < kGoneFilesPerSubfolder; ++f)
            out.File(GoneRel(d, f));
    }
}

struct DeletedTreeWorld : PairedWorld {
    bool treeInHead = true;

    DeletedTreeWorld() : PairedWorld("fileops-deleted-tree", "deleted-tree-", WriteDeletedTreeDump) {}
    std::vector<std::string> Files(const fs::path& wc) const {
        std::vector<std::string> files;
        for (int f = 0; f < kKeptFiles; ++f)
            files.push_back((wc / KeptRel(f)).string());
        for (int d = 0; d < kGoneSubfolders; ++d)
            for (int f = 0; f < kGoneFilesPerSubfolder; ++f)
                files.push_back((wc / GoneRel(d, f)).string());
        return files;
    }
    // Both working copies hold the tree, which a colleague then deletes in the repository.
    void TreeDeletedInRepository(const LargePair& pair) {
        if (!treeInHead)
            bench::Run({"svnmucc", "--non-interactive", config, "-m", "back", "cp", "1", fileUrl + "/tree",
                        fileUrl + "/tree"});
        Update(pair.svnWc);
        Update(pair.providerWc);
        bench::Run({"svnmucc", "--non-interactive", config, "-m", "colleague", "rm", fileUrl + "/tree"});
        treeInHead = false;
    }
};

void BM_DeletedTreeGets(benchmark::State& state) {
    constexpr int kRounds = 3;
    DeletedTreeWorld w;
    bool ok = true;
    EachTransport(state, w, ok, [&](LargePair& p, const std::string& name) {
        const std::vector<std::string> files = w.Files(p.providerWc);
        std::vector<std::string> svnUpdate{"svn", "update", "-q", "--non-interactive", w.config};
        for (const std::string& file : w.Files(p.svnWc))
            svnUpdate.push_back(file);
        AlternatingSeries(("svn update / SccGet naming every file, a folder of 1,000 subfolders (2,000 "
                           "files) deleted, over " +
                           name)
                              .c_str(),
                          kRounds, [&] { w.TreeDeletedInRepository(p); }, [&] { bench::Run(svnUpdate); },
                          [&] { ok = p.env->Get(files, 0) == SCC_OK && ok; });
    });
}

} // namespace

BENCHMARK(BM_SvnCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SccCheckin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SvnUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SvnUpdateFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SccGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LargeProjectGets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeletedTreeGets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--first-get-child")
        return FirstGetChild(argv[2], argv[3], argv[4]);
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
