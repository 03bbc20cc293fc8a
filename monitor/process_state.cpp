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
    if (Sink())
        Sink()(show);
}

void SetScanProgressSink(std::function<void(bool)> sink) {
    Sink() = std::move(sink);
}

} // namespace tillet
