// The history dialog's data for a file with many revisions: the dialog opened on a working file
// (headless), "Next 20 revisions" pressed until every revision is held and listed, against one
// `svn log -v` of the same file. The repository is loaded from a generated dump. The ratio is
// printed at the end.
#include "tests/support/ui/test_driver.h"
#include "platform/win/process.h"
#include "provider/compare/history_dlg.h"
#include "provider/core/ikwscc.h"

#include "bench/bench_world.h"
#include "bench/history_dump.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using bench::Date;
using bench::Props;
using bench::Revisions;
using bench::Run;
using bench::TimeLoop;

// r1 adds trunk/file.txt; every later revision changes it.
std::string MakeDump(int revisions) {
    // A dump's lengths must match the bytes that follow, so every block is built as a string first
    // and its size written ahead of it.
    std::ostringstream dump;
    dump << "SVN-fs-dump-format-version: 2\n\n";
    const std::string props0 = Props({{"svn:date", Date(0)}});
    // A revision record holds properties and no other body, so both lengths are the same number.
    // For r0 that is 56 bytes: 46 for the svn:date entry and 10 for the closing PROPS-END line.
    dump << "Revision-number: 0\nProp-content-length: " << props0.size()
         << "\nContent-length: " << props0.size() << "\n\n"
         << props0 << "\n";
    for (int r = 1; r <= revisions; ++r) {
        const std::string props = Props(
            {{"svn:author", "bench"}, {"svn:date", Date(r)}, {"svn:log", "change " + std::to_string(r)}});
        dump << "Revision-number: " << r << "\nProp-content-length: " << props.size()
             << "\nContent-length: " << props.size() << "\n\n"
             << props << "\n";
        // The folder has to exist before the file below can be added to it, so r1 carries two
        // nodes, the parent first.
        if (r == 1)
            dump << "Node-path: trunk\nNode-kind: dir\nNode-action: add\n\n\n";
        // The text names its revision, so no two revisions hold the same content and each one is a
        // real change to the file.
        const std::string text = "line of revision " + std::to_string(r) + "\n";
        // The node has no property block, so Content-length counts the text alone: 20 bytes for
        // r12, its newline included.
        dump << "Node-path: trunk/file.txt\nNode-kind: file\nNode-action: " << (r == 1 ? "add" : "change")
             << "\nText-content-length: " << text.size() << "\nContent-length: " << text.size() << "\n\n"
             << text << "\n\n";
    }
    return dump.str();
}

// Members are destroyed in reverse order, so the session is released before the sandbox, declared
// first, removes the working copy it has open.
struct World {
    bench::Sandbox sandbox{"zarnik-history-dialog-bench"};
    std::string file;
    std::string configDir;
    bench::SilentSession session;
    std::shared_ptr<testui::HeadlessDriver> driver = std::make_shared<testui::HeadlessDriver>();
    // Both times stay 0 until their benchmark has run, and main prints no ratio while either is 0.
    double oursSeconds = 0;
    double svnSeconds = 0;
    int rows = 0;

    World() {
        const fs::path root = sandbox.path;
        configDir = "--config-dir=" + (root / "svn-config").string();
        const fs::path repo = root / "repo";
        bench::LoadDump(repo, MakeDump(Revisions()));
        // The checkout is of trunk, not of the repository's root, which puts file.txt directly in
        // the working copy's folder.
        const std::string url = "file://" + (repo / "trunk").string();
        const fs::path wc = root / "wc";
        Run({"svn", "checkout", "--quiet", "--non-interactive", configDir, url, wc.string()});
        file = (wc / "file.txt").string();

        ui::SetDriver(driver);
        session->SetUserName("bench");
        if (!session->SetProject(wc.c_str(), url.c_str()))
            throw std::runtime_error("cannot open the project");
    }
};

// Built at the first call and shared afterwards. Both benchmarks call it before their TimeLoop, so
// loading the dump and checking out stay outside the measured loop.
World& TheWorld() {
    static World world;
    return world;
}

void BM_SvnLogVerbose(benchmark::State& state) {
    World& world = TheWorld();
    world.svnSeconds = TimeLoop(state, [&] {
        win::CapturedRun run;
        // A command that could not be run and one that ended with a nonzero exit code both count
        // as failures.
        if (!win::RunAndCapture({"svn", "log", "-v", "--non-interactive", world.configDir, world.file},
                                run) ||
            run.exitCode != 0)
            state.SkipWithError("svn log failed");
    });
}

// Presses "Next" while it is enabled, as a person paging to the first revision would.
void PageToTheEnd(HWND dialog) {
    for (;;) {
        // The button is looked up again on every pass, and the loop relies on the dialog disabling
        // it once no older revisions are left.
        HWND next = ui::FindControl(dialog, IDC_HISTORY_NEXT);
        if (next == nullptr || !win::IsWindowEnabled(next))
            return;
        win::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_HISTORY_NEXT, BN_CLICKED),
                          reinterpret_cast<LPARAM>(next));
    }
}

void BM_HistoryDialogData(benchmark::State& state) {
    World& world = TheWorld();
    world.oursSeconds = TimeLoop(
        state,
        [&] {
            // The answer and the script are set before DoModal, which does not return until the
            // script's last step has closed the dialog.
            world.driver->AnswerBox(
                testui::BoxAnswer::Press(IDOK).Containing("All repository revisions requested"));
            world.driver->OnDialog(IDD_HISTORY, testui::Script()
                                                    .Do(&PageToTheEnd)
                                                    .Do([&](HWND dialog) {
                                                        // Counted after the paging and before IDCANCEL,
                                                        // while the list still exists.
                                                        world.rows = static_cast<int>(win::SendMessageA(
                                                            ui::FindControl(dialog, IDC_HISTORY_REVISIONS),
                                                            LVM_GETITEMCOUNT, 0, 0));
                                                    })
                                                    .Click(IDCANCEL));
        },
        [&] {
            // A new dialog for each pass, so no page held by an earlier one shortens the work.
            CHistoryDlg dialog;
            dialog.FilePath = world.file;
            dialog.SetContext(world.session.get());
            world.session->BeginCall();
            dialog.DoModal();
            world.session->EndCall();
        });
    // r0 does not touch the file and every later revision does, so the rows must equal
    // Revisions(), 5000 by default. A list that stopped early would otherwise pass for a fast one.
    if (world.rows != Revisions())
        state.SkipWithError("not every revision was listed");
}

} // namespace

BENCHMARK(BM_SvnLogVerbose)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HistoryDialogData)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (!bench::RunBenchmarks(argc, argv))
        return 1;
    World& world = TheWorld();
    // A filter on the command line can leave a benchmark out; this also keeps the division below
    // from dividing by zero.
    if (world.svnSeconds > 0 && world.oursSeconds > 0) {
        std::printf("revisions listed: %d\n", world.rows);
        std::printf("svn log -v: %.1f ms\n", world.svnSeconds * 1000);
        std::printf("history dialog, every page: %.1f ms, ratio to svn log -v %.2fx\n",
                    world.oursSeconds * 1000, world.oursSeconds / world.svnSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
