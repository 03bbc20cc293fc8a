#include "provider/core/live_contexts.h"

#include <mutex>
#include <set>

namespace {

// A leaf lock: nothing is called under it but a reference count.
std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

std::set<const void*>& LiveSet() {
    static std::set<const void*> live;
    return live;
}

} // namespace

void AddLiveContext(IKwScc* session) {
    std::lock_guard hold(LiveLock());
    LiveSet().insert(static_cast<const void*>(session));
}

bool RemoveLiveContext(void* context) {
    std::lock_guard hold(LiveLock());
    return LiveSet().erase(context) != 0;
}

RootPtr<IKwScc> HoldLiveContext(void* context) {
    std::lock_guard hold(LiveLock());
    if (context == nullptr || LiveSet().count(context) == 0)
        return {};
    // Only now is the pointer known to be a session: the cast is the reverse of the one that
    // handed it out.
    return RootPtr<IKwScc>(static_cast<IKwScc*>(context));
}
