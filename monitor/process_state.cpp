#include "monitor/scan_progress.h"
#include "monitor/settings_flags.h"

#include <utility>

namespace tillet {

namespace {

std::function<void(bool)>& Sink() {
    static std::function<void(bool)> sink;
    return sink;
}

} // namespace

SettingsFlagSet& SettingsFlags() {
    static SettingsFlagSet flags;
    return flags;
}

std::atomic<long>& FolderCounter() {
    static std::atomic<long> counter{0};
    return counter;
}

void ShowScanProgress(bool show) {
    // Scans that run now, as the watchers see them: the window hears of them later, maybe after a
    // quick scan counted its folders, so the count starts here, when the first of them starts.
    static std::atomic<long> scans{0};
    if (show) {
        if (scans.fetch_add(1) == 0)
            FolderCounter() = 0;
    } else {
        scans.fetch_sub(1);
    }
    if (Sink())
        Sink()(show);
}

void SetScanProgressSink(std::function<void(bool)> sink) {
    Sink() = std::move(sink);
}

} // namespace tillet
