// What the scans tell the scan progress window: the folders met so far, and requests to show the
// window while a full scan runs. The window (owned by the program's main thread) installs the sink
// that takes the requests; without one they go nowhere.
#pragma once

#include <atomic>
#include <functional>

namespace tillet {

// Folders met by scans; 0 again each time a scan starts while none runs (so when the window is
// shown for it, whenever its request arrives).
std::atomic<long>& FolderCounter();

// Called from watcher threads: true when a full scan starts (before it counts), false when it
// ends. The sink must not wait for the main thread, which may itself be waiting for the watcher
// to stop.
void ShowScanProgress(bool show);

// Installs the sink (an empty function removes it); set while no watcher runs.
void SetScanProgressSink(std::function<void(bool)> sink);

} // namespace tillet
