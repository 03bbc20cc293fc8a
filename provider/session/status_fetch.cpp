// The status of a folder fetched once per burst of calls into the project's session cache, the
// readers of what it stored.
#include "provider/core/orbel_cvs.h"

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/project_record.h"
#include "provider/session/status_columns.h"
#include "provider/session/vexor_calls.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace {

CStr ReadText(IVexorStatusTextMap* texts, BSTR path) {
    BSTR raw = nullptr;
    CheckVexor(texts->Item(path, &raw));
    com::_bstr_t held(raw, false);
    return FromBstr(raw);
}

// The revision the provider shows for a file: the entry's own when known, else the working-copy
// entry's last change, else none (the client's text after the eighth column stands for it).
int64_t ShownRevision(LONG own, bool versioned, LONG lastChanged) {
    if (own >= 0)
        return own;
    return versioned ? static_cast<uint32_t>(lastChanged) : FileStatus::kNoRevision;
}

int64_t RevisionOf(IVexorStatusEntry* entry) {
    IVexorStatusEntry2Ptr second;
    LONG own = -1;
    if (SUCCEEDED(
            entry->QueryInterface(IVexorStatusEntry2::ComInterfaceId, reinterpret_cast<void**>(&second))) &&
        second)
        CheckVexor(second->Revision(&own));
    if (own >= 0)
        return own;
    IVexorWcEntry* rawWc = nullptr;
    CheckVexor(entry->WcEntry(&rawWc));
    LONG lastChanged = 0;
    if (rawWc != nullptr) {
        IVexorWcEntryPtr wc(rawWc, false);
        CheckVexor(wc->Revision2(&lastChanged));
    }
    return ShownRevision(own, rawWc != nullptr, lastChanged);
}

// How path is spelt on disk: path itself when it exists, or when nothing on disk spells it otherwise.
CStr SpeltAsOnDisk(const CStr& path) {
    CFilePath spelt(path);
    if (spelt.Exists())
        return path;
    if (spelt.FixCase() && spelt.Exists())
        return spelt.GetPath();
    return path;
}

// The folder's local status, asked before anything else in the hope that it answers whether the
// folder is controlled as well: null when it failed or did not report the folder as versioned.
// A versioned folder always has a repository URL, which is what "controlled" asks; anything
// else is left to the question itself.
IVexorStatusPtr LocalStatusOfVersionedFolder(IVexorClient* client, const CStr& folder) {
    CFilePath path(folder);
    if (client == nullptr || !path.Exists() || !path.IsFolder())
        return IVexorStatusPtr();
    IVexorStatus* rawStatus = nullptr;
    if (FAILED(client->Status(ToBstr(folder.c_str()), VARIANT_FALSE, ToBstr(""), VARIANT_TRUE, VARIANT_FALSE,
                              VARIANT_FALSE, VARIANT_FALSE, &rawStatus)) ||
        rawStatus == nullptr)
        return IVexorStatusPtr();
    IVexorStatusPtr status(rawStatus, false);
    IVexorStringList* rawPaths = nullptr;
    if (FAILED(status->Paths(&rawPaths)) || rawPaths == nullptr)
        return IVexorStatusPtr();
    IVexorStringListPtr paths(rawPaths, false);
    LONG count = 0;
    BSTR rawFirst = nullptr;
    if (FAILED(paths->Count(&count)) || count < 1 || FAILED(paths->Item(1, &rawFirst)))
        return IVexorStatusPtr();
    com::_bstr_t first(rawFirst, false);
    // The folder itself comes first when it is reported at all.
    if (FromBstr(rawFirst).size() > folder.size())
        return IVexorStatusPtr();
    IVexorStatusEntryMap* rawEntries = nullptr;
    if (FAILED(status->Entries(&rawEntries)) || rawEntries == nullptr)
        return IVexorStatusPtr();
    IVexorStatusEntryMapPtr entries(rawEntries, false);
    IVexorStatusEntry* rawEntry = nullptr;
    if (FAILED(entries->Item(rawFirst, &rawEntry)) || rawEntry == nullptr)
        return IVexorStatusPtr();
    IVexorStatusEntryPtr entry(rawEntry, false);
    VARIANT_BOOL versioned = VARIANT_FALSE;
    if (FAILED(entry->Versioned(&versioned)) || versioned == VARIANT_FALSE)
        return IVexorStatusPtr();
    return status;
}

// Whether the repository holds, at the revision (empty: the youngest), an item of another kind
// where the working copy has the folder: no status can be rooted at the folder there, and nothing
// of it is left in the repository, as if it had been deleted.
bool ReplacedByOtherKind(IVexorClient* client, const CStr& folder, const CStr& revision) {
    const com::_bstr_t at(revision.IsEmpty() ? "HEAD" : revision.c_str());
    IVexorStringListPtr targets;
    IVexorInfoListPtr infos;
    if (FAILED(targets.CreateInstance(CLSID_VexorStringList)) ||
        FAILED(targets->Add(ToBstr(folder.c_str()))) ||
        FAILED(client->Info(targets, at, at, VARIANT_FALSE, &infos))) {
        // Nothing there, or no answer: the status's own failure stands.
        com::SetErrorInfo(0, nullptr);
        return false;
    }
    LONG count = 0;
    IVexorInfoEntryPtr entry;
    LONG kind = 0;
    return infos && SUCCEEDED(infos->Count(&count)) && count >= 1 && SUCCEEDED(infos->Item(1, &entry)) &&
           entry && SUCCEEDED(entry->Kind(&kind)) && kind != 0 && kind != 2;
}

// The items as the walk hands them over, with the folders a fetch of their own would find
// versioned: the root and every versioned folder on disk below it, each with the remote change
// of the folder itself, and whether its own row says an update left it incomplete. Each item goes
// straight into its folder's map, in the form the session cache keeps.
class TreeReader final : public IVexorStatusReader {
public:
    TreeReader(const CStr& root, IVexorStatusReader* also) : Root(root), Also(also) {}
    HRESULT Item(const VexorStatusItem& item) override {
        if (Also != nullptr)
            if (const HRESULT handed = Also->Item(item); FAILED(handed))
                return handed;
        try {
            const CStr reported = NormalPath(CStr(item.Path));
            if (reported == Root) {
                Folders[Root] = RemoteChangeColumn(item.Kind);
                CutOff[Root] = item.Text[0] == '!';
                return S_OK;
            }
            if (!IsSubPath(Root, reported))
                return S_OK;
            // A working file of known size is no folder: only the others need a look on disk.
            std::error_code error;
            if (item.Versioned && item.FileSize < 0 &&
                std::filesystem::symlink_status(std::filesystem::path(reported.c_str()), error).type() ==
                    std::filesystem::file_type::directory) {
                Folders[reported] = RemoteChangeColumn(item.Kind);
                CutOff[reported] = item.Text[0] == '!';
            }
            // Below the root, the path's start up to its last separator is its folder's normal form.
            const size_t slash = reported.rfind('/');
            const std::string_view folder(reported.data(), slash);
            // A folder's items mostly come one after another: its map is looked up once for them.
            if (Current == nullptr || CurrentFolder != folder) {
                CurrentFolder = folder;
                Current = &Statuses[CurrentFolder];
            }
            Current->insert_or_assign(
                Current->end(), reported.substr(slash + 1),
                MakeFileStatus(item.Text, item.Kind,
                               ShownRevision(item.Revision, item.Versioned, item.ChangedRevision)));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    const CStr Root;
    IVexorStatusReader* const Also;
    // The items of each folder below the root, by name.
    std::map<CStr, CSessionCache::StatusMap, PathLess> Statuses;
    std::map<CStr, char, PathLess> Folders;
    std::map<CStr, bool, PathLess> CutOff;

private:
    CStr CurrentFolder;
    CSessionCache::StatusMap* Current = nullptr;
};

} // namespace

bool COrbelCvs::FetchStatus(const char* path, bool fromServer, bool prepare) {
    const CStr given(path);
    const CStr key = NormalPath(given);
    const CStr url = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(url);
        if (cache == nullptr)
            return true;
        bool needed =
            cache->StatusTexts.count(key) == 0 || (fromServer && cache->ServerFetched.count(key) == 0);
        if (!needed)
            return true;
    }
    // On a file system that minds letter case, a folder the environment spells otherwise than the
    // disk is still that folder: it is read as it is spelt there, never made anew beside it.
    const CStr onDisk = SpeltAsOnDisk(given);
    const char* disk = onDisk.c_str();
    if (prepare && !IsControlled(disk)) {
        CFilePath folder(onDisk);
        if (!folder.Exists())
            folder.CreateFolder();
        EnsureControlled(disk, false, false);
    }
    // A local fetch of a folder not asked about yet in the burst asks for the status first: a
    // versioned folder in it answers the question, which is then not asked of the client again.
    // Nothing of it shows before the question's own steps would have, so their order stays.
    IVexorStatusPtr early;
    if (!fromServer) {
        bool known = false;
        {
            CLockHolder hold(ProviderLock);
            CSessionCache* cache = FindOpenCallCache(url);
            // A folder found not controlled earlier in the burst is asked again as before, without
            // a status each time.
            known = cache == nullptr || cache->TestPathFlags(onDisk, kPathControlled) ||
                    cache->TestPathFlags(onDisk, kPathNotControlled);
        }
        if (!known)
            early = LocalStatusOfVersionedFolder(Client, onDisk);
        if (early) {
            CLockHolder hold(ProviderLock);
            if (CSessionCache* cache = FindOpenCallCache(url))
                cache->SetPathFlags(onDisk, kPathControlled, kPathNotControlled);
        }
    }
    if (!early && !IsControlled(disk))
        return true;
    if (fromServer && Output)
        Output->WriteStatus((CStr(Tr("Fetching status for :")) + " " + onDisk).c_str());
    if (!IsOnline(false, CStr())) {
        if (Output)
            Output->WriteStatus(Tr("Work in off-line mode."));
        fromServer = false;
    }
    CStr revision;
    GetExternalsRevision(disk, revision);
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        // A revision matters to the server only, but one that is no revision must still fail.
        IVexorStatusPtr status;
        // A folder the repository replaced by an item of another kind: its items are the local
        // status's, each gone from the repository, as a status of a folder deleted there marks them.
        bool gone = false;
        if (early && revision.IsEmpty()) {
            status = early;
        } else {
            IVexorStatus* rawStatus = nullptr;
            try {
                CheckVexor(client->Status(ToBstr(disk), VARIANT_FALSE, ToBstr(revision.c_str()), VARIANT_TRUE,
                                          fromServer ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE,
                                          VARIANT_FALSE, &rawStatus));
            } catch (const com::_com_error&) {
                if (!fromServer || !ReplacedByOtherKind(client, onDisk, revision))
                    throw;
                gone = true;
                CheckVexor(client->Status(ToBstr(disk), VARIANT_FALSE, ToBstr(revision.c_str()), VARIANT_TRUE,
                                          VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, &rawStatus));
            }
            status.Attach(rawStatus);
        }
        early = nullptr;
        IVexorStringList* rawPaths = nullptr;
        CheckVexor(status->Paths(&rawPaths));
        IVexorStringListPtr paths(rawPaths, false);
        LONG count = 0;
        CheckVexor(paths->Count(&count));
        if (count == 0) {
            CLockHolder hold(ProviderLock);
            if (CSessionCache* cache = FindOpenCallCache(url))
                cache->StatusTexts[key];
            return true;
        }
        IVexorStatusTextMap* rawTexts = nullptr;
        CheckVexor(status->Texts(&rawTexts));
        IVexorStatusTextMapPtr texts(rawTexts, false);
        IVexorStatusEntryMap* rawEntries = nullptr;
        CheckVexor(status->Entries(&rawEntries));
        IVexorStatusEntryMapPtr entries(rawEntries, false);

        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(url);
        if (cache == nullptr)
            return true;
        auto& statusTexts = cache->StatusTexts[key];
        if (fromServer) {
            cache->ServerFetched.insert(key);
            cache->FolderRemoteChanges.erase(key);
        }
        // The client reports a folder's items in order and they are taken last first, so each
        // goes in right before the one taken before it.
        auto statusAt = statusTexts.end();
        for (LONG i = count; i >= 1; --i) {
            BSTR rawPath = nullptr;
            CheckVexor(paths->Item(i, &rawPath));
            com::_bstr_t heldPath(rawPath, false);
            // The reported path as FromBstr would read it, without a copy of it.
            const char* reported = rawPath != nullptr ? static_cast<const char*>(rawPath) : "";
            CStr text = ReadText(texts, rawPath);
            IVexorStatusEntry* rawEntry = nullptr;
            CheckVexor(entries->Item(rawPath, &rawEntry));
            IVexorStatusEntryPtr entry(rawEntry, false);
            LONG kind = 0;
            CheckVexor(entry->Kind(&kind));
            // The folder itself is not one of its files.
            if (std::strlen(reported) <= onDisk.size()) {
                if (fromServer)
                    cache->FolderRemoteChanges.insert_or_assign(key, RemoteChangeColumn(gone ? 6 : kind));
                continue;
            }
            CStr name(reported + onDisk.GetLength() + 1);
            FileStatus file = MakeFileStatus(text, kind, RevisionOf(entry));
            if (gone)
                MarkGoneFromRepository(file);
            statusAt = statusTexts.insert_or_assign(statusAt, name, std::move(file));
        }
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

std::vector<CStr> COrbelCvs::FetchTreeStatus(const char* path, std::map<CStr, bool, PathLess>* incomplete,
                                             IVexorStatusReader* alsoTo, bool* walked) {
    std::vector<CStr> fetched;
    if (walked != nullptr)
        *walked = false;
    const CStr root = NormalPath(CStr(path));
    const CStr url = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        if (FindOpenCallCache(url) == nullptr)
            return fetched;
    }
    CStr pinned;
    if (!IsControlled(root.c_str()) || !IsOnline(false, CStr()) || GetExternalsRevision(root.c_str(), pinned))
        return fetched;
    IVexorClientPtr client(Client);
    if (!client)
        return fetched;
    IVexorStatusWalkPtr walk(client);
    if (!walk)
        return fetched;
    TreeReader reader(root, alsoTo);
    // Externals are working copies of their own, each fetched by itself as before.
    if (FAILED(walk->WalkServerStatus(ToBstr(root.c_str()), VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE,
                                      &reader))) {
        // Each folder's own fetch still stands to be made.
        com::SetErrorInfo(0, nullptr);
        return fetched;
    }
    if (walked != nullptr)
        *walked = true;
    std::map<CStr, char, PathLess>& folders = reader.Folders;
    std::map<CStr, bool, PathLess>& cutOff = reader.CutOff;
    if (folders.count(root) == 0)
        return fetched;
    if (incomplete != nullptr)
        for (const auto& [folder, isCutOff] : cutOff)
            (*incomplete)[folder] = isCutOff;
    // A folder below the root that the repository deleted, or replaced by an item of another kind,
    // is marked alone, its items not; a status rooted at it, its target gone, would mark every item
    // in it and below it gone from the repository. They are marked so here, the folders in order
    // (each after the folder holding it).
    std::set<CStr, PathLess> gone;
    const auto withinGone = [&gone, &root](const CStr& folder) {
        for (CStr above = folder; above.size() > root.size(); above.resize(above.rfind('/')))
            if (gone.count(above) != 0)
                return true;
        return false;
    };
    for (auto& [folder, change] : folders) {
        if (folder == root)
            continue;
        if (withinGone(folder) || change == 'D' ||
            (change == 'R' && ReplacedByOtherKind(client, folder, CStr()))) {
            gone.insert(folder);
            change = RemoteChangeColumn(6);
        }
    }
    if (!gone.empty())
        for (auto& [folder, items] : reader.Statuses)
            if (gone.count(folder) != 0)
                for (auto& item : items)
                    MarkGoneFromRepository(item.second);

    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(url);
    if (cache == nullptr)
        return fetched;
    // A folder fetched from the server earlier in the burst keeps what that fetch stored, as a
    // fetch of its own would.
    std::erase_if(folders,
                  [cache](const auto& entry) { return cache->ServerFetched.count(entry.first) != 0; });
    for (const auto& [folder, change] : folders) {
        auto& texts = cache->StatusTexts[folder];
        cache->ServerFetched.insert(folder);
        cache->FolderRemoteChanges.insert_or_assign(folder, change);
        fetched.push_back(folder);
        const auto read = reader.Statuses.find(folder);
        if (read == reader.Statuses.end())
            continue;
        // What a local fetch stored earlier in the burst is kept where the walk says nothing of it.
        if (texts.empty())
            texts.swap(read->second);
        else
            for (auto& [name, status] : read->second)
                texts.insert_or_assign(name, std::move(status));
    }
    return fetched;
}

namespace {

// What the open call's cache keeps of the file at path, as text chosen by read; empty when nothing.
template <class Read> CStr CachedText(const CStr& projectUrl, const char* path, Read read) {
    CFilePath split(path);
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(projectUrl);
    if (cache == nullptr)
        return CStr();
    auto folder = cache->StatusTexts.find(NormalPath(split.GetFolder()));
    if (folder != cache->StatusTexts.end())
        if (auto found = folder->second.find(split.GetName()); found != folder->second.end())
            return read(found->second);
    return CStr();
}

} // namespace

bool COrbelCvs::GetStatusText(const char* path, CStr& text) {
    text = CachedText(GetProjectUrl(), path, [](const FileStatus& file) { return file.Extended; });
    return true;
}

bool COrbelCvs::GetExtendedStatusText(const char* path, CStr& text) {
    text = CachedText(GetProjectUrl(), path, [](const FileStatus& file) { return file.RevisionText(); });
    return true;
}
