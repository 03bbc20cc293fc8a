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
#include "provider/session/working_copy_test.h"

#include "scc/scc.h"

namespace {

bool SettingIsOne(const char* path, const char* fallback) {
    CStr value = fallback;
    ReadSetting(path, value);
    return value == "1";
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
bool NamedInCheckoutList(IVexorClient* client, CSessionCache& cache, const CStr& folder, const CStr& name) {
    auto found = cache.CheckoutNames.find(folder);
    if (found == cache.CheckoutNames.end()) {
        CheckoutNameSet names;
        const CStr listPath = CheckoutListFileOf(client, folder);
        if (!listPath.IsEmpty() && ReadCheckoutListFile(listPath, names) == CheckoutListRead::Failed)
            return false;
        found = cache.CheckoutNames.emplace(folder, std::move(names)).first;
    }
    return found->second.count(name) != 0;
}

} // namespace

ConsiderSwitches ReadConsiderSwitches() {
    ConsiderSwitches switches;
    switches.Locked = SettingIsOne("/CONSIDER/LOCK", "1");
    switches.Modified = SettingIsOne("/CONSIDER/MOD", "1");
    switches.Listed = SettingIsOne("/CONSIDER/IDE", "1");
    return switches;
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
    const CFilePath file(path);
    const CStr normal = file.GetPath();
    const CStr folder = NormalPath(file.GetFolder());
    const CStr name = file.GetName();

    CStr serverSetting = "0";
    ReadSetting("/SVN/SERVERSTATUS", serverSetting);
    const ConsiderSwitches switches = ReadConsiderSwitches();
    FetchStatus(folder.c_str(), ServerStatusWanted(serverSetting, IsControlKeyDown(), forceServer), false);

    {
        CLockHolder hold(ProviderLock);
        for (int pass = 0; pass < 2 && flags == 0; ++pass) {
            CSessionCache* cache = FindOpenCallCache(GetProjectUrl());
            if (cache == nullptr)
                break;
            auto texts = cache->StatusTexts.find(folder);
            if (texts != cache->StatusTexts.end()) {
                auto text = texts->second.find(name);
                if (text != texts->second.end()) {
                    const CStr statusText = text->second;
                    bool listed = switches.Listed && NamedInCheckoutList(Client, *cache, folder, name);
                    flags = SccFlagsOfStatusText(statusText, switches, listed);
                }
            }
            // A file on disk that the status does not know stays unknown; a missing one may be known
            // to the server only.
            if (flags != 0 || file.Exists() || pass == 1)
                break;
            FetchStatus(folder.c_str(), true, true);
        }
    }

    if (flags != 0) {
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(normal);
        ChangedPathQueue.erase(normal);
        if (KnownPaths.count(folder) == 0) {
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
        }
    }
    if (status != nullptr)
        *status = flags;
    return true;
}
