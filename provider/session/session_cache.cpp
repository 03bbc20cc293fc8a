#include "provider/session/session_cache.h"

#include "provider/core/filepath.h"

CStr NormalPath(const CStr& path) {
    return CFilePath(path).GetPath();
}

CSessionCache::CSessionCache() {
    IKwCVSMultiEntity* entity = nullptr;
    if (CreateMultiEntity(&entity))
        FolderCache = RootPtr<IKwCVSMultiEntity>::Adopt(entity);
}

CSessionCache::CSessionCache(const CSessionCache& other) = default;

// The renewal assigns a fresh cache over the record's: the maps are copied and the folder cache
// is shared with the fresh one.
CSessionCache& CSessionCache::operator=(const CSessionCache& other) = default;

CSessionCache::~CSessionCache() = default;

void CSessionCache::SetPathFlags(const CStr& path, uint32_t set, uint32_t clear) {
    auto found = PathFlags.find(NormalPath(path));
    if (found == PathFlags.end()) {
        PathFlags.emplace(NormalPath(path), set);
        return;
    }
    found->second = (found->second | set) & ~clear;
}

bool CSessionCache::TestPathFlags(const CStr& path, uint32_t mask) const {
    auto found = PathFlags.find(NormalPath(path));
    return found != PathFlags.end() && (found->second & mask) == mask;
}

void CSessionCache::ForgetPath(const CStr& path) {
    CStr key = NormalPath(path);
    StatusTexts.erase(key);
    ListedNames.erase(key);
    ServerFetched.erase(key);
    ExtendedTexts.erase(key);
    RevisionTexts.erase(key);
    CheckoutNames.erase(key);
    if (FolderCache)
        FolderCache->ForgetFolder(key.c_str());
}
