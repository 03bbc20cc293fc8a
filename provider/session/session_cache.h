// CSessionCache: what the provider learnt about a project's working copy during one burst of
// calls. Keys are paths in normal form ("/" separators, no trailing "/"), compared byte for
// byte as the file system compares them. Read and written under ProviderLock only, while a call of the
// project is open.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/iroot.h"
#include "provider/core/ordering.h"
#include "provider/core/session_value.h"
#include "provider/session/multi_entity.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// One svn:externals definition of a folder, in the older form: folder, optional revision, URL.
struct ExternalDef {
    CStr Dir;
    CStr Revision;
    CStr Url;
};

// What the status fetch keeps of a file: its 9-column status text, the rest of the client's text,
// and its revision. One record per file rather than one entry in each of three maps: a working
// copy's files number in the tens of thousands.
struct FileStatus {
    // Revision when the client knew none: the revision text is then the extended text.
    static constexpr int64_t kNoRevision = -1;

    CStr Text;
    CStr Extended;
    int64_t Revision = kNoRevision;

    // The file's revision as the provider shows it.
    CStr RevisionText() const;
};

class CSessionCache {
public:
    using StatusMap = std::map<CStr, FileStatus, PathLess>;
    // In the order of a stored list: the check-out list's names and the listing's keep it.
    using NameSet = std::set<CStr, ListedNameLess>;

    CSessionCache();
    // A renewal swaps (see Swap): a copy would share the folder cache and the memo's pointers.
    CSessionCache(const CSessionCache&) = delete;
    CSessionCache& operator=(const CSessionCache&) = delete;
    ~CSessionCache();

    // Exchanges everything with other; neither keeps its folder memo. A renewal swaps the old
    // contents out this way and frees them once the lock is left.
    void Swap(CSessionCache& other) noexcept;

    // Adds set, then removes clear; a path without a word gets set alone.
    void SetPathFlags(const CStr& path, uint32_t set, uint32_t clear);
    // The path has a word with every bit of mask.
    bool TestPathFlags(const CStr& path, uint32_t mask) const;
    // Drops the folder's status, listing and check-out names and its per-folder entity.
    void ForgetPath(const CStr& path);

    // Where the status query found the folder it looked at last, so that the files of one folder
    // look it up once: its entries in StatusTexts and CheckoutNames (null while there is none) and
    // whether ServerFetched holds it. Entries leave those maps only through ForgetPath or a renewal
    // (Swap), and both empty the memo.
    struct FolderMemo {
        FolderMemo() = default;
        // Its pointers are into this cache's maps: never copied.
        FolderMemo(const FolderMemo&) = delete;
        FolderMemo& operator=(const FolderMemo&) = delete;
        void Reset() {
            Key.Empty();
            Texts = nullptr;
            Checkout = nullptr;
            Fetched = false;
            HasLastText = false;
        }
        // The entry of name in Texts (not null), tried first right after the one found last: the
        // files of a folder are mostly asked about in order.
        StatusMap::iterator FindText(const CStr& name);

        CStr Key; // the folder's key exactly as it was asked for
        StatusMap* Texts = nullptr;
        NameSet* Checkout = nullptr;
        bool Fetched = false;
        bool HasLastText = false;
        StatusMap::iterator LastText;
    };
    // The memo of the folder `key` (a key as NormalPath gives it), what is still missing looked up
    // again.
    FolderMemo& MemoFor(const CStr& key);

    // Per folder, what the status fetch found of each file: its status text, extended text and
    // revision.
    std::map<CStr, StatusMap, PathLess> StatusTexts;
    std::map<CStr, NameSet, PathLess> CheckoutNames;
    std::map<CStr, NameSet, PathLess> ListedNames;
    NameSet ServerFetched;
    // Of each folder in ServerFetched, the remote change of the folder itself (column 8 of a
    // file's text): not blank when its properties changed or items were added to it or deleted.
    std::map<CStr, char, PathLess> FolderRemoteChanges;
    SessionValueMap SessionValues;
    RootPtr<IKwCVSMultiEntity> FolderCache;
    std::map<CStr, std::vector<ExternalDef>, PathLess> ExternalsCache;
    std::map<CStr, uint32_t, PathLess> PathFlags;
    // Counts the folders forgotten and the swaps: a reader of the working copy that ran without
    // the lock learns whether what it read may have been changed since.
    uint64_t Forgets = 0;

private:
    FolderMemo Memo;
};

// Path flag bits.
inline constexpr uint32_t kPathControlled = 1;
inline constexpr uint32_t kPathNotControlled = 2;
inline constexpr uint32_t kPathPrepareFailed = 4;

// The normal form of a path: CFilePath's.
CStr NormalPath(const CStr& path);
// The same, path itself when it is its own normal form, as most are: `spare` holds it otherwise.
const CStr& NormalPathOf(const CStr& path, CStr& spare);
// The same, taking path over when it is normal already.
CStr NormalPath(CStr&& path);
// Whether path is spelt, byte for byte, as an item right in folder.
bool SpeltInFolder(const CStr& path, const CStr& folder);
