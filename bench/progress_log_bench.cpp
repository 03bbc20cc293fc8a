// 10,000 output lines through the progress window's log from an operation's thread, the way an
// update's lines arrive (queued for the window's thread): the time of each thousand lines until the
// window has them in its log, so a log that is rewritten as it grows shows as a last thousand much
// slower than the first.
#include "platform/ui/driver.h"
#include "tests/support/ui/test_driver.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/provider.h"

#include "bench/bench_world.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

int main() {
    bench::MakeSandbox("zarnik-progress-bench");
    AssembleOrbel();
    InstallDialogsPart();
    auto driver = std::make_shared<testui::HeadlessDriver>();
    std::shared_ptr<ui::Driver> previous = ui::SetDriver(driver);

    constexpr int kLines = 10000;
    constexpr int kChunk = 1000;
    std::vector<double> chunkSeconds;
    {
        CProgressWindow window;
        // The window is made before the clock starts: only the lines are timed.
        window.EnsureStarted();
        std::thread operation([&] {
            window.Attach(nullptr, nullptr);
            for (int chunk = 0; chunk < kLines / kChunk; ++chunk) {
                const auto start = std::chrono::steady_clock::now();
                for (int line = 0; line < kChunk; ++line) {
                    const std::string text = "Updated : src/module" + std::to_string(chunk) + "/file" +
                                             std::to_string(line) + ".cpp";
                    window.QueueLog(text.c_str());
                }
                // Answered only once the window took every waiting line.
                window.SetProgress(chunk * 10, "");
                chunkSeconds.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            window.Detach(nullptr);
        });
        operation.join();
        window.Stop();
    }
    ui::SetDriver(previous);

    for (size_t i = 0; i < chunkSeconds.size(); ++i)
        std::printf("lines %5zu-%5zu: %.1f ms\n", i * kChunk + 1, (i + 1) * kChunk, chunkSeconds[i] * 1000);
    std::printf("last thousand / first thousand: %.2fx\n", chunkSeconds.back() / chunkSeconds.front());
    return 0;
}
