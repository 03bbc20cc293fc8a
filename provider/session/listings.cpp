// What the repository holds in a folder: the listing tree of one List call, the per-burst cache of
// each folder's names, and the environment's file list built from them.
#include "provider/session/listings.h"

#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/project_record.h"
#include "provider/session/vexor_calls.h"

#include <map>

namespace {

// A node found again by the child indexes that lead to it from the root: unlike a pointer, that
// stays valid while vectors anywhere in the tree grow.
using NodeRoute = std::vector<size_t>;

// An empty route gives root itself. The reference is good only until a vector on the way to the
// node grows.
ListingEntry& NodeAt(ListingEntry& root, const NodeRoute& route) {
    ListingEntry* node = &root;
    for (size_t index : route)
        node = &node->Children[index];
    return *node;
}

} // namespace

// Folders end in "/" and must come before what they hold. With an empty root, "a/" becomes child 0
// and is filed under the route {0}; "a/b.txt" then looks up "a/", follows {0} and adds "b.txt"
// there. Names without a slash inside go right under root.
bool BuildListingTree(const std::vector<CStr>& items, ListingEntry& root) {
    std::map<CStr, NodeRoute> folders;
    for (const CStr& item : items) {
        if (item.IsEmpty())
            continue;
        const bool isFolder = item.back() == '/';
        // A second node for the same folder would split its children; repeated files are not
        // filtered.
        if (isFolder && folders.count(item) != 0)
            continue;
        CStr bare = isFolder ? item.Left(item.GetLength() - 1) : item;
        int slash = bare.ReverseFind('/');
        NodeRoute parentRoute;
        ListingEntry entry;
        entry.IsFolder = isFolder;
        if (slash < 0) {
            entry.Name = bare;
        } else {
            auto parent = folders.find(bare.Left(slash + 1));
            if (parent == folders.end()) {
                // A folder whose parent was not listed fails the whole build, with the nodes added
                // so far left in root, while such a file is only left out.
                if (isFolder)
                    return false;
                continue;
            }
            parentRoute = parent->second;
            entry.Name = bare.Mid(slash + 1);
        }
        ListingEntry& parentNode = NodeAt(root, parentRoute);
        parentNode.Children.push_back(std::move(entry));
        if (isFolder) {
            // parentNode is still valid: the push grew its own Children, not the vector it lives
            // in. The third child of the folder at {0} gets the route {0, 2}.
            parentRoute.push_back(parentNode.Children.size() - 1);
            folders.emplace(item, std::move(parentRoute));
        }
    }
    return true;
}

// Goes depth first and gives files only, so an empty folder leaves nothing in out.
void CollectListedFilePaths(const CStr& folder, const ListingEntry& entry, std::vector<CStr>& out) {
    for (const ListingEntry& child : entry.Children) {
        CStr path = folder + "/" + child.Name;
        if (child.IsFolder)
            CollectListedFilePaths(path, child, out);
        else
            out.push_back(path);
    }
}

// A folder comes before its subfolders in out.
void CollectListedFolderPaths(const CStr& path, const ListingEntry& entry, std::vector<CStr>& out) {
    for (const ListingEntry& child : entry.Children) {
        if (!child.IsFolder)
            continue;
        CStr sub = path + "/" + child.Name;
        out.push_back(sub);
        CollectListedFolderPaths(sub, child, out);
    }
}

// All items are gathered before the tree is built, so a failed client call leaves root untouched
// and sets the error text. A false from BuildListingTree sets no text here.
bool COrbelCvs::ListRepositoryFolder(const char* url, ListingEntry& root, bool recursive) {
    CStr revision;
    GetRevision(revision);
    std::vector<CStr> items;
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorStringList* rawList = nullptr;
        CheckVexor(client->List(ToBstr(url), ToBstr(revision.c_str()), ToBstr(revision.c_str()),
                                recursive ? VARIANT_TRUE : VARIANT_FALSE, &rawList));
        // Passing false takes over the reference List handed out without adding one, so it is
        // released once.
        IVexorStringListPtr list(rawList, false);
        LONG count = 0;
        CheckVexor(list->Count(&count));
        // The client's list counts from 1.
        for (LONG i = 1; i <= count; ++i) {
            BSTR item = nullptr;
            CheckVexor(list->Item(i, &item));
            // Takes over the string without copying it, so it is freed at the end of each round,
            // also when a later step throws.
            com::_bstr_t held(item, false);
            items.push_back(FromBstr(item));
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return BuildListingTree(items, root);
}

bool COrbelCvs::FetchFileList(const char* url, ListingEntry& listing) {
    return ListRepositoryFolder(url, listing, false);
}

// ProviderLock is not held by this function while the server is asked, so the cache is looked up
// anew after each gap instead of keeping a pointer to it.
void COrbelCvs::CacheFolderListing(const char* folder) {
    const CStr key = CFilePath(folder).GetPath();
    const CStr projectUrl = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(projectUrl);
        if (cache == nullptr || cache->ListedNames.count(key) != 0)
            return;
    }
    CStr url;
    if (!EnsureControlled(folder, false, false) || !UrlOfWorkingCopyPath(folder, url))
        return;
    {
        // Another thread may have listed the folder while the lock was free; this second look
        // saves a needless server call.
        CLockHolder hold(ProviderLock);
        CSessionCache* cache = FindOpenCallCache(projectUrl);
        if (cache != nullptr && cache->ListedNames.count(key) != 0)
            return;
    }
    if (Output)
        Output->WriteStatus((CStr(Tr("Fetching file list for: ")) + folder).c_str());
    ListingEntry root;
    ListRepositoryFolder(url.c_str(), root, false);
    CLockHolder hold(ProviderLock);
    if (CSessionCache* cache = FindOpenCallCache(projectUrl)) {
        // The entry is made even when there are no children, so an empty folder also counts as
        // listed and is not fetched again from this cache.
        auto& names = cache->ListedNames[key];
        for (const ListingEntry& child : root.Children)
            names.insert(child.IsFolder ? CStr(child.Name + "/") : child.Name);
    }
}

// A recursive call asks the server directly, past the cache, and gives files only. Otherwise the
// names come from the cache, subfolders included with their "/", and without fetch only those an
// earlier call left there. Paths are added to entries, which is not cleared; being offline is the
// only case that returns false.
bool COrbelCvs::PopulateList(const char* folder, CStrList& entries, bool fetch, bool recursive) {
    if (!IsOnline(false, GetProjectUrl())) {
        SetLastErrorText(Tr("Not available offline"));
        return false;
    }
    if (recursive) {
        CStr url;
        if (EnsureControlled(folder, false, false) && UrlOfWorkingCopyPath(folder, url)) {
            if (Output)
                Output->WriteStatus((CStr(Tr("Fetching file list for: ")) + folder).c_str());
            ListingEntry root;
            ListRepositoryFolder(url.c_str(), root, true);
            CollectListedFiles(folder, root, entries);
        }
        return true;
    }
    if (fetch)
        CacheFolderListing(folder);
    // Must be the same form of the path that CacheFolderListing files the names under, or the
    // lookup misses.
    const CStr key = CFilePath(folder).GetPath();
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(GetProjectUrl());
    if (cache == nullptr)
        return true;
    auto found = cache->ListedNames.find(key);
    if (found == cache->ListedNames.end())
        return true;
    // Paths handed back to the environment keep "/" separators.
    for (const CStr& name : found->second) {
        CStr path = found->first + "/" + name;
        if (path.Find(".vsscc") < 0)
            entries.push_back(path);
    }
    return true;
}

void COrbelCvs::CollectListedFiles(const char* folder, const ListingEntry& entry, CStrList& out) {
    CollectListedFilePaths(CFilePath(folder).GetPath(), entry, out);
}

// Uses path as given, where CollectListedFiles first passes its folder through CFilePath.
void COrbelCvs::CollectListedFolders(const char* path, const ListingEntry& entry, CStrList& out) {
    CollectListedFolderPaths(CStr(path), entry, out);
}
