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

// The session value that holds /SVN/SERVERSTATUS for the rest of a burst of calls.
const char* const kServerStatusValue = "SCC/SERVERSTATUS";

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

// Each query is answered from the session cache, while a setting is read from the settings store:
// a switch is read only when the file's status makes it matter.
ConsiderSwitches SwitchesFor(const CStr& text, const CSessionCache& cache, const CStr& folder,
                             const CStr& name) {
    ConsiderSwitches switches;
    if (IsOneOf(Column(text, 0), "MAD"))
        switches.Modified = SettingIsOne("/CONSIDER/MOD", "1");
    if (Column(text, 5) == 'K')
        switches.Locked = SettingIsOne("/CONSIDER/LOCK", "1");
    auto names = cache.CheckoutNames.find(folder);
    if (names == cache.CheckoutNames.end() || names->second.count(name) != 0)
        switches.Listed = SettingIsOne("/CONSIDER/IDE", "1");
    return switches;
}

} // namespace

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

    // The folder's status is fetched at most once per cache life, once more with the server asked:
    // the server choice matters only while that may still happen.
    bool fetch = false;
    bool haveServer = false;
    CStr serverSetting;
    {
        CLockHolder hold(ProviderLock);
        if (CSessionCache* cache = FindOpenCallCache(GetProjectUrl())) {
            fetch = cache->StatusTexts.count(folder) == 0;
            haveServer = cache->ServerFetched.count(folder) != 0;
            auto remembered = cache->SessionValues.find(kServerStatusValue);
            if (remembered != cache->SessionValues.end())
                serverSetting = remembered->second.AsString();
        }
    }
    if (!haveServer) {
        // The setting is read once per burst of calls and remembered in the session cache.
        if (!forceServer && serverSetting.IsEmpty()) {
            serverSetting = "0";
            ReadSetting("/SVN/SERVERSTATUS", serverSetting);
            CLockHolder hold(ProviderLock);
            if (CSessionCache* cache = FindOpenCallCache(GetProjectUrl()))
                cache->SessionValues[kServerStatusValue] = CSessionValue(serverSetting);
        }
        const bool server =
            ServerStatusWanted(serverSetting, !forceServer && IsControlKeyDown(), forceServer);
        if (fetch || server)
            FetchStatus(folder.c_str(), server, false);
    }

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
                    const ConsiderSwitches switches = SwitchesFor(statusText, *cache, folder, name);
                    const bool listed = switches.Listed && NamedInCheckoutList(Client, *cache, folder, name);
                    flags = SccFlagsOfStatusText(statusText, switches, listed);
                }
            }
            // A file on disk that the status does not know stays unknown; a missing one may be known
            // to the server only.
            if (flags != 0 || file.Exists() || pass == 1)
                break;
            // Preparing makes and binds missing folders: only ever inside the project's own folder.
            const CStr project = GetProjectLocalPath();
            FetchStatus(folder.c_str(), true, !project.IsEmpty() && IsSubPath(NormalPath(project), folder));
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
