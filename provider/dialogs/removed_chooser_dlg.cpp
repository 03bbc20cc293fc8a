// The removed files: pruned so a removed folder stands for its contents, then removed in the
// repository folder by folder.
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/session/change_queues.h"

#include <vector>

CRemovedChooserDlg::CRemovedChooserDlg(CWnd* parent) : CChooserDlg(IDD_REMOVED_CHOOSER, parent) {}

const char* CRemovedChooserDlg::Caption() const {
    return "Remove file(s)";
}

const char* CRemovedChooserDlg::Question() const {
    return "was removed. Should this remove will be applied to SVN.";
}

void CRemovedChooserDlg::BuildList() {
    for (auto it = RemovedSet.begin(); it != RemovedSet.end(); ++it) {
        const CStr inside = *it + "/";
        for (auto later = std::next(it); later != RemovedSet.end();) {
            if (later->compare(0, inside.size(), inside) == 0)
                later = RemovedSet.erase(later);
            else
                ++later;
        }
    }
    for (const CStr& path : RemovedSet)
        AddItem(path, path);
}

void CRemovedChooserDlg::OnCheckPassed() {
    CLockHolder hold(ProviderLock);
    EmptyQueues();
}

void CRemovedChooserDlg::ApplyChoices() {
    std::map<CStr, CStrList> byFolder;
    for (const auto& [path, item] : ItemByPath) {
        if (!IsChecked(path))
            continue;
        {
            CLockHolder hold(ProviderLock);
            KnownPaths.erase(path);
        }
        byFolder[CFilePath(path).GetFolder()].push_back(path);
    }
    for (const auto& [folder, paths] : byFolder) {
        std::vector<CFilePath> absent;
        for (const CStr& path : paths)
            if (CFilePath item(path); !item.Exists())
                absent.push_back(item);
        OpenProjectOf(folder);
        // What went wrong is in the log already.
        const bool removed = Context->Remove(paths, Comment().c_str(), false);
        CloseProject();
        // The removal brings its items up to date first, which fetches missing ones back: they
        // stay gone, as the person left them. What was there before is not touched.
        for (const CFilePath& item : absent)
            if (item.Exists())
                item.Delete();
        // The watcher sees that fetch and deletion later; what the repository no longer holds is
        // not offered again.
        if (removed) {
            for (const CStr& path : paths)
                ForgetRemovedTree(path);
            continue;
        }
        // Refused: the reason is the person's to read, and the files are asked about again.
        WriteError(GetLastErrorText().c_str());
        CLockHolder hold(ProviderLock);
        for (const CStr& path : paths) {
            OfferAgain.insert(path);
            RemovedSet.insert(path);
        }
    }
}

void CRemovedChooserDlg::EmptyQueues() {
    // What came while the question was open was never shown: it stays, to be asked about next.
    for (const auto& [path, item] : ItemByPath)
        ForgetListedRemoval(path);
    RemovedSet.insert(OfferAgain.begin(), OfferAgain.end());
}
