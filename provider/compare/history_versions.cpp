// The history dialog's commands on one revision of its file: the revision or its annotated text
// in the view tool, and the revision written over the working file.
#include "provider/compare/history_commands.h"
#include "provider/core/busy_guard.h"
#include "provider/compare/history_dlg.h"
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

struct SelectedVersion {
    CStr Revision;
    // Where the file was known in that revision, as the log gives it.
    CStr LogPath;
};

// The first selected row, from the top; nothing (after the warning) when no row is selected.
std::optional<SelectedVersion> FirstSelected(CHistoryDlg& dialog) {
    const int row = dialog.RevisionList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        dialog.MessageBox(Tr("No any file version selected"), Tr("Warning"), MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    SelectedVersion version;
    version.Revision = dialog.RevisionList.GetItemText(row, 0);
    const auto entry = dialog.FileLog.find(version.Revision);
    if (entry != dialog.FileLog.end())
        version.LogPath = entry->second.Path;
    if (version.LogPath.IsEmpty())
        version.LogPath = dialog.FilePath;
    return version;
}

void ShowError(CHistoryDlg& dialog, const CStr& text) {
    dialog.MessageBox(text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

// Writes the text into a new temporary folder of its own under revision "_" name, opens it in the
// view tool and, when the tool was waited for, deletes the folder again.
void ViewText(CHistoryDlg& dialog, const SelectedVersion& version, const CStr& text) {
    CFilePath folder;
    if (!CreateTempFolder(folder)) {
        ShowError(dialog, Tr("Cannot create a temporary folder."));
        return;
    }
    const CStr copy = folder.GetPath() + "/" + version.Revision + "_" + CFilePath(version.LogPath).GetName();
    {
        std::ofstream out(copy.c_str(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out.fail()) {
            RemoveFolderTree(folder.GetPath().c_str());
            ShowError(dialog, CStr(Tr("Cannot write file:")) + " " + copy);
            return;
        }
    }
    CStr kind = "0";
    dialog.Context->GetOption("/DIFF/VIEWTOOL", kind);
    dialog.Context->ViewFile(copy.c_str(), static_cast<int>(std::strtol(kind.c_str(), nullptr, 10)));
    CStr nonModal = "0";
    dialog.Context->GetOption("/SVN/NONMODALVIEWCOMPARE", nonModal);
    if (nonModal == "0")
        RemoveFolderTree(folder.GetPath().c_str());
}

void View(CHistoryDlg& dialog) {
    {
        CBusyGuard busy(dialog);
        const std::optional<SelectedVersion> version = FirstSelected(dialog);
        if (!version)
            return;
        CStr content;
        if (!dialog.Context->ExportRevision(version->LogPath.c_str(), version->Revision.c_str(), content)) {
            ShowError(dialog, GetLastErrorText());
            return;
        }
        ViewText(dialog, *version, content);
    }
    dialog.SetFocus();
}

void Annotate(CHistoryDlg& dialog) {
    const std::optional<SelectedVersion> version = FirstSelected(dialog);
    if (!version)
        return;
    CStr text;
    if (!dialog.Context->Annotate(version->LogPath.c_str(), "0", version->Revision.c_str(), text)) {
        ShowError(dialog, GetLastErrorText());
        return;
    }
    text.Replace("\r", "\r\n");
    ViewText(dialog, *version, text);
}

// The revision replaces the dialog's own file (the log's path can lie in another working copy);
// the session writes it whole beside the file under a fresh temporary name first.
void GetVersion(CHistoryDlg& dialog) {
    const std::optional<SelectedVersion> version = FirstSelected(dialog);
    if (!version)
        return;
    if (dialog.MessageBox(Tr("Your existing file content will be overwritten.\nAre you sure?"),
                          Tr("Question"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    LONG status = 0;
    if (!dialog.Context->QueryInfo(dialog.FilePath.c_str(), &status, false))
        status = 0;
    if ((status & SCC_STATUS_OUTBYUSER) == 0) {
        if (dialog.MessageBox(Tr("File not checked out to you. Checkout it?"), Tr("Question"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        dialog.Context->Checkout(CStrList{dialog.FilePath}, "");
    }
    if (dialog.Context->GetFileVersion(dialog.FilePath.c_str(), version->Revision.c_str(),
                                       dialog.FilePath.c_str()))
        dialog.Reloaded = 1;
    else
        ShowError(dialog, GetLastErrorText());
    dialog.SetFocus();
}

} // namespace

void HistoryVersionCommand(CHistoryDlg& dialog, UINT id) {
    if (!dialog.Context)
        return;
    switch (id) {
    case IDC_HISTORY_VIEW:
        View(dialog);
        break;
    case IDC_HISTORY_ANNOTATE:
        Annotate(dialog);
        break;
    case IDC_HISTORY_GET:
        GetVersion(dialog);
        break;
    default:
        break;
    }
}
