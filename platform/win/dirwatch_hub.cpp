#include "platform/win/dirwatch_hub.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace win::detail {

namespace {

// Events a watcher has not taken yet are kept up to the number the kernel keeps for an instance;
// beyond it they are lost and the watcher is told so, as the kernel does when its queue overflows.
size_t MaxWaitingEvents() {
    static const size_t limit = [] {
        long value = 0;
        if (FILE* file = std::fopen("/proc/sys/fs/inotify/max_queued_events", "re")) {
            if (std::fscanf(file, "%ld", &value) != 1)
                value = 0;
            std::fclose(file);
        }
        return value > 0 ? static_cast<size_t>(value) : size_t{16384};
    }();
    return limit;
}

// What an add_watch call asks besides the events.
constexpr uint32_t kLookupFlags = IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;

std::atomic<size_t> watchLimitForTesting{0};

} // namespace

InotifySubscription::InotifySubscription() : ready_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

std::vector<char> InotifySubscription::Take(bool& overflow) {
    uint64_t count = 0;
    (void)!::read(ready_.Get(), &count, sizeof count);
    std::lock_guard<std::mutex> guard(mutex_);
    overflow = std::exchange(overflow_, false);
    waiting_ = 0;
    return std::exchange(events_, {});
}

void InotifySubscription::Hand(const char* event, size_t bytes) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (overflow_)
            return;
        if (waiting_ >= MaxWaitingEvents()) {
            events_.clear();
            waiting_ = 0;
            overflow_ = true;
        } else {
            events_.insert(events_.end(), event, event + bytes);
            ++waiting_;
        }
    }
    const uint64_t one = 1;
    (void)!::write(ready_.Get(), &one, sizeof one);
}

void InotifySubscription::Overflowed() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.clear();
        waiting_ = 0;
        overflow_ = true;
    }
    const uint64_t one = 1;
    (void)!::write(ready_.Get(), &one, sizeof one);
}

struct InotifyHub::State {
    struct Watch {
        uint32_t kernelMask = 0;                          // what the kernel holds
        std::map<InotifySubscription*, uint32_t> holders; // each holder's own events
    };

    UniqueFd inotify;
    UniqueFd stop;
    std::mutex readMutex; // one reader of the instance at a time
    std::mutex mutex;
    std::map<int, Watch> watches;
    std::thread reader;

    uint32_t Union(const Watch& watch) const {
        uint32_t mask = 0;
        for (const auto& [holder, events] : watch.holders)
            mask |= events;
        return mask;
    }

    void Dispatch(const struct inotify_event& ev, size_t bytes) {
        std::lock_guard<std::mutex> guard(mutex);
        if (ev.mask & IN_Q_OVERFLOW) {
            std::set<InotifySubscription*> all;
            for (const auto& [wd, watch] : watches)
                for (const auto& [holder, events] : watch.holders)
                    all.insert(holder);
            for (InotifySubscription* holder : all)
                holder->Overflowed();
            return;
        }
        auto it = watches.find(ev.wd);
        if (it == watches.end())
            return;
        for (const auto& [holder, events] : it->second.holders)
            holder->Hand(reinterpret_cast<const char*>(&ev), bytes);
        if (ev.mask & IN_IGNORED)
            watches.erase(it);
    }

    // Reads what the kernel holds and hands it out; false when nothing was there. Under readMutex,
    // so events reach the holders in the kernel's order whoever reads.
    bool ReadOnce(char* chunk, size_t size) {
        ssize_t n = ::read(inotify.Get(), chunk, size);
        if (n <= 0)
            return false; // EINTR, EAGAIN
        for (ssize_t offset = 0; offset < n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(chunk + offset);
            const size_t bytes = sizeof(struct inotify_event) + ev->len;
            Dispatch(*ev, bytes);
            offset += static_cast<ssize_t>(bytes);
        }
        return true;
    }

    void ReadLoop() {
        alignas(struct inotify_event) char chunk[64 * 1024];
        for (;;) {
            struct pollfd fds[2] = {{stop.Get(), POLLIN, 0}, {inotify.Get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[0].revents & POLLIN)
                return;
            std::lock_guard<std::mutex> reading(readMutex);
            ReadOnce(chunk, sizeof chunk);
        }
    }

    // Sets the kernel's mask of a wd to what its holders ask, or ends the watch when none is left.
    void Settle(int wd, Watch& watch) {
        if (watch.holders.empty()) {
            inotify_rm_watch(inotify.Get(), wd); // its IN_IGNORED finds nobody
            watches.erase(wd);
        }
    }
};

std::shared_ptr<InotifyHub> InotifyHub::Get() {
    static std::mutex mutex;
    static std::weak_ptr<InotifyHub> current;
    std::lock_guard<std::mutex> guard(mutex);
    if (auto hub = current.lock())
        return hub;
    std::shared_ptr<InotifyHub> hub(new InotifyHub());
    hub->state_ = std::make_unique<State>();
    State& s = *hub->state_;
    s.inotify.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (s.inotify.Get() < 0)
        return nullptr;
    s.stop.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (s.stop.Get() < 0)
        return nullptr;
    s.reader = std::thread([&s] { s.ReadLoop(); });
    current = hub;
    return hub;
}

InotifyHub::~InotifyHub() {
    // A hub that could not be made has no reader, and the caller still reads errno.
    if (!state_->reader.joinable())
        return;
    const uint64_t one = 1;
    (void)!::write(state_->stop.Get(), &one, sizeof one);
    state_->reader.join();
}

int InotifyHub::AddWatch(InotifySubscription& subscriber, const std::string& path, uint32_t mask) {
    State& s = *state_;
    const uint32_t events = mask & ~kLookupFlags;
    std::lock_guard<std::mutex> guard(s.mutex);
    const size_t limit = watchLimitForTesting.load();
    // The kernel's mask only grows here: another holder of the same folder keeps its events.
    int wd = inotify_add_watch(s.inotify.Get(), path.c_str(), mask | IN_MASK_ADD);
    if (wd < 0)
        return -1;
    auto [it, made] = s.watches.try_emplace(wd);
    if (made && limit != 0 && s.watches.size() > limit) {
        s.watches.erase(it);
        inotify_rm_watch(s.inotify.Get(), wd);
        errno = ENOSPC;
        return -1;
    }
    State::Watch& watch = it->second;
    watch.kernelMask = made ? events : watch.kernelMask | events;
    watch.holders[&subscriber] = events;
    // A holder that asks for less than before (a folder moved where writes are not watched) and
    // is alone: the kernel's mask shrinks to it, so the writes there cost nothing.
    const uint32_t wanted = s.Union(watch);
    if (wanted != watch.kernelMask &&
        inotify_add_watch(s.inotify.Get(), path.c_str(), wanted | (mask & (IN_ONLYDIR | IN_DONT_FOLLOW))) ==
            wd)
        watch.kernelMask = wanted;
    return wd;
}

void InotifyHub::RemoveWatch(InotifySubscription& subscriber, int wd) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.watches.find(wd);
    if (it == s.watches.end() || it->second.holders.erase(&subscriber) == 0)
        return;
    s.Settle(wd, it->second);
}

void InotifyHub::Unsubscribe(InotifySubscription& subscriber) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    std::vector<int> held;
    for (auto& [wd, watch] : s.watches)
        if (watch.holders.erase(&subscriber) != 0 && watch.holders.empty())
            held.push_back(wd);
    for (int wd : held)
        s.Settle(wd, s.watches[wd]);
}

void InotifyHub::HandOutPending() {
    State& s = *state_;
    std::vector<char> chunk(64 * 1024);
    std::lock_guard<std::mutex> reading(s.readMutex);
    while (s.ReadOnce(chunk.data(), chunk.size())) {
    }
}

void InotifyHub::SetWatchLimitForTesting(size_t watches) {
    watchLimitForTesting = watches;
}

} // namespace win::detail
