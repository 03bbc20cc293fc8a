#include "provider/session/wc_turns.h"

#include "provider/core/orbel_cvs.h"
#include "provider/core/ordering.h"
#include "provider/session/checkout_list.h"
#include "provider/session/session_cache.h"

#include <map>
#include <mutex>

namespace {

struct Turns {
    std::mutex lock;
    // Entries live while someone holds or waits for them.
    struct Entry {
        std::recursive_mutex turn;
        int users = 0;
    };
    std::map<CStr, Entry, NoCaseLess> byRoot;
    // Project folders whose working-copy root was found: a folder stays in its working copy.
    std::map<CStr, CStr, NoCaseLess> rootOfProject;
};

Turns& TheTurns() {
    static Turns turns;
    return turns;
}

class HeldTurn final : public WorkingCopyTurn {
public:
    HeldTurn(CStr key, Turns::Entry& entry) : key_(std::move(key)), entry_(entry) {}
    ~HeldTurn() override {
        entry_.turn.unlock();
        Turns& turns = TheTurns();
        std::lock_guard hold(turns.lock);
        if (--entry_.users == 0)
            turns.byRoot.erase(key_);
    }

private:
    CStr key_;
    Turns::Entry& entry_;
};

} // namespace

std::unique_ptr<WorkingCopyTurn> TakeTurnOf(const CStr& root) {
    Turns& turns = TheTurns();
    CStr key = NormalPath(root);
    Turns::Entry* entry = nullptr;
    {
        std::lock_guard hold(turns.lock);
        entry = &turns.byRoot[key];
        ++entry->users;
    }
    entry->turn.lock();
    return std::make_unique<HeldTurn>(std::move(key), *entry);
}

std::unique_ptr<WorkingCopyTurn> TakeProjectTurn(IKwScc& session) {
    CStr folder;
    session.GetProjectPath(folder);
    folder = NormalPath(folder);
    CStr root;
    {
        Turns& turns = TheTurns();
        std::lock_guard hold(turns.lock);
        auto known = turns.rootOfProject.find(folder);
        if (known != turns.rootOfProject.end())
            root = known->second;
    }
    if (root.empty() && !folder.empty()) {
        if (FindWorkingCopyRoot(static_cast<COrbelCvs&>(session).Client, folder, root)) {
            Turns& turns = TheTurns();
            std::lock_guard hold(turns.lock);
            turns.rootOfProject[folder] = root;
        } else {
            // Not a working copy yet: the folder stands for the one it will become.
            root = folder;
        }
    }
    return TakeTurnOf(root);
}
