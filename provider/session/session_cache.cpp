/*
 * Keeps and finds what a burst of calls learnt of a working copy, under keys brought to normal
 * form. MemoFor and FindText save repeated searches by holding pointers and an iterator into
 * StatusTexts and CheckoutNames, so Swap and ForgetPath reset the memo before they touch those
 * maps. Both also raise Forgets, which WalkProjectStatusOnce compares before and after its
 * unlocked walk to drop a result that may be out of date.
 */
#include "provider/session/session_cache.h"

#include "provider/core/filepath.h"

#include <iterator>
#include <string>
#include <utility>

// The result refers to either path or spare, so both must outlive it.
const CStr& NormalPathOf(const CStr& path, CStr& spare) {
    // A normal path with a separator is its own key; one without gains a "/" at the end.
    if (IsNormalText(path) && path.find('/') != CStr::npos)
        return path;
    spare = CFilePath(path).GetPath();
    return spare;
}

CStr NormalPath(const CStr& path) {
    CStr spare;
    return NormalPathOf(path, spare);
}

CStr NormalPath(CStr&& path) {
    if (IsNormalText(path) && path.find('/') != CStr::npos)
        return std::move(path);
    return CFilePath(path).GetPath();
}

bool SpeltInFolder(const CStr& path, const CStr& folder) {
    const size_t length = folder.size();
    // With folder "a/b", "a/b/c" passes; "a/b/" has no name after the separator, and "a/b/c/d"
    // lies a level too deep.
    return length != 0 && path.size() > length + 1 && path[length] == '/' &&
           path.compare(0, length, folder) == 0 && path.find('/', length + 1) == CStr::npos;
}

CStr FileStatus::RevisionText() const {
    return Revision == kNoRevision ? Extended : CStr(std::to_string(Revision));
}

CSessionCache::CSessionCache() {
    IKwCVSMultiEntity* entity = nullptr;
    // When this fails no entity is adopted, which is why ForgetPath tests FolderCache before using
    // it.
    if (CreateMultiEntity(&entity))
        FolderCache = RootPtr<IKwCVSMultiEntity>::Adopt(entity);
}

CSessionCache::~CSessionCache() = default;

void CSessionCache::Swap(CSessionCache& other) noexcept {
    Memo.Reset();
    other.Memo.Reset();
    StatusTexts.swap(other.StatusTexts);
    CheckoutNames.swap(other.CheckoutNames);
    ListedNames.swap(other.ListedNames);
    ServerFetched.swap(other.ServerFetched);
    FolderRemoteChanges.swap(other.FolderRemoteChanges);
    SessionValues.swap(other.SessionValues);
    RootPtr<IKwCVSMultiEntity> folders = std::move(FolderCache);
    FolderCache = std::move(other.FolderCache);
    other.FolderCache = std::move(folders);
    ExternalsCache.swap(other.ExternalsCache);
    PathFlags.swap(other.PathFlags);
    // Neither side holds what it held: a reader that ran meanwhile must not store into it.
    ++Forgets;
    ++other.Forgets;
}

void CSessionCache::SetPathFlags(const CStr& path, uint32_t set, uint32_t clear) {
    auto found = PathFlags.find(NormalPath(path));
    if (found == PathFlags.end()) {
        PathFlags.emplace(NormalPath(path), set);
        return;
    }
    // A word of 1 with set 2 and clear 1 becomes (1 | 2) & ~1 = 2; a bit given in both ends up
    // clear.
    found->second = (found->second | set) & ~clear;
}

bool CSessionCache::TestPathFlags(const CStr& path, uint32_t mask) const {
    CStr spare;
    auto found = PathFlags.find(NormalPathOf(path, spare));
    return found != PathFlags.end() && (found->second & mask) == mask;
}

CSessionCache::FolderMemo& CSessionCache::MemoFor(const CStr& key) {
    if (Memo.Key != key) {
        Memo.Reset();
        Memo.Key = key;
    }
    // Only what was missing is looked up again, since a fetch may have added the folder meanwhile.
    // A pointer once found stays good, because std::map does not move its entries when others are
    // inserted.
    if (Memo.Texts == nullptr) {
        auto found = StatusTexts.find(key);
        if (found != StatusTexts.end())
            Memo.Texts = &found->second;
    }
    if (Memo.Checkout == nullptr) {
        auto found = CheckoutNames.find(key);
        if (found != CheckoutNames.end())
            Memo.Checkout = &found->second;
    }
    if (!Memo.Fetched)
        Memo.Fetched = ServerFetched.count(key) != 0;
    return Memo;
}

CSessionCache::StatusMap::iterator CSessionCache::FolderMemo::FindText(const CStr& name) {
    const auto same = [&](StatusMap::iterator at) { return at->first == name; };
    if (HasLastText) {
        // After "a" was found, a request for the "b" that follows it is met by one comparison;
        // asking for "a" again takes two, and anything else goes to the tree search.
        const auto next = std::next(LastText);
        if (next != Texts->end() && same(next)) {
            LastText = next;
            return next;
        }
        if (same(LastText))
            return LastText;
    }
    const auto found = Texts->find(name);
    // A miss clears the flag, so LastText is not read while it holds no entry.
    HasLastText = found != Texts->end();
    if (HasLastText)
        LastText = found;
    return found;
}

void CSessionCache::ForgetPath(const CStr& path) {
    Memo.Reset();
    ++Forgets;
    CStr key = NormalPath(path);
    StatusTexts.erase(key);
    ListedNames.erase(key);
    ServerFetched.erase(key);
    FolderRemoteChanges.erase(key);
    CheckoutNames.erase(key);
    if (FolderCache)
        FolderCache->ForgetFolder(key.c_str());
}
