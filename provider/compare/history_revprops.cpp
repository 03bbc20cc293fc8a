// The history dialog's revision property commands: the log message, date and author of the
// selected revision changed on the server, and the value the server then holds shown and kept.
#include "provider/compare/history_dlg.h"

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

namespace {

// These indexes must match the order in which AddRevisionRow fills the columns: 0 is the revision,
// 1 the action, then these three.
constexpr int kAuthorColumn = 2;
constexpr int kDateColumn = 3;
constexpr int kMessageColumn = 4;

} // namespace

// The search starts before row 0, so with several rows selected the topmost one is used. On
// failure the warning has already been shown and row is negative, so callers just return.
bool CHistoryDlg::FirstSelectedRow(int& row, CStr& revision) {
    row = RevisionList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        MessageBox(Tr("No any file version selected"), Tr("Warning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    revision = RevisionList.GetItemText(row, 0);
    return true;
}

// Turns the path of a log entry into a URL that the context can resolve. The path may already be
// such a URL; otherwise it is treated as a local path and its URL is looked up. A false return
// shows no message.
bool CHistoryDlg::RevisionUrl(const CHistoryEntry& entry, CStr& url) {
    if (!Context)
        return false;
    if (Context->ResolveModuleUrl(entry.Path.c_str(), nullptr)) {
        url = entry.Path;
        return true;
    }
    const CFilePath path(entry.Path);
    if (path.IsFolder() || !path.Exists()) {
        Context->GetUrlOfPath(path.GetPath().c_str(), url);
    } else {
        CStr folderUrl;
        Context->GetUrlOfPath(path.GetFolder().c_str(), folderUrl);
        url = folderUrl + "/" + path.GetName();
    }
    return !url.IsEmpty() && Context->ResolveModuleUrl(url.c_str(), nullptr);
}

// True means that a row was selected and its URL resolved. The outcome of the read itself is not
// reported, so an empty value does not tell a missing property from a failed read.
bool CHistoryDlg::GetSelectedRevisionProperty(const char* name, std::string& value) {
    int row = 0;
    CStr revision;
    if (!FirstSelectedRow(row, revision))
        return false;
    CStr url;
    if (!RevisionUrl(EntryOf(revision), url))
        return false;
    CStr read;
    Context->GetRevisionProperty(url.c_str(), name, revision.c_str(), read);
    value = read;
    return true;
}

// Writes the property, then reads it back, so stored is what the server returns and not what was
// sent. On failure stored and revision are left alone, but row may already have changed.
bool CHistoryDlg::SetSelectedRevisionProperty(const char* name, const char* newValue, std::string& stored,
                                              int& row, std::string& revision) {
    CStr selected;
    if (!FirstSelectedRow(row, selected))
        return false;
    CStr url;
    if (!RevisionUrl(EntryOf(selected), url))
        return false;
    if (!Context->SetRevisionProperty(url.c_str(), name, newValue, selected.c_str(), true)) {
        MessageBox(GetLastErrorText().c_str(), Tr("Error setting property"), MB_OK | MB_ICONERROR);
        return false;
    }
    CStr read;
    Context->GetRevisionProperty(url.c_str(), name, selected.c_str(), read);
    stored = read;
    revision = selected;
    return true;
}

// The same revision can be in both logs, so both are updated; otherwise switching the list or
// selecting the row again would bring back the old value. The member pointer picks the field, and
// a log without the revision is skipped.
void CHistoryDlg::UpdateLogs(const CStr& revision, CStr CHistoryEntry::*field, const CStr& value) {
    for (HistoryMap* log : {&FileLog, &ProjectLog}) {
        auto found = log->find(revision);
        if (found != log->end())
            found->second.*field = value;
    }
}

void CHistoryDlg::OnUpdateLog() {
    // The whole text: a long message must reach the server as it is, never cut.
    CString text;
    LogText.GetWindowText(text);
    // Only line feeds are sent: "a\r\nb" goes out as "a\nb".
    text.Replace("\r", "");
    std::string stored;
    std::string revision;
    int row = 0;
    if (!SetSelectedRevisionProperty("svn:log", text.c_str(), stored, row, revision))
        return;
    // The list cell shows the message on one line, while the logs keep the stored text with its
    // line breaks for the next time the row is selected.
    CStr shown = text;
    shown.Replace("\n", " ");
    RevisionList.SetItemText(row, kMessageColumn, shown.c_str());
    UpdateLogs(revision, &CHistoryEntry::Message, stored);
}

void CHistoryDlg::OnUpdateAuthor() {
    int row = 0;
    // The selection is checked before the editor opens, so nobody types a value that has no
    // revision to go to. SetSelectedRevisionProperty looks the selection up again afterwards.
    CStr revision;
    if (!FirstSelectedRow(row, revision))
        return;
    if (HistoryHooks().EditValue == nullptr) {
        ShowNotAvailable(Tr("The value editor is not available yet."));
        return;
    }
    CStr author = EntryOf(revision).Author;
    if (HistoryHooks().EditValue(Tr("Edit author"), author) != IDOK)
        return;
    std::string stored;
    std::string changed;
    if (!SetSelectedRevisionProperty("svn:author", author.c_str(), stored, row, changed))
        return;
    RevisionList.SetItemText(row, kAuthorColumn, stored.c_str());
    UpdateLogs(changed, &CHistoryEntry::Author, stored);
}

void CHistoryDlg::OnUpdateDate() {
    int row = 0;
    CStr revision;
    if (!FirstSelectedRow(row, revision))
        return;
    std::string read;
    // The value comes from the server and not from the log. If it cannot be had, the editor simply
    // opens with an empty date.
    GetSelectedRevisionProperty("svn:date", read);
    CStr date = read;
    date.Replace('T', ' ');
    // Drops the fraction and the zone letter after it: 2024-03-05T10:20:30.123456Z is edited as
    // 2024-03-05 10:20:30. A value without a dot keeps its ending.
    if (const int dot = date.ReverseFind('.'); dot >= 0)
        date = date.Left(dot);
    if (HistoryHooks().EditValue == nullptr) {
        ShowNotAvailable(Tr("The value editor is not available yet."));
        return;
    }
    if (HistoryHooks().EditValue(Tr("Edit date"), date) != IDOK)
        return;
    const CStr entered = date;
    const int blank = entered.Find(' ');
    // The first blank marks where the T belongs. Text without one is dropped silently and nothing
    // is sent.
    if (blank < 0)
        return;
    CStr value = entered;
    // Undoes the conversion made for editing: 2024-03-05 10:20:30 is sent as
    // 2024-03-05T10:20:30.0Z.
    value.SetAt(blank, 'T');
    value += ".0Z";
    std::string stored;
    std::string changed;
    if (!SetSelectedRevisionProperty("svn:date", value.c_str(), stored, row, changed))
        return;
    RevisionList.SetItemText(row, kDateColumn, entered.c_str());
    // Unlike the author, the date is kept as entered, with the blank, so the log agrees with the
    // cell in the row.
    UpdateLogs(changed, &CHistoryEntry::Date, entered);
}
