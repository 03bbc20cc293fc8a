// What one update call may cover when a get names files, judged on the server statuses of the
// folders fetched in this burst.
#include "provider/operations/update_scope.h"

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/operations/file_work.h"
#include "provider/session/checkout_list.h"
#include "provider/session/status_tree_root.h"
#include "provider/session/vexor_calls.h"

#include <deque>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

// The folder's items as its server status of this burst shows them, or null when it was not
// fetched from the server or shows something coming to the folder itself.
const CSessionCache::StatusMap* QuietFolderStatus(const CSessionCache& cache, const CStr& key) {
    const auto own = cache.FolderRemoteChanges.find(key);
    const auto texts = cache.StatusTexts.find(key);
    if (cache.ServerFetched.count(key) == 0 || own == cache.FolderRemoteChanges.end() || own->second != ' ' ||
        texts == cache.StatusTexts.end())
        return nullptr;
    return &texts->second;
}

} // namespace

// Whether updating the folder with its files alone does exactly what updating the call's files
// would: the server's status of the folder, fetched in this burst, shows nothing coming to the
// folder itself nor to a file the call does not name, and none of those files has what such an
// update would act on anyway (a missing file is restored, a lock broken in the repository is
// dropped). Subfolders are left as they are by such an update, so changes in them do not count,
// but a subfolder the call names is updated by name. So is a file external, as only that form
// brings it up to date.
bool FolderUpdateDoesNoMore(COrbelCvs& session, const CStr& folder, const std::vector<GroupedFile>& files) {
    bool same = false;
    struct Changed {
        CStr Name;
        bool Named;
    };
    std::vector<Changed> changed;
    WithOpenCallCache(session, [&](CSessionCache& cache) {
        const CSessionCache::StatusMap* texts = QuietFolderStatus(cache, NormalPath(folder));
        if (texts == nullptr)
            return;
        CSessionCache::NameSet named;
        for (const GroupedFile& file : files)
            named.insert(file.Name);
        for (const auto& [name, status] : *texts) {
            const CStr& text = status.Text;
            const bool isNamed = named.count(name) != 0;
            if (isNamed && StatusColumn(text, 4) == 'X')
                return;
            const char state = StatusColumn(text, 0);
            const char lock = StatusColumn(text, 5);
            if (!isNamed && (state == '!' || state == '~' || lock == 'B' || lock == 'T'))
                return;
            if (StatusColumn(text, 7) == '*')
                changed.push_back({name, isNamed});
        }
        same = true;
    });
    for (const Changed& item : changed)
        if (CFilePath(JoinPath(folder, item.Name)).IsFolder() == item.Named)
            return false;
    return same;
}

namespace {

// The deepest folder holding every one of folders (normal form), or empty when they share none
// but the file system's root.
CStr CommonFolderOf(const NamedFiles& folders) {
    std::set<CStr, PathLess> keys;
    for (const auto& entry : folders)
        keys.insert(entry.first);
    return CommonFolder(keys);
}

// A real folder on disk, a link never followed.
bool IsRealFolder(const CStr& path) {
    std::error_code error;
    return std::filesystem::symlink_status(std::filesystem::path(path.c_str()), error).type() ==
           std::filesystem::file_type::directory;
}

} // namespace

// Looks at the tree below the folders' common folder, folder by folder through the versioned
// subfolders: nothing may come from the server but to a named file, no item the call does not
// name may be missing, obstructed or hold a lock the repository broke, and no external may lie
// in it. A folder an interrupted update left incomplete is walked like any other, so that this
// update completes it. Every folder of `folders` must be reached that way, so none lies in a nested working
// copy. Only the folders' own statuses are free; each other costs a server status of its own.
CStr TreeUpdateRoot(COrbelCvs& session, const NamedFiles& folders, std::vector<CStr>& covered) {
    covered.clear();
    const CStr root = CommonFolderOf(folders);
    if (root.IsEmpty())
        return CStr();
    size_t budget = folders.size();
    size_t reached = 0;
    std::set<CStr, PathLess> seen;
    std::deque<CStr> queue{root};
    while (!queue.empty()) {
        const CStr folder = queue.front();
        queue.pop_front();
        const CStr key = NormalPath(folder);
        if (!seen.insert(key).second)
            continue;
        bool fetched = false;
        WithOpenCallCache(session,
                          [&](CSessionCache& cache) { fetched = cache.ServerFetched.count(key) != 0; });
        if (!fetched) {
            if (budget == 0)
                return CStr();
            --budget;
            session.FetchStatus(folder.c_str(), true, false);
        }
        const auto named = folders.find(key);
        bool same = false;
        std::vector<CStr> versioned;
        std::vector<CStr> notThere;
        WithOpenCallCache(session, [&](CSessionCache& cache) {
            const CSessionCache::StatusMap* texts = QuietFolderStatus(cache, key);
            if (texts == nullptr)
                return;
            for (const auto& [name, status] : *texts) {
                const CStr& text = status.Text;
                const char state = StatusColumn(text, 0);
                if (state == 'X' || StatusColumn(text, 4) == 'X')
                    return;
                if (named != folders.end() && named->second.count(name) != 0)
                    continue;
                const char lock = StatusColumn(text, 5);
                if (StatusColumn(text, 7) == '*' || state == '~' || lock == 'B' || lock == 'T')
                    return;
                if (state == '!')
                    notThere.push_back(name);
                if (state != '?' && state != 'I')
                    versioned.push_back(name);
            }
            same = true;
        });
        // A folder still on disk that shows as not there is one an update cut off left incomplete:
        // only an update over it completes it, and its own status tells what that would bring.
        // A missing item is another matter: the update would restore it.
        for (const CStr& name : notThere)
            if (!IsRealFolder(JoinPath(folder, name)))
                return CStr();
        if (!same)
            return CStr();
        covered.push_back(folder);
        if (named != folders.end())
            ++reached;
        for (const CStr& name : versioned)
            if (const CStr path = JoinPath(folder, name); IsRealFolder(path))
                queue.push_back(path);
    }
    return reached == folders.size() ? root : CStr();
}

namespace {

// Whether the folder's own row, as `svn status` shows it, says an update left it incomplete: read
// alone, so a folder costs no listing of its items.
bool IsIncomplete(IVexorClient* client, const CStr& folder) {
    IVexorStatusWalkPtr walk(client);
    BSTR raw = nullptr;
    if (!walk || FAILED(walk->OwnStatus(ToBstr(folder.c_str()), &raw))) {
        com::SetErrorInfo(0, nullptr);
        return false;
    }
    com::_bstr_t held(raw, false);
    return StatusColumn(FromBstr(raw), 0) == '!';
}

} // namespace

std::vector<CStr> IncompleteFoldersAbove(COrbelCvs& session, const std::vector<CStr>& folders,
                                         FolderRows& rows, bool withThemselves) {
    std::vector<CStr> incomplete;
    IVexorClientPtr client(session.Client);
    if (!client)
        return incomplete;
    auto isIncomplete = [&](const CStr& folder) {
        const auto known = rows.Incomplete.find(folder);
        if (known != rows.Incomplete.end())
            return known->second;
        return rows.Incomplete[folder] = IsIncomplete(client, folder);
    };
    std::set<CStr, PathLess> seen;
    for (const CStr& given : folders) {
        CStr folder = NormalPath(given);
        // Folders of one working copy share its root, which costs a call to find.
        CStr root;
        for (const CStr& known : rows.Roots)
            if (IsSubPath(known, folder) || known == folder)
                root = known;
        if (root.IsEmpty()) {
            if (!FindWorkingCopyRoot(client, folder, root))
                continue;
            root = NormalPath(root);
            rows.Roots.push_back(root);
        }
        if (withThemselves && seen.insert(folder).second && isIncomplete(folder))
            incomplete.push_back(folder);
        while (folder != root && IsSubPath(root, folder)) {
            const CStr parent = NormalPath(CFilePath(folder).GetFolder());
            if (parent.IsEmpty() || parent == folder || !seen.insert(parent).second)
                break;
            if (isIncomplete(parent))
                incomplete.push_back(parent);
            folder = parent;
        }
    }
    return incomplete;
}

void FolderRows::Updated() {
    std::erase_if(Incomplete, [](const auto& entry) { return entry.second; });
}
