// The renamed files: pruned so a renamed folder stands for its contents; each checked one goes
// back to its old name, is moved through the working copy and committed with its new name.
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/dialogs/move_tree.h"
#include "provider/session/change_queues.h"
#include "provider/session/versioned_folder.h"

#include <vector>

namespace {

bool StartsWith(const CStr& text, const CStr& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Under ProviderLock: the folder and every folder above it that the watcher does not know yet.
void KnowFolderAndParents(CStr folder) {
    while (!folder.empty() && KnownPaths.count(folder) == 0) {
        KnownPaths.insert(folder);
        const CStr parent = CFilePath(folder).GetFolder();
        if (parent == folder)
            break;
        folder = parent;
    }
}

// Under ProviderLock: known paths below the old folder now live below the new one. The paths are
// chosen first, so none is rewritten twice.
void MoveKnownPathsBelow(const CStr& oldFolder, const CStr& newFolder) {
    const CStr inside = oldFolder + "/";
    std::vector<CStr> moving;
    for (const CStr& path : KnownPaths)
        if (StartsWith(path, inside))
            moving.push_back(path);
    for (const CStr& path : moving) {
        KnownPaths.erase(path);
        KnownPaths.insert(newFolder + path.substr(oldFolder.size()));
    }
}

} // namespace

CRenamedChooserDlg::CRenamedChooserDlg(CWnd* parent) : CChooserDlg(IDD_RENAMED_CHOOSER, parent) {}

const char* CRenamedChooserDlg::Caption() const {
    return "Rename file(s)";
}

const char* CRenamedChooserDlg::Question() const {
    return "was renamed. Should this rename will be applied to SVN.";
}

void CRenamedChooserDlg::BuildList() {
    for (auto it = RenamedMap.begin(); it != RenamedMap.end(); ++it) {
        const CStr oldInside = it->first + "/";
        const CStr newInside = it->second + "/";
        for (auto later = std::next(it); later != RenamedMap.end();) {
            if (StartsWith(later->first, oldInside) && StartsWith(later->second, newInside))
                later = RenamedMap.erase(later);
            else
                ++later;
        }
    }
    for (const auto& [oldPath, newPath] : RenamedMap) {
        NewPathByOld[oldPath] = newPath;
        AddItem(oldPath, oldPath + "  -->>  " + newPath);
    }
}

void CRenamedChooserDlg::ApplyChoices() {
    std::map<CStr, CStrList> byFolder;
    for (const auto& [oldPath, item] : ItemByPath) {
        if (IsChecked(oldPath)) {
            byFolder[CFilePath(oldPath).GetFolder()].push_back(oldPath);
        } else {
            // Left at its new name; the watcher follows the old one again.
            CLockHolder hold(ProviderLock);
            KnownPaths.insert(oldPath);
        }
    }
    for (const auto& [folder, oldPaths] : byFolder) {
        OpenProjectOf(folder);
        CStrList committed;
        for (const CStr& oldPath : oldPaths) {
            const CStr& newPath = NewPathByOld[oldPath];
            MoveTree(newPath, oldPath);
            const CStr newFolder = CFilePath(newPath).GetFolder();
            if (!IsVersionedFolder(nullptr, newFolder)) {
                Context->EnsureControlled(newFolder.c_str(), true, true);
                CLockHolder hold(ProviderLock);
                KnowFolderAndParents(newFolder);
            }
            // Today's working copies move a folder at once: whether it was one is seen before.
            const CFilePath old(oldPath);
            const bool folderMoved = old.Exists() && old.IsFolder();
            if (!Context->Rename(oldPath.c_str(), newPath.c_str()))
                continue;
            {
                CLockHolder hold(ProviderLock);
                KnownPaths.erase(oldPath);
                KnownPaths.insert(newPath);
            }
            committed.push_back(oldPath);
            committed.push_back(newPath);
            if (folderMoved) {
                if (old.Exists() && old.IsFolder())
                    Context->GetFolder(oldPath.c_str(), true);
                CLockHolder hold(ProviderLock);
                MoveKnownPathsBelow(oldPath, newPath);
            }
        }
        if (!committed.empty() && !Context->Checkin(committed, Comment().c_str(), false, false))
            WriteError(GetLastErrorText().c_str());
        CloseProject();
    }
    // Dealt with, whatever came of it: a later showing must not offer them again, since moving
    // one back a second time would strand it.
    CLockHolder hold(ProviderLock);
    for (const auto& [oldPath, newPath] : NewPathByOld) {
        auto queued = RenamedMap.find(oldPath);
        if (queued != RenamedMap.end() && queued->second == newPath)
            RenamedMap.erase(queued);
    }
}

void CRenamedChooserDlg::EmptyQueues() {
    IgnoreSet.clear();
    RenamedMap.clear();
}
