#include "provider/session/wc_turns.h"

#include "platform/win/files.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/ordering.h"
#include "provider/session/checkout_list.h"
#include "provider/session/folder_listings.h"
#include "provider/session/session_cache.h"
#include "provider/session/vexor_calls.h"

#include "provider/core/filepath.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Turns {
    std::mutex lock;
    // Entries live while someone holds or waits for them.
    struct Entry {
        std::recursive_mutex turn;
        int users = 0;
    };
    std::map<CStr, Entry, PathLess> byRoot;
    // Project folders whose working-copy root was found: a folder stays in its working copy.
    std::map<CStr, CStr, PathLess> rootOfProject;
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

namespace {

// The turns of several working copies, given back in the reverse order of their taking; the
// listings read to find them are offered to the call while it holds them.
class HeldTurns final : public WorkingCopyTurn {
public:
    HeldTurns(std::vector<std::unique_ptr<WorkingCopyTurn>> turns, std::unique_ptr<FolderListings> listings)
        : listings_(std::move(listings)), offer_(*listings_), turns_(std::move(turns)) {}
    ~HeldTurns() override {
        while (!turns_.empty())
            turns_.pop_back();
    }

private:
    std::unique_ptr<FolderListings> listings_;
    OfferedListings offer_;
    std::vector<std::unique_ptr<WorkingCopyTurn>> turns_;
};

// The root of the working copy of session's project folder; the folder itself while it is none.
CStr ProjectRoot(IKwScc& session, IVexorClient* client) {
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
        if (FindWorkingCopyRoot(client, folder, root)) {
            Turns& turns = TheTurns();
            std::lock_guard hold(turns.lock);
            turns.rootOfProject[folder] = root;
        } else {
            // Not a working copy yet: the folder stands for the one it will become.
            root = folder;
        }
    }
    return root;
}

// The root of the working copy that holds path: an existing folder's own (the root of a checkout
// or an external inside another working copy is its own), otherwise its folder's; a folder in no
// working copy, such as one not yet added, belongs to the nearest one above it. Empty when no
// folder above holds one. Folders asked are remembered in `asked` for the rest of the call; `start`
// is the folder the look began from, path itself or its folder.
CStr RootHolding(IVexorClient* client, const CStr& path, std::map<CStr, CStr, PathLess>& asked,
                 FolderListings& listings, CStr& start) {
    const CFilePath item(path);
    bool isFolder = false;
    if (!item.GetFolder().empty() && !item.GetName().empty()) {
        isFolder = listings.IsRealFolder(item.GetFolder(), item.GetName());
    } else {
        const DWORD attributes = win::GetFileAttributesA(item.GetPath().c_str());
        isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    CStr folder = isFolder ? item.GetPath() : item.GetFolder();
    start = folder;
    std::vector<CStr> passed;
    CStr root;
    while (!folder.empty()) {
        if (auto known = asked.find(folder); known != asked.end()) {
            root = known->second;
            break;
        }
        passed.push_back(folder);
        const CFilePath split(folder);
        const CStr parent = split.GetFolder();
        // A real folder in a real folder, with no admin folder of its own, is no working copy's
        // root: libsvn looks for its working copy where it would for its parent's.
        const bool inParents =
            !parent.empty() && parent != folder && !split.GetName().empty() &&
            listings.IsRealFolder(parent, split.GetName()) && !listings.Holds(folder, CStr(AdminDirName)) &&
            CFilePath(parent).GetFolder() != parent &&
            listings.IsRealFolder(CFilePath(parent).GetFolder(), CFilePath(parent).GetName());
        if (!inParents && FindWorkingCopyRoot(client, folder, root))
            break;
        root.clear();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const CStr& each : passed)
        asked[each] = root;
    return root;
}

// Whether path is an item of folder, spelt byte for byte so, that is no real folder: its look for
// a root would begin from folder.
bool InFolderAsFile(const CStr& path, const CStr& folder, FolderListings& listings) {
    return SpeltInFolder(path, folder) && !listings.IsRealFolder(folder, path.substr(folder.size() + 1));
}

} // namespace

std::set<CStr, PathLess> WorkingCopyRootsOf(IKwScc& session, const CStrList& paths) {
    FolderListings listings;
    return WorkingCopyRootsOf(session, paths, listings);
}

std::set<CStr, PathLess> WorkingCopyRootsOf(IKwScc& session, const CStrList& paths,
                                            FolderListings& listings) {
    IVexorClient* client = static_cast<COrbelCvs&>(session).Client;
    std::set<CStr, PathLess> roots;
    std::map<CStr, CStr, PathLess> asked;
    bool outside = paths.empty();
    {
        // The roots of many folders are read through one working-copy context, given back before
        // the turns are waited for: a call that held one meanwhile may have changed the working copy.
        HoldWorkingCopies(client, true);
        struct GiveBack {
            IVexorClient* client;
            ~GiveBack() { HoldWorkingCopies(client, false); }
        } giveBack{client};
        CStr last;
        // The folder the look for the last path began from: last is the root it found there.
        CStr lastStart;
        for (const CStr& path : paths) {
            CStr root;
            if (path.empty()) {
                lastStart.clear();
            } else {
                CStr spare;
                const CStr& normal = NormalPathOf(path, spare);
                if (InFolderAsFile(normal, lastStart, listings))
                    root = last;
                else
                    root = RootHolding(client, normal, asked, listings, lastStart);
            }
            if (root.empty())
                outside = true;
            else if (root != last)
                roots.insert(NormalPath(root));
            last = root;
        }
        if (outside)
            roots.insert(NormalPath(ProjectRoot(session, client)));
    }
    return roots;
}

std::unique_ptr<WorkingCopyTurn> TakeTurnsOfPaths(IKwScc& session, const CStrList& paths) {
    auto listings = std::make_unique<FolderListings>();
    const std::set<CStr, PathLess> roots = WorkingCopyRootsOf(session, paths, *listings);
    // Always in the order of the roots: two calls that need the same two turns never hold one
    // each while waiting for the other.
    std::vector<std::unique_ptr<WorkingCopyTurn>> held;
    for (const CStr& root : roots)
        held.push_back(TakeTurnOf(root));
    return std::make_unique<HeldTurns>(std::move(held), std::move(listings));
}
