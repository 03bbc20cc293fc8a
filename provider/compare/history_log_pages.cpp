// The history dialog's two logs: fetched a page at a time (the project history following its
// folder back through copies), shown newest first in the revision list, and the changed paths and
// log message of the row that changed last.
#include "provider/compare/history_dlg.h"

#include "provider/core/busy_guard.h"
#include "platform/ui/resources.h"
#include "provider/core/translate.h"

#include <iterator>
#include <string>

namespace {

// Whether path occurs in url with the URL ending right after its first occurrence.
bool UrlEndsWithFirst(const CStr& url, const CStr& path) {
    if (path.IsEmpty())
        return false;
    const size_t at = url.find(path);
    return at != std::string::npos && at + path.size() == url.size();
}

CStr OneLine(CStr message) {
    message.Replace("\r", "");
    message.Replace("\n", " ");
    return message;
}

} // namespace

void CHistoryDlg::PagingResult(size_t pageSize, bool hadEntries, bool& more) {
    if (static_cast<int>(pageSize) >= PageSize - 2)
        return;
    more = false;
    if (CWnd* next = GetDlgItem(IDC_HISTORY_NEXT))
        next->EnableWindow(FALSE);
    if (hadEntries)
        MessageBox(Tr("All repository revisions requested. Button will be disabled."), Tr("Info"),
                   MB_OK | MB_ICONINFORMATION);
}

void CHistoryDlg::FetchFileLogPage() {
    {
        CBusyGuard busy(*this);
        HistoryMap page;
        // A failed fetch leaves the page empty; its reason stays in the last-error text.
        if (Context)
            Context->GetFileHistory(FilePath.c_str(), page, false, true, PageSize, FileLogStart.c_str());
        PagingResult(page.size(), !FileLog.empty(), FileLogMore);
        FileLog.insert(page.begin(), page.end());
        if (!FileLog.empty())
            FileLogStart = FileLog.begin()->second.Revision;
        FillFileLogList();
    }
    SetFocus();
}

void CHistoryDlg::FetchProjectLogPage() {
    ListMode = 2;
    const CStr target = ProjectLogUrl.IsEmpty() ? ProjectUrl : ProjectLogUrl;
    CBusyGuard busy(*this);
    HistoryMap page;
    if (Context)
        Context->GetFileHistory(target.c_str(), page, false, true, PageSize, ProjectLogStart.c_str());
    // The folder may have been copied from elsewhere: older pages are asked at the copy source.
    for (const auto& [revision, entry] : page) {
        const CStr current = ProjectLogUrl.IsEmpty() ? ProjectUrl : ProjectLogUrl;
        for (auto changed = entry.ChangedPaths.rbegin(); changed != entry.ChangedPaths.rend(); ++changed) {
            if (changed->CopyFromPath.IsEmpty() || !UrlEndsWithFirst(current, changed->Path))
                continue;
            CStr root;
            if (Context)
                Context->GetRepositoryRoot(ProjectUrl.c_str(), root);
            ProjectLogUrl = root + changed->CopyFromPath;
            break;
        }
    }
    PagingResult(page.size(), !ProjectLog.empty(), ProjectLogMore);
    ProjectLog.insert(page.begin(), page.end());
    if (!ProjectLog.empty())
        ProjectLogStart = ProjectLog.begin()->second.Revision;
}

void CHistoryDlg::FillFileLogList() {
    FillRevisionList(1);
}

void CHistoryDlg::FillProjectLogList() {
    FillRevisionList(2);
}

void CHistoryDlg::AddRevisionRow(int row, const CHistoryEntry& entry) {
    CStr action = "A";
    for (const CChangedPath& changed : entry.ChangedPaths) {
        if (UrlEndsWithFirst(FileUrl, changed.Path)) {
            action = changed.Action;
            break;
        }
    }
    RevisionList.InsertItem(row, entry.Revision.c_str());
    RevisionList.SetItemText(row, 1, action.c_str());
    RevisionList.SetItemText(row, 2, entry.Author.c_str());
    RevisionList.SetItemText(row, 3, entry.Date.c_str());
    RevisionList.SetItemText(row, 4, OneLine(entry.Message).c_str());
}

void CHistoryDlg::FillRevisionList(int mode) {
    const HistoryMap& log = mode == 1 ? FileLog : ProjectLog;
    const unsigned generation = mode == 1 ? 0 : projectGeneration_;
    // A later page adds older revisions only: while the list shows this log, the rows stay (with
    // their selection) and the new ones go below them, as a full refill would place them.
    if (ListMode == mode && shownMode_ == mode && shownGeneration_ == generation && shownCount_ > 0 &&
        RevisionList.GetItemCount() == static_cast<int>(shownCount_) && shownCount_ <= log.size()) {
        UrlEdit.SetWindowText((mode == 1 ? FileUrl : ProjectUrl).c_str());
        auto entry = log.rbegin();
        std::advance(entry, static_cast<std::ptrdiff_t>(shownCount_));
        int row = static_cast<int>(shownCount_);
        for (; entry != log.rend(); ++entry)
            AddRevisionRow(row++, entry->second);
        shownCount_ = log.size();
        return;
    }

    std::vector<int> remembered;
    if (ListMode == mode) {
        for (int row = RevisionList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = RevisionList.GetNextItem(row, LVNI_SELECTED))
            remembered.push_back(row);
    }
    ListMode = mode;
    shownMode_ = mode;
    shownGeneration_ = generation;
    shownCount_ = 0;
    UrlEdit.SetWindowText((mode == 1 ? FileUrl : ProjectUrl).c_str());
    RevisionList.DeleteAllItems();
    // Newest first.
    int row = 0;
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
        AddRevisionRow(row++, entry->second);
    if (mode == 2 && log.empty()) {
        RevisionList.InsertItem(0, "not available");
        for (int id : {IDC_HISTORY_UPDATE_LOG, IDC_HISTORY_UPDATE_DATE, IDC_HISTORY_UPDATE_AUTHOR})
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
        return;
    }
    shownCount_ = log.size();
    if (remembered.empty())
        remembered.push_back(0);
    // Older revisions are added at the bottom: the rows selected before keep their indexes.
    for (int selected : remembered)
        if (selected < RevisionList.GetItemCount())
            RevisionList.SetItemState(selected, LVIS_SELECTED, LVIS_SELECTED);
}

void CHistoryDlg::OnNextRevisions() {
    if (ListMode == 1) {
        FetchFileLogPage();
    } else if (ListMode == 2) {
        FetchProjectLogPage();
        FillProjectLogList();
    }
}

void CHistoryDlg::OnRevisionClick(NMHDR*, LRESULT* result) {
    *result = 0;
}

CHistoryEntry CHistoryDlg::EntryOf(const CStr& revision) const {
    const HistoryMap& log = ListMode == 1 ? FileLog : ProjectLog;
    auto found = log.find(revision);
    return found != log.end() ? found->second : CHistoryEntry();
}

void CHistoryDlg::OnRevisionChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    SelectedRevision = RevisionList.GetItemText(change->iItem, 0);
    PathList.DeleteAllItems();
    const CHistoryEntry entry = EntryOf(SelectedRevision);
    for (const CChangedPath& changed : entry.ChangedPaths) {
        PathList.InsertItem(0, changed.Action.c_str());
        PathList.SetItemText(0, 1, changed.Path.c_str());
        PathList.SetItemText(0, 2, changed.CopyFromPath.c_str());
        PathList.SetItemText(
            0, 3, changed.CopyFromRevision != 0 ? std::to_string(changed.CopyFromRevision).c_str() : "");
    }
    CStr message = entry.Message;
    message.Replace("\r", "");
    LogText.SetWindowText(message.c_str());
    MarkIssueLinks();
}
