// The status flags of a file (IKwScc::QueryInfo), taken from the project's session cache.
#include "provider/session/status_flags.h"

#include "provider/core/export_state.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/change_queues.h"
#include "provider/session/checkout_list.h"
#include "provider/session/project_record.h"
#include "provider/session/project_status_walk.h"
#include "provider/session/versioned_folder.h"

#include "scc/scc.h"

#include <cstdint>
#include <cstring>

namespace {

// The session value that holds /SVN/SERVERSTATUS for the rest of a burst of calls.
const char* const kServerStatusValue = "SCC/SERVERSTATUS";

bool ReadSettingIsOne(const char* path, const char* fallback) {
    CStr value = fallback;
    ReadSetting(path, value);
    return value == "1";
}

thread_local ConsiderSwitchReads* ActiveSwitchReads = nullptr;

bool SettingIsOne(const char* path, const char* fallback) {
    return ActiveSwitchReads != nullptr ? ActiveSwitchReads->IsOne(path, fallback)
                                        : ReadSettingIsOne(path, fallback);
}

char Column(const CStr& text, size_t column) {
    return column < text.size() ? text[column] : '\0';
}

bool IsOneOf(char c, const char* set) {
    for (; *set != '\0'; ++set)
        if (c == *set)
            return true;
    return false;
}

// Whether the folder's check-out list names the file. The list is read once per cache life; a list
// that another process holds too long is not remembered as empty, so the next query reads it again.
bool NamedInCheckoutList(IVexorClient* client, CSessionCache& cache, CSessionCache::FolderMemo& memo,
                         const CStr& folder, const CStr& name) {
    if (memo.Checkout == nullptr) {
        auto found = cache.CheckoutNames.find(folder);
        if (found == cache.CheckoutNames.end()) {
            CheckoutNameSet names;
            // Most folders have no list anywhere: their working copy's root is then not asked for.
            const CStr listPath = CheckoutListMayExist(folder) ? CheckoutListFileOf(client, folder) : CStr();
            if (!listPath.IsEmpty() && ReadCheckoutListFile(listPath, names) == CheckoutListRead::Failed)
                return false;
            found = cache.CheckoutNames.emplace(folder, std::move(names)).first;
        }
        // `memo` is the cache's own: brought up to date (reading the list may have emptied it).
        cache.MemoFor(folder);
        return found->second.count(name) != 0;
    }
    return memo.Checkout->count(name) != 0;
}

// Each query is answered from the session cache, while a setting is read from the settings store:
// a switch is read only when the file's status makes it matter.
ConsiderSwitches SwitchesFor(const CStr& text, const CSessionCache::FolderMemo& memo, const CStr& name) {
    ConsiderSwitches switches;
    if (IsOneOf(Column(text, 0), "MAD"))
        switches.Modified = SettingIsOne("/CONSIDER/MOD", "1");
    if (Column(text, 5) == 'K')
        switches.Locked = SettingIsOne("/CONSIDER/LOCK", "1");
    if (memo.Checkout == nullptr || memo.Checkout->count(name) != 0)
        switches.Listed = SettingIsOne("/CONSIDER/IDE", "1");
    return switches;
}

// Whether the text holds a backslash or two "/" in a row; eight bytes at a time, as most paths
// hold neither.
bool NeedsFolding(const CStr& text) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](uint64_t word) { return ((word - ones) & ~word & highs) != 0; };
    const char* bytes = text.data();
    const size_t size = text.size();
    size_t at = 0;
    for (; at + 9 <= size; at += 8) {
        uint64_t here = 0;
        uint64_t next = 0;
        std::memcpy(&here, bytes + at, 8);
        std::memcpy(&next, bytes + at + 1, 8);
        if (hasZeroByte(here ^ (ones * '\\')) || hasZeroByte((here ^ (ones * '/')) | (next ^ (ones * '/'))))
            return true;
    }
    for (; at < size; ++at)
        if (bytes[at] == '\\' || (bytes[at] == '/' && at + 1 < size && bytes[at + 1] == '/'))
            return true;
    return false;
}

// Where the last answered file stands in KnownPaths and the last folder found there, both good
// while no path has left the set since. Under ProviderLock.
struct KnownPathsMemo {
    uint64_t Removals = UINT64_MAX;
    KnownPathSet::const_iterator Last;
    CStr Folder;
};

KnownPathsMemo& TheKnownPathsMemo() {
    static KnownPathsMemo memo;
    return memo;
}

// The session's query texts while a query uses them; null when another query has them.
class ScratchTexts {
public:
    ScratchTexts(COrbelCvs::QueryTexts& texts, std::atomic<bool>& taken)
        : taken_(taken.exchange(true) ? nullptr : &taken), texts_(taken_ != nullptr ? &texts : nullptr) {}
    ~ScratchTexts() {
        if (taken_ != nullptr)
            taken_->store(false);
    }
    ScratchTexts(const ScratchTexts&) = delete;
    ScratchTexts& operator=(const ScratchTexts&) = delete;
    COrbelCvs::QueryTexts* Texts() const { return texts_; }

private:
    std::atomic<bool>* taken_;
    COrbelCvs::QueryTexts* texts_;
};

} // namespace

ConsiderSwitchReads::ConsiderSwitchReads() : before_(ActiveSwitchReads) {
    ActiveSwitchReads = this;
}

ConsiderSwitchReads::~ConsiderSwitchReads() {
    ActiveSwitchReads = before_;
}

bool ConsiderSwitchReads::IsOne(const char* path, const char* fallback) {
    const CStr key(path);
    const auto found = read_.find(key);
    if (found != read_.end())
        return found->second;
    const bool one = ReadSettingIsOne(path, fallback);
    read_.emplace(key, one);
    return one;
}

LONG SccFlagsOfStatusText(const CStr& text, const ConsiderSwitches& switches, bool listed) {
    constexpr LONG byUser = SCC_STATUS_CHECKEDOUT | SCC_STATUS_OUTBYUSER;
    const char state = Column(text, 0);
    const char lock = Column(text, 5);
    LONG flags = 0;
    if (state != '?')
        flags |= SCC_STATUS_CONTROLLED;
    if (switches.Modified && IsOneOf(state, "MAD"))
        flags |= byUser;
    if (switches.Listed && listed)
        flags |= byUser;
    if (Column(text, 7) == '*')
        flags |= SCC_STATUS_OUTOFDATE;
    if (state == 'C')
        flags |= SCC_STATUS_MERGED;
    if (IsOneOf(state, "MADRC!~"))
        flags |= SCC_STATUS_MODIFIED;
    if (lock == 'O')
        flags |= SCC_STATUS_OUTOTHER | SCC_STATUS_OUTEXCLUSIVE;
    if (lock == 'K') {
        flags |= SCC_STATUS_OUTEXCLUSIVE;
        if (switches.Locked)
            flags |= byUser;
    }
    return flags;
}

void SplitQueriedPath(const char* path, CStr& normal, CStr& folder, CStr& name) {
    // CFilePath::SetPath's steps, keeping the normalised text whole: it is GetPath itself
    // whenever it holds a "/".
    normal = path;
    if (NeedsFolding(normal)) {
        normal.Replace('\\', '/');
        for (size_t at = normal.rfind("//"); at != CStr::npos && at != 0; at = normal.rfind("//"))
            normal.erase(at, 1);
    }
    if (HasDotSegment(normal))
        normal = CFilePath(normal).GetPath();
    if (!normal.empty() && normal.back() == '/')
        normal.pop_back();
    const size_t last = normal.rfind('/');
    if (last == CStr::npos) {
        folder = NormalPath(normal);
        name.Empty();
        normal += "/";
        return;
    }
    name.assign(normal, last + 1, CStr::npos);
    folder.assign(normal, 0, last);
    // NormalPath of a folder that holds a "/" is the folder itself.
    if (folder.find('/') == CStr::npos)
        folder = NormalPath(folder);
}

bool ServerStatusWanted(const CStr& setting, bool controlDown, bool force) {
    if (force)
        return true;
    bool server = setting == "1";
    if (controlDown)
        server = setting == "0";
    return server;
}

bool COrbelCvs::QueryInfo(const char* path, LONG* status, bool forceServer) {
    LONG flags = 0;
    const ScratchTexts scratch(QueryScratch, QueryScratchTaken);
    QueryTexts own;
    QueryTexts& texts = scratch.Texts() != nullptr ? *scratch.Texts() : own;
    CStr& normal = texts.Normal;
    CStr& folder = texts.Folder;
    CStr& name = texts.Name;
    SplitQueriedPath(path, normal, folder, name);
    // Read here, outside the lock, though it matters only when the folder's status may be fetched.
    const bool controlDown = !forceServer && IsControlKeyDown();

    CLockHolder hold(ProviderLock);
    // The project's cache while the lock is held.
    auto openCache = [this] { return FindOpenCallCache(ProjectUrl.IsEmpty() ? LastProjectUrl : ProjectUrl); };

    // The folder's status is fetched at most once per cache life, once more with the server asked:
    // the server choice matters only while that may still happen.
    bool fetch = false;
    bool haveServer = false;
    CStr serverSetting;
    // Good while the lock is held without a break.
    CSessionCache* const firstCache = openCache();
    CSessionCache::FolderMemo* firstMemo = nullptr;
    bool released = false;
    if (CSessionCache* cache = firstCache) {
        firstMemo = &cache->MemoFor(folder);
        const CSessionCache::FolderMemo& memo = *firstMemo;
        fetch = memo.Texts == nullptr;
        haveServer = memo.Fetched;
        // A key made once: the name is too long to be kept without an allocation.
        static const CStr serverStatusKey(kServerStatusValue);
        auto remembered = cache->SessionValues.find(serverStatusKey);
        if (remembered != cache->SessionValues.end())
            serverSetting = remembered->second.AsString();
    }
    if (!haveServer) {
        // The setting is read once per burst of calls and remembered in the session cache.
        const bool readSetting = !forceServer && serverSetting.IsEmpty();
        const bool server = !readSetting && ServerStatusWanted(serverSetting, controlDown, forceServer);
        if (readSetting || fetch || server) {
            hold.Release();
            released = true;
            if (readSetting) {
                serverSetting = "0";
                ReadSetting("/SVN/SERVERSTATUS", serverSetting);
                CLockHolder store(ProviderLock);
                if (CSessionCache* cache = openCache())
                    cache->SessionValues[kServerStatusValue] = CSessionValue(serverSetting);
            }
            const bool wanted = ServerStatusWanted(serverSetting, controlDown, forceServer);
            // Off line, each folder's fetch says so as before.
            if (fetch && !wanted)
                WalkProjectStatusOnce(Client, ProjectUrl.IsEmpty() ? LastProjectUrl : ProjectUrl, folder,
                                      [this] { return IsOnline(false, CStr()); });
            if (fetch || wanted)
                FetchStatus(folder.c_str(), wanted, false);
            hold.Reacquire();
        }
    }

    // A name that neither the disk nor the status holds as spelt, asked again in the one spelling
    // the disk or the status has in another letter case.
    CStr respelt;
    for (int pass = 0; pass < 2 && flags == 0; ++pass) {
        CSessionCache* cache = pass == 0 && !released ? firstCache : openCache();
        if (cache == nullptr)
            break;
        // The first memo is up to date as long as the lock was held throughout.
        CSessionCache::FolderMemo& memo = pass == 0 && !released ? *firstMemo : cache->MemoFor(folder);
        if (memo.Texts != nullptr) {
            auto text = memo.FindText(name);
            if (text != memo.Texts->end()) {
                const CStr statusText = text->second.Text;
                const ConsiderSwitches switches = SwitchesFor(statusText, memo, name);
                const bool listed =
                    switches.Listed && NamedInCheckoutList(Client, *cache, memo, folder, name);
                flags = SccFlagsOfStatusText(statusText, switches, listed);
            }
        }
        // A file on disk that the status does not know stays unknown; a missing one may be known
        // to the server only.
        if (flags != 0 || CFilePath(normal).Exists() || pass == 1)
            break;
        CFilePath onDisk(normal);
        onDisk.FixCase();
        respelt = onDisk.GetPath();
        if (respelt == normal && memo.Texts != nullptr) {
            auto other = FindLetterCase(*memo.Texts, name);
            if (other != memo.Texts->end())
                respelt = folder + "/" + other->first;
        }
        // Only a spelling that differs in letters is asked again: it is found at once then.
        if (respelt != normal && respelt.CompareNoCase(normal) == 0)
            break;
        respelt.Empty();
        // Preparing makes and binds missing folders: only ever inside the project's own folder.
        const CStr project = GetProjectLocalPath();
        FetchStatus(folder.c_str(), true, !project.IsEmpty() && IsSubPath(NormalPath(project), folder));
    }

    if (!respelt.IsEmpty()) {
        hold.Release();
        return QueryInfo(respelt.c_str(), status, forceServer);
    }
    if (flags != 0) {
        KnownPathsMemo& known = TheKnownPathsMemo();
        const bool memoGood = known.Removals == KnownPaths.Removals();
        known.Last = KnownPaths.InsertNear(normal, memoGood ? known.Last : KnownPaths.end());
        known.Removals = KnownPaths.Removals();
        if (!ChangedPathQueue.empty())
            ChangedPathQueue.erase(normal);
        if (!(memoGood && known.Folder == folder) && KnownPaths.count(folder) == 0) {
            KnownPaths.insert(folder);
            // The watcher also needs the working-copy folders above, up to the working copy's root.
            CFilePath current(folder);
            while (!current.GetFolder().IsEmpty()) {
                const CStr parent = current.GetFolder();
                if (KnownPaths.count(parent) != 0 || !IsVersionedFolder(Client, parent))
                    break;
                KnownPaths.insert(parent);
                current.SetPath(parent.c_str());
            }
            // Whatever ran meanwhile, the position is trusted only while nothing has left the set.
            if (KnownPaths.Removals() != known.Removals)
                known.Removals = UINT64_MAX;
        }
        if (known.Folder != folder)
            known.Folder = folder;
    }
    if (status != nullptr)
        *status = flags;
    return true;
}
