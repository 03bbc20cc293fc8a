#include "platform/ui/modal_wait.h"

#include "platform/ui/dialogcore.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ui {

namespace {

std::atomic<int> Waits{0};

// The innermost modal loop of the thread, and the turn it runs.
thread_local ModalWait* Innermost = nullptr;
thread_local unsigned TurnNow = 0;
std::atomic<unsigned> Turns{0};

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

ModalWait::ModalWait() : outer_(Innermost) {
    Innermost = this;
    ++Waits;
    Tell();
}

ModalWait::~ModalWait() {
    Innermost = outer_;
    if (!counted_)
        return;
    --Waits;
    Tell();
}

ModalTurn::ModalTurn(const ModalRun& run) : run_(run), wait_(Innermost), outerTurn_(TurnNow) {
    TurnNow = ++Turns;
    if (wait_ != nullptr)
        ++wait_->turns_;
}

ModalTurn::~ModalTurn() {
    TurnNow = outerTurn_;
    if (wait_ == nullptr || --wait_->turns_ > 0 || wait_->counted_ || run_.Ended())
        return;
    // The work is over and the dialog waits for the person again.
    wait_->counted_ = true;
    ++Waits;
    Tell();
}

void WorkRuns() {
    bool changed = false;
    for (ModalWait* wait = Innermost; wait != nullptr && wait->turns_ > 0; wait = wait->outer_) {
        if (wait->counted_) {
            wait->counted_ = false;
            --Waits;
            changed = true;
        }
    }
    if (changed)
        Tell();
}

unsigned ModalTurnNow() {
    return TurnNow;
}

} // namespace ui
