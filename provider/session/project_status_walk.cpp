#include "provider/session/project_status_walk.h"

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/session/project_record.h"
#include "provider/session/status_columns.h"
#include "provider/session/vexor_calls.h"

#include <cstring>
#include <map>
#include <utility>

namespace {

// svn_wc_status_kind and svn_node_kind_t / svn_depth_t values the walk's folders are judged by.
constexpr LONG kStatusNormal = 3, kStatusAdded = 4, kStatusDeleted = 6, kStatusReplaced = 7,
               kStatusModified = 8;
constexpr LONG kNodeFolder = 2;
constexpr LONG kDepthInfinity = 3;

// Whether the walk reports the folder's items exactly as a status of that folder alone would: a
// versioned folder of this working copy, on disk as recorded, gone through to its whole depth.
// Anything else (missing, obstructed, in conflict, external, sparse) is fetched on its own.
bool ReportedWhole(const VexorStatusItem& item) {
    if (!item.Versioned || item.NodeKind != kNodeFolder || item.Depth != kDepthInfinity)
        return false;
    switch (item.NodeStatus) {
    case kStatusNormal:
    case kStatusAdded:
    case kStatusDeleted:
    case kStatusReplaced:
    case kStatusModified:
        return true;
    default:
        return false;
    }
}

// Gathers the walk's items into per-folder maps, as each folder's own fetch would store them.
class FolderGatherer final : public IVexorStatusReader {
public:
    HRESULT Item(const VexorStatusItem& item) override {
        try {
            const char* path = item.Path;
            const char* slash = std::strrchr(path, '/');
            if (ReportedWhole(item))
                whole_[NormalPath(path)];
            if (slash == nullptr || slash == path)
                return S_OK;
            const size_t folderLength = static_cast<size_t>(slash - path);
            if (current_ == nullptr || currentFolder_.size() != folderLength ||
                std::memcmp(currentFolder_.data(), path, folderLength) != 0) {
                currentFolder_.assign(path, folderLength);
                current_ = &folders_[NormalPath(currentFolder_)];
            }
            // The revision as a fetch of the folder reads it from the item's result object.
            int64_t revision = FileStatus::kNoRevision;
            if (item.Revision >= 0)
                revision = item.Revision;
            else if (item.Versioned)
                revision = static_cast<uint32_t>(item.ChangedRevision);
            CStr name(slash + 1);
            const size_t before = current_->size();
            auto at =
                current_->try_emplace(current_->end(), name, MakeFileStatus(item.Text, item.Kind, revision));
            if (current_->size() == before) {
                // Two names that differ in letter case only: a folder's own fetch keeps the name
                // reported last with the status reported first.
                auto node = current_->extract(at);
                node.key() = std::move(name);
                current_->insert(std::move(node));
            }
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // The folders reported whole, each with what was reported in it; the gatherer is emptied.
    std::map<CStr, CSessionCache::StatusMap, PathLess> TakeWholeFolders() {
        std::map<CStr, CSessionCache::StatusMap, PathLess> whole;
        for (auto& [folder, unused] : whole_) {
            auto found = folders_.find(folder);
            whole.emplace(folder,
                          found != folders_.end() ? std::move(found->second) : CSessionCache::StatusMap());
        }
        folders_.clear();
        current_ = nullptr;
        return whole;
    }

private:
    std::map<CStr, CSessionCache::StatusMap, PathLess> folders_;
    std::map<CStr, bool, PathLess> whole_;
    CStr currentFolder_;
    CSessionCache::StatusMap* current_ = nullptr;
};

} // namespace

void ExpectProjectStatusWalk(const CStr& url, const CStr& root) {
    if (CProjectRecord* record = FindProjectRecord(url))
        record->StatusWalkRoot = root.IsEmpty() ? CStr() : NormalPath(root);
}

void WalkProjectStatusOnce(IVexorClient* client, const CStr& url, const CStr& folder,
                           const std::function<bool()>& online) {
    CStr root;
    uint64_t forgets = 0;
    {
        CLockHolder hold(ProviderLock);
        CProjectRecord* record = FindProjectRecord(url);
        CSessionCache* cache = FindOpenCallCache(url);
        if (record == nullptr || cache == nullptr || record->StatusWalkRoot.IsEmpty() ||
            !IsSubPath(record->StatusWalkRoot, folder))
            return;
        root = std::move(record->StatusWalkRoot);
        record->StatusWalkRoot.Empty();
        forgets = cache->Forgets;
    }
    if (client == nullptr || !online())
        return;
    IVexorStatusWalkPtr walk(client);
    if (!walk)
        return;
    FolderGatherer gatherer;
    if (FAILED(walk->WalkStatus(ToBstr(root.c_str()), VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE, &gatherer)))
        return;
    auto whole = gatherer.TakeWholeFolders();
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(url);
    // A folder forgotten meanwhile was changed after the walk may have read it.
    if (cache == nullptr || cache->Forgets != forgets)
        return;
    for (auto& [key, statuses] : whole)
        // What a fetch of the folder stored meanwhile is at least as new.
        cache->StatusTexts.try_emplace(key, std::move(statuses));
}
