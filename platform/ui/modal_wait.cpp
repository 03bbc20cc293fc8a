#include "platform/ui/modal_wait.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ui {

namespace {

std::atomic<int> Waits{0};

// Recursive: a listener's call may let the thread handle a message that opens a modal box of its own.
std::recursive_mutex& ListenerLock() {
    static auto* lock = new std::recursive_mutex(); // used by threads up to the process's end
    return *lock;
}

std::vector<ModalWaitListener*>& Listeners() {
    static auto* listeners = new std::vector<ModalWaitListener*>();
    return *listeners;
}

void Tell() {
    std::lock_guard<std::recursive_mutex> hold(ListenerLock());
    // A copy: a listener may be removed (on this thread) while the list is walked.
    const std::vector<ModalWaitListener*> listeners = Listeners();
    for (ModalWaitListener* listener : listeners) {
        const auto& now = Listeners();
        if (std::find(now.begin(), now.end(), listener) != now.end())
            listener->ModalWaitsChanged();
    }
}

} // namespace

int ModalWaits() {
    return Waits.load();
}

void AddModalWaitListener(ModalWaitListener* listener) {
    std::lock_guard<std::recursive_mutex> hold(ListenerLock());
    Listeners().push_back(listener);
}

void RemoveModalWaitListener(ModalWaitListener* listener) {
    std::lock_guard<std::recursive_mutex> hold(ListenerLock());
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

ModalWait::ModalWait() {
    ++Waits;
    Tell();
}

ModalWait::~ModalWait() {
    --Waits;
    Tell();
}

} // namespace ui
