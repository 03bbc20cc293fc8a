// The folder update and the working-copy preparation. Today's working copies keep one
// administrative folder at their root, so a folder becomes a working copy by a check-out into
// place (files already there are kept, as local changes where they differ) or, inside a working
// copy, by joining its parent; a nested working-copy root is made only where svn:externals puts one.
#include "provider/session/wc_prepare.h"

#include "provider/core/filepath.h"
#include "provider/core/linked_folder.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/url_text.h"
#include "provider/session/listings.h"
#include "provider/session/project_record.h"
#include "provider/session/update_reach.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

CStr WithoutTrailingSlash(CStr text) {
    while (!text.IsEmpty() && text.back() == '/')
        text.pop_back();
    return text;
}

IVexorStringListPtr NewStringList() {
    IVexorStringListPtr list;
    CheckVexor(list.CreateInstance(CLSID_VexorStringList));
    return list;
}

IVexorClient3Ptr ThirdInterface(IVexorClient* client) {
    if (client == nullptr)
        com::_com_issue_error(E_POINTER);
    IVexorClient3Ptr third;
    if (FAILED(client->QueryInterface(IVexorClient3::ComInterfaceId, reinterpret_cast<void**>(&third))) ||
        !third)
        com::_com_issue_error(E_POINTER);
    return third;
}

// The topmost folder of path that does not exist yet: what CreateFolder will make. Empty when
// the path exists.
CStr FirstMissingFolder(const CFilePath& target) {
    CStr missing;
    CFilePath walker = target;
    while (!walker.GetName().IsEmpty() && !walker.Exists()) {
        missing = walker.GetPath();
        walker.SetPath(walker.GetFolder().c_str());
    }
    return missing;
}

// What AdjustFolder answers when the parent's revision has no such folder (SVN_ERR_WC_PATH_NOT_FOUND).
constexpr int kRepositoryLacksFolder = 155010;

// svn_wc_notify_update_skip_obstruction, and svn_node_dir.
constexpr LONG kSkippedForObstruction = 42;
constexpr LONG kFolderKind = 2;

// Whether first comes before second in the repository's listing: folder by folder, names in order.
bool ListedBefore(const CStr& first, const CStr& second) {
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    if (at == first.size() || at == second.size())
        return first.size() < second.size();
    if (first[at] == '/' || second[at] == '/')
        return first[at] == '/';
    return static_cast<unsigned char>(first[at]) < static_cast<unsigned char>(second[at]);
}

// The folders below root that an update skipped because a working copy of its own stands where the
// repository brought a folder, in the repository's listing order.
std::vector<CStr> SkippedWorkingCopies(IVexorNotifyList* notes, const CStr& root) {
    std::vector<CStr> skipped;
    LONG count = 0;
    if (notes == nullptr || FAILED(notes->Count(&count)))
        return skipped;
    for (LONG i = 1; i <= count; ++i) {
        IVexorNotifyInfo* raw = nullptr;
        if (FAILED(notes->Item(i, &raw)) || raw == nullptr)
            continue;
        IVexorNotifyInfoPtr info(raw, false);
        LONG action = -1, kind = -1;
        if (FAILED(info->Action(&action)) || action != kSkippedForObstruction || FAILED(info->Kind(&kind)) ||
            kind != kFolderKind)
            continue;
        BSTR rawPath = nullptr;
        if (FAILED(info->Path(&rawPath)))
            continue;
        com::_bstr_t held(rawPath, false);
        CStr path = FromBstr(rawPath);
        if (path != root && IsSubPath(root, path))
            skipped.push_back(std::move(path));
    }
    std::sort(skipped.begin(), skipped.end(), ListedBefore);
    return skipped;
}

} // namespace

bool SameUrl(const CStr& first, const CStr& second) {
    return WithoutTrailingSlash(DecodedUrl(first)) == WithoutTrailingSlash(DecodedUrl(second));
}

bool COrbelCvs::UrlOfWorkingCopyPath(const char* path, CStr& url) {
    url.Empty();
    if (path == nullptr || *path == '\0') {
        SetLastErrorText(Tr("Can't get SVN URL for empty path"));
        return false;
    }
    if (!IsControlled(path)) {
        SetLastErrorText(CStr(Tr("Path is not controlled: ")) + path);
        return false;
    }
    try {
        IVexorClient3Ptr third = ThirdInterface(Client);
        BSTR raw = nullptr;
        CheckVexor(third->UrlFromPath(ToBstr(CFilePath(path).GetPath().c_str()), &raw));
        com::_bstr_t held(raw, false);
        url = FromBstr(raw);
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::GetFolder(const char* folder, bool recursive) {
    const CFilePath path(folder);
    const CStr key = path.GetPath();
    {
        CLockHolder hold(ProviderLock);
        if (CSessionCache* cache = FindOpenCallCache(GetProjectUrl()))
            cache->ForgetPath(key);
    }
    if (!EnsureControlled(key.c_str(), false, true))
        return false;
    if (!IsFolderOrLinkIntoWorkingCopy(*this, path)) {
        SetLastErrorText(Tr("Update folder called for nonfolder path"));
        return false;
    }
    if (Output)
        Output->WriteStatus((CStr(Tr("Updating folder: ")) + folder).c_str());
    CStr revision;
    GetRevision(revision);
    try {
        IVexorStringListPtr targets = NewStringList();
        CheckVexor(targets->Add(ToBstr(key.c_str())));
        // The folder's own update alone brings every folder the repository lists below it.
        bool wholeByRoot = false;
        if (recursive) {
            // The folder's own recursive update brings every folder the repository holds below it,
            // unless the working copy leaves some out (excluded, or kept at a lesser depth). Only
            // then are the folders the repository lists targets as well, but for those the
            // folder's update reaches whole: a target each would cost a report (and a connection)
            // more. The local reads run while the repository lists the folder's own entries, which
            // tells that the folder is there.
            std::future<bool> nothingLeftOut = NothingLeftOutBeside(key);
            ListingEntry root;
            if (!ListRepositoryFolder(key.c_str(), root, false))
                return false;
            wholeByRoot = nothingLeftOut.get();
            if (!wholeByRoot) {
                std::future<std::set<CStr>> reach = FoldersUpdatedWithRootBeside(key);
                root = ListingEntry();
                if (!ListRepositoryFolder(key.c_str(), root, true))
                    return false;
                CStrList folders;
                CollectListedFolders(key.c_str(), root, folders);
                const std::set<CStr> reached = reach.get();
                for (const CStr& sub : folders) {
                    if (sub.size() > key.size() && reached.count(CStr(sub.substr(key.size() + 1))) != 0)
                        continue;
                    CheckVexor(targets->Add(ToBstr(sub.c_str())));
                }
            }
        }
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorNotifyList* rawNotes = nullptr;
        CheckVexor(client->Update(targets, ToBstr(revision.c_str()), recursive ? VARIANT_TRUE : VARIANT_FALSE,
                                  VARIANT_FALSE, &rawNotes));
        IVexorNotifyListPtr notes(rawNotes, false);
        if (wholeByRoot) {
            // A listed folder where a working copy of its own stands is a target of its own, which
            // updates that working copy; the folder's update only skips it.
            std::vector<CStr> skipped = SkippedWorkingCopies(notes, key);
            if (!skipped.empty()) {
                IVexorStringListPtr more = NewStringList();
                for (const CStr& path : skipped)
                    CheckVexor(more->Add(ToBstr(path.c_str())));
                IVexorNotifyList* moreNotes = nullptr;
                CheckVexor(
                    client->Update(more, ToBstr(revision.c_str()), VARIANT_TRUE, VARIANT_FALSE, &moreNotes));
                IVexorNotifyListPtr held(moreNotes, false);
            }
        }
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::PrepareWorkingCopy(const char* url, const char* folder) {
    if (!PrepareInPlace(url, folder))
        return false;
    CLockHolder hold(ProviderLock);
    if (CSessionCache* cache = FindOpenCallCache(GetProjectUrl()))
        cache->SetPathFlags(CStr(folder), kPathControlled, kPathNotControlled);
    return true;
}

bool COrbelCvs::PrepareInPlace(const char* givenUrl, const char* folder) {
    // Callers pass what the user or the environment typed: "\" separators, a local path.
    const CStr url = WithoutTrailingSlash(NormalizeUrl(givenUrl != nullptr ? givenUrl : ""));
    const CFilePath target(folder);
    const CStr targetPath = target.GetPath();
    const CStr createdTop = FirstMissingFolder(target);
    if (!target.CreateFolder()) {
        SetLastErrorText(CStr(Tr("Cannot create local directory:")) + targetPath);
        return false;
    }
    // A failure removes what this call made and nothing else: folders that were there before,
    // and whatever they held, stay as they were.
    auto undoCreated = [&createdTop] {
        if (!createdTop.IsEmpty())
            RemoveFolderTree(createdTop.c_str());
    };
    CStr revision;
    GetRevision(revision);
    const bool targetVersioned = IsVersionedFolder(Client, targetPath);
    // The nearest versioned folder above the target: a working copy the target lies in.
    CStr enclosing;
    if (!targetVersioned) {
        for (CFilePath up(target.GetFolder()); !up.GetName().IsEmpty(); up.SetPath(up.GetFolder().c_str())) {
            if (IsVersionedFolder(Client, up.GetPath())) {
                enclosing = up.GetPath();
                break;
            }
        }
    }
    try {
        if (enclosing.IsEmpty()) {
            CheckoutInPlace(url, targetPath, revision);
        } else {
            CStr enclosingUrl;
            if (!UrlOfWorkingCopyPath(enclosing.c_str(), enclosingUrl)) {
                undoCreated();
                return false;
            }
            const CStr relative = targetPath.Mid(enclosing.GetLength() + 1);
            ExternalDef def;
            CStr propertyFolder, rest;
            // The client's URL is escaped and the local names are not: they are escaped to join it.
            if (SameUrl(enclosingUrl + "/" + EncodedUrlPath(relative), url)) {
                // The target's own place in the working copy: the folder below the versioned one
                // joins it with all it holds, files already there kept.
                int slash = relative.Find('/');
                CStr joining = enclosing + "/" + (slash < 0 ? relative : relative.Left(slash));
                JoinWorkingCopy(joining, enclosing, revision);
            } else if (FindExternalDef(targetPath.c_str(), def, propertyFolder, rest) &&
                       !propertyFolder.IsEmpty() && rest.IsEmpty() && SameUrl(def.Url, url)) {
                // The very folder svn:externals puts a working copy of its own in.
                CheckoutInPlace(url, targetPath, revision);
            } else {
                SetLastErrorText(
                    CStr(Tr("A folder inside a working copy can hold another working copy only as "
                            "svn:externals: ")) +
                    targetPath);
                undoCreated();
                return false;
            }
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        undoCreated();
        return false;
    }
    if (!IsControlled(folder)) {
        SetLastErrorText(CStr(Tr("Cannot create local directory:")) + targetPath);
        undoCreated();
        return false;
    }
    CacheFolderListing(folder);
    return true;
}

void COrbelCvs::JoinWorkingCopy(const CStr& folder, const CStr& parent, const CStr& revision) {
    IVexorClient3Ptr third = ThirdInterface(Client);
    HRESULT hr = third->AdjustFolder(ToBstr(folder.c_str()));
    if (VexorSvnErrorFromHresult(hr) != kRepositoryLacksFolder) {
        CheckVexor(hr);
        return;
    }
    // The folder is newer than the parent's revision: the parent's own level is brought to the
    // session's revision first (its files merged with local changes, sub-folders untouched).
    IVexorStringListPtr targets = NewStringList();
    CheckVexor(targets->Add(ToBstr(parent.c_str())));
    IVexorNotifyList* rawNotes = nullptr;
    CheckVexor(third->Update(targets, ToBstr(revision.c_str()), VARIANT_FALSE, VARIANT_FALSE, &rawNotes));
    IVexorNotifyListPtr notes(rawNotes, false);
    CheckVexor(third->AdjustFolder(ToBstr(folder.c_str())));
}

void COrbelCvs::CheckoutInPlace(const CStr& url, const CStr& folder, const CStr& revision) {
    IVexorClientPtr client(Client);
    if (!client)
        com::_com_issue_error(E_POINTER);
    IVexorStringListPtr pair = NewStringList();
    CheckVexor(pair->Add(ToBstr(url.c_str())));
    CheckVexor(pair->Add(ToBstr(folder.c_str())));
    // The whole tree at once: files already on disk are kept, and the root gets the full depth,
    // so later updates bring new sub-folders too.
    CheckVexor(client->Checkout(pair, ToBstr(revision.c_str()), ToBstr(revision.c_str()), VARIANT_TRUE,
                                VARIANT_FALSE));
}
