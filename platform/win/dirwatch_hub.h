// One inotify instance for the whole process. The user's instances are few (128 by default) and
// shared with the whole desktop, so every folder watcher takes its watches from this one, and a
// thread of the hub hands each event to the watchers that hold its watch. Two watchers of one
// folder share its watch; it goes when the last of them lets it go.
#pragma once

#include "platform/win/unique_fd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win::detail {

class InotifyHub;

// What the hub has handed to one watcher and the watcher has not taken yet.
class InotifySubscription {
public:
    InotifySubscription();
    // Wakes (readable) when events came; Take clears it.
    int ReadyFd() const { return ready_.Get(); }
    bool Valid() const { return ready_.Get() >= 0; }
    // The raw inotify events handed over since the last take, in order; `overflow` set when events
    // were lost (the kernel's queue, or more than this watcher keeps waiting).
    std::vector<char> Take(bool& overflow);

private:
    friend class InotifyHub;
    void Hand(const char* event, size_t bytes);
    void Overflowed();

    std::mutex mutex_;
    std::vector<char> events_;
    size_t waiting_ = 0; // events in events_
    bool overflow_ = false;
    UniqueFd ready_;
};

class InotifyHub {
public:
    // The process's hub, made when none lives; null with errno set when no instance can be made.
    static std::shared_ptr<InotifyHub> Get();
    ~InotifyHub();
    InotifyHub(const InotifyHub&) = delete;
    InotifyHub& operator=(const InotifyHub&) = delete;

    // inotify_add_watch for the subscriber: the wd, or -1 with errno set. The kernel's mask is the
    // union of what the wd's holders ask; a holder asking again replaces its own part.
    int AddWatch(InotifySubscription& subscriber, const std::string& path, uint32_t mask);
    // The subscriber lets the wd go; the watch ends when nobody holds it.
    void RemoveWatch(InotifySubscription& subscriber, int wd);
    // Lets every wd of the subscriber go; nothing is handed to it afterwards.
    void Unsubscribe(InotifySubscription& subscriber);
    // Hands out every event the kernel holds now, as the reader thread would: a watcher calls it
    // before it takes, so a read sees all that happened before it, as one instance's read did.
    void HandOutPending();

    // A hook for tests: add_watch fails with ENOSPC, as at the user's watch limit, once the hub
    // holds this many watches (0: no limit of ours).
    static void SetWatchLimitForTesting(size_t watches);

    struct State;

private:
    InotifyHub() = default;
    std::unique_ptr<State> state_;
};

} // namespace win::detail
