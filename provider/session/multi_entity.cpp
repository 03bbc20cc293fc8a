#include "provider/session/multi_entity.h"

#include "platform/win/files.h"
#include "platform/win/find.h"
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/session_cache.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

bool CreateMultiEntity(IKwCVSMultiEntity** out) {
    if (out == nullptr)
        return false;
    auto* entity = new (std::nothrow) CRoot<CCVSMultiEntity>();
    if (entity == nullptr)
        return false;
    entity->AddRef();
    *out = entity;
    return true;
}

bool CCVSMultiEntity::ForgetFolder(const char* folder) {
    if (folder != nullptr)
        Folders.erase(CStr(folder));
    return true;
}

void CCVSMultiEntity::LoadFolder(const char* path) {
    CStr key = NormalPath(CFilePath(path).GetFolder());
    if (Folders.count(key) != 0)
        return;
    CFolderEntity entity;
    entity.Load(path);
    // Kept even when the load failed: the folder is not asked again until it is forgotten.
    Folders.emplace(key, std::move(entity));
}

const CCVSMultiEntity::CFolderEntity* CCVSMultiEntity::EntityOf(const char* path, CStr& name) {
    if (path == nullptr)
        return nullptr;
    LoadFolder(path);
    CFilePath split(path);
    auto found = Folders.find(NormalPath(split.GetFolder()));
    if (found == Folders.end())
        return nullptr;
    if (!found->second.FolderVersioned)
        found->second.LoadRootEntry(path);
    name = split.GetName();
    return &found->second;
}

bool CCVSMultiEntity::IsOnDisk(const char* path) {
    CStr name;
    const CFolderEntity* entity = EntityOf(path, name);
    return entity != nullptr && entity->IsOnDisk(name.c_str());
}

bool CCVSMultiEntity::HasEntry(const char* path) {
    CStr name;
    const CFolderEntity* entity = EntityOf(path, name);
    return entity != nullptr && entity->HasEntry(name.c_str());
}

bool CCVSMultiEntity::GetStatusText(const char* path, CStr& text) {
    CStr name;
    const CFolderEntity* entity = EntityOf(path, name);
    return entity != nullptr && entity->GetStatusText(name.c_str(), text);
}

bool CCVSMultiEntity::GetStoredName(const char* path, CStr& stored) {
    CStr name;
    const CFolderEntity* entity = EntityOf(path, name);
    return entity != nullptr && entity->GetStoredName(name.c_str(), stored);
}

namespace {

// The working-copy revisions of what a local status call of statusPath reports, by name; with
// onlyItself, of statusPath itself alone.
void ReadRevisions(IVexorClient* client, const CStr& statusPath, bool onlyItself,
                   std::map<CStr, CStr, PathLess>& entries) {
    IVexorStatus* rawStatus = nullptr;
    CheckVexor(client->Status(ToBstr(statusPath.c_str()), VARIANT_FALSE, ToBstr("HEAD"), VARIANT_TRUE,
                              VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, &rawStatus));
    IVexorStatusPtr status(rawStatus, false);
    IVexorStringList* rawPaths = nullptr;
    IVexorStatusEntryMap* rawEntries = nullptr;
    CheckVexor(status->Paths(&rawPaths));
    IVexorStringListPtr paths(rawPaths, false);
    CheckVexor(status->Entries(&rawEntries));
    IVexorStatusEntryMapPtr statusEntries(rawEntries, false);
    LONG count = 0;
    CheckVexor(paths->Count(&count));
    for (LONG i = count; i >= 1; --i) {
        BSTR rawPath = nullptr;
        CheckVexor(paths->Item(i, &rawPath));
        com::_bstr_t held(rawPath, false);
        CStr reported = FromBstr(rawPath);
        if (onlyItself && NormalPath(reported) != NormalPath(statusPath))
            continue;
        int slash = reported.ReverseFind('/');
        CStr name = slash >= 0 ? reported.Mid(slash + 1) : reported;
        IVexorStatusEntry* rawEntry = nullptr;
        CheckVexor(statusEntries->Item(rawPath, &rawEntry));
        IVexorStatusEntryPtr entry(rawEntry, false);
        IVexorWcEntry* rawWc = nullptr;
        CheckVexor(entry->WcEntry(&rawWc));
        // An unversioned item has no entry: Subversion does not know it, and the rest of the
        // folder still loads.
        if (rawWc == nullptr)
            continue;
        IVexorWcEntryPtr wc(rawWc, false);
        LONG revision = 0;
        CheckVexor(wc->Revision(&revision));
        entries[name] = CStr(std::to_string(revision));
    }
}

// The names of the files (not folders) in folder on disk, a link to a folder counted a file as the
// link itself is one; nothing for a folder that cannot be listed. The listing's own record of each
// item's type answers without a look at the item.
void ListDiskNames(const CStr& folder, std::set<CStr, PathLess>& names) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(std::filesystem::path(folder.c_str()), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_directory(typeError))
            names.insert(CStr(it->path().filename().c_str()));
    }
}

// The files of folder that `listed` holds, null when it holds no listing of it.
std::set<CStr, PathLess>* FilesListed(FolderFileNames* listed, const CStr& folder) {
    if (listed == nullptr)
        return nullptr;
    const auto found = listed->find(folder);
    return found != listed->end() ? &found->second : nullptr;
}

} // namespace

HRESULT CCVSMultiEntity::FolderItems::Item(const VexorStatusItem& item) {
    // An unversioned item has no entry, as in a folder's own status.
    if (!item.Versioned)
        return S_OK;
    try {
        const std::string_view path(item.Path);
        const size_t slash = path.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const auto revision = [&item] { return CStr(std::to_string(item.Revision)); };
        if (item.NodeKind == kFolderKind)
            if (auto found = Wanted.find(CStr(path)); found != Wanted.end()) {
                Versioned.insert(*found);
                Entries[*found].try_emplace(CStr(name), revision());
            }
        if (slash == std::string_view::npos || slash == 0)
            return S_OK;
        const std::string_view folder = path.substr(0, slash);
        if (LastEntries == nullptr || LastFolder != folder) {
            LastFolder = folder;
            const auto found = Wanted.find(LastFolder);
            LastEntries = found != Wanted.end() ? &Entries[*found] : nullptr;
            if (LastEntries == nullptr)
                return S_OK;
        }
        LastEntries->try_emplace(LastEntries->end(), CStr(name), revision());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void CCVSMultiEntity::LoadFolders(const CStr& root, const std::set<CStr, PathLess>& folders,
                                  FolderFileNames* listed) {
    FolderItems items(WantedOf(folders));
    if (items.Wanted.empty())
        return;
    IVexorClientPtr client = CreateVexorClient();
    IVexorStatusWalkPtr walk(client);
    if (!walk)
        return;
    // Externals are working copies of their own: their folders load by themselves. Only names and
    // revisions are kept, so no working file's text is looked at.
    if (FAILED(walk->WalkVersioned(ToBstr(root.c_str()), VARIANT_FALSE, &items))) {
        com::SetErrorInfo(0, nullptr);
        return;
    }
    LoadFolders(items, listed);
}

std::set<CStr, PathLess> CCVSMultiEntity::WantedOf(const std::set<CStr, PathLess>& folders) const {
    std::set<CStr, PathLess> wanted;
    for (const CStr& folder : folders)
        if (Folders.count(folder) == 0)
            wanted.insert(folder);
    return wanted;
}

void CCVSMultiEntity::LoadFolders(FolderItems& items, FolderFileNames* listed,
                                  const std::vector<CStr>* onDisk) {
    for (const CStr& folder : items.Versioned) {
        // A folder loaded meanwhile keeps what its own load read.
        if (Folders.count(folder) != 0)
            continue;
        // A link is left to the folder's own load, which looks at where it leads.
        std::error_code error;
        if ((onDisk == nullptr || !std::binary_search(onDisk->begin(), onDisk->end(), folder, PathLess())) &&
            std::filesystem::symlink_status(std::filesystem::path(folder.c_str()), error).type() !=
                std::filesystem::file_type::directory)
            continue;
        CFolderEntity entity;
        if (const auto entries = items.Entries.find(folder); entries != items.Entries.end())
            entity.FolderEntries = std::move(entries->second);
        if (std::set<CStr, PathLess>* files = FilesListed(listed, folder))
            entity.DiskNames = std::move(*files);
        else
            ListDiskNames(folder, entity.DiskNames);
        Folders.emplace(folder, std::move(entity));
    }
}

// The folder of the asked path is the one described: its items are what the callers ask about.
bool CCVSMultiEntity::CFolderEntity::Load(const char* path) {
    if (path == nullptr)
        return false;
    CStr folder = CFilePath(path).GetFolder();
    if (!IsVersionedFolder(nullptr, folder)) {
        FolderVersioned = false;
        return LoadRootEntry(path);
    }
    IVexorClientPtr client = CreateVexorClient();
    if (!client) {
        SetLastErrorText(Tr("Cannot create Vexor"));
        return false;
    }
    try {
        ReadRevisions(client, folder, false, FolderEntries);
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    ListDiskNames(folder, DiskNames);
    return true;
}

// In a folder that is not a working copy, a path may still be a working copy's root (a project
// folder whose parent is not versioned): its own entry is what the folder's items can tell.
bool CCVSMultiEntity::CFolderEntity::LoadRootEntry(const char* path) {
    const CStr root = CFilePath(path).GetPath();
    if (!RootsAsked.insert(root).second || !IsVersionedFolder(nullptr, root))
        return true;
    IVexorClientPtr client = CreateVexorClient();
    if (!client) {
        SetLastErrorText(Tr("Cannot create Vexor"));
        return false;
    }
    try {
        ReadRevisions(client, root, true, FolderEntries);
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}

bool CCVSMultiEntity::CFolderEntity::GetStatusText(const char* name, CStr& text) const {
    if (name == nullptr)
        return false;
    auto found = FolderEntries.find(CStr(name));
    if (found == FolderEntries.end())
        return false;
    text = found->second;
    return true;
}

bool CCVSMultiEntity::CFolderEntity::IsOnDisk(const char* name) const {
    return name != nullptr && DiskNames.count(CStr(name)) != 0;
}

bool CCVSMultiEntity::CFolderEntity::HasEntry(const char* name) const {
    return name != nullptr && FolderEntries.count(CStr(name)) != 0;
}

bool CCVSMultiEntity::CFolderEntity::GetStoredName(const char* name, CStr& stored) const {
    if (name == nullptr)
        return false;
    // The entry of that exact name, else the one entry spelt so in another letter case.
    auto found = FindLetterCase(FolderEntries, CStr(name));
    if (found == FolderEntries.end())
        return false;
    stored = found->first;
    return true;
}
