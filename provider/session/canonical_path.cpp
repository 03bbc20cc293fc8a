// IKwScc::CanonicalizePath: "/" separators, each existing component in its letter case on disk, and
// the file name in the letter case the working copy's status or the repository's listing knows.
#include "provider/session/canonical_path.h"

#include "platform/win/files.h"
#include "provider/core/export_names.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/folder_listings.h"
#include "provider/session/multi_entity.h"
#include "provider/session/project_record.h"
#include "provider/session/status_tree_root.h"

#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

LetterCaseRename RenameToLetterCase(const CStr& from, const CStr& to) {
    const CStr aside = from + kTempRemovedSuffix;
    if (!win::MoveFileA(from.c_str(), aside.c_str()))
        return LetterCaseRename::Unchanged;
    if (win::MoveFileA(aside.c_str(), to.c_str()))
        return LetterCaseRename::Renamed;
    // Another item holds the new name (on a file system that minds letter case it may be another
    // file): the file goes back where it was.
    if (win::MoveFileA(aside.c_str(), from.c_str()))
        return LetterCaseRename::Unchanged;
    return LetterCaseRename::LeftAside;
}

namespace {

// The per-folder cache of the open call's cache, when it is one that loads many folders at once.
CCVSMultiEntity* FolderCacheOf(CSessionCache* cache) {
    return cache != nullptr ? dynamic_cast<CCVSMultiEntity*>(cache->FolderCache.get()) : nullptr;
}

// What the spelling of the names on this thread found last of a folder listed now, as long as
// the cache holds the same folders (nothing forgotten or swapped since): the names come folder by
// folder. Loaded is null when the folder is none of those listed now, or was not loaded.
struct ListedFolderMemo {
    const COrbelCvs* Session = nullptr;
    const CSessionCache* Cache = nullptr;
    const IKwCVSMultiEntity* Entity = nullptr;
    uint64_t Forgets = 0;
    CStr Folder;
    const CCVSMultiEntity::CFolderEntity* Loaded = nullptr;
};

thread_local ListedFolderMemo LastListedFolder;

// The folders listed for the names being made canonical, forgotten when that ends.
class ListedNowScope final : public FolderCachesScope {
public:
    explicit ListedNowScope(COrbelCvs& session) : Session(session) {}
    ~ListedNowScope() override {
        CLockHolder hold(ProviderLock);
        LastListedFolder = {};
        Session.FoldersListedNow.clear();
        Session.ListedNowThread = std::thread::id();
    }
    ListedNowScope(const ListedNowScope&) = delete;
    ListedNowScope& operator=(const ListedNowScope&) = delete;

private:
    COrbelCvs& Session;
};

// A name of folder respelt on disk changes what the get's status, fetched while the names were
// spelt, holds of the folder: the get asks for the folder's status anew.
void ForgetFetchedForGet(COrbelCvs& session, const CStr& folder) {
    const CStr projectUrl = session.GetProjectUrl();
    const CStr key = NormalPath(folder);
    CLockHolder hold(ProviderLock);
    const auto fetched = session.TreeFetchedForGet.find(std::this_thread::get_id());
    if (fetched == session.TreeFetchedForGet.end() || std::erase(fetched->second.Folders, key) == 0)
        return;
    if (CSessionCache* cache = FindOpenCallCache(projectUrl))
        cache->ForgetPath(key);
}

} // namespace

std::unique_ptr<FolderCachesScope> COrbelCvs::LoadFolderCaches(const CStrList& paths, bool serverStatus) {
    // What the call's turns read of the folders is as the disk still is: this load comes first.
    FolderListings* const turnsRead = TakeOfferedListings();
    std::set<CStr, PathLess> folders;
    // The names come folder by folder: a normal name in the folder of the one before adds nothing.
    const CStr* last = nullptr;
    for (const CStr& path : paths)
        if (last == nullptr || !SpeltInFolder(path, *last) || !IsNormalText(path))
            last = &*folders.insert(NormalPath(CFilePath(path).GetFolder())).first;
    if (folders.size() < 2)
        return nullptr;
    const CStr projectUrl = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(projectUrl);
        CCVSMultiEntity* entity = FolderCacheOf(cache);
        if (entity == nullptr)
            return nullptr;
        std::erase_if(folders, [entity](const CStr& folder) { return entity->Folders.count(folder) != 0; });
    }
    FolderFileNames listed;
    const CStr root = StatusTreeRoot(std::vector<CStr>(folders.begin(), folders.end()), &listed, turnsRead);
    if (root.IsEmpty() || !IsControlled(root.c_str()))
        return nullptr;
    // A get asks the repository for the status of the same tree: one walk serves both, read
    // outside the lock as the get's own would be.
    std::optional<CCVSMultiEntity::FolderItems> items;
    // The folders the walk found on disk below the root, each looked at once.
    std::vector<CStr> onDisk;
    if (serverStatus) {
        items.emplace(std::set<CStr, PathLess>(folders));
        TreeFetched fetched;
        bool walked = false;
        fetched.Folders = FetchTreeStatus(root.c_str(), &fetched.Incomplete, &*items, &walked);
        if (!walked) {
            items.reset();
        } else {
            onDisk = fetched.Folders;
            // The walk takes the root as it is given and does not look at it on disk.
            std::erase(onDisk, NormalPath(root));
            CLockHolder hold(ProviderLock);
            TreeFetchedForGet.insert_or_assign(std::this_thread::get_id(), std::move(fetched));
        }
    }
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(projectUrl);
    CCVSMultiEntity* entity = FolderCacheOf(cache);
    if (entity == nullptr)
        return nullptr;
    if (items)
        entity->LoadFolders(*items, &listed, &onDisk);
    else
        entity->LoadFolders(root, folders, &listed);
    // What the walk loaded is a versioned folder on disk, as each one's own question would find:
    // the names' spelling then asks it of no folder again. Its listing was read just now, so the
    // names' spelling takes it as the disk's for as long as this call's names are spelt.
    // Another thread's scope still running keeps its own folders: this one's spelling looks on disk.
    const bool mine = FoldersListedNow.empty();
    for (const CStr& folder : folders)
        if (entity->Folders.count(folder) != 0) {
            cache->SetPathFlags(folder, kPathControlled, kPathNotControlled);
            if (mine)
                FoldersListedNow.insert(folder);
        }
    if (!mine || FoldersListedNow.empty())
        return nullptr;
    ListedNowThread = std::this_thread::get_id();
    LastListedFolder = {};
    return std::make_unique<ListedNowScope>(*this);
}

COrbelCvs::TreeFetched COrbelCvs::TakeTreeFetchedForGet() {
    CLockHolder hold(ProviderLock);
    const auto found = TreeFetchedForGet.find(std::this_thread::get_id());
    if (found == TreeFetchedForGet.end())
        return {};
    TreeFetched taken = std::move(found->second);
    TreeFetchedForGet.erase(found);
    return taken;
}

bool COrbelCvs::ListedNowAsSpelt(const CFilePath& file, bool* versionedAsSpelt) {
    if (versionedAsSpelt != nullptr)
        *versionedAsSpelt = false;
    CLockHolder hold(ProviderLock);
    if (FoldersListedNow.empty() || ListedNowThread != std::this_thread::get_id())
        return false;
    const CStr& folder = file.GetFolder();
    CSessionCache* cache = FindOpenCallCache(GetProjectUrl());
    if (cache == nullptr)
        return false;
    ListedFolderMemo& memo = LastListedFolder;
    if (memo.Session != this || memo.Cache != cache || memo.Entity != cache->FolderCache.get() ||
        memo.Forgets != cache->Forgets || memo.Folder != folder) {
        memo = {this, cache, cache->FolderCache.get(), cache->Forgets, folder, nullptr};
        CCVSMultiEntity* entity = FolderCacheOf(cache);
        if (entity != nullptr && IsNormalText(folder) && FoldersListedNow.count(folder) != 0)
            if (const auto loaded = entity->Folders.find(folder); loaded != entity->Folders.end())
                memo.Loaded = &loaded->second;
    }
    const CCVSMultiEntity::CFolderEntity* loaded = memo.Loaded;
    if (loaded == nullptr || !loaded->IsOnDisk(file.GetName().c_str()))
        return false;
    if (versionedAsSpelt != nullptr)
        *versionedAsSpelt = loaded->FolderVersioned && cache->TestPathFlags(folder, kPathControlled) &&
                            loaded->FolderEntries.count(file.GetName()) != 0;
    return true;
}

void COrbelCvs::CanonicalizePath(CStr& path, int listAlways) {
    CFilePath file(path);
    bool versionedAsSpelt = false;
    // A name the listing of its folder just read holds as it is spelt is spelt so on disk.
    if (!ListedNowAsSpelt(file, &versionedAsSpelt))
        file.FixCase();
    path = file.GetPath();
    // A versioned file keeps the name it has: nothing more is asked about it.
    if (versionedAsSpelt)
        return;
    const CStr folder = file.GetFolder();
    const CStr name = file.GetName();
    const CStr diskPath = file.GetPath();
    const CStr projectUrl = GetProjectUrl();
    CStr known;
    // A versioned file keeps its name, even beside another versioned file of that name in another
    // letter case.
    bool versioned = false;

    if (IsControlled(folder.c_str())) {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(projectUrl);
        CStr stored;
        if (cache != nullptr && cache->FolderCache &&
            cache->FolderCache->GetStoredName(diskPath.c_str(), stored)) {
            known = folder + "/" + stored;
            versioned = stored == name;
        }
    }
    // A versioned file keeps the name it has: no listing is asked about it.
    if (versioned)
        return;
    if (known.IsEmpty() && (listAlways != 0 || !file.Exists()))
        CacheFolderListing(folder.c_str());
    {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(projectUrl);
        if (cache != nullptr) {
            auto listed = cache->ListedNames.find(NormalPath(folder));
            if (listed != cache->ListedNames.end()) {
                // On disk the folder keeps the letter case it has there; a folder missing on disk
                // takes the listing's spelling.
                const CStr base = CFilePath(folder).Exists() ? folder : listed->first;
                // The file or folder of that exact name; else the one item spelt so in another
                // letter case (with two or more, the name is not known).
                const auto& names = listed->second;
                const auto entry = FindLetterCase(names, name);
                const auto sub = FindLetterCase(names, name + "/");
                const bool entryExact = entry != names.end() && *entry == name;
                const bool subExact = sub != names.end() && *sub == name + "/";
                if (entryExact || (!subExact && entry != names.end() && sub == names.end())) {
                    known = base + "/" + *entry;
                } else if (subExact || (entry == names.end() && sub != names.end())) {
                    CStr subName = *sub;
                    subName.pop_back();
                    known = base + "/" + subName;
                }
            }
        }
    }

    if (known.IsEmpty() || known == diskPath)
        return;
    if (!file.Exists()) {
        path = known;
        return;
    }
    switch (RenameToLetterCase(diskPath, known)) {
    case LetterCaseRename::Renamed:
        path = known;
        ForgetFetchedForGet(*this, folder);
        break;
    case LetterCaseRename::Unchanged:
        // The file keeps its name on disk, and that is the name that reaches it.
        break;
    case LetterCaseRename::LeftAside:
        path = diskPath + kTempRemovedSuffix;
        ForgetFetchedForGet(*this, folder);
        if (Output)
            Output->WriteWarning((CStr(Tr("File left under the name: ")) + path).c_str());
        break;
    }
}
