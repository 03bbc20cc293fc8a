/*
 * Starts and stops watcher threads, keeping a thread handle and a stop event for each root in two
 * maps under the same key. Starting fills both maps; stopping signals the event, waits for the
 * thread, closes both handles and then drops both entries.
 */
#include "monitor/monitors.h"

#include "monitor/root_watcher.h"
#include "platform/win/handle.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"

namespace tillet {

namespace {

// Gives a root one spelling, so "/srv" and "/srv/" share a watcher; an empty path becomes "/".
std::string AsRoot(std::string root) {
    if (root.empty() || root.back() != '/')
        root += '/';
    return root;
}

// The event is closed last, because the thread may use it until it ends. The wait has no time
// limit and blocks the caller.
void StopOne(HANDLE thread, HANDLE stop) {
    win::SetEvent(stop);
    if (thread != nullptr) {
        win::WaitForSingleObject(thread, INFINITE);
        win::CloseHandle(thread);
    }
    win::CloseHandle(stop);
}

} // namespace

std::map<std::string, HANDLE>& RunningMonitors() {
    static std::map<std::string, HANDLE> monitors;
    return monitors;
}

std::map<std::string, HANDLE>& StopEvents() {
    static std::map<std::string, HANDLE> events;
    return events;
}

void StartMonitor(const std::string& rootPath) {
    std::string root = AsRoot(rootPath);
    // The null entry claims the root, and a second start of it ends here.
    auto [entry, added] = RunningMonitors().emplace(root, nullptr);
    if (!added)
        return;
    HANDLE stop = win::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    StopEvents()[root] = stop;
    // The thread gets its own copies of the root and the event handle, so it need not look into
    // the maps.
    entry->second = win::StartThread([root, stop]() { return MonitorThread(root, stop); });
}

void StopMonitor(const std::string& rootOrAll) {
    if (rootOrAll == "ALL") {
        for (auto& [root, thread] : RunningMonitors())
            StopOne(thread, StopEvents()[root]);
        RunningMonitors().clear();
        StopEvents().clear();
        return;
    }
    std::string root = AsRoot(rootOrAll);
    auto running = RunningMonitors().find(root);
    if (running == RunningMonitors().end())
        return;
    StopOne(running->second, StopEvents()[root]);
    RunningMonitors().erase(running);
    StopEvents().erase(root);
}

} // namespace tillet
