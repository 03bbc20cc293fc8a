#include "provider/session/multi_entity.h"

#include "platform/win/files.h"
#include "platform/win/find.h"
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/session_cache.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

#include <new>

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

} // namespace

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
    WIN32_FIND_DATAA data{};
    win::ScopedFind search(win::FindFirstFileA((folder + "/*.*").c_str(), &data));
    if (search.valid()) {
        do {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DiskNames.insert(CStr(data.cFileName));
        } while (win::FindNextFileA(search.get(), &data));
    }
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
