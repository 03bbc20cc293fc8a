// The renamed files: pruned so a renamed folder stands for its contents; each checked one goes
// back to its old name, is moved through the working copy and committed with its new name.
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/dialogs/move_tree.h"
#include "provider/operations/rename_revision.h"
#include "provider/session/change_queues.h"
#include "provider/session/checkout_list.h"
#include "provider/session/versioned_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Whether anything, a link included, stands at path.
bool IsPresent(const CStr& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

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

// Under ProviderLock: a listed rename leaves the queue with the renames inside it when it moved a
// folder. An entry of the old name with another new name is news the question did not show.
void ForgetListedRename(const CStr& oldPath, const CStr& newPath) {
    auto queued = RenamedMap.find(oldPath);
    if (queued != RenamedMap.end() && queued->second == newPath)
        RenamedMap.erase(queued);
    const CStr oldInside = oldPath + "/";
    const CStr newInside = newPath + "/";
    for (auto it = RenamedMap.lower_bound(oldInside);
         it != RenamedMap.end() && StartsWith(it->first, oldInside);) {
        if (StartsWith(it->second, newInside))
            it = RenamedMap.erase(it);
        else
            ++it;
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
    CStrList checked;
    for (const auto& [oldPath, item] : ItemByPath) {
        if (IsChecked(oldPath)) {
            checked.push_back(oldPath);
        } else {
            // Left at its new name; the watcher follows the old one again.
            CLockHolder hold(ProviderLock);
            KnownPaths.insert(oldPath);
        }
    }
    // All checked items are put back in one order, whatever their folders: in a chain across
    // folders one item's new name is the next one's old name. Each working copy then takes its
    // moves and one commit of them all, since a move's two halves reach the repository together.
    std::map<CStr, CStrList> byWorkingCopy;
    for (const CStr& oldPath : MoveBackInTurn(checked)) {
        const CStr folder = CFilePath(oldPath).GetFolder();
        CStr root;
        if (!FindWorkingCopyRoot(nullptr, folder, root))
            root = folder;
        byWorkingCopy[root].push_back(oldPath);
    }
    for (const auto& [root, movedBack] : byWorkingCopy) {
        OpenProjectOf(root);
        // The working copy takes the moves the other way round: each new name is free in it by
        // the time a file is moved there (in a chain a -> b, b -> c, b goes to c first).
        CStrList committed;
        std::vector<std::pair<CStr, CStr>> moves;
        for (auto oldPath = movedBack.rbegin(); oldPath != movedBack.rend(); ++oldPath) {
            if (!RenameInWorkingCopy(*oldPath))
                continue;
            committed.push_back(*oldPath);
            committed.push_back(NewPathByOld[*oldPath]);
            moves.emplace_back(*oldPath, NewPathByOld[*oldPath]);
        }
        if (!committed.empty() && !Context->Checkin(committed, Comment().c_str(), false, false)) {
            WriteError(GetLastErrorText().c_str());
            UndoMoves(moves);
        }
        CloseProject();
    }
    // Dealt with: a later showing must not offer them again, since moving one back a second time
    // would strand it. What failed stays, to be asked about again.
    CLockHolder hold(ProviderLock);
    for (const auto& [oldPath, newPath] : NewPathByOld) {
        auto queued = RenamedMap.find(oldPath);
        if (queued != RenamedMap.end() && queued->second == newPath)
            RenamedMap.erase(queued);
    }
    for (const auto& [oldPath, newPath] : OfferAgain)
        RenamedMap[oldPath] = newPath;
}

CStrList CRenamedChooserDlg::MoveBackInTurn(const CStrList& oldPaths) {
    CStrList pending = oldPaths;
    CStrList moved;
    while (!pending.empty()) {
        // An item waits while another's new name sits on its old one: that one goes back first.
        auto next = std::find_if(pending.begin(), pending.end(), [&](const CStr& oldPath) {
            return std::none_of(pending.begin(), pending.end(),
                                [&](const CStr& other) { return NewPathByOld[other] == oldPath; });
        });
        // In a ring none can go first; the checks below then skip them.
        if (next == pending.end())
            next = pending.begin();
        const CStr oldPath = *next;
        pending.erase(next);
        if (MoveBack(oldPath))
            moved.push_back(oldPath);
    }
    return moved;
}

bool CRenamedChooserDlg::MoveBack(const CStr& oldPath) {
    const CStr& newPath = NewPathByOld[oldPath];
    const CStr arrow = oldPath + "  -->>  " + newPath;
    // What the watcher saw may no longer hold: the item at the new name was moved on or deleted,
    // or the old name was taken again. Then nothing is moved.
    if (!IsPresent(newPath)) {
        WriteWarning((CStr(Tr("Not renamed, the new name no longer exists:")) + "  " + newPath).c_str());
        return false;
    }
    if (IsPresent(oldPath)) {
        WriteWarning((CStr(Tr("Not renamed, the old name is taken:")) + "  " + oldPath).c_str());
        OfferAgain[oldPath] = newPath;
        return false;
    }
    MoveTree(newPath, oldPath);
    if (IsPresent(newPath)) {
        WriteWarning((CStr(Tr("Not renamed, it could not be moved back:")) + "  " + arrow).c_str());
        // What did move goes back beside the rest.
        if (IsPresent(oldPath))
            MoveTree(oldPath, newPath);
        OfferAgain[oldPath] = newPath;
        return false;
    }
    return true;
}

bool CRenamedChooserDlg::RenameInWorkingCopy(const CStr& oldPath) {
    const CStr& newPath = NewPathByOld[oldPath];
    // A new folder becomes part of the working copy through the rename, which adds it or brings it
    // in from the repository.
    const CStr newFolder = CFilePath(newPath).GetFolder();
    if (!IsVersionedFolder(nullptr, newFolder)) {
        CLockHolder hold(ProviderLock);
        KnowFolderAndParents(newFolder);
    }
    // Today's working copies move a folder at once: whether it was one is seen before.
    const CFilePath old(oldPath);
    const bool folderMoved = old.Exists() && old.IsFolder();
    // The repository takes the move only of an item at one revision with nothing newer waiting.
    const bool ready = BringToOneRevision(*Context.get(), oldPath);
    if (!ready || !Context->Rename(oldPath.c_str(), newPath.c_str())) {
        if (!ready)
            WriteError((CStr(Tr("Not renamed, it could not be brought to one revision:")) + "  " + oldPath +
                        "  -->>  " + newPath)
                           .c_str());
        WriteError(GetLastErrorText().c_str());
        // Back where the person put it, so it can be asked about again.
        if (!IsPresent(newPath))
            MoveTree(oldPath, newPath);
        OfferAgain[oldPath] = newPath;
        return false;
    }
    {
        CLockHolder hold(ProviderLock);
        KnownPaths.erase(oldPath);
        KnownPaths.insert(newPath);
    }
    if (folderMoved) {
        if (old.Exists() && old.IsFolder())
            Context->GetFolder(oldPath.c_str(), true);
        CLockHolder hold(ProviderLock);
        MoveKnownPathsBelow(oldPath, newPath);
    }
    return true;
}

void CRenamedChooserDlg::UndoMoves(const std::vector<std::pair<CStr, CStr>>& moves) {
    std::vector<std::pair<CStr, CStr>> undone;
    if (!UndoScheduledMoves(*Context.get(), moves, undone)) {
        // Still scheduled in the working copy: offered again, it could not be moved back.
        WriteError(GetLastErrorText().c_str());
        return;
    }
    for (const auto& [oldPath, newPath] : undone) {
        WriteWarning(
            (CStr(Tr("Not renamed, its check-in failed; it stays as it was, to be asked about again:")) +
             "  " + oldPath + "  -->>  " + newPath)
                .c_str());
        OfferAgain[oldPath] = newPath;
        CLockHolder hold(ProviderLock);
        MoveKnownPathsBelow(newPath, oldPath);
        KnownPaths.erase(newPath);
        KnownPaths.insert(oldPath);
    }
}

void CRenamedChooserDlg::EmptyQueues() {
    IgnoreSet.clear();
    // What came while the question was open was never shown: it stays, to be asked about next.
    for (const auto& [oldPath, newPath] : NewPathByOld)
        ForgetListedRename(oldPath, newPath);
    for (const auto& [oldPath, newPath] : OfferAgain)
        RenamedMap[oldPath] = newPath;
}

CStrList CRenamedChooserDlg::PathsOfTheWork() const {
    CStrList paths;
    for (const auto& [oldPath, newPath] : NewPathByOld) {
        paths.push_back(oldPath);
        paths.push_back(newPath);
    }
    return paths;
}
